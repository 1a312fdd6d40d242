#pragma once

#include "imaging/vlImageFormat.h"

// PNG: the chunks walked before Qt's reader sees the file (vlPngChunks): the
// size from the header chunk, the camera data from the "eXIf" chunk, text
// bombs refused; only the bytes up to the end chunk are decoded.
class vlPngFormat : public vlImageFormat
{
public:
    vlPhotoFormats::Kind kind() const override { return vlPhotoFormats::Kind::Png; }
    bool recognises(QByteArrayView head) const override;
    Header readHeader(QByteArrayView file) const override;
    QByteArray readMetadata(QByteArrayView bytes) const override;
    QByteArray qtFormat() const override { return "png"; }
};
