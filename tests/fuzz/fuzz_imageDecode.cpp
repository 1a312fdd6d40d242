// Photo decoding as the thumbnail, view and upload paths do it: the header
// probe, the EXIF camera texts and the decode itself, from a file and from
// memory.
#include "imaging/vlImageDecoder.h"
#include "vlFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = vlFuzz::bytes(data, size);
    const QString path = vlFuzz::writeFile(QStringLiteral("photo.jpg"), input);

    QSize full;
    QString make, model, dateTime;
    const QImage thumb = decodeImage(path, 160, 120, &full, &make, &model, &dateTime);
    if (thumb.isNull()) {
        vlFuzz::check(full == QSize(0, 0), "an unreadable picture has no size");
    } else {
        vlFuzz::check(full == readImageSize(path), "the decoded size is the header's");
        vlFuzz::check(thumb.size() == fitSize(160, 120, full.width(), full.height()),
                      "a thumbnail is fitted into its box");
        vlFuzz::check(thumb.format() == QImage::Format_ARGB32, "a thumbnail is ARGB32");
    }

    // The slideshow's decode reads JPEGs by scan lines with libjpeg itself.
    const std::atomic_bool never {false};
    const QImage view = decodeImageForView(path, 160, 120, &never);
    if (!view.isNull()) {
        vlFuzz::check(view.size() == fitSize(160, 120, full.width(), full.height()),
                      "a view picture is fitted into its box");
        vlFuzz::check(view.format() == QImage::Format_ARGB32, "a view picture is ARGB32");
    }

    // The full-size decode runs the same reader without scaling; it is left
    // out for large claimed sizes, which would only make runs slow (the
    // decoder itself is not what is measured here).
    const QSize header = readImageSize(path);
    if (qint64(header.width()) * header.height() <= 2'000'000) {
        const QImage whole = decodeImageData(input.toByteArray());
        if (!whole.isNull())
            vlFuzz::check(whole.size() == full || full.isEmpty(), "a full decode has the file's own size");
    }
    return 0;
}
