#include "update/vlUpdateParts.h"

#include "update/vlUpdateName.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

vlUpdateParts::vlUpdateParts(const QString &targetFolder)
    : m_folder(targetFolder)
{
}

vlUpdateParts::~vlUpdateParts()
{
    removeAll();
}

QString vlUpdateParts::finalPath(const QString &name) const
{
    return m_folder.isEmpty() ? name : m_folder + QLatin1Char('/') + name;
}

QString vlUpdateParts::partPath(const QString &name) const
{
    return finalPath(name) + vlUpdateName::partSuffix();
}

void vlUpdateParts::add(const Part &part)
{
    m_parts.append(part);
}

void vlUpdateParts::removeAll()
{
    for (const Part &p : std::as_const(m_parts))
        QFile::remove(partPath(p.name));
    m_parts.clear();
}

bool vlUpdateParts::putInPlace(QString *why)
{
    QList<Part> parts = m_parts;
    std::sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.name < b.name; });

    // Everything is checked before the first file changes, so that a short
    // part or a folder in the way leaves all old files as they were.
    for (const Part &p : std::as_const(parts)) {
        const QFileInfo part(partPath(p.name));
        if (!part.isFile() || part.size() != p.size) {
            *why = QStringLiteral("%1 has %2 of %3 bytes")
                       .arg(p.name)
                       .arg(part.exists() ? part.size() : 0)
                       .arg(p.size);
            removeAll();
            return false;
        }
        const QFileInfo old(finalPath(p.name));
        if (old.exists() && !old.isFile()) {
            *why = QStringLiteral("%1 is not a file").arg(p.name);
            removeAll();
            return false;
        }
    }
    for (const Part &p : std::as_const(parts)) {
        if (::rename(QFile::encodeName(partPath(p.name)).constData(),
                     QFile::encodeName(finalPath(p.name)).constData())
            != 0) {
            *why = QStringLiteral("%1 could not be put in place: %2")
                       .arg(p.name, QString::fromLocal8Bit(std::strerror(errno)));
            removeAll();
            return false;
        }
        m_parts.removeIf([&p](const Part &x) { return x.name == p.name; });
    }
    return true;
}
