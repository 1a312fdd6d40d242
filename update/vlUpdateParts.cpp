#include "update/vlUpdateParts.h"

#include "update/vlFileSync.h"
#include "update/vlUpdateJournal.h"

#include <QFile>
#include <QFileInfo>

vlUpdateParts::vlUpdateParts(const QString &targetFolder)
    : m_folder(targetFolder)
    , m_swap(targetFolder)
{
}

vlUpdateParts::~vlUpdateParts()
{
    removeAll();
}

bool vlUpdateParts::begin(const QList<Part> &parts, QString *why)
{
    QList<vlUpdateJournal::Entry> entries;
    for (const Part &p : parts)
        entries.append({p.name, QFileInfo::exists(m_swap.finalPath(p.name)), p.size, {}});
    m_parts = parts;
    QString err;
    if (!vlUpdateJournal(m_folder).write(vlUpdateJournal::Fetching, entries, &err)) {
        *why = QStringLiteral("cannot write %1: %2").arg(vlUpdateJournal(m_folder).path(), err);
        m_parts.clear();
        return false;
    }
    m_begun = true;
    return true;
}

void vlUpdateParts::removeAll()
{
    if (m_stuck)
        return;
    for (const Part &p : std::as_const(m_parts))
        QFile::remove(partPath(p.name));
    m_parts.clear();
    if (m_begun)
        vlUpdateJournal(m_folder).remove();
    m_begun = false;
}

bool vlUpdateParts::putInPlace(QString *why)
{
    // Everything is checked before the first file changes, so that a short
    // part leaves all old files as they were.
    QStringList names;
    for (const Part &p : std::as_const(m_parts)) {
        const QFileInfo part(partPath(p.name));
        if (!part.isFile() || part.size() != p.size) {
            *why = QStringLiteral("%1 has %2 of %3 bytes")
                       .arg(p.name)
                       .arg(part.exists() ? part.size() : 0)
                       .arg(p.size);
            removeAll();
            return false;
        }
        names << p.name;
    }
    // Every part's contents on the disk before the first rename, so that a
    // power cut never leaves a renamed file without its contents.
    for (const Part &p : std::as_const(m_parts)) {
        if (!vlFileSync::syncPath(partPath(p.name))) {
            *why = QStringLiteral("%1 could not be synced to the disk").arg(p.name);
            removeAll();
            return false;
        }
    }
    if (!m_swap.putInPlace(names, why, &m_stuck)) {
        removeAll();
        return false;
    }
    m_parts.clear();
    m_begun = false;
    return true;
}
