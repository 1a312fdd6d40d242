#include "app/vlProgram.h"
#include "app/vlErrorLog.h"
#include "app/vlSelfUpdate.h"
#include "app/vlSingleInstance.h"
#include "app/vlTempImages.h"
#include "app/vlTerminationSignals.h"
#include "ui/vlMainWnd.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlSkinPicture.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QTranslator>

namespace {

void showStartupNotice(const QString &text)
{
    vlMessageBox box(vlMessageBox::OK, QObject::tr("哈哈"), text);
    box.exec();
}

} // namespace

bool vlProgram::installTranslation(QTranslator &translator)
{
    const bool loaded = translator.load(QStringLiteral("tr/velmora_zh.qm"));
    QApplication::installTranslator(&translator);
    // The pictures that carry words follow the texts. A translation that does
    // not name its language is the one its file name says.
    vlSkinPicture::setLanguage(!loaded                               ? QString()
                                   : translator.language().isEmpty() ? QStringLiteral("zh")
                                                                     : translator.language());
    return loaded;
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

    QTranslator translator;
    installTranslation(translator);

    const vlSelfUpdate::Outcome update = vlSelfUpdate::finishPendingSwap(QDir::current());
    if (update.deleteFailed)
        showStartupNotice(QStringLiteral("删除失败！"));
    if (update.renamed)
        showStartupNotice(QStringLiteral("升级包也可以自动升级了！"));

    vlTempImages::cleanUp();
    vlErrorLog::instance();
    QDir().mkpath(QStringLiteral("data"));

    // Made right before the window, so no event loop (a start-up notice) can
    // take a held terminate request before there is a window to close.
    vlTerminationSignals signals_;
    auto *window = new vlMainWnd;
    g_mainWnd = window;
    window->show();
    QObject::connect(&signals_, &vlTerminationSignals::sig_terminate, window, &QWidget::close);
    if (started)
        started(window);

    const int exitCode = QApplication::exec();

    // The window's photo list stops and joins its worker threads as it goes, so
    // no decode or re-encode is running when the temporary copies are removed.
    g_mainWnd = nullptr;
    delete window;
    vlTempImages::cleanUp();
    return exitCode;
}
