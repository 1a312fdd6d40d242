/*
 * Finds the user's data and cache base folders: an absolute variable wins, cleaned; otherwise the
 * default under an absolute home folder; otherwise empty.
 */
#include "app/vlXdgDirs.h"

#include <QDir>

namespace {

QString baseDir(const char *variable, const QString &underHome)
{
    const QString given = qEnvironmentVariable(variable);
    if (!given.isEmpty() && QDir::isAbsolutePath(given))
        return QDir::cleanPath(given);
    const QString home = QDir::homePath();
    // A missing or relative home gives empty, which vlWorkDir::choose reports as an error.
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return QString();
    return QDir::cleanPath(home + QLatin1Char('/') + underHome);
}

} // namespace

QString vlXdgDirs::dataHome()
{
    return baseDir("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString vlXdgDirs::cacheHome()
{
    return baseDir("XDG_CACHE_HOME", QStringLiteral(".cache"));
}
