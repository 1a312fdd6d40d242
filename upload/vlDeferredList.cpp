#include "upload/vlDeferredList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QStringList vlDeferredList::readExisting(const QString &path)
{
    QStringList existing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return existing;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray text;
    for (const QString &p : photoPaths) {
        // A path holding a line break cannot be written as one line.
        if (p.contains(QLatin1Char('\n')) || p.contains(QLatin1Char('\r')))
            continue;
        text += p.toUtf8() + '\n';
    }
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}
