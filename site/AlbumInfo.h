#pragma once

#include <QList>
#include <QString>

// One album of the signed-in member, from the site's album list or from a new
// album the site has just created.
struct AlbumInfo
{
    QString name;
    qint32 id = -1; // sent back to the site as "albumid"
    qint32 count = 0; // number of photos the site counts in it
    QString dateStr; // opaque to us; sent back as "albumDateStr"

    friend bool operator==(const AlbumInfo &, const AlbumInfo &) = default;
};

using AlbumList = QList<AlbumInfo>;
