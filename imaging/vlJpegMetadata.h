#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

// The marker segments of a JPEG file that describe the picture rather than make
// it up, and carrying them from one JPEG into another: a photo re-encoded from
// its decoded pixels would otherwise lose its camera data and orientation tag
// (EXIF) and its colour profile (ICC).
//
// Only the header segments before the first scan are looked at. Every length is
// checked against the bytes there are; a header that does not parse gives
// nothing, never a guess.
class vlJpegMetadata
{
public:
    // The segments of `jpeg` to carry into a re-encoded copy, whole (marker,
    // length and payload) and byte for byte: the first APP1 segment starting
    // with "Exif\0\0", then the APP2 "ICC_PROFILE" segments when they form one
    // complete set (put in sequence order). Empty when there are none or the
    // header is malformed. `hasIcc` tells whether a profile was taken.
    static QByteArray carriedSegments(QByteArrayView jpeg, bool *hasIcc = nullptr);

    // Whether `jpeg` (starting with its start-of-image marker) runs to its
    // end-of-image marker after its first scan. A file cut short still
    // decodes, the missing part filled with grey; it is not to be re-encoded
    // as if that were the photo. Stray bytes between segments are skipped as
    // the decoder skips them.
    static bool isWhole(QByteArrayView jpeg);
    // Where the picture of a whole `jpeg` ends: the offset just past the
    // end-of-image marker after its first scan (bytes after it, such as the
    // pictures a phone adds behind it, are not part of it); -1 when it is
    // not whole.
    static qsizetype imageEnd(QByteArrayView jpeg);

    // `segments` (as carriedSegments gives them) for a copy whose pixels are
    // already turned upright and are `width` x `height`: in the EXIF block the
    // orientation tag becomes one value 1 and the pixel dimensions (IFD0 image width and
    // length, EXIF pixel X and Y dimension) become the copy's, patched in place.
    // Tags the block does not have stay absent. An EXIF block whose header does
    // not parse is left out rather than carried with a wrong orientation; the
    // other segments pass unchanged.
    static QByteArray uprightSegments(QByteArrayView segments, int width, int height);

    // Readers differ on an orientation tag that holds more than one value
    // (one takes the first, the program takes none): such a tag in the EXIF
    // block of a JPEG file or of `segments` (as carriedSegments gives them) is
    // made one value 1, in place, as the program reads it. False when there
    // was none to change.
    static bool plainOrientation(QByteArray *bytes);

    // `segments` (as carriedSegments gives them) without the EXIF block's
    // embedded thumbnail (IFD1), for a copy whose pixels were edited: the
    // thumbnail would still show the picture before the edit. IFD0 no longer
    // links to it, and its bytes are cut when they end the block. Anything
    // that does not parse is passed unchanged.
    static QByteArray withoutThumbnail(QByteArrayView segments);

    // Writes `encoded` (a JPEG starting with its start-of-image marker) to
    // `out` with `segments` inserted right after that marker. False when
    // `encoded` is not a JPEG or a write fails.
    static bool writeWithSegments(QIODevice *out, QByteArrayView encoded, QByteArrayView segments);
};
