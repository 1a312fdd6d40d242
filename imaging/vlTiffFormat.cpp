/*
 * Recognises TIFF by either byte-order header, takes its size from probe and rebuilds its camera
 * tags through vlPhotoMetadata.
 */
#include "imaging/vlTiffFormat.h"

#include "imaging/vlPhotoMetadata.h"

bool vlTiffFormat::recognises(QByteArrayView head) const
{
    return head.startsWith(QByteArrayView("II*\0", 4)) || head.startsWith(QByteArrayView("MM\0*", 4));
}

vlImageFormat::Header vlTiffFormat::readHeader(QByteArrayView file) const
{
    Header h;
    h.readerFormat = qtFormat();
    h.size = probe(file, h.readerFormat);
    // The EXIF block is built only when probe found a valid size, so an unreadable file gets no
    // metadata either.
    if (h.size.isValid())
        h.exif = readMetadata(file);
    return h;
}

QByteArray vlTiffFormat::readMetadata(QByteArrayView bytes) const
{
    return vlPhotoMetadata::exifPayload(bytes, vlPhotoFormats::Kind::Tiff);
}
