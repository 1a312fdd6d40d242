#pragma once

#include <QString>

// Opens the upload journal's database for writing: write-ahead log, the
// schema at its current version (an older one is migrated), steps of
// finished runs older than 90 days pruned. A file that cannot be used
// (damaged, not a database, read-only, locked by another process beyond a
// short wait) is moved aside with the date and time in its name and a new one
// is made in its place, so the upload history never silently stops.
class vlJournalFile
{
public:
    // The schema this program writes; PRAGMA user_version holds it.
    static constexpr int SchemaVersion = 2;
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
    };

    // Opens `path` on the connection named `connection` (added here).
    static Outcome open(const QString &path, const QString &connection);

private:
    // Opens, checks, migrates and prunes; the reason it failed otherwise.
    static QString prepare(const QString &path, const QString &connection);
    static QString moveAside(const QString &path);
};
