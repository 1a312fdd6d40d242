#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "update/vlUpdateJournal.h"

// Puts the fetched files of an update in place all together or not at all.
// The old files are set aside (name + ".tmp") until every new file has its
// name, and put back on any failure; the journal in the folder says which
// stage was reached, so that recover() can finish or undo a swap that a
// crash cut short and remove the parts it left.
class vlUpdateSwap
{
public:
    explicit vlUpdateSwap(const QString &folder); // "" is the working directory

    QString finalPath(const QString &name) const;
    QString partPath(const QString &name) const; // name + ".newVersion"
    QString asidePath(const QString &name) const; // name + ".tmp"

    // Every part (already whole and synced) takes its name, in name order; on
    // any failure the folder is put back as it was. False, with the reason in
    // `why`, when the new files are not in place. `stuck` tells that even the
    // undoing failed: the journal then stays for the next start to finish it.
    bool putInPlace(QStringList names, QString *why, bool *stuck);

    // Finishes or undoes what the journal of `folder` records, removes the
    // parts it names and then the journal; a file under a journal's name is
    // removed or replaced only when it is the very file the update placed
    // (size and hash). Lines for the error log; none when there was no
    // journal. When a swap cannot be undone yet, `inTheWay` (if given) names
    // the path that blocks it and the journal stays: until then the folder
    // takes no other update.
    static QStringList recover(const QString &folder, QString *inTheWay = nullptr);

    // Test seam: called on the swapping thread before each rename and once the
    // swap is committed; unset in normal runs.
    enum Step { BeforeAside, BeforePlace, AfterCommit };
    using StepHook = std::function<void(Step step, const QString &name)>;
    static void setStepHook(StepHook hook);

private:
    // How far one file got.
    enum Moved { NotMoved, SetAside, Placed };
    // What the folder shows of how far each file got, after a crash.
    QList<Moved> movedOnDisk(const QList<vlUpdateJournal::Entry> &entries) const;
    // Back to the old files: set-aside ones return, new names that had no old
    // file go (each only over, or as, the file the update placed); then the
    // parts and the journal go. False when a set-aside file could not return:
    // then parts and journal stay for the next try, and `inTheWay` names the
    // first path in its way.
    bool rollBack(const QList<vlUpdateJournal::Entry> &entries, const QList<Moved> &moved, QString *why,
                  QString *inTheWay) const;
    // Committed: the set-aside old files of names that hold the placed file,
    // and any parts, go.
    void dropOld(const QList<vlUpdateJournal::Entry> &entries) const;
    void step(Step s, const QString &name) const;

    QString m_folder;
    vlUpdateJournal m_journal;
};
