// The one reading of a HEIF file's boxes (items, locations, properties,
// references, and the sizes in every HEVC parameter set) that decides whether
// libheif may see the file at all.
#include "imaging/vlHeifItems.h"
#include "imaging/vlHeifLayout.h"
#include "imaging/vlHevcSize.h"
#include "vlFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = vlFuzz::bytes(data, size);
    const QString refusal = vlHeifLayout::refusal(input);
    const vlHeifItems items = vlHeifItems::read(input);
    vlFuzz::check(refusal.isEmpty() || !items.refusal.isEmpty() || items.hasMeta,
                  "a refusal comes from a file with an item description");
    if (items.refusal.isEmpty() && items.hasMeta) {
        vlFuzz::check(items.items.contains(items.primary), "the primary item is there");
        for (const vlHeifItems::Item &item : items.items) {
            bool ok = false;
            const QByteArray bytes = items.data(input, item, &ok);
            vlFuzz::check(ok || bytes.isEmpty(), "item data is whole or nothing");
            vlFuzz::check(bytes.size() <= input.size(), "item data lies within the file");
        }
    }
    // The parameter set reader on its own, as a NAL unit and as item data.
    bool ok = false;
    vlHevcSize::fromSps(input);
    vlHevcSize::fromItemData(input, 4, &ok);
    int lengthSize = 0;
    vlHevcSize::fromConfiguration(input, &lengthSize, &ok);
    return 0;
}
