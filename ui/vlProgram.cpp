#include "ui/vlProgram.h"
#include "app/vlDesktopNotifier.h"
#include "app/vlErrorLog.h"
#include "app/vlHandOver.h"
#include "app/vlSelfUpdate.h"
#include "app/vlSingleInstance.h"
#include "app/vlTempImages.h"
#include "app/vlTerminationSignals.h"
#include "app/vlWorkDir.h"
#include "editor/vlEditDraft.h"
#include "ui/vlMainWnd.h"
#include "ui/vlOpenedFiles.h"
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

#include <QThread>
#include <QTimer>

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

QStringList argumentList(int argc, char *argv[])
{
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

// The executable's folder before there is an application object to ask.
QString executableDir()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// A later start's files go into the list; its window asks to come to the
// front with the token the desktop gave that start.
void takeHandOver(vlMainWnd *window, vlOpenedFiles *opened, const vlHandOver::Message &message)
{
    // Qt's Wayland platform reads the token from the environment when the
    // window asks to be activated.
    if (!message.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", message.activationToken);
    opened->open(message.files);
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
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

    // A second start for the same working folder hands its files to the
    // running copy, which comes to the front, and leaves.
    const QStringList arguments = argumentList(argc, argv);
    const QStringList files = vlHandOver::fileArguments(arguments);
    const QString workDir = vlWorkDir::choose(arguments, executableDir()).path;
    const vlHandOver::Message handOver = vlHandOver::fromStart(files);
    if (!workDir.isEmpty() && vlHandOver::send(workDir, handOver))
        return 0;
    vlSingleInstance instance;
    if (!instance.acquire()) {
        // A copy that has not opened its socket yet (it is starting) gets the
        // files a moment later; any other copy is left alone.
        for (int tries = 0; !files.isEmpty() && tries < 50; ++tries) {
            QThread::msleep(100);
            if (vlHandOver::send(workDir, handOver))
                return 0;
        }
        return 0;
    }

    QApplication app(argc, argv);
    // From here on a terminate request is honoured at once: a start-up
    // notice it meets is closed, and no window is made after it.
    vlTerminationSignals signals_;
    bool terminating = false;
    QObject::connect(&signals_, &vlTerminationSignals::sig_terminate, &app, [&terminating] {
        terminating = true;
        // Once the window exists, it closes the orderly way (below).
        if (QWidget *modal = QApplication::activeModalWidget(); modal && !g_mainWnd)
            modal->close();
    });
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

    if (terminating)
        return 0;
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
    auto *opened = new vlOpenedFiles(window);
    vlHandOver handOverServer;
    if (!handOverServer.listen(place.path))
        std::fprintf(stderr, "velmora: later starts cannot hand their files over: %s\n",
                     qPrintable(vlHandOver::socketPath(place.path)));
    QObject::connect(&handOverServer, &vlHandOver::sig_received, window,
                     [window, opened](const vlHandOver::Message &m) { takeHandOver(window, opened, m); });
    if (started)
        started(window);
    // The files the program was started with, as a drop once the window shows.
    QTimer::singleShot(0, opened, [opened, files = handOver.files] { opened->open(files); });

    const int exitCode = QApplication::exec();

    // The window's photo list stops and joins its worker threads as it goes, so
    // no decode or re-encode is running when the temporary copies are removed.
    g_mainWnd = nullptr;
    delete window;
    vlTempImages::cleanUp(userCopies());
    return exitCode;
}
