// The settings file. Input: a section name, a key and a value on the first
// three lines, the file itself after them. Every read must stay within the
// file; a write that succeeds must read back and leave other keys alone.
#include "app/vlIniParser.h"
#include "vlFuzzSupport.h"

namespace {

// The next line of `input` from `pos` (without its line feed).
QString takeLine(QByteArrayView input, qsizetype *pos)
{
    const qsizetype end = input.indexOf('\n', *pos);
    const qsizetype stop = end < 0 ? input.size() : end;
    const QString line = QString::fromUtf8(input.sliced(*pos, stop - *pos));
    *pos = end < 0 ? input.size() : end + 1;
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = vlFuzz::bytes(data, size);
    qsizetype pos = 0;
    const QString section = takeLine(input, &pos);
    const QString key = takeLine(input, &pos);
    const QString value = takeLine(input, &pos);
    const QString path = vlFuzz::writeFile(QStringLiteral("system.ini"), input.sliced(pos));

    vlIniParser ini(path);
    const QString before = ini.readString(section, key, QStringLiteral("<none>"));
    QString capped;
    const int n = ini.readString(section, key, capped, 8, QStringLiteral("<none>"));
    vlFuzz::check(n == capped.size() && n <= 7, "a capped read keeps at most capacity - 1 characters");
    vlFuzz::check(capped == before.left(7), "a capped read is the start of the whole value");
    ini.readBool(section, key, false);

    // Another key in the same section, and the same key in another section.
    const QString otherKey = key + QStringLiteral("_other");
    const QString otherSection = section + QStringLiteral("_other");
    const QString keptA = ini.readString(section, otherKey, QStringLiteral("<none>"));
    const QString keptB = ini.readString(otherSection, key, QStringLiteral("<none>"));

    if (ini.writeString(section, key, value)) {
        vlFuzz::check(ini.readString(section, key, QStringLiteral("<none>")) == value.trimmed(),
                      "a written value reads back");
        vlFuzz::check(ini.readString(section, otherKey, QStringLiteral("<none>")) == keptA,
                      "a write leaves the other keys of its section alone");
        vlFuzz::check(ini.readString(otherSection, key, QStringLiteral("<none>")) == keptB,
                      "a write leaves other sections alone");
    } else {
        vlFuzz::check(ini.readString(section, key, QStringLiteral("<none>")) == before,
                      "a refused write changes nothing");
    }
    return 0;
}
