#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Writes that survive a crash or a power cut in the order they were made:
// file contents synced before they are renamed, folders synced after a rename.
class vlFileSync
{
public:
    // Flushes Qt's buffer and syncs the open file's contents to the disk.
    static bool syncFile(QFile &file);
    // Syncs a folder's entries (names made, renamed or removed); "" is the working directory.
    static bool syncFolder(const QString &folder);
    // Replaces `path` with `bytes` at once: a reader (or a later start) sees
    // the old or the new contents, never a part. `path` + ".new" is the
    // scratch name. False, with errno's reason in `why`, when it could not.
    static bool writeAtomically(const QString &path, const QByteArray &bytes, QString *why);
    // rename(2), which replaces a file at the new name; false with the reason in `why`.
    static bool rename(const QString &from, const QString &to, QString *why);
};
