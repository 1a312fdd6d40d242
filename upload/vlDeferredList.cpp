#include "upload/vlDeferredList.h"

#include "upload/vlDataLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// A line is a photo's path, or an edited copy's path, a tab and the
// original's path. A name may hold a tab itself, so a line that names a file
// as a whole is a path, and otherwise the first tab after which both sides
// could be paths splits it.
std::optional<vlDeferredList::Entry> parse(const QString &line)
{
    if (isFile(line))
        return vlDeferredList::Entry {line, QString()};
    std::optional<vlDeferredList::Entry> fallback;
    for (qsizetype tab = line.indexOf(QLatin1Char('\t')); tab > 0;
         tab = line.indexOf(QLatin1Char('\t'), tab + 1)) {
        const QString copy = line.left(tab);
        const QString original = line.mid(tab + 1);
        if (!QDir::isAbsolutePath(original))
            continue;
        if (isFile(copy))
            return vlDeferredList::Entry {copy, original};
        if (!fallback && isFile(original))
            fallback = vlDeferredList::Entry {QString(), original};
    }
    return fallback;
}

} // namespace

QList<vlDeferredList::Entry> vlDeferredList::readEntries(const QString &path, QStringList *copiesGone)
{
    QList<Entry> entries;
    const std::optional<QStringList> lines = vlDataLines::read(path);
    if (!lines)
        return entries;
    for (const QString &line : *lines) {
        std::optional<Entry> entry = parse(line);
        if (!entry)
            continue;
        if (entry->path.isEmpty()) {
            // The edited copy is gone: the photo comes back as the user first added it.
            if (copiesGone)
                copiesGone->append(line.left(line.size() - entry->original.size() - 1));
            entry = Entry {entry->original, QString()};
        }
        entries.append(*entry);
    }
    return entries;
}

QStringList vlDeferredList::readExisting(const QString &path)
{
    QStringList existing;
    for (const Entry &entry : readEntries(path))
        existing.append(entry.path);
    return existing;
}

void vlDeferredList::remove(const QString &path)
{
    QFile::remove(path);
}

bool vlDeferredList::save(const QList<Entry> &entries, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    // A path holding a line feed cannot be written as one line and is left out.
    for (const Entry &entry : entries) {
        if (entry.original.isEmpty())
            text += vlDataLines::encode(entry.path);
        else
            text += vlDataLines::encode(entry.path + QLatin1Char('\t') + entry.original);
    }
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

bool vlDeferredList::save(const QStringList &photoPaths, const QString &path)
{
    QList<Entry> entries;
    for (const QString &p : photoPaths)
        entries.append({p, QString()});
    return save(entries, path);
}
