#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

// HEIC/HEIF files through libheif: the primary image (the one a phone shows
// when a file holds several), turned and mirrored by the file's own transform
// properties, so the picture is upright as it comes and an EXIF orientation
// tag in the file no longer applies. Sizes are those of the upright picture.
// Images above vlMaxDecodePixels are refused before any pixel is decoded.
class vlHeifDecoder
{
public:
    struct Picture
    {
        QImage image; // null when the file is not a readable HEIF picture
        QSize size = QSize(0, 0); // the primary image's upright size; 0 x 0 when unreadable
        QByteArray exif; // the Exif item as "Exif\0\0" and its TIFF block; empty when none
        QByteArray icc; // the ICC colour profile; empty when none
        QString error; // why nothing was decoded, in libheif's words
    };

    // Decodes the file at `path` (read as needed, not whole for a thumbnail)
    // or the bytes given. An invalid `box` gives the full size; a valid one
    // the picture fitted into it (fitSize), taken from the file's thumbnail
    // item when that is at least as large as the fitted picture. At full size
    // the image is Format_RGB888, or Format_RGBA8888 when the file has alpha;
    // a scaled one is 32-bit (RGB32, or premultiplied ARGB32 with alpha); 8
    // bits per channel whatever the file holds.
    static Picture decodeFile(const QString &path, QSize box, const std::atomic_bool *cancel = nullptr);
    static Picture decodeData(const QByteArray &bytes, QSize box, const std::atomic_bool *cancel = nullptr);

    // The size, EXIF block and colour profile of bytes held in memory, without
    // decoding a pixel (the image stays null).
    static Picture readMetadata(const QByteArray &bytes);

    // The upright size from the file's boxes alone; 0 x 0 when unreadable or too large.
    static QSize readSize(const QString &path);
};
