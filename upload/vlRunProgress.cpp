/*
 * Turns the states and sent bytes of a run's jobs into a progress text and a percent. They are
 * shown at start, on each relevant state change, and once a second by the timer. start connects
 * the jobs and resets the byte counts and the rate; stop disconnects them and sends an empty text
 * with -1. count feeds the rate only the growth of each job's sent bytes, and the rate together
 * with the remaining bytes gives the speed and the time left.
 */
#include "upload/vlRunProgress.h"

#include "upload/vlUploadJob.h"

vlRunProgress::vlRunProgress(QObject *parent)
    : QObject(parent)
{
    // One clock serves the object's whole life; each start restarts the rate at the clock's
    // current elapsed time.
    m_clock.start();
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &vlRunProgress::show);
}

void vlRunProgress::start(const QList<vlUploadJob *> &jobs)
{
    // Jobs of an earlier run stop reporting here before the new ones are connected.
    for (const QPointer<vlUploadJob> &job : std::as_const(m_jobs)) {
        if (job)
            job->disconnect(this);
    }
    m_jobs.clear();
    m_counted.clear();
    m_sizes.clear();
    for (vlUploadJob *job : jobs) {
        m_jobs.append(job);
        connect(job, &vlUploadJob::sig_progress, this, &vlRunProgress::onProgress);
        connect(job, &vlUploadJob::sig_stateChanged, this, &vlRunProgress::onStateChanged);
    }
    m_rate.start(m_clock.elapsed());
    m_timer.start();
    show();
}

void vlRunProgress::stop()
{
    m_timer.stop();
    for (const QPointer<vlUploadJob> &job : std::as_const(m_jobs)) {
        if (job)
            job->disconnect(this);
    }
    m_jobs.clear();
    m_counted.clear();
    m_sizes.clear();
    emit sig_progress(QString(), -1);
}

qint64 vlRunProgress::size(const vlUploadJob *job) const
{
    if (job->sent().bytes > 0)
        return job->sent().bytes;
    // Asked for every photo each time the text is told: the file's size is
    // looked up once per state of the photo (its file may become a smaller
    // copy on the way), not once per photo and second.
    auto it = m_sizes.find(job);
    if (it == m_sizes.end())
        it = m_sizes.insert(job, job->photo() ? job->photo()->fileSize() : 0);
    return *it;
}

void vlRunProgress::count(vlUploadJob *job, qint64 sent)
{
    // operator[] starts a job never counted at 0. Progress of 100 then 250 adds 150 to the rate,
    // and a repeated 250 adds nothing.
    qint64 &counted = m_counted[job];
    if (sent > counted) {
        m_rate.add(sent - counted, m_clock.elapsed());
        counted = sent;
    }
}

void vlRunProgress::onProgress(vlUploadJob *job, qint64 sent, qint64)
{
    count(job, sent);
}

void vlRunProgress::onStateChanged(vlUploadJob *job)
{
    m_sizes.remove(job);
    switch (job->state()) {
    case vlFileNode::Transferring:
        // A new transfer or a retry counts from 0 again; no text is shown for it.
        m_counted.insert(job, 0);
        return;
    case vlFileNode::Transferred:
        // Whatever the progress did not report yet has gone too.
        count(job, job->sent().bytes);
        m_counted.remove(job);
        break;
    case vlFileNode::Failed:
    case vlFileNode::Idle:
        m_counted.remove(job);
        break;
    case vlFileNode::Uploaded:
        break;
    // Other states only drop the cached size.
    default:
        return;
    }
    show();
}

qint64 vlRunProgress::remainingBytes() const
{
    qint64 bytes = 0;
    for (const QPointer<vlUploadJob> &job : m_jobs) {
        if (!job)
            continue;
        switch (job->state()) {
        case vlFileNode::New:
        case vlFileNode::Queued:
        case vlFileNode::RequestingPath:
        case vlFileNode::PathFailed:
        case vlFileNode::PathReady:
            bytes += size(job);
            break;
        case vlFileNode::Transferring:
            // A job whose bytes in flight pass its size counts 0, not a negative amount.
            bytes += std::max<qint64>(size(job) - job->bytesInFlight(), 0);
            break;
        default:
            break;
        }
    }
    return bytes;
}

void vlRunProgress::show()
{
    // After stop the timer is inactive, so late state changes emit nothing.
    if (!m_timer.isActive())
        return;
    int done = 0;
    qint64 moved = 0;
    for (const QPointer<vlUploadJob> &job : std::as_const(m_jobs)) {
        if (!job)
            continue;
        switch (job->state()) {
        case vlFileNode::Uploaded:
            ++done;
            moved += size(job);
            break;
        case vlFileNode::Transferred:
        case vlFileNode::Committing:
            moved += size(job);
            break;
        case vlFileNode::Transferring:
            moved += job->bytesInFlight();
            break;
        default:
            break;
        }
    }
    const qint64 now = m_clock.elapsed();
    const qint64 remaining = remainingBytes();
    QString text = tr("%1 of %2 photos").arg(done).arg(m_jobs.size());
    if (const std::optional<double> speed = m_rate.bytesPerSecond(now)) {
        text += QStringLiteral(", ") + vlTransferRate::formatSpeed(*speed);
        if (const std::optional<qint64> left = m_rate.secondsLeft(remaining, now))
            text += QStringLiteral(", ") + tr("%1 left").arg(vlTransferRate::formatDuration(*left));
    }
    // Failed jobs count in neither moved nor remaining, so they drop out of the percent's base.
    // For example, 30 MB moved with 70 MB left gives 30.
    const qint64 all = moved + remaining;
    emit sig_progress(text, all > 0 ? int(moved * 100 / all) : 0);
}
