#include "photos/vlPhotoFiles.h"

#include <QDir>
#include <QFileInfo>

bool vlPhotoFiles::hasPhotoSuffix(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString suffix = (dot < 0 ? path : path.mid(dot + 1)).toLower();
    return suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpg");
}

QStringList vlPhotoFiles::collect(const QList<QUrl> &urls)
{
    QStringList files;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        if (hasPhotoSuffix(path)) {
            files.append(path);
            continue;
        }
        if (!QFileInfo(path).isDir())
            continue;
        const QDir folder(path);
        const QStringList names = folder.entryList({QStringLiteral("*.jpeg"), QStringLiteral("*.jpg")},
                                                   QDir::Files, QDir::Unsorted);
        for (const QString &name : names)
            files.append(folder.absolutePath() + QLatin1Char('/') + name);
    }
    return files;
}
