// The site's replies: the body bytes through each code page the site may use,
// then every reply form read from the same text.
#include "site/vlSiteReply.h"
#include "vlFuzzSupport.h"

#include <QTextCodec>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no first byte to choose a code page with, so it is skipped.
    if (size == 0)
        return 0;
    static const char *const codecs[] = {"UTF-8", "GBK", "ISO-8859-1", "Big5"};
    // The first byte picks one of the four code pages by its remainder, e.g. 0x05 % 4 = 1 selects
    // GBK; the remaining bytes are the body.
    QTextCodec *codec = QTextCodec::codecForName(codecs[data[0] % 4]);
    const QByteArray body = vlFuzz::bytes(data + 1, size - 1).toByteArray();
    const QString text = vlSiteReply::replyText(body, codec);
    // The text must stop at the first zero byte, so no NUL character may appear in it.
    vlFuzz::check(!text.contains(QChar(0)), "reply text ends at the first zero byte");

    const auto value = vlSiteReply::markedValue(text);
    const auto value64 = vlSiteReply::markedValue64(text);
    // Only the presence of a value is compared, not the values themselves.
    vlFuzz::check(value.has_value() == value64.has_value(), "32- and 64-bit marked values agree");
    if (const auto id = vlSiteReply::registeredPhotoId(text))
        vlFuzz::check(value64 && *value64 == *id, "a registered id is the marked value");

    if (const auto records = vlSiteReply::listRecords(text)) {
        for (const QStringList &fields : *records)
            vlFuzz::check(fields.size() >= 2, "list records have at least two fields");
    }
    // Dereferencing listRecords here relies on it accepting any text that albumList accepts.
    if (const auto albums = vlSiteReply::albumList(text))
        vlFuzz::check(albums->size() == vlSiteReply::listRecords(text)->size(), "one album per record");
    const QStringList names = vlSiteReply::categories(text);
    for (const QString &name : names)
        vlFuzz::check(!name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r')),
                      "category names hold no line break");
    if (const auto account = vlSiteReply::storageAccount(text))
        vlFuzz::check(!account->bucket.isEmpty() && !account->operatorName.isEmpty()
                          && !account->password.isEmpty(),
                      "storage account parts are not empty");
    if (const auto path = vlSiteReply::photoPath(text))
        vlFuzz::check(!path->isEmpty(), "a photo path is not empty");
    const auto created = vlSiteReply::createdAlbum(text);
    // Only the Created outcome must carry a nonzero id; the other outcomes may keep 0.
    vlFuzz::check(created.outcome != vlSiteReply::CreatedAlbum::Created || created.id != 0,
                  "a created album has an id");
    // The results are dropped; these calls only have to return on any text.
    vlSiteReply::toInt32(text);
    vlSiteReply::toInt64(text);
    return 0;
}
