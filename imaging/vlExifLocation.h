#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Where a photo was taken, as its EXIF block says it: the GPS directory and
// the pointer to it. The rest of the block (date taken, camera, exposure,
// orientation) is what the user shares; the place is not, unless asked.
//
// The block is taken as a JPEG's APP1 segment carries it ("Exif\0\0" and a
// TIFF structure) or as the bare TIFF structure.
class vlExifLocation
{
public:
    // A GPS pointer in any of the block's directories (IFD0, IFD1, the EXIF
    // directory), whether or not it points anywhere.
    static bool hasLocation(QByteArrayView exif);

    // The block without its location, the same size: each GPS pointer entry
    // taken out of its directory (the entries after it move up, the count is
    // one less and the freed entry is zeroed), and the GPS directory with the
    // values it points to overwritten with zeros, so no coordinate is left in
    // the bytes and no offset points into them. Every other offset stays
    // valid because nothing else moves. None when the structure does not
    // parse: then nobody can tell whether it holds a place, and the caller
    // leaves the whole block out.
    static std::optional<QByteArray> withoutLocation(QByteArrayView exif);
};
