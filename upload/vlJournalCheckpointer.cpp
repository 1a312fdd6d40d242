#include "upload/vlJournalCheckpointer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <chrono>

vlJournalCheckpointer::vlJournalCheckpointer(const QString &path)
    : m_path(path)
{
    m_thread = std::thread([this] { run(); });
}

vlJournalCheckpointer::~vlJournalCheckpointer()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void vlJournalCheckpointer::request()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_requested = true;
    }
    m_wake.notify_all();
}

int vlJournalCheckpointer::done() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_done;
}

void vlJournalCheckpointer::run()
{
    // A connection belongs to the thread that made it.
    const QString name
        = QStringLiteral("journal-checkpoint-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        const bool open = db.open();
        if (open) {
            // Scoped: a statement left holding its result row would hold a read
            // snapshot, and the log could never be started afresh behind it.
            QSqlQuery setup(db);
            setup.exec(QStringLiteral("PRAGMA busy_timeout=5000"));
        }
        bool stopping = false;
        bool behind = false;
        while (!stopping) {
            {
                std::unique_lock<std::mutex> locker(m_lock);
                const auto asked = [this] { return m_requested || m_stopping; };
                // Steps written during a checkpoint keep the log from starting
                // afresh: such a checkpoint is tried again after a pause. Not a
                // short one: while photos go up, every try syncs the disk
                // under the run, and the next request comes anyway.
                if (behind)
                    m_wake.wait_for(locker, std::chrono::seconds(1), asked);
                else
                    m_wake.wait(locker, asked);
                m_requested = false;
                stopping = m_stopping;
            }
            behind = false;
            if (open) {
                // Passive: the writer goes on appending while the log is copied.
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next())
                    behind = q.value(1).toInt() != q.value(2).toInt();
                q.finish();
            }
            if (!behind) {
                std::lock_guard<std::mutex> locker(m_lock);
                ++m_done;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
