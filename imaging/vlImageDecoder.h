#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

// Decoding of photo files into 32-bit ARGB images, used on the worker threads.
// Thumbnails are decoded straight into the size they are shown at (the JPEG
// decoder's DCT scaling does most of the shrinking), never at full size.

// The largest picture decoded at all, in pixels. Bigger files, and files that
// are not readable pictures, give a null image and a size of 0 x 0.
#ifdef VELMORA_MAX_DECODE_PIXELS
constexpr qint64 vlMaxDecodePixels = VELMORA_MAX_DECODE_PIXELS; // the fuzz build's lower limit
#else
constexpr qint64 vlMaxDecodePixels = 120'000'000;
#endif
// The longest side decoded at all (libheif's own default limit): no camera or
// phone comes near it, and a decoder asked for more is refused before it
// allocates.
constexpr int vlMaxDecodeSide = 32768;

// Whether a picture of `size` is within both limits (and not empty).
constexpr bool vlFitsDecodeLimits(QSize size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= vlMaxDecodeSide
        && size.height() <= vlMaxDecodeSide && qint64(size.width()) * size.height() <= vlMaxDecodePixels;
}

// Fits a picture of w x h into a box of W x H keeping its width-to-height ratio.
// A picture strictly smaller than the box in both directions keeps its size; a
// picture is never enlarged. The dependent side is truncated to whole pixels.
// Degenerate sizes (a side of 0 or less) give 0 x 0.
QSize fitSize(int W, int H, int w, int h);

// Decodes the file at `path` fitted into W x H (see fitSize) as Format_ARGB32,
// standing upright by its EXIF orientation tag (the box fits the upright
// picture). `size` receives the file's own (stored) pixel size (0 x 0 when it is not a readable
// picture). `make`, `model` and `dateTime` receive the EXIF texts of tags 271,
// 272 and 306 when the file has them; a missing tag leaves its output as it was.
// Any output may be null. When `cancel` becomes true while the file is being
// decoded, the decode ends early and the result is to be thrown away.
QImage decodeImage(const QString &path, int W, int H, QSize *size = nullptr, QString *make = nullptr,
                   QString *model = nullptr, QString *dateTime = nullptr,
                   const std::atomic_bool *cancel = nullptr);

// The same fitted, upright picture for a view on screen (slideshow, full
// screen): a JPEG is read scan line by scan line, so when `cancel` becomes
// true the decode ends within a line (a 100-megapixel photo included) and
// gives a null image; other formats stop at their next read.
QImage decodeImageForView(const QString &path, int W, int H, const std::atomic_bool *cancel);

// The pixel size from the file's header alone, without decoding: 0 x 0 when it
// is not a readable picture or larger than vlMaxDecodePixels (as decodeImage).
QSize readImageSize(const QString &path);

// What decodeImage reports beside the picture, read from the file's header
// alone (the marker segments before the picture data): the stored pixel size
// (0 x 0 when it is not a readable picture or larger than vlMaxDecodePixels,
// and then nothing else is read), the EXIF orientation and the camera texts,
// which a missing tag leaves as they were. `format` receives the reader's
// format name ("jpeg", "png", ...). Any output may be null.
struct vlImageHeader
{
    QSize size; // stored pixels
    int orientation = 1;
    QByteArray format;
};
vlImageHeader readImageHeader(const QString &path, QString *make = nullptr, QString *model = nullptr,
                              QString *dateTime = nullptr);

// Decodes the whole file at its own pixel size as Format_ARGB32, upright by its
// EXIF orientation tag (width and height swap for a quarter turn); null when it
// is not a readable picture or larger than vlMaxDecodePixels.
QImage decodeImageFullSize(const QString &path, const std::atomic_bool *cancel = nullptr);

// Decodes picture bytes already in memory at their own pixel size, in the
// reader's own format (Format_RGB32 for colour JPEGs) and stored order (the
// orientation tag is not applied): no conversion pass, for pixels that go
// straight back to an encoder. Null when the bytes are not a
// readable picture, exceed vlMaxDecodePixels, or the decode is cancelled.
QImage decodeImageData(const QByteArray &bytes, const std::atomic_bool *cancel = nullptr);

// Decodes picture bytes of any of the photo formats at full size, standing
// upright (HEIF by its own transform properties, the others by their EXIF
// orientation tag), in the reader's own format (alpha kept, 8 bits per
// channel or more): for pixels converted to a JPEG. `exif` receives the EXIF
// payload found ("Exif\0\0" and the TIFF block), `icc` a HEIF file's colour
// profile (the other readers put theirs into the image's colour space). Null
// as decodeImageData.
QImage decodeImageUpright(const QByteArray &bytes, QByteArray *exif = nullptr, QByteArray *icc = nullptr,
                          const std::atomic_bool *cancel = nullptr);
