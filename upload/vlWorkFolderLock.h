#pragma once

#include <QString>

// One program per work folder: an exclusive flock() on a lock file beside the
// upload history, which the kernel releases however the program ends. Journals
// of one process on the same folder share it. A program that finds it held by
// another leaves the folder's upload history and kept list alone.
class vlWorkFolderLock
{
public:
    explicit vlWorkFolderLock(const QString &lockPath);
    ~vlWorkFolderLock();
    vlWorkFolderLock(const vlWorkFolderLock &) = delete;
    vlWorkFolderLock &operator=(const vlWorkFolderLock &) = delete;

    // False when another program holds the folder.
    bool isHeld() const { return m_held; }
    // Some lock of this process was refused: another program has the folder.
    static bool refusedHere();

private:
    QString m_path;
    bool m_held = false;
};
