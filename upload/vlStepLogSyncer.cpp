/*
 * Syncs the step log, and the database's write-ahead log when it was written, on a worker thread,
 * and answers callbacks on the object's own thread. wait() raises the requested mark and wakes the
 * worker; run() syncs, then queues onSynced() or sig_failed back to that thread. The mutex guards
 * only what the worker shares; m_synced and m_waiters stay on the object's thread.
 */
#include "upload/vlStepLogSyncer.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString syncError(const char *what)
{
    return QStringLiteral("%1 could not be synced to the disk: %2")
        .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// The write-ahead log holds the runs the steps name: a step whose run is lost
// would be dropped when the database takes it in.
QString syncWal(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A missing file means there is no log to sync yet, which is not an error.
    if (fd < 0)
        return errno == ENOENT ? QString() : syncError("the history's log");
    // The outcome is taken before close(), so close cannot change errno first.
    const QString problem = ::fdatasync(fd) == 0 ? QString() : syncError("the history's log");
    ::close(fd);
    return problem;
}

} // namespace

vlStepLogSyncer::vlStepLogSyncer(int fd, QString walPath, QObject *parent)
    : QObject(parent)
    , m_fd(fd)
    , m_walPath(std::move(walPath))
{
    // The worker starts at once; m_walDirty starts true, so the first sync covers the database's
    // log too.
    m_thread = std::thread([this] { run(); });
}

vlStepLogSyncer::~vlStepLogSyncer()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void vlStepLogSyncer::wait(qint64 mark, QObject *context, std::function<void(bool)> then)
{
    if (mark <= m_synced) {
        then(true);
        return;
    }
    m_waiters.append(Waiter {mark, context, std::move(then)});
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_requested = qMax(m_requested, mark);
    }
    m_wake.notify_all();
}

void vlStepLogSyncer::databaseWritten()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_walDirty = true;
}

void vlStepLogSyncer::refuseAll()
{
    for (const Waiter &w : std::exchange(m_waiters, {})) {
        if (w.context)
            w.then(false);
    }
}

void vlStepLogSyncer::onSynced(qint64 mark)
{
    m_synced = qMax(m_synced, mark);
    QList<Waiter> ready;
    // Ready waiters are gathered first and called after the loop, so a callback cannot change the
    // list while it is walked.
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        if (it->mark <= m_synced) {
            ready.append(std::move(*it));
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiter &w : ready) {
        if (w.context)
            w.then(true);
    }
}

void vlStepLogSyncer::run()
{
    for (;;) {
        qint64 mark = 0;
        bool wal = false;
        {
            std::unique_lock<std::mutex> locker(m_lock);
            m_wake.wait(locker, [this] { return m_stopping || m_requested > m_done; });
            if (m_stopping)
                return;
            // E.g. marks 3 and then 5 requested while a sync for 2 runs: the next pass reads 5,
            // and one sync answers both.
            mark = m_requested;
            wal = std::exchange(m_walDirty, false);
        }
        QString problem = wal ? syncWal(m_walPath) : QString();
        if (problem.isEmpty() && ::fdatasync(m_fd) != 0)
            problem = syncError("the step log");
        {
            std::lock_guard<std::mutex> locker(m_lock);
            // m_done advances even when the sync failed; its waiters stay in the list until
            // refuseAll() answers them false.
            m_done = mark;
        }
        // Answered on the syncer's own thread; dropped if it is gone by then.
        if (problem.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, mark] { onSynced(mark); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(
                this, [this, problem] { emit sig_failed(problem); }, Qt::QueuedConnection);
    }
}
