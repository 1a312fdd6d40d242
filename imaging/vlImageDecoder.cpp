#include "imaging/vlImageDecoder.h"
#include "imaging/vlCancelFlag.h"

#include "imaging/vlHeifDecoder.h"
#include "imaging/vlJpegScanReader.h"
#include "imaging/vlOrientation.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlPhotoMetadata.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <libexif/exif-data.h>

#include <cmath>
#include <mutex>

namespace {

// Qt refuses to allocate decoded pictures above its allocation limit (256 MB by
// default), which a 120-megapixel photo at 4 bytes a pixel exceeds. In Qt 6.4 the
// limit is process-wide, so it is raised once, before the first decode; our own
// header check keeps anything larger than vlMaxDecodePixels out.
constexpr int kAllocationLimitMb = 512;

// A pipe or other sequential source is read into memory first, up to this size.
constexpr qint64 kMaxSequentialBytes = 256 * 1024 * 1024;
// No photo of at most vlMaxDecodePixels comes near this file size; a larger
// file is not read into memory.
constexpr qint64 kMaxFileBytes = 512 * 1024 * 1024;

void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QImageReader::allocationLimit() < kAllocationLimitMb)
            QImageReader::setAllocationLimit(kAllocationLimitMb);
    });
}

// Reads through to another device and reports the end of the data as soon as
// the decode is cancelled: the JPEG decoder then finishes without touching the
// rest of the file, which keeps stopping a worker in the middle of a large
// decode short.
class CancellableDevice : public QIODevice
{
public:
    CancellableDevice(QIODevice *inner, const std::atomic_bool *cancel)
        : m_inner(inner)
        , m_cancel(cancel)
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_inner->size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_inner->seek(pos); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (isCancelled(m_cancel))
            return -1;
        return m_inner->read(data, maxSize);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice *m_inner;
    const std::atomic_bool *m_cancel;
};

quint16 bigEndian16(const QByteArray &b, int at)
{
    return quint16((quint8(b.at(at)) << 8) | quint8(b.at(at + 1)));
}

// The payload of the JPEG's EXIF segment (APP1 starting with "Exif\0\0"), or
// empty. Only the marker segments before the first scan are walked.
QByteArray findExifSegment(QIODevice *device)
{
    static const QByteArray exifHeader("Exif\0\0", 6);
    if (!device->seek(0))
        return {};
    const QByteArray soi = device->read(2);
    if (soi.size() != 2 || quint8(soi.at(0)) != 0xFF || quint8(soi.at(1)) != 0xD8)
        return {};
    for (int segments = 0; segments < 256; ++segments) {
        char c = 0;
        // A marker is 0xFF (possibly repeated as fill) followed by its code.
        if (!device->getChar(&c) || quint8(c) != 0xFF)
            return {};
        do {
            if (!device->getChar(&c))
                return {};
        } while (quint8(c) == 0xFF);
        const quint8 marker = quint8(c);
        if (marker == 0xDA || marker == 0xD9) // start of scan, end of image
            return {};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) // no length field
            continue;
        const QByteArray len = device->read(2);
        if (len.size() != 2)
            return {};
        const int length = bigEndian16(len, 0);
        if (length < 2)
            return {};
        const int payload = length - 2;
        if (marker == 0xE1 && payload >= exifHeader.size()) {
            const QByteArray data = device->read(payload);
            if (data.size() != payload)
                return {};
            if (data.startsWith(exifHeader))
                return data;
            continue;
        }
        if (!device->seek(device->pos() + payload))
            return {};
    }
    return {};
}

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

// Decodes picture bytes held in memory. `format` and `full` come from a header
// probe of the same bytes when one was made (empty otherwise). box invalid:
// full size. wantTexts: look for the EXIF segment too. convert: deliver
// Format_ARGB32; otherwise the reader's own format is kept. upright: turn the
// picture by its EXIF orientation tag (the box then fits the upright picture);
// otherwise the stored pixels are delivered as they are. byScanLines: a
// fitted JPEG is read scan line by scan line, so a cancel ends it at once.
Decoded decodeBytes(const QByteArray &bytes, const QByteArray &format, QSize full, QSize box, bool wantTexts,
                    bool convert, bool upright, const std::atomic_bool *cancel, bool byScanLines = false)
{
    Decoded out;
    out.size = QSize(0, 0);
    raiseAllocationLimit();
    const vlPhotoFormats::Kind kind = vlPhotoFormats::kindOf(bytes);
    if (kind == vlPhotoFormats::Kind::Heif)
        return fromHeif(vlHeifDecoder::decodeData(bytes, box, cancel), wantTexts, convert);

    // Decoding from memory lets the JPEG reader take all the data at once
    // instead of in small reads, which is measurably faster for thumbnails.
    QBuffer memory;
    memory.setData(bytes);
    memory.open(QIODevice::ReadOnly);
    CameraTexts texts;
    int orientation = vlOrientation::Upright;
    QByteArray exif;
    if (wantTexts || upright) {
        // JPEG: the APP1 segment, read from the header alone; the other
        // formats keep theirs in a chunk or tags of their own.
        exif = kind == vlPhotoFormats::Kind::Jpeg || kind == vlPhotoFormats::Kind::Unknown
            ? findExifSegment(&memory)
            : vlPhotoMetadata::exifPayload(bytes, kind);
        if (wantTexts)
            texts = readCameraTexts(exif);
        if (upright)
            orientation = vlOrientation::fromExif(exif);
        if (!memory.seek(0))
            return out;
    }

    // A full-size decode can take a second, and a view must not wait for a
    // picture nobody looks at any more: they read through a device that ends
    // the data when the decode is cancelled (views read JPEGs by scan lines
    // besides, below). Thumbnails are short enough to run to their end.
    CancellableDevice cancellable(&memory, cancel);
    QIODevice *device = &memory;
    if (!box.isValid() || byScanLines) {
        cancellable.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        device = &cancellable;
    }
    QImageReader reader(device, format);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > vlMaxDecodePixels
        || (full.isValid() && size != full))
        return out;

    if (box.isValid()) {
        // The box holds the picture as it is shown; the decoder scales the
        // stored pixels, whose sides are swapped for a quarter turn.
        const QSize shown = vlOrientation::uprightSize(size, orientation);
        const QSize target = fitSize(box.width(), box.height(), shown.width(), shown.height());
        if (target.isEmpty())
            return out;
        const QSize stored = vlOrientation::uprightSize(target, orientation);
        if (stored != size)
            reader.setScaledSize(stored);
    }
    QImage image;
    vlJpegScanReader::Result scanned = vlJpegScanReader::Result::Unsupported;
    if (byScanLines && box.isValid() && bytes.startsWith("\xFF\xD8")) {
        const QSize stored = reader.scaledSize().isValid() ? reader.scaledSize() : size;
        scanned = vlJpegScanReader::read(bytes, stored, cancel, &image);
        if (scanned != vlJpegScanReader::Result::Done)
            image = QImage();
        else if (image.size() != stored) // the DCT scaling's last step, as the image plugin makes it
            image = image.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (scanned == vlJpegScanReader::Result::Unsupported && !reader.read(&image))
        return out;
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
    out.texts = texts;
    out.exif = std::move(exif);
    return out;
}

