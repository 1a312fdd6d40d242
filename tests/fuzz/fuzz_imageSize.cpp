// The header size reader: any file gives 0 x 0 or a size within the decode limit.
#include "imaging/vlImageDecoder.h"
#include "vlFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = vlFuzz::writeFile(QStringLiteral("photo.jpg"), vlFuzz::bytes(data, size));
    const QSize s = readImageSize(path);
    vlFuzz::check(
        s == QSize(0, 0)
            || (s.width() > 0 && s.height() > 0 && qint64(s.width()) * s.height() <= vlMaxDecodePixels),
        "a size is 0 x 0 or within the decode limit");
    return 0;
}
