#pragma once

#include "imaging/vlImageFormat.h"

// TIFF: the size from the first directory (Qt's reader, through libtiff),
// the camera tags rebuilt into an EXIF block (vlPhotoMetadata); a directory
// may be anywhere in the file, so only the bytes it touches are read.
class vlTiffFormat : public vlImageFormat
{
public:
    vlPhotoFormats::Kind kind() const override { return vlPhotoFormats::Kind::Tiff; }
    bool recognises(QByteArrayView head) const override;
    Header readHeader(QByteArrayView file) const override;
    QByteArray readMetadata(QByteArrayView bytes) const override;
    QByteArray qtFormat() const override { return "tiff"; }
};
