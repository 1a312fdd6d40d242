#include "upload/vlStepLog.h"

#include <QDataStream>
#include <QFileInfo>
#include <QtEndian>

namespace {

// Size (4 bytes, big-endian), CRC-16 of the body (2 bytes), body.
constexpr int kHeader = 6;
// Far above any real record: a size beyond it is damage, not a record.
constexpr quint32 kMaxBody = 1 << 20;

QByteArray body(const vlStepLog::Record &r)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint8(r.kind) << r.seq << r.run << r.step << r.source << r.path << r.pathAlbumId << r.md5
        << r.photoName << r.width << r.height << r.bytes << r.photoId << r.cause << r.at << r.contentHash
        << r.albumName;
    return bytes;
}

bool parse(const QByteArray &bytes, vlStepLog::Record &r)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint8 kind = 0;
    in >> kind >> r.seq >> r.run >> r.step >> r.source >> r.path >> r.pathAlbumId >> r.md5 >> r.photoName
        >> r.width >> r.height >> r.bytes >> r.photoId >> r.cause >> r.at >> r.contentHash >> r.albumName;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    if (kind != vlStepLog::Record::Step && kind != vlStepLog::Record::Upload)
        return false;
    r.kind = vlStepLog::Record::Kind(kind);
    return true;
}

} // namespace

QString vlStepLog::open(const QString &path)
{
    const QFileInfo info(path);
    // Anything else (a device, a pipe) could not be read back to its end.
    if (info.exists() && !info.isFile())
        return QStringLiteral("%1 is not a regular file").arg(path);
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return m_file.errorString();
    qint64 whole = 0;
    m_written = int(read(&whole).size());
    // New records must not land behind a torn one, where nobody would read them.
    if (m_file.size() > whole && !m_file.resize(whole))
        return m_file.errorString();
    return QString();
}

QList<vlStepLog::Record> vlStepLog::readAll() const
{
    return read(nullptr);
}

QList<vlStepLog::Record> vlStepLog::read(qint64 *whole) const
{
    QList<Record> records;
    qsizetype at = 0;
    if (whole)
        *whole = 0;
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray data = file.readAll();
    while (data.size() - at >= kHeader) {
        const auto size = qFromBigEndian<quint32>(data.constData() + at);
        const auto crc = qFromBigEndian<quint16>(data.constData() + at + 4);
        if (size > kMaxBody || data.size() - at - kHeader < qsizetype(size))
            break;
        const QByteArray bytes = data.mid(at + kHeader, size);
        Record record;
        if (qChecksum(bytes) != crc || !parse(bytes, record))
            break;
        records.append(record);
        at += kHeader + size;
        if (whole)
            *whole = at;
    }
    return records;
}

void vlStepLog::add(const Record &record)
{
    const QByteArray bytes = body(record);
    char header[kHeader];
    qToBigEndian<quint32>(quint32(bytes.size()), header);
    qToBigEndian<quint16>(qChecksum(bytes), header + 4);
    m_unwritten.append(header, kHeader);
    m_unwritten.append(bytes);
    ++m_unwrittenCount;
}

QString vlStepLog::write()
{
    if (m_unwritten.isEmpty())
        return QString();
    if (!m_file.isOpen())
        return QStringLiteral("the step log is not open");
    const qint64 done = m_file.write(m_unwritten);
    if (done != m_unwritten.size()) {
        const QString why = m_file.errorString();
        return why.isEmpty() ? QStringLiteral("the step log was written only in part") : why;
    }
    m_unwritten.clear();
    m_written += m_unwrittenCount;
    m_unwrittenCount = 0;
    return QString();
}

QString vlStepLog::clear()
{
    if (!m_file.isOpen())
        return QString();
    if (!m_file.resize(0))
        return m_file.errorString();
    m_written = 0;
    return QString();
}
