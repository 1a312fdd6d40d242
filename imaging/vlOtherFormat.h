#pragma once

#include "imaging/vlImageFormat.h"

// Pictures of formats the program does not take as photos but Qt reads
// (element pictures may be BMP; a file of another format may carry a photo's
// name): never recognised by its bytes, read by Qt's reader for whatever the
// content says, with the same size limits as photos.
class vlOtherFormat : public vlImageFormat
{
public:
    vlPhotoFormats::Kind kind() const override { return vlPhotoFormats::Kind::Unknown; }
    bool recognises(QByteArrayView) const override { return false; }
    Header readHeader(QByteArrayView file) const override;
    QByteArray readMetadata(QByteArrayView bytes) const override;
};
