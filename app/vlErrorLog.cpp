/*
 * Keeps one log file open for the whole process. The constructor appends to the file, or empties
 * it when it has grown too big, and then writes a dated start block. That block and every later
 * line go through writeRaw, which holds the mutex and flushes each write to disk.
 */
#include "app/vlErrorLog.h"

#include <QDate>
#include <QFileInfo>
#include <QMutexLocker>

namespace {
const char *const eol = "\r\n";
} // namespace

vlErrorLog &vlErrorLog::instance()
{
    static vlErrorLog log;
    return log;
}

vlErrorLog::vlErrorLog(const QString &path)
    : m_file(path)
{
    const QFileInfo info(m_file.fileName());
    const qint64 size = info.exists() ? info.size() : 0;
    // A file of exactly maxSize bytes is still appended to; at one byte more it is emptied first.
    const QIODevice::OpenMode mode = size <= maxSize ? (QIODevice::WriteOnly | QIODevice::Append)
                                                     : (QIODevice::WriteOnly | QIODevice::Truncate);
    if (!m_file.open(mode))
        return;
    QByteArray block;
    block += eol;
    block += "*******BEGIN***********";
    block += eol;
    block += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    block += eol;
    block += "*******END*************";
    block += eol;
    writeRaw(block);
}

vlErrorLog::~vlErrorLog()
{
    if (m_file.isOpen())
        m_file.close();
}

void vlErrorLog::writeRaw(const QByteArray &bytes)
{
    QMutexLocker lock(&m_lock);
    if (!m_file.isOpen())
        return;
    m_file.write(bytes);
    m_file.flush();
}

void vlErrorLog::writeLine(const QString &line)
{
    writeRaw(line.toUtf8() + eol);
}
