/*
 * Sends a desktop notification summarizing an upload run unless the window is in view; the return
 * value says whether one went out.
 */
#include "ui/vlRunNotice.h"

#include "app/vlDesktopNotifier.h"

#include <QCoreApplication>
#include <QWidget>

bool vlRunNotice::runEnded(const QWidget *window, int succeeded, int failed)
{
    // A minimized window counts as unseen even when it is active, and a null window sends nothing.
    if (!window || (!window->isMinimized() && window->isActiveWindow()))
        return false;
    const QString summary = QCoreApplication::translate("vlRunNotice", "Upload finished");
    const QString body = QCoreApplication::translate("vlRunNotice", "%1 photos uploaded, %2 failed.")
                             .arg(succeeded)
                             .arg(failed);
    return vlDesktopNotifier::notify(
        summary, body, failed == 0 ? QStringLiteral("transfer.complete") : QStringLiteral("transfer.error"));
}
