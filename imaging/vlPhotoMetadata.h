#pragma once

#include "imaging/vlPhotoFormats.h"

#include <QByteArray>
#include <QByteArrayView>

// The camera data (EXIF) of the picture formats other than JPEG, in the form a
// JPEG's APP1 segment carries it ("Exif\0\0" and a TIFF block), and the JPEG
// header segments that carry EXIF and a colour profile into a JPEG made from
// such a picture. HEIF files give their Exif item through vlHeifDecoder.
//
// Every length and offset is checked against the bytes there are; a file whose
// structure does not parse gives nothing, never a guess.
class vlPhotoMetadata
{
public:
    // PNG: the "eXIf" chunk. WebP: the "EXIF" chunk. TIFF: the file's own
    // camera tags (make, model, date and time, orientation, and the original
    // date of its EXIF directory) in a new block of their own. JPEG: the APP1
    // payload. Empty when there is none.
    static QByteArray exifPayload(QByteArrayView bytes, vlPhotoFormats::Kind kind);

    // An APP1 segment for `exifPayload` (left out when empty or too large for
    // one segment) followed by the APP2 "ICC_PROFILE" segments of `icc`, whole
    // (marker, length, payload), in the form vlJpegMetadata::writeWithSegments
    // takes.
    static QByteArray jpegSegments(const QByteArray &exifPayload, const QByteArray &icc);

    // The segments a JPEG made from `bytes` carries: a JPEG's own EXIF and ICC
    // segments as they are; for the other formats the EXIF block (the HEIF
    // Exif item included). No colour profile for them: callers that keep the
    // decoded colour space pass it on themselves.
    static QByteArray carriedSegments(const QByteArray &bytes);
};
