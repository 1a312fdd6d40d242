#pragma once

#include "upload/vlStepLog.h"

#include <QList>
#include <QString>

class QSqlDatabase;

// Opens the upload journal's database for writing: write-ahead log, the
// schema at its current version (an older one is migrated), steps of
// finished runs older than 90 days pruned. A file that cannot be used
// (damaged, not a database, read-only, locked by another process beyond a
// short wait) is moved aside with the date and time in its name and a new one
// is made in its place, so the upload history never silently stops. A file
// of a newer schema is left as it is for the program that wrote it.
class vlJournalFile
{
public:
    // The schema this program writes; PRAGMA user_version holds it.
    static constexpr int SchemaVersion = 3;
    // How long a lock held by another process is waited for.
    static constexpr int BusyTimeoutMs = 2000;
    static constexpr int KeepFinishedDays = 90;

    struct Outcome
    {
        bool open = false;
        // Why the file found there could not be used; empty when it could.
        QString problem;
        // Where that file went; empty when it could not be moved.
        QString movedTo;
        // Written by a newer program (a higher schema version): not opened,
        // not moved, not changed.
        bool newer = false;
    };

    // Opens `path` on the connection named `connection` (added here).
    static Outcome open(const QString &path, const QString &connection);
    // Where the steps not yet in the database wait (see vlStepLog).
    static QString stepLogPath(const QString &path) { return path + QStringLiteral("-steps"); }
    // The highest step number given so far.
    static qint64 lastSeq(const QSqlDatabase &db);
    // Takes the step log's records in, in one transaction, but those it holds
    // already; the reason when it could not.
    static QString takeIn(const QSqlDatabase &db, const QList<vlStepLog::Record> &records);

private:
    // Opens, checks, migrates and prunes; the reason it failed otherwise.
    static QString prepare(const QString &path, const QString &connection, bool *newer);
    static QString moveAside(const QString &path);
};
