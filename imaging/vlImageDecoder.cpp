#include "imaging/vlImageDecoder.h"
#include "imaging/vlCancelFlag.h"

#include "imaging/vlHeifDecoder.h"
#include "imaging/vlImageFormat.h"
#include "imaging/vlJpegFormat.h"
#include "imaging/vlMappedFile.h"
#include "imaging/vlOrientation.h"
#include "imaging/vlPhotoFormats.h"

#include <QFile>

#include <libexif/exif-data.h>

#include <cmath>

namespace {

// A pipe or other sequential source is read into memory first, up to this size.
constexpr qint64 kMaxSequentialBytes = 256 * 1024 * 1024;

struct CameraTexts
{
    bool hasMake = false, hasModel = false, hasDateTime = false;
    QString make, model, dateTime;
};

// An EXIF value as a NUL-terminated text in the locale's 8-bit encoding.
QString exifText(const ExifEntry *entry)
{
    const auto *bytes = reinterpret_cast<const char *>(entry->data);
    qsizetype n = 0;
    while (n < qsizetype(entry->size) && bytes[n] != '\0')
        ++n;
    return QString::fromLocal8Bit(QByteArrayView(bytes, n));
}

CameraTexts readCameraTexts(const QByteArray &exif)
{
    CameraTexts texts;
    if (exif.isEmpty())
        return texts;
    ExifData *data = exif_data_new();
    if (!data)
        return texts;
    // Read the tags exactly as the camera wrote them: no tags added or
    // "corrected" to follow the standard, none dropped as unknown.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data, reinterpret_cast<const unsigned char *>(exif.constData()),
                        unsigned(exif.size()));
    auto find = [data](ExifTag tag) -> ExifEntry * {
        for (ExifIfd ifd : {EXIF_IFD_0, EXIF_IFD_EXIF}) {
            ExifEntry *entry = exif_content_get_entry(data->ifd[ifd], tag);
            if (entry && entry->data && entry->size > 0)
                return entry;
        }
        return nullptr;
    };
    if (const ExifEntry *e = find(EXIF_TAG_MAKE)) {
        texts.hasMake = true;
        texts.make = exifText(e);
    }
    if (const ExifEntry *e = find(EXIF_TAG_MODEL)) {
        texts.hasModel = true;
        texts.model = exifText(e);
    }
    if (const ExifEntry *e = find(EXIF_TAG_DATE_TIME)) {
        texts.hasDateTime = true;
        texts.dateTime = exifText(e);
    }
    exif_data_unref(data);
    return texts;
}

struct Decoded
{
    QImage image;
    QSize size; // the file's own pixel size; 0 x 0 when unreadable
    CameraTexts texts;
    QByteArray exif; // the EXIF payload when asked for
    QByteArray icc; // a HEIF file's colour profile
};

// A HEIF picture as the other decoders give theirs. HEIF files stand upright
// by their own transform properties, applied by libheif; their EXIF
// orientation tag does not count.
Decoded fromHeif(vlHeifDecoder::Picture picture, bool wantTexts, bool convert)
{
    Decoded out;
    out.size = picture.size;
    if (picture.image.isNull()) {
        out.size = QSize(0, 0);
        return out;
    }
    if (convert)
        picture.image.convertTo(QImage::Format_ARGB32);
    out.image = std::move(picture.image);
    if (wantTexts)
        out.texts = readCameraTexts(picture.exif);
    out.exif = std::move(picture.exif);
    out.icc = std::move(picture.icc);
    return out;
}

// The whole file into memory, in pieces so that a cancel is noticed; empty on
// failure or cancel.
bool readAll(QIODevice *file, QByteArray *bytes, qint64 limit, const std::atomic_bool *cancel)
{
    constexpr qint64 kPiece = 1024 * 1024;
    bytes->clear();
    if (!file->isSequential())
        bytes->reserve(qsizetype(file->size()));
    for (;;) {
        if (isCancelled(cancel))
            return false;
        const qsizetype before = bytes->size();
        bytes->resize(before + kPiece);
        const qint64 n = file->read(bytes->data() + before, kPiece);
        if (n < 0)
            return false;
        bytes->resize(before + qsizetype(n));
        if (n == 0)
            return true;
        if (bytes->size() > limit)
            return false;
    }
}

