#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// "data/nextload.dat": the photos kept for the next start, one per line: the
// full path of the photo, or for an edited photo the path of its edited copy,
// a tab and the path of the file it was first added from. Read at start and
// left in place, so that a crash loses nothing; every close replaces it (or
// removes it when nothing is kept).
class vlDeferredList
{
public:
    struct Entry
    {
        QString path; // the file that goes up
        QString original; // the photo's own file when `path` is an edited copy; else empty
        bool operator==(const Entry &) const = default;
    };

    static QString defaultPath() { return QStringLiteral("data/nextload.dat"); }

    // The entries whose file exists, in file order. An edited copy that is
    // gone falls back to its original (named in `copiesGone`) when that exists.
    static QList<Entry> readEntries(const QString &path = defaultPath(), QStringList *copiesGone = nullptr);
    // The files that go up of readEntries().
    static QStringList readExisting(const QString &path = defaultPath());
    static void remove(const QString &path = defaultPath());
    // Replaces the file with these entries (atomically). False when it cannot be written.
    static bool save(const QList<Entry> &entries, const QString &path = defaultPath());
    static bool save(const QStringList &photoPaths, const QString &path = defaultPath());
};
