/*
 * The constructor makes a fresh temporary folder the process's working directory and remembers the
 * old one, which the destructor restores; writeFile and readFile resolve names against that
 * folder.
 */
#include "vlTestWorkDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

vlTestWorkDir::vlTestWorkDir()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

vlTestWorkDir::~vlTestWorkDir()
{
    QDir::setCurrent(m_previous);
}

bool vlTestWorkDir::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString full = m_dir.filePath(name);
    // mkpath lets a name such as photos/one.jpg land in a sub-folder that does not exist yet; a
    // short write counts as failure below.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray vlTestWorkDir::readFile(const QString &name) const
{
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
