#pragma once

#include <QString>
#include <QStringList>

// "data/nextload.dat": the photos the user chose to keep for the next start, one
// full path per line. Written at close, read and deleted at the next start.
class vlDeferredList
{
public:
    static QString defaultPath() { return QStringLiteral("data/nextload.dat"); }

    // The listed files that still exist, in file order; the file is deleted.
    static QStringList takeExisting(const QString &path = defaultPath());
    // Replaces the file with these paths (atomically). False when it cannot be written.
    static bool save(const QStringList &photoPaths, const QString &path = defaultPath());
};
