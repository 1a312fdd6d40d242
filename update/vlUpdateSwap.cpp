#include "update/vlUpdateSwap.h"

#include "update/vlFileSync.h"
#include "update/vlUpdateName.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

vlUpdateSwap::StepHook &stepHook()
{
    static vlUpdateSwap::StepHook hook;
    return hook;
}

// Anything under the name, a dangling link included.
bool present(const QString &path)
{
    const QFileInfo f(path);
    return f.exists() || f.isSymLink();
}

bool isFolder(const QString &path)
{
    const QFileInfo f(path);
    return f.isDir() && !f.isSymLink();
}

QString shown(const QString &folder)
{
    return folder.isEmpty() ? QStringLiteral("the working directory") : folder;
}

} // namespace

void vlUpdateSwap::setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

vlUpdateSwap::vlUpdateSwap(const QString &folder)
    : m_folder(folder)
    , m_journal(folder)
{
}

QString vlUpdateSwap::finalPath(const QString &name) const
{
    return m_folder.isEmpty() ? name : m_folder + QLatin1Char('/') + name;
}

QString vlUpdateSwap::partPath(const QString &name) const
{
    return finalPath(name) + vlUpdateName::partSuffix();
}

QString vlUpdateSwap::asidePath(const QString &name) const
{
    return finalPath(name) + vlUpdateName::asideSuffix();
}

void vlUpdateSwap::step(Step s, const QString &name) const
{
    if (const StepHook &hook = stepHook())
        hook(s, name);
}

bool vlUpdateSwap::putInPlace(QStringList names, QString *why, bool *stuck)
{
    *stuck = false;
    std::sort(names.begin(), names.end());
    // Everything is checked before the first file changes, so that a folder
    // in the way leaves all old files as they were.
    QList<vlUpdateJournal::Entry> entries;
    for (const QString &name : std::as_const(names)) {
        if (isFolder(finalPath(name))) {
            *why = QStringLiteral("%1 is not a file").arg(name);
            return false;
        }
        if (present(asidePath(name))) {
            *why = QStringLiteral("%1 is in the way").arg(asidePath(name));
            return false;
        }
        entries.append({name, present(finalPath(name))});
    }
    QString err;
    if (!m_journal.write(vlUpdateJournal::Swapping, entries, &err)) {
        *why = QStringLiteral("cannot write %1: %2").arg(m_journal.path(), err);
        return false;
    }
    QList<Moved> moved(entries.size(), NotMoved);
    bool placed = true;
    for (qsizetype i = 0; i < entries.size() && placed; ++i) {
        const vlUpdateJournal::Entry &e = entries[i];
        if (e.hadOld) {
            step(BeforeAside, e.name);
            if (!vlFileSync::rename(finalPath(e.name), asidePath(e.name), &err)) {
                *why = QStringLiteral("%1 could not be set aside: %2").arg(e.name, err);
                placed = false;
                break;
            }
            moved[i] = SetAside;
        }
        step(BeforePlace, e.name);
        if (!vlFileSync::rename(partPath(e.name), finalPath(e.name), &err)) {
            *why = QStringLiteral("%1 could not be put in place: %2").arg(e.name, err);
            placed = false;
            break;
        }
        moved[i] = Placed;
    }
    vlFileSync::syncFolder(m_folder);
    if (placed && !m_journal.write(vlUpdateJournal::Committed, entries, &err)) {
        *why = QStringLiteral("cannot write %1: %2").arg(m_journal.path(), err);
        placed = false;
    }
    if (!placed) {
        if (!rollBack(entries, moved, &err)) {
            *stuck = true;
            *why += QStringLiteral("; the old files could not all be put back: ") + err;
        }
        return false;
    }
    step(AfterCommit, QString());
    dropOld(entries);
    return true;
}

QList<vlUpdateSwap::Moved> vlUpdateSwap::movedOnDisk(const QList<vlUpdateJournal::Entry> &entries) const
{
    // A set-aside name was free when the swap began, so a file there is the
    // old one; a part is gone only once it has taken its name.
    QList<Moved> moved;
    for (const vlUpdateJournal::Entry &e : entries) {
        const bool partThere = present(partPath(e.name));
        if (e.hadOld)
            moved << (!present(asidePath(e.name)) ? NotMoved : partThere ? SetAside : Placed);
        else
            moved << (partThere ? NotMoved : Placed);
    }
    return moved;
}

bool vlUpdateSwap::rollBack(const QList<vlUpdateJournal::Entry> &entries, const QList<Moved> &moved,
                            QString *why) const
{
    bool ok = true;
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const vlUpdateJournal::Entry &e = entries[i];
        if (moved[i] == NotMoved)
            continue;
        QString err;
        if (e.hadOld) {
            // Over the new file, if it got there; never over anything else.
            if (!vlFileSync::rename(asidePath(e.name), finalPath(e.name), &err)) {
                *why = QStringLiteral("%1: %2").arg(e.name, err);
                ok = false;
            }
        } else if (present(finalPath(e.name)) && !isFolder(finalPath(e.name))) {
            // The part took the name that was free before: the new file goes.
            QFile::remove(finalPath(e.name));
        }
    }
    vlFileSync::syncFolder(m_folder);
    if (!ok)
        return false;
    for (const vlUpdateJournal::Entry &e : entries)
        QFile::remove(partPath(e.name));
    m_journal.remove();
    return true;
}

void vlUpdateSwap::dropOld(const QList<vlUpdateJournal::Entry> &entries) const
{
    for (const vlUpdateJournal::Entry &e : entries) {
        if (e.hadOld)
            QFile::remove(asidePath(e.name));
        QFile::remove(partPath(e.name));
    }
    vlFileSync::syncFolder(m_folder);
    m_journal.remove();
}

QStringList vlUpdateSwap::recover(const QString &folder)
{
    const vlUpdateJournal journal(folder);
    if (!journal.exists())
        return {};
    vlUpdateJournal::Stage stage = vlUpdateJournal::Fetching;
    QList<vlUpdateJournal::Entry> entries;
    QString why;
    if (!journal.read(&stage, &entries, &why)) {
        // Nothing it names can be trusted; the files stay as they are.
        journal.remove();
        return {QStringLiteral("update: %1: removed an unreadable journal (%2)").arg(shown(folder), why)};
    }
    const vlUpdateSwap swap(folder);
    switch (stage) {
    case vlUpdateJournal::Fetching:
        for (const vlUpdateJournal::Entry &e : std::as_const(entries))
            QFile::remove(swap.partPath(e.name));
        journal.remove();
        return {QStringLiteral("update: %1: an interrupted download left parts; removed").arg(shown(folder))};
    case vlUpdateJournal::Swapping:
        if (swap.rollBack(entries, swap.movedOnDisk(entries), &why))
            return {QStringLiteral("update: %1: an interrupted update was undone; the old files are back")
                        .arg(shown(folder))};
        return {QStringLiteral("update: %1: an interrupted update could not be undone yet: %2")
                    .arg(shown(folder), why)};
    case vlUpdateJournal::Committed:
        swap.dropOld(entries);
        return {QStringLiteral("update: %1: an interrupted update was finished").arg(shown(folder))};
    }
    return {};
}
