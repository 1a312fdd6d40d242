#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh temporary folder made the current working directory for the life of
// the object; the program keeps all its files relative to the working directory.
class vlTestWorkDir
{
public:
    vlTestWorkDir();
    ~vlTestWorkDir();
    vlTestWorkDir(const vlTestWorkDir &) = delete;
    vlTestWorkDir &operator=(const vlTestWorkDir &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Writes bytes to a file relative to the folder, creating sub-folders.
    bool writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
