#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// Which files are photos the program takes: JPEG files by their suffix (any
// letter case), named directly or found directly inside a named folder
// (sub-folders are not entered).
class vlPhotoFiles
{
public:
    static QStringList collect(const QList<QUrl> &urls);
    static bool hasPhotoSuffix(const QString &path);
};
