#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>

// A PNG file's chunks walked before any PNG reader sees the file. Qt's reader
// unpacks every compressed text chunk (and the colour profile) as soon as it
// is asked for the size, and again for the picture: a file of a few hundred
// kilobytes can unpack to gigabytes. The walk unpacks them itself into a small
// scratch buffer, counting, and refuses a file with more than a few
// compressed text chunks or whose texts and profile unpack past a small total.
// It reads chunk headers and the compressed chunks only, never the picture data.
class vlPngChunks
{
public:
    static constexpr int MaxCompressedTexts = 4;
    static constexpr qint64 MaxUnpackedBytes = 4 * 1024 * 1024;

    struct Walk
    {
        QSize size; // from the header chunk; invalid when refused
        qint64 end = 0; // the bytes up to and with the end chunk
        QByteArray exif; // the "eXIf" chunk as "Exif\0\0" and its TIFF block; empty when none
        QString refusal; // why the file is refused; empty when it may be read
    };

    static Walk walk(QByteArrayView file);
};
