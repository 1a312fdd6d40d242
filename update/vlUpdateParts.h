#pragma once

#include <QList>
#include <QString>

#include "update/vlUpdateSwap.h"

// The files an update fetches into a folder: each arrives as name + ".newVersion"
// and takes its plain name only when all have arrived whole. The folder's
// journal names the parts from before the first one is made, so a crash
// leaves nothing a later start cannot clear up. Parts that are not put in
// place are removed, so none is left to be taken for a finished file (the
// start-up installs a "velmora.newVersion" it finds).
class vlUpdateParts
{
public:
    struct Part
    {
        QString name; // plain file name
        qint64 size = 0; // the listed size
    };

    explicit vlUpdateParts(const QString &targetFolder);
    ~vlUpdateParts(); // removes every part still on disk, and the journal
    vlUpdateParts(const vlUpdateParts &) = delete;
    vlUpdateParts &operator=(const vlUpdateParts &) = delete;

    // Records in the folder's journal that these parts are coming (none yet:
    // the folder is an update's target). May be called again with the list.
    // False, with the reason, when the folder cannot be written.
    bool begin(const QList<Part> &parts, QString *why);

    QString partPath(const QString &name) const { return m_swap.partPath(name); }

    // Checks every part's size against its listing, syncs them to the disk,
    // then puts them all in place or none (vlUpdateSwap). False, with a reason, when anything is
    // wrong; the old files are then as they were and the parts are removed.
    bool putInPlace(QString *why);

    // Removes every part not yet put in place, and the journal.
    void removeAll();

private:
    QString m_folder; // "" means the working directory
    vlUpdateSwap m_swap;
    QList<Part> m_parts;
    bool m_begun = false;
    bool m_stuck = false; // an undo failed: the journal stays for the next start
};
