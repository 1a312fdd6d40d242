#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

// A file mapped into memory for reading: the pages a reader touches are read
// from the disk as it touches them, so reading a header costs the header,
// however large the file. Empty when the file cannot be mapped (a pipe, an
// empty file, no access). Where the file system cannot map files, a file of
// at most kMaxUnmappedBytes is read into memory instead.
class vlMappedFile
{
public:
    static constexpr qint64 kMaxUnmappedBytes = 64 * 1024 * 1024;

    explicit vlMappedFile(const QString &path);

    QByteArrayView bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    QFile m_file;
    QByteArray m_copy;
    QByteArrayView m_bytes;
};
