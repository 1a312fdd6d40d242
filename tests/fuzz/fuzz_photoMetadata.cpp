// The EXIF blocks of PNG ("eXIf" chunk), WebP ("EXIF" chunk) and TIFF (its
// own tags, rebuilt into a block) files, and the JPEG segments made from them.
#include "imaging/vlJpegMetadata.h"
#include "imaging/vlOrientation.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlPhotoMetadata.h"
#include "vlFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = vlFuzz::bytes(data, size);
    const vlPhotoFormats::Kind kind = vlPhotoFormats::kindOf(input);
    for (vlPhotoFormats::Kind k :
         {vlPhotoFormats::Kind::Png, vlPhotoFormats::Kind::WebP, vlPhotoFormats::Kind::Tiff}) {
        // Every parser on every input, not only on the one its signature names.
        const QByteArray exif = vlPhotoMetadata::exifPayload(input, k);
        if (exif.isEmpty())
            continue;
        vlFuzz::check(exif.startsWith(QByteArrayView("Exif\0\0", 6)),
                      "an EXIF payload starts with its header");
        vlOrientation::fromExif(exif);
        const QByteArray segments = vlPhotoMetadata::jpegSegments(
            exif, input.first(qMin<qsizetype>(input.size(), 300)).toByteArray());
        vlFuzz::check(segments.isEmpty() || quint8(segments.at(0)) == 0xFF, "segments start with a marker");
        const QByteArray upright = vlJpegMetadata::uprightSegments(segments, 640, 480);
        if (k == vlPhotoFormats::Kind::Tiff && kind == k) {
            // A block rebuilt here always parses and reads upright after the patch.
            vlFuzz::check(vlOrientation::fromExif(
                              upright.mid(4, ((quint8(upright.at(2)) << 8) | quint8(upright.at(3))) - 2))
                              == 1,
                          "the rebuilt block reads upright after the patch");
        }
    }
    return 0;
}
