// The list of photos kept for the next start. Every line naming an existing
// file comes back exactly (a line ends at a line feed, with a carriage return
// right before it belonging to the line break), in file order; saving the
// list and reading it again gives the same list. The folder holds files whose
// names carry a carriage return or spaces, so the input can name them.
#include "upload/vlDeferredList.h"
#include "vlFuzzSupport.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        QDir::setCurrent(vlFuzz::scratchDir());
        for (const char *name : {"a.jpg", "b\rc.jpg", " d e .jpg", "f\r", "\xe7\x85\xa7.jpg"})
            vlFuzz::writeFile(QString::fromUtf8(name), "x");
        return true;
    }();
    vlFuzz::check(ready, "scratch files are made");

    const QByteArrayView input = vlFuzz::bytes(data, size);
    const QString path = vlFuzz::writeFile(QStringLiteral("nextload.dat"), input);

    QStringList expected;
    for (qsizetype pos = 0; pos < input.size();) {
        const qsizetype end = input.indexOf('\n', pos);
        QByteArrayView line = input.sliced(pos, (end < 0 ? input.size() : end) - pos);
        if (end >= 0 && line.endsWith('\r'))
            line.chop(1);
        pos = end < 0 ? input.size() : end + 1;
        const QString name = QString::fromUtf8(line);
        if (!name.isEmpty() && QFileInfo(name).isFile())
            expected.append(name);
    }

    const QStringList listed = vlDeferredList::readExisting(path);
    vlFuzz::check(listed == expected, "every line naming an existing file, unchanged and in order");

    if (vlDeferredList::save(listed, path))
        vlFuzz::check(vlDeferredList::readExisting(path) == listed, "a saved list reads back unchanged");
    return 0;
}
