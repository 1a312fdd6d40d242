#pragma once

#include "support/vlTestJpeg.h"

#include <QByteArray>
#include <QImage>

// Makes real HEIC, PNG, WebP and TIFF files for tests and benchmarks: HEIC
// through libheif's encoder (x265), PNG and WebP through Qt's writers, TIFF
// written byte by byte here. Each may carry an EXIF block (camera texts and an
// orientation tag, written by vlTestJpeg independently of the program's
// readers) in the place its format keeps it.
class vlTestPhotoFormats
{
public:
    // "Exif\0\0" and the TIFF block, as an APP1 segment carries it; empty when
    // no tag is set.
    static QByteArray exifPayload(const vlTestJpeg::Exif &exif, int orientation);

    struct Heic
    {
        int quality = 60;
        QByteArray exifPayload; // the Exif item; none when empty
        int transform = 1; // HEIF's own turn/mirror (irot/imir), as an EXIF orientation value
        QImage thumbnail; // encoded as the thumbnail item, fitted into 320 (none when it fits already)
        QImage first; // encoded before the primary, as a second top-level image, when not null
        QByteArray icc; // attached as the colour profile when not empty
    };
    // A HEIC of `stored` (its alpha kept when it has one).
    static QByteArray heic(const QImage &stored, const Heic &options);

    // PNG bytes of `image` (Qt's writer: 16 bits per channel for the 64-bit
    // formats) with an "eXIf" chunk after the header when `exifPayload` is set.
    static QByteArray png(const QImage &image, const QByteArray &exifPayload = {});
    // Lossy WebP bytes of `image`, in the extended form with an "EXIF" chunk
    // when `exifPayload` is set.
    static QByteArray webp(const QImage &image, const QByteArray &exifPayload = {}, int quality = 90);
    // An uncompressed 8-bit RGB TIFF with the texts and orientation as TIFF
    // tags of its own directory and the date again as the EXIF directory's
    // original date.
    static QByteArray tiff(const QImage &image, const vlTestJpeg::Exif &exif = {}, int orientation = 0);

    // `bytes` whose header claims width x height: the HEIC's "ispe" boxes, the
    // PNG's header chunk (its checksum fixed), or the WebP's VP8 frame header.
    static QByteArray claiming(const QByteArray &bytes, int width, int height);

    // A HEIF whose primary image is derived, a "grid" or an "iovl" (overlay),
    // with the picture of `heic` (one image item, as heic() makes it) as its
    // only tile; the derived image's data declares `canvas` while its "ispe"
    // box says the tile's size. With a hiding, a second description declares
    // `hidden`: in a second "meta" box after the first, or as a first
    // location of the derived item before the one of `canvas`.
    enum class Hiding { None, SecondMeta, SecondLocation };
    static QByteArray derived(const QByteArray &heic, QByteArrayView type, QSize canvas,
                              Hiding hiding = Hiding::None, QSize hidden = {});

    // A real AV1 file (libheif's AV1 encoder) whose brands say HEIC.
    static QByteArray av1BehindHeicBrands(const QImage &image);
    // PNG bytes with `chunks` compressed text chunks of `unpackedEach` bytes
    // each, after the header.
    static QByteArray pngWithCompressedTexts(const QImage &image, int chunks, int unpackedEach);
    // Writes a PNG of `image` with a private chunk of `gap` bytes, left as a
    // hole in the file, after the header.
    static bool writeSparsePng(const QString &path, const QImage &image, qint64 gap);
};
