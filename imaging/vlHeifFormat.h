#pragma once

#include "imaging/vlImageFormat.h"

// HEIC/HEIF through libheif (vlHeifDecoder), after the one reading of its
// boxes (vlHeifLayout): the primary image's upright size and its Exif item.
class vlHeifFormat : public vlImageFormat
{
public:
    vlPhotoFormats::Kind kind() const override { return vlPhotoFormats::Kind::Heif; }
    bool recognises(QByteArrayView head) const override;
    Header readHeader(QByteArrayView file) const override;
    QImage decode(const QByteArray &bytes, const Header &header, QSize stored,
                  const std::atomic_bool *cancel) const override;
    QByteArray readMetadata(QByteArrayView bytes) const override;
};
