#pragma once

#include "imaging/vlJpegEscape.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <atomic>

// Reads a JPEG held in memory with libjpeg, shrunk by its DCT scaling as far as
// it can while staying at least `least` in both directions, and checks a cancel
// flag at every scan line (and, for a progressive file, at every step of taking
// in its scans): a cancel ends the read within a line, where a decode through
// the image plugin would run on to its last line. The result is opaque
// (Format_RGB32) in the stored order, without the orientation tag applied.
class vlJpegScanReader
{
public:
    using Result = vlJpegEscape::Result; // Unsupported: use another reader

    static Result read(QByteArrayView jpeg, const QSize &least, const std::atomic_bool *cancel, QImage *out);
};
