/*
 * Performs and undoes the two renames of each file of a swap, guided by the journal. putInPlace
 * checks every name and records sizes and hashes under the Swapping stage. It then sets each old
 * file aside and renames each part onto its name, in sorted order, tracking per-file progress in a
 * Moved list. A failure, or a failed Committed write, leads to rollBack; success leads to dropOld.
 * After a restart, recover reads the journal and acts by stage: it removes parts, rolls back from
 * movedOnDisk's reading of the folder, or drops old files. The step hook is one static shared by
 * every instance.
 */
#include "update/vlUpdateSwap.h"

#include "update/vlFileSync.h"
#include "update/vlUpdateName.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

vlUpdateSwap::StepHook &stepHook()
{
    // A function-local static, so every vlUpdateSwap shares one hook; an empty std::function means
    // no hook is called.
    static vlUpdateSwap::StepHook hook;
    return hook;
}

// Anything under the name, a dangling link included.
bool present(const QString &path)
{
    const QFileInfo f(path);
    // exists() follows links and is false for a dangling one, so isSymLink catches that case.
    return f.exists() || f.isSymLink();
}

bool isFolder(const QString &path)
{
    const QFileInfo f(path);
    // A link to a folder does not count as a folder here; it is set aside like any other entry.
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
    // Sorting fixes the rename order, which the journal's entry order then records; rollBack walks
    // that order backwards.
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
        // What the journal will recognise as its own: the part's size and hash.
        const QFileInfo part(partPath(name));
        // The part is hashed under its part name; holdsPlaced later compares the file under the
        // final name against these same size and hash values.
        const QByteArray hash = vlUpdateJournal::fileHash(partPath(name));
        if (hash.isEmpty()) {
            *why = QStringLiteral("%1 cannot be read").arg(partPath(name));
            return false;
        }
        // hadOld is fixed here: anything present under the name, even a dangling link, is set
        // aside before the part takes the name.
        entries.append({name, present(finalPath(name)), part.size(), hash});
    }
    QString err;
    // The journal is written before any rename, so a crash during the renames finds a Swapping
    // journal naming every file.
    if (!m_journal.write(vlUpdateJournal::Swapping, entries, &err)) {
        *why = QStringLiteral("cannot write %1: %2").arg(m_journal.path(), err);
        return false;
    }
    QList<Moved> moved(entries.size(), NotMoved);
    bool placed = true;
    // Take names a and b where only a had an old file. Success leaves moved = [Placed, Placed]. If
    // b's part fails to rename, moved is [Placed, NotMoved], and rollBack returns a's old file
    // over the new one.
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
    // The folder is synced whether or not every rename succeeded, so the renames done so far are
    // durable before the Committed write or the rollback.
    vlFileSync::syncFolder(m_folder);
    // Old files may be deleted only once Committed is on disk; before that, a crash leads recover
    // to undo the swap.
    if (placed && !m_journal.write(vlUpdateJournal::Committed, entries, &err)) {
        *why = QStringLiteral("cannot write %1: %2").arg(m_journal.path(), err);
        placed = false;
    }
    if (!placed) {
        // On success rollBack also removes the parts and the journal. On failure they stay, and
        // stuck makes vlUpdateParts::removeAll leave them for the next start.
        if (!rollBack(entries, moved, &err, nullptr)) {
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
        // For a name with an old file: no aside file means no rename happened; an aside file with
        // the part still there means only the set-aside happened; an aside file with the part gone
        // means both did.
        if (e.hadOld)
            moved << (!present(asidePath(e.name)) ? NotMoved : partThere ? SetAside : Placed);
        else
            moved << (partThere ? NotMoved : Placed);
    }
    return moved;
}

bool vlUpdateSwap::rollBack(const QList<vlUpdateJournal::Entry> &entries, const QList<Moved> &moved,
                            QString *why, QString *inTheWay) const
{
    bool ok = true;
    // Undoing runs in the reverse order of the swap.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const vlUpdateJournal::Entry &e = entries[i];
        if (moved[i] == NotMoved)
            continue;
        const QString name = finalPath(e.name);
        // True only when the final name holds a plain file with exactly the placed size and hash.
        const bool ours = vlUpdateJournal::holdsPlaced(name, e);
        QString err;
        if (e.hadOld) {
            // Over the new file, if it got there; never over anything else.
            if (present(name) && !ours) {
                err = QStringLiteral("something else is in the way");
            } else if (vlFileSync::rename(asidePath(e.name), name, &err)) {
                continue;
            }
            *why = QStringLiteral("%1: %2").arg(e.name, err);
            // Entries are walked backwards, so the path reported is that of the last-sorted name
            // that failed.
            if (inTheWay && ok)
                *inTheWay = name;
            ok = false;
        } else if (ours) {
            // The part took the name that was free before: the new file goes.
            QFile::remove(name);
        }
    }
    vlFileSync::syncFolder(m_folder);
    // On failure the parts and the journal stay, so a later recover can retry with the same
    // journal.
    if (!ok)
        return false;
    // A part is removed only while it still holds the hashed contents; any other file under a part
    // name stays.
    for (const vlUpdateJournal::Entry &e : entries)
        if (vlUpdateJournal::holdsPlaced(partPath(e.name), e))
            QFile::remove(partPath(e.name));
    m_journal.remove();
    return true;
}

void vlUpdateSwap::dropOld(const QList<vlUpdateJournal::Entry> &entries) const
{
    // Called only once a Committed journal is on disk, from putInPlace and from recover.
    for (const vlUpdateJournal::Entry &e : entries) {
        // The old file goes only where the new one is in place.
        if (e.hadOld && vlUpdateJournal::holdsPlaced(finalPath(e.name), e))
            QFile::remove(asidePath(e.name));
        if (vlUpdateJournal::holdsPlaced(partPath(e.name), e))
            QFile::remove(partPath(e.name));
    }
    vlFileSync::syncFolder(m_folder);
    // The journal goes last, after the folder sync, so a crash before this point reruns dropOld at
    // the next start.
    m_journal.remove();
}

QStringList vlUpdateSwap::recover(const QString &folder, QString *inTheWay)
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
    // Nothing under the final names changed while fetching, so only the parts are removed.
    case vlUpdateJournal::Fetching:
        // Parts are not whole yet; their suffix is one no listed name may have.
        for (const vlUpdateJournal::Entry &e : std::as_const(entries))
            QFile::remove(swap.partPath(e.name));
        journal.remove();
        return {QStringLiteral("update: %1: an interrupted download left parts; removed").arg(shown(folder))};
    case vlUpdateJournal::Swapping: {
        QString blocker;
        // No in-memory progress survives a crash, so the folder itself is read to rebuild the
        // Moved list.
        if (swap.rollBack(entries, swap.movedOnDisk(entries), &why, &blocker))
            return {QStringLiteral("update: %1: an interrupted update was undone; the old files are back")
                        .arg(shown(folder))};
        // The journal stays, so the next recover runs the rollback again.
        if (inTheWay)
            *inTheWay = blocker;
        return {QStringLiteral("update: %1: an interrupted update could not be undone yet: %2")
                    .arg(shown(folder), why)};
    }
    case vlUpdateJournal::Committed:
        // Committed means every new file was placed, so only the set-aside files and leftover
        // parts remain to remove.
        swap.dropOld(entries);
        return {QStringLiteral("update: %1: an interrupted update was finished").arg(shown(folder))};
    }
    return {};
}
