#include "upload/vlDeferredList.h"

#include "upload/vlDataLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QStringList vlDeferredList::readExisting(const QString &path)
{
    QStringList existing;
    const std::optional<QStringList> lines = vlDataLines::read(path);
    if (!lines)
        return existing;
    for (const QString &line : *lines) {
        if (!line.isEmpty() && QFileInfo(line).isFile())
            existing.append(line);
    }
    return existing;
}

void vlDeferredList::remove(const QString &path)
{
    QFile::remove(path);
}

bool vlDeferredList::save(const QStringList &photoPaths, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    // A path holding a line feed cannot be written as one line and is left out.
    for (const QString &p : photoPaths)
        text += vlDataLines::encode(p);
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}
