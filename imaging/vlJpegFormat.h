#pragma once

#include "imaging/vlImageFormat.h"

// JPEG: the size from the frame header (through Qt's reader, which reads the
// marker segments only), the camera data from the APP1 segment. A picture too
// large for Qt's image allocation limit, and every view that may be cancelled
// within a line, is read by libjpeg scan line by scan line (vlJpegScanReader).
class vlJpegFormat : public vlImageFormat
{
public:
    vlPhotoFormats::Kind kind() const override { return vlPhotoFormats::Kind::Jpeg; }
    bool recognises(QByteArrayView head) const override;
    Header readHeader(QByteArrayView file) const override;
    QImage decode(const QByteArray &bytes, const Header &header, QSize stored,
                  const std::atomic_bool *cancel) const override;
    // Read scan line by scan line, cancelled within a line.
    static QImage decodeByLines(const QByteArray &bytes, QSize stored, const std::atomic_bool *cancel);
    QByteArray readMetadata(QByteArrayView bytes) const override;
    QByteArray qtFormat() const override { return "jpeg"; }
};
