#include "imaging/vlOtherFormat.h"

#include "imaging/vlPhotoMetadata.h"

#include <QBuffer>
#include <QImageReader>

vlImageFormat::Header vlOtherFormat::readHeader(QByteArrayView file) const
{
    Header h;
    QBuffer buffer;
    buffer.setData(QByteArray::fromRawData(file.data(), file.size()));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    h.size = reader.size();
    h.readerFormat = reader.format();
    // The formats of ours are read by their own readers only.
    static const QByteArray ours[] = {"png", "webp", "tiff", "tif", "heic", "heif"};
    for (const QByteArray &name : ours) {
        if (h.readerFormat == name)
            h.refusal
                = QStringLiteral("a %1 file that does not start like one").arg(QString::fromLatin1(name));
    }
    if (h.size.isValid())
        h.exif = readMetadata(file);
    return h;
}

QByteArray vlOtherFormat::readMetadata(QByteArrayView bytes) const
{
    // A JPEG-like file that Qt reads keeps its camera data where a JPEG does.
    return vlPhotoMetadata::exifPayload(bytes, vlPhotoFormats::Kind::Jpeg);
}
