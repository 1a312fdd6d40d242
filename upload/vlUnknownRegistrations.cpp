/*
 * Collects jobs whose registration went unanswered, grouped by album, asks vlAlbumCheck to recount
 * each album once nothing is registering into it, and applies the verdict to the jobs that were
 * part of that question. add() queues jobs, checkWaiting() turns the queue into questions kept in
 * m_asked, and onDecided(), reached through the check's sig_decided, takes each album's list out
 * again. sig_decided is emitted only when at least one job changed.
 */
#include "upload/vlUnknownRegistrations.h"

#include "app/vlErrorLog.h"
#include "photos/vlFileList.h"
#include "upload/vlAlbumCheck.h"
#include "upload/vlRunRecorder.h"
#include "upload/vlUploadJob.h"

#include <QDateTime>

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
    // The whole queue is taken: an album skipped below loses its jobs here, and only a later add()
    // queues them again.
    const QHash<QString, QList<vlUploadJob *>> waiting = std::exchange(m_waiting, {});
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        // A registration still on its way would make the count ambiguous.
        if (m_check->isChecking(it.key()) || m_recorder->registering(it.key()) > 0)
            continue;
        // The check is given the number of jobs, the lowest registration sequence among them and
        // the latest registration time.
        qint64 first = std::numeric_limits<qint64>::max();
        QDateTime youngest;
        QList<QPointer<vlUploadJob>> asked;
        for (vlUploadJob *job : it.value()) {
            first = std::min(first, m_recorder->registeringSeq(job));
            youngest = std::max(youngest, m_recorder->registeringAt(job));
            asked.append(job);
        }
        // Replaces any earlier question for the album, which isChecking() has just said is not
        // pending.
        m_asked.insert(it.key(), asked);
        m_check->check(it.key(), int(it.value().size()), first, youngest);
    }
}

QString vlUnknownRegistrations::byCountAlone()
{
    return QStringLiteral(
        "the site did not answer its registration; the album's count says it took it, but a "
        "photo added from elsewhere could stand in for it (check the album)");
}

bool vlUnknownRegistrations::holdsAlbum(const QString &albumId) const
{
    return m_check->isChecking(albumId);
}

void vlUnknownRegistrations::onDecided(const QString &albumId, int verdict)
{
    bool moved = false;
    // Only the registrations the recount was asked about: one that went
    // unanswered later was not in its question.
    for (const QPointer<vlUploadJob> &job : m_asked.take(albumId)) {
        // Skips jobs destroyed since, already settled, no longer unknown or moved to another
        // album.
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
            vlErrorLog::instance().writeLine(
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                + QStringLiteral(" decided by the album's count: ") + job->photo()->sourcePath()
                + QStringLiteral(": ") + byCountAlone());
            job->settleRegistration(true);
            break;
        case vlAlbumCheck::Verdict::CannotTell:
            // Kept aside and failed with RegistrationUnknown, so it is neither registered again
            // nor counted as taken.
            job->keepAside();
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
