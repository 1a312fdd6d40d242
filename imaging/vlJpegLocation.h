#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Where a JPEG photo was taken, in every header segment that can say it: the
// EXIF block (APP1), the XMP packet and its extension (APP1), the IPTC record
// (APP13), and the pictures a phone stores behind the main one (MPF, APP2:
// a depth map or a preview, each with EXIF of its own). Taking the place out
// rewrites those segments only; the picture's data is copied byte for byte,
// so a photo sent as it is keeps its pixels exactly.
class vlJpegLocation
{
public:
    static bool hasLocation(QByteArrayView jpeg);

    // The photo without its place. A segment that says a place is rewritten
    // without it, or left out when it does not parse (nobody can tell what it
    // holds); the pictures behind the main one go with their MPF index when
    // any of them holds a place. `changed` tells whether anything was taken
    // out; when not, the bytes come back as they were. A JPEG cut short has
    // its header stripped and the rest copied. None when the file is not a
    // JPEG or its header does not parse.
    static std::optional<QByteArray> withoutLocation(QByteArrayView jpeg, bool *changed = nullptr);

    // The same for header segments carried into a copy (marker, length and
    // payload, one after the other, as vlJpegMetadata::carriedSegments gives
    // them); all of them are left out when they do not parse.
    static QByteArray segmentsWithoutLocation(QByteArrayView segments);
};
