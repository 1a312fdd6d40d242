#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// Which dropped or pasted things are photos the program takes: files of the
// photo formats (vlPhotoFormats: by suffix, any letter case, or by content),
// named directly or found directly inside a named folder (sub-folders are not
// entered).
class vlPhotoFiles
{
public:
    static QStringList collect(const QList<QUrl> &urls);
    static bool hasPhotoSuffix(const QString &path);
};
