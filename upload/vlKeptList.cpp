#include "upload/vlKeptList.h"

#include "app/vlTempImages.h"
#include "photos/vlFileList.h"
#include "upload/vlDeferredList.h"

#include <QDir>

void vlKeptList::save(const vlFileList *list)
{
    const QString tempFolder = QDir(vlTempImages::folderName()).absolutePath() + QLatin1Char('/');
    QStringList paths;
    for (const QPointer<vlFileNode> &node : list->allNodes()) {
        if (!node || node->state() == vlFileNode::Uploaded)
            continue;
        // Copies in TempImages are removed at exit; the photo comes back from its
        // own file instead of not at all.
        const QString current = node->absoluteFilePath();
        paths.append(current.startsWith(tempFolder) ? node->sourcePath() : current);
    }
    if (paths.isEmpty())
        vlDeferredList::remove();
    else
        vlDeferredList::save(paths);
}
