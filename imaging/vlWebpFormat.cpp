/*
 * Reads a WebP file's pixel size and EXIF without decoding the picture: readHeader checks the
 * signature, limits itself to the length the RIFF header declares, walks the chunks for an
 * extended-header canvas or a first frame size, and passes the bounded bytes to the shared
 * metadata reader.
 */
#include "imaging/vlWebpFormat.h"

#include "imaging/vlPhotoMetadata.h"

#include <QtEndian>

namespace {

quint32 le24(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16);
}

} // namespace

bool vlWebpFormat::recognises(QByteArrayView head) const
{
    return head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP";
}

vlImageFormat::Header vlWebpFormat::readHeader(QByteArrayView file) const
{
    Header h;
    h.readerFormat = qtFormat();
    if (!recognises(file))
        return h;
    // The length field counts the bytes after the first 8, so a field of 1000 gives end 1008;
    // anything past that is ignored.
    const qint64 end = qint64(qFromLittleEndian<quint32>(file.data() + 4)) + 8;
    if (end > file.size()) {
        h.refusal = QStringLiteral("the file is cut short");
        return h;
    }
    h.end = end;
    const QByteArrayView riff = file.first(end);
    QSize canvas, frame;
    // Chunks: four-character code, size (little-endian), data padded to even.
    for (qsizetype at = 12; at + 8 <= riff.size();) {
        const quint32 size = qFromLittleEndian<quint32>(riff.data() + at + 4);
        // A chunk claiming more bytes than remain ends the walk with whatever was found so far.
        if (size > quint32(riff.size() - at - 8))
            break;
        const QByteArrayView type = riff.sliced(at, 4);
        const char *data = riff.data() + at + 8;
        if (type == "VP8X" && size >= 10 && !canvas.isValid()) {
            // Both dimensions are stored minus one in 24 bits: a stored 639 gives 640.
            canvas = QSize(int(le24(data + 4)) + 1, int(le24(data + 7)) + 1);
        } else if (type == "VP8 " && size >= 10 && !frame.isValid()) {
            if (quint8(data[3]) == 0x9D && quint8(data[4]) == 0x01 && quint8(data[5]) == 0x2A)
                frame = QSize(qFromLittleEndian<quint16>(data + 6) & 0x3FFF,
                              qFromLittleEndian<quint16>(data + 8) & 0x3FFF);
        } else if (type == "VP8L" && size >= 5 && !frame.isValid()) {
            if (quint8(data[0]) == 0x2F) {
                const quint32 bits = qFromLittleEndian<quint32>(data + 1);
                frame = QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1);
            }
        }
        // Odd sizes carry a pad byte: a 5-byte chunk advances 8 + 5 + 1 = 14.
        at += 8 + qsizetype(size) + (size & 1);
    }
    h.size = canvas.isValid() ? canvas : frame;
    // A zero frame dimension gives a size that is valid but empty; it is cleared here, so the file
    // counts as sizeless and no EXIF is read.
    if (h.size.isValid() && h.size.isEmpty())
        h.size = QSize();
    if (h.size.isValid())
        h.exif = readMetadata(riff);
    return h;
}

QByteArray vlWebpFormat::readMetadata(QByteArrayView bytes) const
{
    return vlPhotoMetadata::exifPayload(bytes, vlPhotoFormats::Kind::WebP);
}
