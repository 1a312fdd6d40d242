/*
 * Keeps the not-uploaded photos of the list across starts as vlDeferredList entries. save writes
 * each photo as a path with an empty original, or as an edited copy with its original. load adds
 * the originals back with a map to their copies. editedCopies gives only the copies.
 */
#include "upload/vlKeptList.h"

#include "app/vlErrorLog.h"
#include "app/vlTempImages.h"
#include "photos/vlFileList.h"
#include "upload/vlDeferredList.h"
#include "upload/vlWorkFolderLock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

void vlKeptList::save(const vlFileList *list)
{
    // Another program works in this folder: its list is not ours to replace.
    if (vlWorkFolderLock::refusedHere())
        return;
    // The trailing slash makes the prefix test match only files inside the temporary folder, not a
    // sibling whose name starts the same way.
    const QString tempFolder = QDir(vlTempImages::folderName()).absolutePath() + QLatin1Char('/');
    QList<vlDeferredList::Entry> entries;
    for (const QPointer<vlFileNode> &node : list->allNodes()) {
        if (!node || node->state() == vlFileNode::Uploaded)
            continue;
        // An edited copy is kept with its original: the next start spares it
        // and brings the photo back edited. An upload copy is made again.
        const QString made = node->userFile();
        // A userFile equal to the source, or one outside the temporary folder, is kept as the
        // source alone.
        if (made != node->sourcePath() && made.startsWith(tempFolder))
            entries.append({made, node->sourcePath()});
        else
            entries.append({node->sourcePath(), QString()});
    }
    // With no photo left, the kept file is removed rather than written empty.
    if (entries.isEmpty())
        vlDeferredList::remove();
    else
        vlDeferredList::save(entries);
}

QSet<QString> vlKeptList::editedCopies()
{
    QSet<QString> copies;
    for (const vlDeferredList::Entry &entry : vlDeferredList::readEntries()) {
        if (!entry.original.isEmpty())
            copies.insert(QFileInfo(entry.path).absoluteFilePath());
    }
    return copies;
}

void vlKeptList::load(vlFileList *list)
{
    QStringList copiesGone;
    QFileInfoList files;
    QHash<QString, QString> editedCopies;
    for (const vlDeferredList::Entry &entry :
         vlDeferredList::readEntries(vlDeferredList::defaultPath(), &copiesGone)) {
        const QFileInfo file(entry.original.isEmpty() ? entry.path : entry.original);
        files.append(file);
        // The map is keyed by the original's absolute path; the value is the copy's path as the
        // entry gives it.
        if (!entry.original.isEmpty())
            editedCopies.insert(file.absoluteFilePath(), entry.path);
    }
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Each path that readEntries reports in copiesGone gets its own error log line, all with the
    // same time.
    for (const QString &copy : std::as_const(copiesGone))
        vlErrorLog::instance().writeLine(
            now + QStringLiteral(" the edited copy ") + copy
            + QStringLiteral(" of a kept photo is gone; the photo comes back unedited"));
    if (!files.isEmpty())
        list->addFiles(files, false, editedCopies);
}
