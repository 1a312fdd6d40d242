/*
 * Opens the program's error log in a temporary folder that lasts as long as the process. It does
 * this by making that folder the working directory for the first vlErrorLog::instance() call, then
 * restoring the previous one. Once that has succeeded, later open() calls return true at once.
 */
#include "support/vlTestErrorLog.h"

#include "app/vlErrorLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

bool opened = false;

} // namespace

bool vlTestErrorLog::open()
{
    if (opened)
        return true;
    const QString previous = QDir::currentPath();
    if (!folder().isValid() || !QDir::setCurrent(folder().path()))
        return false;
    vlErrorLog::instance();
    QDir::setCurrent(previous);
    opened = QFile::exists(folder().filePath(QStringLiteral("error.txt")));
    return opened;
}

QByteArray vlTestErrorLog::contents()
{
    QFile file(folder().filePath(QStringLiteral("error.txt")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
