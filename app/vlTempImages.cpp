#include "app/vlTempImages.h"

#include <QDir>
#include <QFile>

int vlTempImages::cleanUp()
{
    QDir dir;
    dir.mkpath(folderName());
    if (!dir.cd(folderName()))
        return 0;
    const QStringList names
        = dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files, QDir::Unsorted);
    int removed = 0;
    for (const QString &name : names) {
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}
