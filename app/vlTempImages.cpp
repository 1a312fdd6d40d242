/*
 * Empties the working directory's "TempImages" folder of JPEG files, keeping only the absolute
 * paths in `spare`. It returns how many files it deleted.
 */
#include "app/vlTempImages.h"

#include <QDir>
#include <QFile>

int vlTempImages::cleanUp(const QSet<QString> &spare)
{
    QDir dir;
    dir.mkpath(folderName());
    // If the folder cannot be created or entered, nothing is deleted and the result is 0.
    if (!dir.cd(folderName()))
        return 0;
    const QStringList names
        = dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files, QDir::Unsorted);
    int removed = 0;
    for (const QString &name : names) {
        const QString path = dir.absoluteFilePath(name);
        // A file that cannot be deleted is not counted and does not stop the loop.
        if (!spare.contains(path) && QFile::remove(path))
            ++removed;
    }
    return removed;
}