// box invalid: full size. wantTexts: look for the EXIF segment too.
Decoded decode(const QString &path, QSize box, bool wantTexts, const std::atomic_bool *cancel,
               bool byScanLines = false)
{
    Decoded out;
    out.size = QSize(0, 0);
    raiseAllocationLimit();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;

    QByteArray bytes;
    QSize full;
    QByteArray format;
    // A HEIF file is read by libheif as it needs it: a thumbnail then costs
    // the file's boxes and its thumbnail item, not the whole file.
    if (!file.isSequential()
        && vlPhotoFormats::kindOf(file.peek(vlPhotoFormats::SignatureBytes)) == vlPhotoFormats::Kind::Heif) {
        file.close();
        return fromHeif(vlHeifDecoder::decodeFile(path, box, cancel), wantTexts, true);
    }
    if (file.isSequential()) {
        // A pipe cannot be read twice: hold its bytes (bounded) first.
        if (!readAll(&file, &bytes, kMaxSequentialBytes, cancel))
            return out;
    } else {
        // The header first, from the file itself: a file that is not a picture,
        // or a picture that is too large, costs no more than its header.
        QImageReader probe(&file);
        probe.setDecideFormatFromContent(true);
        full = probe.size();
        format = probe.format();
        if (!full.isValid() || full.isEmpty() || qint64(full.width()) * full.height() > vlMaxDecodePixels)
            return out;
        if (file.size() > kMaxFileBytes || !file.seek(0) || !readAll(&file, &bytes, kMaxFileBytes, cancel))
            return out;
    }
    file.close();
    return decodeBytes(bytes, format, full, box, wantTexts, true, true, cancel, byScanLines);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return QSize(0, 0);
    if (vlPhotoFormats::kindOf(file.peek(vlPhotoFormats::SignatureBytes)) == vlPhotoFormats::Kind::Heif)
        return vlHeifDecoder::readSize(path);
    QImageReader probe(&file);
    probe.setDecideFormatFromContent(true);
    const QSize size = probe.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > vlMaxDecodePixels)
        return QSize(0, 0);
    return size;
}

vlImageHeader readImageHeader(const QString &path, QString *make, QString *model, QString *dateTime)
{
    vlImageHeader header;
    header.size = QSize(0, 0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return header;
    // A HEIF file has no header of this kind: its thumbnail item is read instead.
    const vlPhotoFormats::Kind kind = vlPhotoFormats::kindOf(file.peek(vlPhotoFormats::SignatureBytes));
    if (kind == vlPhotoFormats::Kind::Heif)
        return header;
    QSize size;
    {
        QImageReader probe(&file);
        probe.setDecideFormatFromContent(true);
        size = probe.size();
        header.format = probe.format();
    }
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > vlMaxDecodePixels)
        return header;
    header.size = size;
    // The orientation the decoder applies: the APP1 segment of a JPEG, the
    // chunk or tags of the other formats.
    QByteArray exif;
    if (kind == vlPhotoFormats::Kind::Jpeg || kind == vlPhotoFormats::Kind::Unknown) {
        exif = findExifSegment(&file);
    } else {
        file.seek(0);
        exif = vlPhotoMetadata::exifPayload(file.readAll(), kind);
    }
    header.orientation = vlOrientation::fromExif(exif);
    if (make || model || dateTime) {
        const CameraTexts texts = readCameraTexts(exif);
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
    return decodeBytes(bytes, QByteArray(), QSize(), QSize(), false, false, false, cancel).image;
}

QImage decodeImageUpright(const QByteArray &bytes, QByteArray *exif, QByteArray *icc,
                          const std::atomic_bool *cancel)
{
    Decoded d = decodeBytes(bytes, QByteArray(), QSize(), QSize(), false, false, true, cancel);
    if (d.image.isNull())
        return {};
    if (exif)
        *exif = std::move(d.exif);
    if (icc)
        *icc = std::move(d.icc);
    return d.image;
}
