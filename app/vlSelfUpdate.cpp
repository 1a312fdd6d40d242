/*
 * Finishes a pending executable swap in the given folder and reports what happened. When
 * "velmora.newVersion" is present, it deletes "velmora.tmp" and the current executable, renames
 * the new file into place and makes it executable.
 */
#include "app/vlSelfUpdate.h"

#include <QFile>

vlSelfUpdate::Outcome vlSelfUpdate::finishPendingSwap(const QDir &dir)
{
    Outcome outcome;
    const QString pendingPath = dir.filePath(newVersionName());
    if (!QFile::exists(pendingPath))
        return outcome;
    outcome.pending = true;

    // Whether this delete succeeds is not checked. A missing file is fine, and nothing later
    // depends on the result.
    QFile::remove(dir.filePath(previousName()));
    const QString exePath = dir.filePath(executableName());
    if (QFile::exists(exePath) && !QFile::remove(exePath))
        outcome.deleteFailed = true;

    // QFile::rename refuses to overwrite, so a failed delete leaves the pending file.
    QFile pending(pendingPath);
    if (pending.rename(exePath)) {
        outcome.renamed = true;
        // Adds execute permission for every class of user and keeps the existing permission bits,
        // so the renamed file can be started.
        QFile::setPermissions(exePath,
                              QFile::permissions(exePath) | QFileDevice::ExeOwner | QFileDevice::ExeUser
                                  | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    }
    return outcome;
}
