#include "ui/vlProgram.h"
#include "app/vlDesktopNotifier.h"
#include "app/vlErrorLog.h"
#include "app/vlSelfUpdate.h"
#include "app/vlSingleInstance.h"
#include "app/vlTempImages.h"
#include "app/vlTerminationSignals.h"
#include "app/vlWorkDir.h"
#include "editor/vlEditDraft.h"
#include "ui/vlMainWnd.h"
#include "upload/vlKeptList.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlSkinPicture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QTranslator>

#include <cstdio>

namespace {

void showStartupNotice(const QString &text)
{
    vlMessageBox box(vlMessageBox::OK, QObject::tr("哈哈"), text);
    box.exec();
}

// The copies in "TempImages" that are the user's work: edited photos of the
// kept list, and the editor's draft of an edit not saved.
QSet<QString> userCopies()
{
    QSet<QString> copies = vlKeptList::editedCopies();
    if (const std::optional<vlEditDraft::Draft> draft = vlEditDraft::read())
        copies.insert(QFileInfo(draft->copy).absoluteFilePath());
    return copies;
}

} // namespace

bool vlProgram::installTranslation(QTranslator &translator, QTranslator &qtTranslator, const QString &file)
{
    const bool loaded = translator.load(file);
    QApplication::installTranslator(&translator);
    if (!loaded) {
        vlSkinPicture::setLanguage(QString());
        return false;
    }
    // A translation that does not name its language is the one its file name says.
    const QString language
        = translator.language().isEmpty() ? QStringLiteral("zh_CN") : translator.language();
    vlSkinPicture::setLanguage(language);
    // Before any widget is made: widgets take the default locale when made.
    QLocale::setDefault(QLocale(language));
    if (qtTranslator.load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    return true;
}

int vlProgram::run(int argc, char *argv[], const std::function<void(vlMainWnd *)> &started)
{
    vlTerminationSignals::holdUntilHandled();

    // A second copy leaves at once, without a window or a word.
    vlSingleInstance instance;
    if (!instance.acquire())
        return 0;

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::setPalette(QPalette(QColor(147, 203, 233)));
    // The desktop matches the window to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(vlDesktopNotifier::desktopEntry());
    QApplication::setWindowIcon(QIcon::fromTheme(vlDesktopNotifier::desktopEntry()));

    // Everything below keeps its files relative to the working directory: the
    // current one, the one --workdir names, or the desktop's data folder of an
    // installed program.
    const vlWorkDir::Choice place
        = vlWorkDir::choose(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath());
    QString problem;
    if (!vlWorkDir::enter(place, &problem)) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(problem));
        // Started from the menu, nobody reads the terminal.
        if (place.kind == vlWorkDir::Kind::Desktop)
            showStartupNotice(problem);
        return place.error.isEmpty() ? 1 : 2;
    }

    QTranslator translator, qtTranslator;
    installTranslation(translator, qtTranslator, place.translation);

    // An installed program is updated by the package manager, not by
    // swapping its own executable.
    if (place.kind != vlWorkDir::Kind::Desktop) {
        const vlSelfUpdate::Outcome update = vlSelfUpdate::finishPendingSwap(QDir::current());
        if (update.deleteFailed)
            showStartupNotice(QStringLiteral("删除失败！"));
        if (update.renamed)
            showStartupNotice(QStringLiteral("升级包也可以自动升级了！"));
    }

    // Edited copies of photos kept for this start stay, and the editor's
    // unsaved draft: they are the user's work.
    vlTempImages::cleanUp(userCopies());
    vlErrorLog::instance();
    QDir().mkpath(QStringLiteral("data"));

    // Made right before the window, so no event loop (a start-up notice) can
    // take a held terminate request before there is a window to close.
    vlTerminationSignals signals_;
    auto *window = new vlMainWnd;
    g_mainWnd = window;
    window->show();
    QObject::connect(&signals_, &vlTerminationSignals::sig_terminate, window, [window] {
        // The window closes the orderly way (the kept list and the log are
        // saved), then every event loop ends, those of a question or a modal
        // dialog too: a session's end waits for no answer. The editor's work
        // is in its draft already.
        window->close();
        QCoreApplication::exit(0);
    });
    if (started)
        started(window);

    const int exitCode = QApplication::exec();

    // The window's photo list stops and joins its worker threads as it goes, so
    // no decode or re-encode is running when the temporary copies are removed.
    g_mainWnd = nullptr;
    delete window;
    vlTempImages::cleanUp(userCopies());
    return exitCode;
}
