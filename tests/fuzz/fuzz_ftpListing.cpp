// Folder listings as an update server sends them: the machine form and the
// ls/DOS forms read from the same bytes, then the plan of what to fetch under
// a limit and a free space taken from the first two bytes. A taken plan fits
// both and its total is the true sum; names in it pass the name check, once.
#include "update/vlFtpListing.h"
#include "update/vlUpdateName.h"
#include "update/vlUpdatePlan.h"
#include "vlFuzzSupport.h"

#include <QSet>

#include <limits>

namespace {

// Powers of two up to 2^62 and the largest qint64; for the free space also "unknown".
qint64 limitFrom(uint8_t b, bool mayBeUnknown)
{
    if (mayBeUnknown && b >= 250)
        return -1;
    return b % 64 == 63 ? std::numeric_limits<qint64>::max() : qint64(1) << (b % 63);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qint64 maxBytes = limitFrom(data[0], false);
    const qint64 freeBytes = limitFrom(data[1], true);
    const QByteArray text = vlFuzz::bytes(data + 2, size - 2).toByteArray();
    for (const bool machine : {true, false}) {
        const QList<vlFtpEntry> entries
            = machine ? vlFtpListing::parseMlsd(text) : vlFtpListing::parseList(text);
        for (const vlFtpEntry &e : entries) {
            vlFuzz::check(!e.name.isEmpty(), "a listed name is not empty");
            vlFuzz::check(!e.name.contains('\n'), "a listed name holds no line feed");
            vlFuzz::check(text.contains(e.name), "a listed name is bytes of the listing");
            vlFuzz::check(e.size >= -1, "a listed size is -1 (none) or more");
        }
        const vlUpdatePlan plan(entries, maxBytes, freeBytes);
        vlFuzz::check(plan.files().size() <= entries.size(), "no more files than entries");
        qint64 sum = 0;
        bool overflow = false;
        QSet<QString> names;
        for (const vlUpdatePlan::File &f : plan.files()) {
            vlFuzz::check(f.size >= 0, "a planned file has a size");
            vlFuzz::check(vlUpdateName::refusal(f.raw, f.name).isEmpty(), "a planned name passes the check");
            vlFuzz::check(f.name == vlUpdateName::decode(f.raw),
                          "a planned name is the listed bytes decoded");
            vlFuzz::check(!names.contains(f.name), "a name is planned once");
            names.insert(f.name);
            overflow = overflow || qAddOverflow(sum, f.size, &sum);
        }
        if (plan.refusal().isEmpty()) {
            vlFuzz::check(!overflow && sum == plan.totalBytes(), "the total is the sum of the sizes");
            vlFuzz::check(sum <= maxBytes, "a taken listing fits the limit");
            vlFuzz::check(freeBytes < 0 || sum <= freeBytes, "a taken listing fits the free space");
        } else {
            vlFuzz::check(overflow || sum > maxBytes || (freeBytes >= 0 && sum > freeBytes),
                          "a refused listing does not fit");
        }
    }
    return 0;
}
