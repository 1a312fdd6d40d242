#include "imaging/vlJpegFormat.h"

#include "imaging/vlJpegScanReader.h"
#include "imaging/vlPhotoMetadata.h"

#include <QImageReader>

namespace {

// Whether Qt's reader would refuse to allocate a picture of `size` (4 bytes
// a pixel) under its own limit, which the program leaves as Qt sets it.
bool beyondQtLimit(QSize size)
{
    const qint64 limitMb = QImageReader::allocationLimit();
    return limitMb > 0 && qint64(size.width()) * size.height() * 4 > limitMb * 1024 * 1024;
}

} // namespace

bool vlJpegFormat::recognises(QByteArrayView head) const
{
    return head.startsWith("\xFF\xD8\xFF");
}

vlImageFormat::Header vlJpegFormat::readHeader(QByteArrayView file) const
{
    Header h;
    h.readerFormat = qtFormat();
    h.size = probe(file, h.readerFormat);
    if (h.size.isValid())
        h.exif = readMetadata(file);
    return h;
}

QImage vlJpegFormat::decode(const QByteArray &bytes, const Header &header, QSize stored,
                            const std::atomic_bool *cancel) const
{
    const QSize target = stored.isValid() ? stored : header.size;
    if (beyondQtLimit(target)) {
        const QImage image = decodeByLines(bytes, target, cancel);
        if (!image.isNull())
            return image;
    }
    return decodeWithReader(bytes, header.readerFormat, header.size, stored, cancel);
}

QImage vlJpegFormat::decodeByLines(const QByteArray &bytes, QSize stored, const std::atomic_bool *cancel)
{
    QImage image;
    if (vlJpegScanReader::read(bytes, stored, cancel, &image) != vlJpegScanReader::Result::Done)
        return {};
    if (image.size() != stored) // the DCT scaling's last step, as the image plugin makes it
        image = image.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QByteArray vlJpegFormat::readMetadata(QByteArrayView bytes) const
{
    return vlPhotoMetadata::exifPayload(bytes, vlPhotoFormats::Kind::Jpeg);
}
