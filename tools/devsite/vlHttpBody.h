#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <memory>

class QTemporaryFile;

// A request body as it arrives: small bodies stay in memory, large ones go
// straight to a temporary file in the spill folder. The MD5 is computed on the
// way in, so even a large body is read once.
class vlHttpBody
{
public:
    // Bodies longer than this are kept on disk.
    static constexpr qint64 memoryLimit = 1024 * 1024;

    vlHttpBody();
    ~vlHttpBody();
    vlHttpBody(const vlHttpBody &) = delete;
    vlHttpBody &operator=(const vlHttpBody &) = delete;

    // Prepares for a body of the given length; false when no spill file can be made.
    bool begin(qint64 length, const QString &spillDir);
    bool append(const char *data, qint64 length);
    void finish();

    qint64 size() const { return m_size; }
    // Lower-case hexadecimal MD5 of the whole body (valid after finish()).
    QByteArray md5Hex() const { return m_md5; }
    bool isOnDisk() const { return m_file != nullptr; }
    // The bytes; read back from disk for a spilled body.
    QByteArray bytes() const;
    // Puts the body into place as the file target, replacing it atomically.
    bool moveTo(const QString &target, QString *error);

private:
    QByteArray m_memory;
    std::unique_ptr<QTemporaryFile> m_file;
    QCryptographicHash m_hash;
    QByteArray m_md5;
    qint64 m_size = 0;
};
