/*
 * Mirrors each upload job's state changes into the journal and keeps, per job and per album, the
 * bookkeeping the journal itself does not hold. begin() records a run with its photos and links
 * every job to the run id through watch(). onStateChanged() turns each state into the matching
 * journal note and, when a photo ends, tries closing runs that runOver() marked as over.
 * Committing raises a per-album counter of awaited registrations that any later state lowers;
 * takeBaseline() and onRecounted() use it to keep only album counts asked for while nothing was
 * awaited.
 */
#include "upload/vlRunRecorder.h"

#include "site/vlSession.h"
#include "upload/vlFailureText.h"
#include "upload/vlUploadJob.h"

vlRunRecorder::vlRunRecorder(vlUploadJournal *journal, vlSession *session, QObject *parent)
    : QObject(parent)
    , m_journal(journal)
    , m_session(session)
{
    // Recounts arrive through the session's signal; onRecounted() keeps only those takeBaseline()
    // asked for.
    connect(m_session, &vlSession::sig_albumRecounted, this, &vlRunRecorder::onRecounted);
}

qint64 vlRunRecorder::begin(const vlUploadJournal::Run &run, const QList<vlUploadJob *> &jobs)
{
    // The three lists run in step with jobs, so index i in each belongs to the same photo.
    QStringList sources, paths, pathAlbums;
    for (const vlUploadJob *job : jobs) {
        sources.append(job->photo()->sourcePath());
        paths.append(job->storagePath());
        pathAlbums.append(job->pathAlbumId());
    }
    // An id of 0 means the run was not recorded; the jobs are still watched under 0, and
    // onStateChanged() then ignores them because it skips runs at or below 0.
    const qint64 id = m_journal->beginRun(run, sources, paths, pathAlbums);
    // Used by noteUploaded when the session no longer knows the album by its id.
    m_albumNames.insert(id, run.albumName);
    for (vlUploadJob *job : jobs)
        watch(job, id);
    return id;
}

void vlRunRecorder::watch(vlUploadJob *job, qint64 run)
{
    // Signals are connected once per job; a job met again in a later run only has its run id
    // replaced, so its states are not noted twice.
    if (!m_runs.contains(job)) {
        connect(job, &vlUploadJob::sig_stateChanged, this, &vlRunRecorder::onStateChanged);
        // A destroyed job also gives back its awaited registration, so its album's counter does
        // not block takeBaseline() forever.
        connect(job, &QObject::destroyed, this, [this, job] {
            m_runs.remove(job);
            m_registeringSeq.remove(job);
            m_registeringAt.remove(job);
            if (const QString album = m_registeringInto.take(job); !album.isEmpty())
                --m_registering[album];
        });
    }
    m_runs.insert(job, run);
}

