#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include <condition_variable>
#include <mutex>
#include <thread>

// Puts the step log (and the database's write-ahead log beside it) on the
// disk on a thread of its own: one fdatasync took 623 ms once on a busy
// machine, and the thread that carries the network must never wait for one.
// Marks count the step log's writes; a request for a mark is answered, on the
// thread the syncer lives on, once everything written up to it is on the disk
// (wait()'s callback with true), or once a sync failed (sig_failed, and every
// callback waiting with false). Requests made while a sync runs are answered
// by the next one.
class vlStepLogSyncer : public QObject
{
    Q_OBJECT
public:
    // `fd`: the step log's descriptor, kept open by its owner while the
    // syncer lives; `walPath`: the database's write-ahead log.
    vlStepLogSyncer(int fd, QString walPath, QObject *parent = nullptr);
    ~vlStepLogSyncer() override;

    // Calls `then(true)` once everything written up to `mark` is synced (at
    // once when it is), `then(false)` when refused; never once `context` is gone.
    void wait(qint64 mark, QObject *context, std::function<void(bool)> then);
    // Every callback waiting gets false (the journal broke).
    void refuseAll();
    // The database's log was written: the next sync takes it too (else only
    // the step log is synced, one flush of the disk instead of two).
    void databaseWritten();

signals:
    void sig_failed(const QString &problem);

private:
    struct Waiter
    {
        qint64 mark = 0;
        QPointer<QObject> context;
        std::function<void(bool)> then;
    };

    void run();
    void onSynced(qint64 mark);

    const int m_fd;
    const QString m_walPath;
    std::mutex m_lock;
    std::condition_variable m_wake;
    qint64 m_requested = 0;
    qint64 m_done = 0;
    bool m_stopping = false;
    bool m_walDirty = true;
    std::thread m_thread;
    // Those on the syncer's own thread.
    qint64 m_synced = 0;
    QList<Waiter> m_waiters;
};
