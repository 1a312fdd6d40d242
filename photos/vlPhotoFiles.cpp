/*
 * Turns dropped URLs into photo paths. Non-local URLs are skipped, and a path with a photo suffix
 * is taken as it is. Other files are checked by content, and each file directly inside a folder is
 * checked the same way.
 */
#include "photos/vlPhotoFiles.h"

#include "imaging/vlPhotoFormats.h"

#include <QDir>
#include <QFileInfo>

bool vlPhotoFiles::hasPhotoSuffix(const QString &path)
{
    return vlPhotoFormats::hasPhotoSuffix(path);
}

QStringList vlPhotoFiles::collect(const QList<QUrl> &urls)
{
    QStringList files;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        // A suffix match is taken without checking that the path exists or is a file.
        if (hasPhotoSuffix(path)) {
            files.append(path);
            continue;
        }
        const QFileInfo info(path);
        if (info.isFile()) {
            // A photo by its content (a phone's file without a suffix).
            if (vlPhotoFormats::isPhotoFile(info))
                files.append(path);
            continue;
        }
        if (!info.isDir())
            continue;
        const QDir folder(path);
        // Unsorted, so the photos come in the folder's own order.
        const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Unsorted);
        for (const QFileInfo &entry : entries) {
            if (vlPhotoFormats::isPhotoFile(entry))
                files.append(folder.absolutePath() + QLatin1Char('/') + entry.fileName());
        }
    }
    return files;
}
