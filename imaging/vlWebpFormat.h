#pragma once

#include "imaging/vlImageFormat.h"

// WebP: the RIFF chunks walked for the size (the extended header's canvas,
// or the first frame's) and the "EXIF" chunk; only the bytes the RIFF
// header counts are decoded.
class vlWebpFormat : public vlImageFormat
{
public:
    vlPhotoFormats::Kind kind() const override { return vlPhotoFormats::Kind::WebP; }
    bool recognises(QByteArrayView head) const override;
    Header readHeader(QByteArrayView file) const override;
    QByteArray readMetadata(QByteArrayView bytes) const override;
    QByteArray qtFormat() const override { return "webp"; }
};
