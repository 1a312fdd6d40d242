#include "imaging/vlImageFormat.h"

#include "imaging/vlCancelFlag.h"
#include "imaging/vlCancellableDevice.h"
#include "imaging/vlHeifFormat.h"
#include "imaging/vlImageDecoder.h"
#include "imaging/vlJpegFormat.h"
#include "imaging/vlOtherFormat.h"
#include "imaging/vlPngFormat.h"
#include "imaging/vlTiffFormat.h"
#include "imaging/vlWebpFormat.h"

#include <QBuffer>
#include <QImageReader>

#include <array>

namespace {

// No photo within the pixel limit comes near this file size; a larger file is
// not read into memory.
constexpr qint64 kMaxFileBytes = 512 * 1024 * 1024;
// A file may hold at most this much besides its pixels at their most
// generous (8 bytes each, as 16-bit RGBA stored uncompressed): camera data,
// profiles, the previews and trailers cameras add.
constexpr qint64 kBytesPerPixel = 8;
constexpr qint64 kBesidesPixels = 32 * 1024 * 1024;

// Made on first use: kindOf() may be asked before main().
const std::array<const vlImageFormat *, 5> &formats()
{
    static const vlJpegFormat jpeg;
    static const vlPngFormat png;
    static const vlWebpFormat webp;
    static const vlTiffFormat tiff;
    static const vlHeifFormat heif;
    static const std::array<const vlImageFormat *, 5> all {&jpeg, &png, &webp, &tiff, &heif};
    return all;
}

} // namespace

const vlImageFormat *vlImageFormat::recognised(QByteArrayView head)
{
    for (const vlImageFormat *f : formats()) {
        if (f->recognises(head))
            return f;
    }
    return nullptr;
}

QList<QByteArray> vlImageFormat::qtFormats()
{
    QList<QByteArray> names;
    for (const vlImageFormat *f : formats()) {
        if (!f->qtFormat().isEmpty())
            names.append(f->qtFormat());
    }
    return names;
}

const vlImageFormat *vlImageFormat::orOther(QByteArrayView head)
{
    static const vlOtherFormat other;
    const vlImageFormat *format = recognised(head);
    return format ? format : &other;
}

const vlImageFormat *vlImageFormat::of(vlPhotoFormats::Kind kind)
{
    for (const vlImageFormat *f : formats()) {
        if (f->kind() == kind)
            return f;
    }
    return nullptr;
}

vlImageFormat::Header vlImageFormat::checkedHeader(const vlImageFormat &format, QByteArrayView file)
{
    Header h = format.readHeader(file);
    if (!h.refusal.isEmpty() || !h.size.isValid()) {
        if (h.refusal.isEmpty())
            h.refusal = QStringLiteral("the header does not parse");
        h.size = QSize();
        return h;
    }
    if (!vlFitsDecodeLimits(h.size)) {
        h.refusal
            = QStringLiteral("picture of %1 x %2 pixels refused").arg(h.size.width()).arg(h.size.height());
        h.size = QSize();
        return h;
    }
    if (h.end < 0 || h.end > file.size())
        h.end = file.size();
    const qint64 bound
        = qMin(kMaxFileBytes, qint64(h.size.width()) * h.size.height() * kBytesPerPixel + kBesidesPixels);
    if (format.kind() != vlPhotoFormats::Kind::Heif && h.end > bound) {
        h.refusal = QStringLiteral("%1 MB of file for a picture of %2 x %3 pixels")
                        .arg(h.end >> 20)
                        .arg(h.size.width())
                        .arg(h.size.height());
        h.size = QSize();
    }
    return h;
}

QImage vlImageFormat::decode(const QByteArray &bytes, const Header &header, QSize stored,
                             const std::atomic_bool *cancel) const
{
    return decodeWithReader(bytes, header.readerFormat, header.size, stored, cancel);
}

QImage vlImageFormat::decodeWithReader(const QByteArray &bytes, const QByteArray &format, QSize full,
                                       QSize stored, const std::atomic_bool *cancel)
{
    // Decoding from memory lets the JPEG reader take all the data at once
    // instead of in small reads, which is measurably faster for thumbnails.
    QBuffer memory;
    memory.setData(bytes);
    memory.open(QIODevice::ReadOnly);
    // A full-size decode can take a second, and a view must not wait for a
    // picture nobody looks at any more: it reads through a device that ends
    // the data when the decode is cancelled. Thumbnails are short enough to
    // run to their end.
    vlCancellableDevice cancellable(&memory, cancel);
    QIODevice *device = &memory;
    if (cancel && (!stored.isValid() || stored == full)) {
        cancellable.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        device = &cancellable;
    }
    QImageReader reader(device, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    reader.setAutoTransform(false);
    if (reader.size() != full)
        return {};
    if (stored.isValid() && stored != full)
        reader.setScaledSize(stored);
    QImage image;
    if (!reader.read(&image) || isCancelled(cancel))
        return {};
    return image;
}

QSize vlImageFormat::probe(QByteArrayView file, const QByteArray &format)
{
    // The reader reads what it needs from the mapped bytes; nothing is copied.
    QBuffer buffer;
    buffer.setData(QByteArray::fromRawData(file.data(), file.size()));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    return reader.size();
}