void vlRunRecorder::onStateChanged(vlUploadJob *job)
{
    // A job not in m_runs reads 0 and is ignored like a run that was not recorded.
    const qint64 run = m_runs.value(job);
    if (run <= 0 || !job->photo())
        return;
    // A registration that was awaited has its answer (or never will).
    if (job->state() != vlFileNode::Committing) {
        // take() empties the entry, so the counter drops once even when several other states
        // follow.
        if (const QString album = m_registeringInto.take(job); !album.isEmpty())
            --m_registering[album];
    }
    const QString source = job->photo()->sourcePath();
    const vlUploadJob::Sent &sent = job->sent();
    switch (job->state()) {
    case vlFileNode::PathReady:
        m_journal->notePath(run, source, job->storagePath(), job->pathAlbumId());
        break;
    // The path, md5, size and content hash are noted before the bytes move, so a later start can
    // look the file up at its path and compare its size.
    case vlFileNode::Transferring: {
        vlJournalPhoto v;
        v.path = job->storagePath();
        v.pathAlbumId = job->pathAlbumId();
        v.md5 = sent.md5;
        v.photoName = sent.photoName;
        v.width = sent.width;
        v.height = sent.height;
        v.bytes = sent.bytes;
        v.contentHash = job->photo()->contentHash();
        m_journal->noteTransferring(run, source, v);
        break;
    }
    case vlFileNode::Transferred:
        m_journal->noteStored(run, source, sent.md5, sent.photoName, sent.width, sent.height, sent.bytes,
                              job->photo()->contentHash());
        break;
    case vlFileNode::Committing:
        // Example: two jobs committing into album A make m_registering[A] 2, and takeBaseline(A)
        // returns until both have moved on.
        m_registeringSeq.insert(job, m_journal->noteRegistering(run, source));
        m_registeringAt.insert(job, QDateTime::currentDateTimeUtc());
        m_registeringInto.insert(job, job->pathAlbumId());
        ++m_registering[job->pathAlbumId()];
        // A count asked for before this registration but answered after it
        // cannot tell whether it includes the photo.
        if (m_baselineSpoiled.contains(job->pathAlbumId()))
            m_baselineSpoiled[job->pathAlbumId()] = true;
        break;
    case vlFileNode::Uploaded: {
        m_journal->noteRegistered(run, source, job->photoId(), job->storagePath(), job->pathAlbumId());
        const AlbumInfo *album = m_session->albumById(job->pathAlbumId());
        m_journal->noteUploaded(job->photo()->contentHash(), source, job->pathAlbumId(),
                                album ? album->name : m_albumNames.value(run), job->photoId());
        break;
    }
    // A failure whose registration got no answer is set aside, for the album's count to decide.
    case vlFileNode::Failed:
        if (job->failureCause() == vlFailureCause::RegistrationUnknown)
            m_journal->noteAside(run, source, job->pathAlbumId());
        // An unanswered registration stays as it was, to be decided again.
        else if (!job->isRegistrationUnknown())
            m_journal->noteFailed(run, source, vlFailureText::name(job->failureCause()), job->storagePath(),
                                  job->pathAlbumId());
        break;
    case vlFileNode::Idle:
        // A photo stored where its path points stays Stored: it is registered
        // later (its registration could not leave), never sent again.
        if (!job->isStored())
            m_journal->noteLeft(run, source);
        break;
    default:
        return;
    }
    // Only Uploaded, Failed and Idle end a photo's activity, so only they can let an over run
    // close.
    switch (job->state()) {
    case vlFileNode::Uploaded:
    case vlFileNode::Failed:
    case vlFileNode::Idle:
        closeSettledRuns();
        break;
    default:
        break;
    }
}

void vlRunRecorder::runOver(qint64 run)
{
    // An id at or below 0 was never recorded, so there is nothing to close.
    if (run <= 0)
        return;
    // Kept in m_over so that, if the journal refuses to close it now, a later ending photo tries
    // again.
    m_over.insert(run);
    closeSettledRuns();
}

void vlRunRecorder::closeSettledRuns()
{
    for (auto it = m_over.begin(); it != m_over.end();) {
        // Closed runs leave m_over; the rest stay for the next attempt.
        if (m_journal->closeIfSettled(*it))
            it = m_over.erase(it);
        else
            ++it;
    }
}

void vlRunRecorder::releaseUnstored()
{
    QSet<qint64> runs;
    // Any other step keeps its journal entry; each run touched is then offered for closing.
    for (const vlJournalPhoto &photo : m_journal->interrupted()) {
        runs.insert(photo.run);
        switch (photo.step) {
        case vlJournalPhoto::Step::Queued:
        case vlJournalPhoto::Step::PathIssued:
        case vlJournalPhoto::Step::Failed:
            m_journal->noteLeft(photo.run, photo.source);
            break;
        default:
            break;
        }
    }
    for (qint64 run : std::as_const(runs))
        m_journal->closeIfSettled(run);
    m_journal->flush();
}

void vlRunRecorder::takeBaseline(const QString &albumId)
{
    // A count asked for before, never answered, is asked for again.
    if (albumId.isEmpty() || m_registering.value(albumId) > 0)
        return;
    // Starts unspoiled; a Committing into this album before the answer sets it to true.
    m_baselineSpoiled.insert(albumId, false);
    m_session->requestAlbumCountUpdate(albumId);
}

void vlRunRecorder::onRecounted(const QString &albumId, qint64 count)
{
    const auto it = m_baselineSpoiled.find(albumId);
    if (it == m_baselineSpoiled.end())
        return;
    // Example: takeBaseline(A) inserts false, a job commits into A and sets it true, and the
    // answer is then dropped without a baseline.
    const bool spoiled = *it;
    m_baselineSpoiled.erase(it);
    if (!spoiled)
        m_journal->noteBaseline(albumId, count);
}
