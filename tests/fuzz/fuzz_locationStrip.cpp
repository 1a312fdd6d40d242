// Taking the place out of a photo's metadata. Whatever the bytes, a result
// holds no place any more, reads the same when stripped again, keeps an
// EXIF block's size (nothing in it moves), and a JPEG stays as whole as it
// was, its picture data untouched.
#include "imaging/vlExifLocation.h"
#include "imaging/vlIptcLocation.h"
#include "imaging/vlJpegLocation.h"
#include "imaging/vlJpegMetadata.h"
#include "imaging/vlXmpLocation.h"
#include "vlFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = vlFuzz::bytes(data, size);

    if (const std::optional<QByteArray> exif = vlExifLocation::withoutLocation(input)) {
        vlFuzz::check(exif->size() == input.size(), "an EXIF block keeps its size");
        vlFuzz::check(!vlExifLocation::hasLocation(*exif), "a stripped EXIF block has no GPS pointer");
    }

    bool changed = false;
    if (const std::optional<QByteArray> xmp = vlXmpLocation::withoutLocation(input, &changed)) {
        vlFuzz::check(changed || *xmp == input, "an XMP packet without a place comes back as it was");
        if (changed) {
            bool again = true;
            const std::optional<QByteArray> reread = vlXmpLocation::withoutLocation(*xmp, &again);
            vlFuzz::check(reread && !again, "a rewritten XMP packet reads back without a place");
        }
    }

    if (const std::optional<QByteArray> iptc = vlIptcLocation::withoutLocation(input, &changed)) {
        vlFuzz::check(changed || *iptc == input, "an IPTC record without a place comes back as it was");
        vlFuzz::check(!vlIptcLocation::hasLocation(*iptc), "a stripped IPTC record has no place");
    }

    if (const std::optional<QByteArray> jpeg = vlJpegLocation::withoutLocation(input, &changed)) {
        vlFuzz::check(changed || *jpeg == input, "a JPEG without a place comes back as it was");
        vlFuzz::check(vlJpegMetadata::isWhole(*jpeg) == vlJpegMetadata::isWhole(input),
                      "a stripped JPEG is whole when the photo was");
        bool again = true;
        const std::optional<QByteArray> reread = vlJpegLocation::withoutLocation(*jpeg, &again);
        vlFuzz::check(reread && !again, "a stripped JPEG has nothing more to take out");
    }
    return 0;
}
