// HEIC/HEIF files through libheif as the thumbnail, viewer and upload paths
// read them, with the decoder's limits: the size from the boxes, the Exif item
// and the colour profile, the thumbnail (the file's thumbnail item when it is
// large enough) and, for small claimed sizes, the full picture.
#include "imaging/vlHeifDecoder.h"
#include "imaging/vlImageDecoder.h"
#include "imaging/vlOrientation.h"
#include "imaging/vlPhotoFormats.h"
#include "vlFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vlFuzz::bytes(data, size).toByteArray();

    const vlHeifDecoder::Picture meta = vlHeifDecoder::readMetadata(input);
    vlFuzz::check(meta.image.isNull(), "reading the metadata decodes no pixels");
    if (!meta.exif.isEmpty()) {
        vlFuzz::check(meta.exif.startsWith(QByteArrayView("Exif\0\0", 6)),
                      "the Exif item is given as a payload");
        vlOrientation::fromExif(meta.exif);
    }

    const vlHeifDecoder::Picture thumb = vlHeifDecoder::decodeData(input, QSize(160, 120));
    if (thumb.image.isNull()) {
        vlFuzz::check(thumb.size == QSize(0, 0), "an unreadable picture has no size");
    } else {
        vlFuzz::check(qint64(thumb.size.width()) * thumb.size.height() <= vlMaxDecodePixels,
                      "no picture above the limit is decoded");
        vlFuzz::check(thumb.image.size() == fitSize(160, 120, thumb.size.width(), thumb.size.height()),
                      "a thumbnail is fitted into its box");
    }

    // The whole picture only for small claimed sizes: the codec itself is not
    // what is measured here, and large decodes would only slow the runs.
    // The program hands a file to libheif only when its first bytes say HEIF;
    // other bytes go to Qt's readers, whose sizes are not libheif's.
    const bool heif = vlPhotoFormats::kindOf(input) == vlPhotoFormats::Kind::Heif;
    if (heif && meta.size.isValid() && qint64(meta.size.width()) * meta.size.height() <= 1'000'000) {
        const QString path = vlFuzz::writeFile(QStringLiteral("photo.heic"), input);
        QSize full;
        QString make, model, dateTime;
        const QImage shown = decodeImage(path, 244, 244, &full, &make, &model, &dateTime);
        if (!shown.isNull())
            vlFuzz::check(shown.format() == QImage::Format_ARGB32, "a thumbnail is ARGB32");
        QByteArray exif, icc;
        const QImage whole = decodeImageUpright(input, &exif, &icc);
        if (!whole.isNull())
            vlFuzz::check(whole.size() == meta.size, "a full decode has the upright size");
    }
    return 0;
}
