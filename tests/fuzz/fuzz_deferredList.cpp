// The list of photos kept for the next start. Every line naming an existing
// file comes back exactly (a line ends at a line feed, with a carriage return
// right before it belonging to the line break), in file order; any other line
// gives at most one entry, made of the line's own text split at a tab (an
// edited copy and its original, or the original alone, by its absolute path,
// when the copy is gone)
// and naming an existing file; saving the list and reading it again gives the
// same list. The folder holds files whose names carry a carriage return, a
// tab or spaces, so the input can name them.
#include "upload/vlDeferredList.h"
#include "vlFuzzSupport.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        QDir::setCurrent(vlFuzz::scratchDir());
        for (const char *name : {"a.jpg", "b\rc.jpg", " d e .jpg", "f\r", "g\th.jpg", "\xe7\x85\xa7.jpg"})
            vlFuzz::writeFile(QString::fromUtf8(name), "x");
        return true;
    }();
    vlFuzz::check(ready, "scratch files are made");

    const QByteArrayView input = vlFuzz::bytes(data, size);
    const QString path = vlFuzz::writeFile(QStringLiteral("nextload.dat"), input);

    const QList<vlDeferredList::Entry> entries = vlDeferredList::readEntries(path);
    qsizetype next = 0;
    for (qsizetype pos = 0; pos < input.size();) {
        const qsizetype end = input.indexOf('\n', pos);
        QByteArrayView line = input.sliced(pos, (end < 0 ? input.size() : end) - pos);
        if (end >= 0 && line.endsWith('\r'))
            line.chop(1);
        pos = end < 0 ? input.size() : end + 1;
        const QString text = QString::fromUtf8(line);
        if (!text.isEmpty() && QFileInfo(text).isFile()) {
            vlFuzz::check(next < entries.size()
                              && entries.at(next) == vlDeferredList::Entry {text, QString()},
                          "every line naming an existing file, unchanged and in order");
            ++next;
            continue;
        }
        if (next >= entries.size() || !text.contains(QLatin1Char('\t')))
            continue;
        const vlDeferredList::Entry &e = entries.at(next);
        const bool edited = !e.original.isEmpty() && text == e.path + QLatin1Char('\t') + e.original;
        // An original is taken only by its absolute path.
        const bool copyGone = e.original.isEmpty() && QDir::isAbsolutePath(e.path)
            && text.endsWith(QLatin1Char('\t') + e.path);
        if (edited || copyGone) {
            vlFuzz::check(QFileInfo(e.path).isFile(), "an entry names an existing file");
            ++next;
        }
    }
    vlFuzz::check(next == entries.size(), "no entry without its line");

    if (vlDeferredList::save(entries, path))
        vlFuzz::check(vlDeferredList::readEntries(path) == entries, "a saved list reads back unchanged");
    return 0;
}
