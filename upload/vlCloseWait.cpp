/*
 * Blocks the closing window in a local event loop until no job of the list is registering or the
 * time limit passes.
 */
#include "upload/vlCloseWait.h"

#include "photos/vlFileList.h"
#include "upload/vlUploadJob.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

bool anyRegistering(vlFileList *list)
{
    // A node may already be deleted, and its job may be of another type; both are skipped.
    for (const QPointer<vlFileNode> &node : list->allNodes()) {
        auto *job = node ? qobject_cast<vlUploadJob *>(node->job()) : nullptr;
        if (job && job->isRegistering())
            return true;
    }
    return false;
}

} // namespace

void vlCloseWait::untilRegistrationsAnswered(vlFileList *list, int maxMs)
{
    if (!anyRegistering(list))
        return;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!anyRegistering(list) || waited.hasExpired(maxMs))
            loop.quit();
    });
    poll.start(20);
    // Excluding user input lets network replies arrive while clicks and keys are not handled; the
    // poll every 20 ms ends the loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
