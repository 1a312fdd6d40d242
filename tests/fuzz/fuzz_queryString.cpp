// Query strings and form bodies as the stand-in site decodes them: each pair,
// written again with percent-encoding, must decode to itself.
#include "tools/devsite/vlQueryString.h"
#include "vlFuzzSupport.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const vlQueryString query(vlFuzz::bytes(data, size).toByteArray());
    vlFuzz::check(query.keys().size() == query.items().size(), "one key per pair");
    QByteArray again;
    for (const auto &item : query.items()) {
        vlFuzz::check(query.contains(item.first), "every key is found");
        if (!again.isEmpty())
            again += '&';
        again += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    if (!query.items().isEmpty())
        vlFuzz::check(query.value(query.items().constFirst().first) == query.items().constFirst().second,
                      "the first value of a key is returned");
    const vlQueryString reread(again);
    vlFuzz::check(reread.items() == query.items(), "a pair written again decodes to itself");
    return 0;
}
