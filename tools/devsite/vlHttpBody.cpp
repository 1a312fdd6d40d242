/*
 * Collects a request body chunk by chunk and hashes each chunk as it arrives. A body with an
 * announced length up to memoryLimit stays in memory; a longer one goes to a temporary file.
 * Callers call begin, then append repeatedly, then finish, and then read the result with bytes()
 * or put it in place with moveTo().
 */
#include "tools/devsite/vlHttpBody.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

vlHttpBody::vlHttpBody()
    : m_hash(QCryptographicHash::Md5)
{
    // Until a body is finished, md5Hex() gives the digest of empty input.
    m_md5 = m_hash.result().toHex();
}

vlHttpBody::~vlHttpBody() = default;

bool vlHttpBody::begin(qint64 length, const QString &spillDir)
{
    m_memory.clear();
    m_file.reset();
    m_hash.reset();
    m_size = 0;
    // The choice rests on the announced length, not on what actually arrives: any length from 0 to
    // 1048576 bytes stays in memory.
    if (length <= memoryLimit) {
        m_memory.reserve(length);
        return true;
    }
    QDir().mkpath(spillDir);
    // QTemporaryFile replaces XXXXXX with a unique suffix. A failed open returns false, and the
    // parser answers that with 500.
    m_file = std::make_unique<QTemporaryFile>(spillDir + QStringLiteral("/body-XXXXXX"));
    if (!m_file->open()) {
        m_file.reset();
        return false;
    }
    return true;
}

bool vlHttpBody::append(const char *data, qint64 length)
{
    // Hashing and counting happen before the write, so size() also counts the bytes of a short
    // disk write.
    m_hash.addData(QByteArrayView(data, length));
    m_size += length;
    if (m_file)
        return m_file->write(data, length) == length;
    m_memory.append(data, length);
    return true;
}

void vlHttpBody::finish()
{
    m_md5 = m_hash.result().toHex();
    // The flush lets bytes(), which reopens the file by name, see every byte.
    if (m_file)
        m_file->flush();
}

QByteArray vlHttpBody::bytes() const
{
    if (!m_file)
        return m_memory;
    QFile f(m_file->fileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool vlHttpBody::moveTo(const QString &target, QString *error)
{
    if (m_file) {
        m_file->flush();
        const QByteArray from = QFile::encodeName(m_file->fileName());
        const QByteArray to = QFile::encodeName(target);
        // rename(2) replaces an existing file in one step; the spill folder is
        // on the same file system as the storage folder.
        if (std::rename(from.constData(), to.constData()) != 0) {
            *error = QStringLiteral("cannot move the body into place");
            return false;
        }
        // The file now lives under target, so destroying the temporary file object must not try to
        // remove it.
        m_file->setAutoRemove(false);
        m_file.reset();
        return true;
    }
    // QSaveFile writes beside target and renames on commit, so target is either replaced whole or
    // left as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(m_memory) != m_memory.size() || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}
