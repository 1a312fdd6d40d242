// The EXIF and ICC segment copier and the check for a JPEG cut short. What the
// copier takes must be whole segments of the input, byte for byte; carried
// into a fresh JPEG, the same segments must be found there again, and that
// JPEG must still be whole.
#include "imaging/vlJpegMetadata.h"
#include "vlFuzzSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace {

// A small JPEG without metadata, as the encoder writes it.
QByteArray freshJpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    vlFuzz::check(writer.write(image), "a fresh JPEG can be encoded");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray fresh = freshJpeg();
    const QByteArrayView input = vlFuzz::bytes(data, size);

    bool hasIcc = false;
    const QByteArray segments = vlJpegMetadata::carriedSegments(input, &hasIcc);
    vlFuzz::check(!hasIcc || !segments.isEmpty(), "a profile comes with segments");

    // Every carried piece is a whole APP1 or APP2 segment of the input.
    for (qsizetype pos = 0; pos < segments.size();) {
        vlFuzz::check(segments.size() - pos >= 4, "a carried segment has a marker and a length");
        const quint8 marker = quint8(segments[pos + 1]);
        vlFuzz::check(quint8(segments[pos]) == 0xFF && (marker == 0xE1 || marker == 0xE2),
                      "carried segments are APP1 or APP2");
        const qsizetype length = (qsizetype(quint8(segments[pos + 2])) << 8) | quint8(segments[pos + 3]);
        vlFuzz::check(length >= 2 && pos + 2 + length <= segments.size(), "a carried segment is whole");
        vlFuzz::check(input.indexOf(QByteArrayView(segments).sliced(pos, 2 + length)) >= 0,
                      "a carried segment is a copy of the input's");
        pos += 2 + length;
    }

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    vlFuzz::check(vlJpegMetadata::writeWithSegments(&out, fresh, segments), "segments can be written");
    vlFuzz::check(written.size() == fresh.size() + segments.size(),
                  "the copy holds the JPEG and the segments");
    vlFuzz::check(vlJpegMetadata::isWhole(written), "a whole JPEG with whole segments added stays whole");
    if (vlJpegMetadata::isWhole(input))
        vlFuzz::check(vlJpegMetadata::isWhole(input.toByteArray() + "trailing"),
                      "bytes after the end are ignored");
    bool hasIccAgain = false;
    vlFuzz::check(vlJpegMetadata::carriedSegments(written, &hasIccAgain) == segments && hasIccAgain == hasIcc,
                  "carried segments are found again in the copy");

    // An orientation tag made one value keeps every length, and stays so.
    QByteArray plain = input.toByteArray();
    if (vlJpegMetadata::plainOrientation(&plain)) {
        vlFuzz::check(plain.size() == input.size(), "a plain orientation keeps the file's length");
        vlFuzz::check(!vlJpegMetadata::plainOrientation(&plain), "a plain orientation stays plain");
    }

    QBuffer refused;
    refused.open(QIODevice::WriteOnly);
    if (!(size >= 2 && data[0] == 0xFF && data[1] == 0xD8))
        vlFuzz::check(!vlJpegMetadata::writeWithSegments(&refused, input, segments), "a non-JPEG is refused");
    return 0;
}
