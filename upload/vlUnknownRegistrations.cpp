#include "upload/vlUnknownRegistrations.h"

#include "photos/vlFileList.h"
#include "upload/vlAlbumCheck.h"
#include "upload/vlRunRecorder.h"
#include "upload/vlUploadJob.h"

#include <limits>

vlUnknownRegistrations::vlUnknownRegistrations(vlAlbumCheck *check, vlRunRecorder *recorder, vlFileList *list,
                                               QObject *parent)
    : QObject(parent)
    , m_check(check)
    , m_recorder(recorder)
    , m_list(list)
{
    connect(
        m_check, &vlAlbumCheck::sig_decided, this,
        [this](const QString &albumId, vlAlbumCheck::Verdict verdict) { onDecided(albumId, int(verdict)); });
}

void vlUnknownRegistrations::add(vlUploadJob *job)
{
    m_waiting[job->pathAlbumId()].append(job);
}

void vlUnknownRegistrations::checkWaiting()
{
    const QHash<QString, QList<vlUploadJob *>> waiting = std::exchange(m_waiting, {});
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        // A registration still on its way would make the count ambiguous.
        if (m_check->isChecking(it.key()) || m_recorder->registering(it.key()) > 0)
            continue;
        qint64 first = std::numeric_limits<qint64>::max();
        for (const vlUploadJob *job : it.value())
            first = std::min(first, m_recorder->registeringSeq(job));
        m_check->check(it.key(), int(it.value().size()), first);
    }
}

void vlUnknownRegistrations::onDecided(const QString &albumId, int verdict)
{
    bool moved = false;
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        auto *job = node ? qobject_cast<vlUploadJob *>(node->job()) : nullptr;
        if (!job || job->state() != vlFileNode::CommitFailed || !job->isRegistrationUnknown()
            || job->pathAlbumId() != albumId)
            continue;
        moved = true;
        switch (vlAlbumCheck::Verdict(verdict)) {
        case vlAlbumCheck::Verdict::NoneTaken:
            job->settleRegistration(false);
            // Sent once more; a site that never answers fails the photo
            // (which the site does not have) instead of being asked forever.
            if (job->registrationTries() > 1) {
                job->setFailureCause(vlFailureCause::NoAnswer);
                job->setState(vlFileNode::Failed);
            }
            break;
        case vlAlbumCheck::Verdict::AllTaken:
            job->settleRegistration(true);
            break;
        case vlAlbumCheck::Verdict::CannotTell:
            job->setFailureCause(vlFailureCause::RegistrationUnknown);
            job->setState(vlFileNode::Failed);
            break;
        case vlAlbumCheck::Verdict::NoAnswer:
            // Still unknown: failed for this run, decided at the next try.
            job->setFailureCause(vlFailureCause::NoAnswer);
            job->setState(vlFileNode::Failed);
            break;
        }
    }
    if (moved)
        emit sig_decided();
}
