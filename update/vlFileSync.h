#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Writes that survive a crash or a power cut in the order they were made:
// file contents synced before they are renamed, folders synced after a rename.
class vlFileSync
{
public:
    // Flushes Qt's buffer and starts writing the open file's contents to the
    // disk without waiting; a later syncPath() then finds them mostly written,
    // and many files synced one after the other share one journal commit
    // instead of one each.
    static bool startWriteback(QFile &file);
    // Syncs a closed file's contents (and what is needed to read them back).
    static bool syncPath(const QString &path);
    // Syncs a folder's entries (names made, renamed or removed); "" is the working directory.
    static bool syncFolder(const QString &folder);
    // Replaces `path` with `bytes` at once: a reader (or a later start) sees
    // the old or the new contents, never a part. `path` + ".new" is the
    // scratch name. False, with errno's reason in `why`, when it could not.
    static bool writeAtomically(const QString &path, const QByteArray &bytes, QString *why);
    // rename(2), which replaces a file at the new name; false with the reason in `why`.
    static bool rename(const QString &from, const QString &to, QString *why);
};