// The header of `bytes` by their format, checked against the limits.
vlImageFormat::Header headerOf(const vlImageFormat &format, QByteArrayView bytes)
{
    return vlImageFormat::checkedHeader(format, bytes);
}

// Decodes picture bytes held in memory. `known` is their header when it was
// read already (null otherwise). box invalid: full size. wantTexts: read the
// camera texts too. convert: deliver Format_ARGB32; otherwise the reader's
// own format is kept. upright: turn the picture by its EXIF orientation tag
// (the box then fits the upright picture); otherwise the stored pixels are
// delivered as they are. byScanLines: a fitted JPEG is read scan line by scan
// line, so a cancel ends it at once.
Decoded decodeBytes(const QByteArray &bytes, const vlImageFormat::Header *known, QSize box, bool wantTexts,
                    bool convert, bool upright, const std::atomic_bool *cancel, bool byScanLines = false)
{
    Decoded out;
    out.size = QSize(0, 0);
    const vlImageFormat *format = vlImageFormat::orOther(bytes);
    if (format->kind() == vlPhotoFormats::Kind::Heif)
        return fromHeif(vlHeifDecoder::decodeData(bytes, box, cancel), wantTexts, convert);
    const vlImageFormat::Header header = known ? *known : headerOf(*format, bytes);
    if (!header.refusal.isEmpty() || !header.size.isValid())
        return out;
    const QSize size = header.size;
    const int orientation = upright ? vlOrientation::fromExif(header.exif) : vlOrientation::Upright;

    QSize stored; // invalid: the picture's own size
    if (box.isValid()) {
        // The box holds the picture as it is shown; the decoder scales the
        // stored pixels, whose sides are swapped for a quarter turn.
        const QSize shown = vlOrientation::uprightSize(size, orientation);
        const QSize target = fitSize(box.width(), box.height(), shown.width(), shown.height());
        if (target.isEmpty())
            return out;
        stored = vlOrientation::uprightSize(target, orientation);
    }
    QImage image;
    if (byScanLines && box.isValid() && format->kind() == vlPhotoFormats::Kind::Jpeg) {
        image = vlJpegFormat::decodeByLines(bytes, stored, cancel);
        if (image.isNull() && isCancelled(cancel))
            return out;
    }
    if (image.isNull())
        image = format->decode(bytes, header, stored, cancel);
    if (image.isNull() || isCancelled(cancel))
        return out;
    if (convert && image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    if (orientation != vlOrientation::Upright)
        image = vlOrientation::upright(std::move(image), orientation);
    if (image.isNull())
        return out;

    out.image = std::move(image);
    out.size = size;
    if (wantTexts)
        out.texts = readCameraTexts(header.exif);
    out.exif = header.exif;
    return out;
}

// The bytes of the file the picture is in (up to its header's end), copied
// in pieces so that a cancel is noticed; false on a cancel.
bool copyPicture(QByteArrayView file, qint64 end, QByteArray *bytes, const std::atomic_bool *cancel)
{
    constexpr qsizetype kPiece = 4 * 1024 * 1024;
    bytes->resize(qsizetype(end));
    for (qsizetype at = 0; at < end; at += kPiece) {
        if (isCancelled(cancel))
            return false;
        const qsizetype n = qMin<qsizetype>(kPiece, end - at);
        memcpy(bytes->data() + at, file.data() + at, size_t(n));
    }
    return true;
}

// box invalid: full size. wantTexts: look for the EXIF segment too.
Decoded decode(const QString &path, QSize box, bool wantTexts, const std::atomic_bool *cancel,
               bool byScanLines = false)
{
    Decoded out;
    out.size = QSize(0, 0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    if (file.isSequential()) {
        // A pipe cannot be mapped or read twice: hold its bytes (bounded) first.
        QByteArray bytes;
        if (!readAll(&file, &bytes, kMaxSequentialBytes, cancel))
            return out;
        return decodeBytes(bytes, nullptr, box, wantTexts, true, true, cancel, byScanLines);
    }
    // A HEIF file is read by libheif as it needs it: a thumbnail then costs
    // the file's boxes and its thumbnail item, not the whole file.
    if (vlPhotoFormats::kindOf(file.peek(vlPhotoFormats::SignatureBytes)) == vlPhotoFormats::Kind::Heif) {
        file.close();
        return fromHeif(vlHeifDecoder::decodeFile(path, box, cancel), wantTexts, true);
    }
    file.close();

    // The header first, from the mapped file: a file that is not a picture, a
    // picture that is too large, or a file far larger than its picture, costs
    // no more than its header. Then the picture's own bytes, no more.
    QByteArray bytes;
    vlImageFormat::Header header;
    {
        const vlMappedFile mapped(path);
        if (mapped.isEmpty())
            return out;
        const vlImageFormat *format = vlImageFormat::orOther(mapped.bytes());
        header = headerOf(*format, mapped.bytes());
        if (!header.refusal.isEmpty() || !header.size.isValid())
            return out;
        if (!copyPicture(mapped.bytes(), header.end, &bytes, cancel))
            return out;
    }
    return decodeBytes(bytes, &header, box, wantTexts, true, true, cancel, byScanLines);
}

} // namespace

QSize fitSize(int W, int H, int w, int h)
{
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return QSize(0, 0);
    if (w < W && h < H)
        return QSize(w, h);
    const double a = double(w) / double(h);
    if (double(W) / double(H) > a)
        return QSize(int(std::trunc(double(H) * a)), H);
    return QSize(W, int(std::trunc(double(W) / a)));
}

QImage decodeImage(const QString &path, int W, int H, QSize *size, QString *make, QString *model,
                   QString *dateTime, const std::atomic_bool *cancel)
{
    const bool wantTexts = make || model || dateTime;
    Decoded d = decode(path, QSize(qMax(W, 0), qMax(H, 0)), wantTexts, cancel);
    if (size)
        *size = d.size;
    if (!d.image.isNull()) {
        if (make && d.texts.hasMake)
            *make = d.texts.make;
        if (model && d.texts.hasModel)
            *model = d.texts.model;
        if (dateTime && d.texts.hasDateTime)
            *dateTime = d.texts.dateTime;
    }
    return d.image;
}

QImage decodeImageForView(const QString &path, int W, int H, const std::atomic_bool *cancel)
{
    return decode(path, QSize(qMax(W, 0), qMax(H, 0)), false, cancel, true).image;
}

QSize readImageSize(const QString &path)
{
    if (vlPhotoFormats::kindOfFile(path) == vlPhotoFormats::Kind::Heif)
        return vlHeifDecoder::readSize(path);
    return readImageHeader(path).size;
}

vlImageHeader readImageHeader(const QString &path, QString *make, QString *model, QString *dateTime)
{
    vlImageHeader header;
    header.size = QSize(0, 0);
    const vlMappedFile mapped(path);
    if (mapped.isEmpty())
        return header;
    const vlImageFormat *format = vlImageFormat::orOther(mapped.bytes());
    // A HEIF file has no header of this kind: its thumbnail item is read instead.
    if (format->kind() == vlPhotoFormats::Kind::Heif)
        return header;
    const vlImageFormat::Header read = headerOf(*format, mapped.bytes());
    if (!read.refusal.isEmpty() || !read.size.isValid())
        return header;
    header.size = read.size;
    header.format = read.readerFormat;
    // The orientation the decoder applies: the APP1 segment of a JPEG, the
    // chunk or tags of the other formats.
    header.orientation = vlOrientation::fromExif(read.exif);
    if (make || model || dateTime) {
        const CameraTexts texts = readCameraTexts(read.exif);
        if (make && texts.hasMake)
            *make = texts.make;
        if (model && texts.hasModel)
            *model = texts.model;
        if (dateTime && texts.hasDateTime)
            *dateTime = texts.dateTime;
    }
    return header;
}

QImage decodeImageFullSize(const QString &path, const std::atomic_bool *cancel)
{
    return decode(path, QSize(), false, cancel).image;
}

QImage decodeImageData(const QByteArray &bytes, const std::atomic_bool *cancel)
{
    // Pixels for an encoder keep their stored order: the orientation tag goes
    // along with the EXIF block.
    return decodeBytes(bytes, nullptr, QSize(), false, false, false, cancel).image;
}

QImage decodeImageUpright(const QByteArray &bytes, QByteArray *exif, QByteArray *icc,
                          const std::atomic_bool *cancel)
{
    Decoded d = decodeBytes(bytes, nullptr, QSize(), false, false, true, cancel);
    if (d.image.isNull())
        return {};
    if (exif)
        *exif = std::move(d.exif);
    if (icc)
        *icc = std::move(d.icc);
    return d.image;
}
