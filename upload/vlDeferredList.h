#pragma once

#include <QString>
#include <QStringList>

// "data/nextload.dat": the photos kept for the next start, one full path per
// line. Read at start and left in place, so that a crash loses nothing; every
// close replaces it (or removes it when nothing is kept).
class vlDeferredList
{
public:
    static QString defaultPath() { return QStringLiteral("data/nextload.dat"); }

    // The listed files that still exist, in file order.
    static QStringList readExisting(const QString &path = defaultPath());
    static void remove(const QString &path = defaultPath());
    // Replaces the file with these paths (atomically). False when it cannot be written.
    static bool save(const QStringList &photoPaths, const QString &path = defaultPath());
};
