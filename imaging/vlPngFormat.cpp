/*
 * Fits vlPngChunks' walk to the vlImageFormat interface: it recognises the PNG signature and fills
 * a header from a single walk, refusal included.
 */
#include "imaging/vlPngFormat.h"

#include "imaging/vlPngChunks.h"

bool vlPngFormat::recognises(QByteArrayView head) const
{
    return head.startsWith("\x89PNG\r\n\x1A\n");
}

vlImageFormat::Header vlPngFormat::readHeader(QByteArrayView file) const
{
    vlPngChunks::Walk walk = vlPngChunks::walk(file);
    Header h;
    h.readerFormat = qtFormat();
    h.size = walk.size;
    h.exif = std::move(walk.exif);
    h.end = walk.end;
    h.refusal = walk.refusal;
    return h;
}

QByteArray vlPngFormat::readMetadata(QByteArrayView bytes) const
{
    // Each call walks the whole chunk list again, and a refused file gives an empty block.
    return vlPngChunks::walk(bytes).exif;
}
