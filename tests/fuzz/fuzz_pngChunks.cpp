// The walk over a PNG file's chunks that runs before Qt's reader sees it:
// compressed texts unpacked (counted, never kept) up to their limits.
#include "imaging/vlPngChunks.h"
#include "vlFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = vlFuzz::bytes(data, size);
    const vlPngChunks::Walk walk = vlPngChunks::walk(input);
    if (walk.refusal.isEmpty()) {
        vlFuzz::check(walk.size.isValid() && !walk.size.isEmpty(), "a walked PNG has a size");
        vlFuzz::check(walk.end > 0 && walk.end <= input.size(), "the picture ends within the file");
        vlFuzz::check(walk.exif.isEmpty() || walk.exif.startsWith(QByteArrayView("Exif\0\0", 6)),
                      "the eXIf chunk is given as a payload");
    } else {
        vlFuzz::check(!walk.size.isValid() && walk.exif.isEmpty(), "a refused PNG gives nothing");
    }
    return 0;
}
