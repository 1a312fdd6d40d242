#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// Folds the journal's write-ahead log into its database on a thread of its
// own, through a connection of its own. A checkpoint is the only moment
// SQLite syncs the disk in this mode, and a sync can wait long while other
// files are being written; the thread that records upload steps never does
// one. The last checkpoint runs when the checkpointer is destroyed.
class vlJournalCheckpointer
{
public:
    explicit vlJournalCheckpointer(const QString &path);
    ~vlJournalCheckpointer();
    vlJournalCheckpointer(const vlJournalCheckpointer &) = delete;
    vlJournalCheckpointer &operator=(const vlJournalCheckpointer &) = delete;

    // Asks for a checkpoint soon; requests made meanwhile are one.
    void request();
    // Checkpoints that caught up with the whole log so far (for tests).
    int done() const;

private:
    void run();

    const QString m_path;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    int m_done = 0;
    std::thread m_thread;
};
