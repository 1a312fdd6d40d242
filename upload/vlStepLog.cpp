#include "upload/vlStepLog.h"

#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

#include <array>

namespace {

// Size (4 bytes, big-endian), CRC-16 of the body (2 bytes), body.
constexpr int kHeader = 6;
// Far above any real record: a size beyond it is damage, not a record.
constexpr quint32 kMaxBody = 1 << 20;

// CRC-16 of ISO 3309 (X.25), as qChecksum() gives it, a byte at a time from
// a table instead of a half byte at a time: every step is summed.
constexpr std::array<quint16, 256> crcTable()
{
    std::array<quint16, 256> table {};
    for (int i = 0; i < 256; ++i) {
        auto c = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? quint16((c >> 1) ^ 0x8408) : quint16(c >> 1);
        table[size_t(i)] = c;
    }
    return table;
}

constexpr std::array<quint16, 256> kCrcTable = crcTable();

quint16 crc16(const char *data, qsizetype size)
{
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i)
        crc = quint16((crc >> 8) ^ kCrcTable[(crc ^ uchar(data[i])) & 0xFF]);
    return quint16(~crc);
}

// The body as QDataStream (Qt 6.0) writes it, which parse() reads, made
// straight into the buffer: a stream and a byte array per step cost more
// than the step.
template<typename T> void put(QByteArray &out, T value)
{
    const qsizetype at = out.size();
    out.resize(at + qsizetype(sizeof(T)));
    qToBigEndian<T>(value, out.data() + at);
}

void put(QByteArray &out, const QString &text)
{
    if (text.isNull()) {
        put<quint32>(out, 0xFFFFFFFFu);
        return;
    }
    put<quint32>(out, quint32(text.size() * 2));
    const qsizetype at = out.size();
    out.resize(at + text.size() * 2);
    qToBigEndian<quint16>(text.utf16(), text.size(), out.data() + at);
}

void putBody(QByteArray &out, const vlStepLog::Record &r)
{
    put<quint8>(out, quint8(r.kind));
    put<qint64>(out, r.seq);
    put<qint64>(out, r.run);
    put<qint32>(out, r.step);
    for (const QString *text : {&r.source, &r.path, &r.pathAlbumId, &r.md5, &r.photoName})
        put(out, *text);
    put<qint32>(out, r.width);
    put<qint32>(out, r.height);
    put<qint64>(out, r.bytes);
    put<qint64>(out, r.photoId);
    for (const QString *text : {&r.cause, &r.at, &r.contentHash, &r.albumName})
        put(out, *text);
}

// A kind above the known ones is a newer program's record, whatever follows it.
bool isNewerKind(const QByteArray &bytes)
{
    return !bytes.isEmpty() && quint8(bytes.at(0)) > vlStepLog::Record::Upload;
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
    Parsed stop = Parsed::Ok;
    m_written = int(read(path, &whole, &stop).size());
    if (stop == Parsed::Newer)
        return QStringLiteral("%1 was written by a newer version of the program").arg(path);
    m_good = whole;
    // New records must not land behind an unreadable one, where nobody would
    // read them; what cannot be read is kept beside the log, not thrown away.
    if (m_file.size() > whole) {
        QFile all(path);
        if (!all.open(QIODevice::ReadOnly) || !all.seek(whole))
            return all.errorString();
        const QByteArray tail = all.readAll();
        QString aside = path + QStringLiteral("-unreadable-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = path + QStringLiteral("-unreadable-")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss-"))
                + QString::number(n);
        QFile kept(aside);
        if (!kept.open(QIODevice::WriteOnly | QIODevice::NewOnly) || kept.write(tail) != tail.size()
            || !kept.flush())
            return QStringLiteral("the unreadable end of %1 could not be kept: %2")
                .arg(path, kept.errorString());
        kept.close();
        if (!m_file.resize(whole))
            return m_file.errorString();
        m_movedAside = aside;
    }
    return QString();
}

bool vlStepLog::isNewer(const QString &path)
{
    Parsed stop = Parsed::Ok;
    read(path, nullptr, &stop);
    return stop == Parsed::Newer;
}

QList<vlStepLog::Record> vlStepLog::readAll() const
{
    return read(m_file.fileName(), nullptr, nullptr);
}

QList<vlStepLog::Record> vlStepLog::read(const QString &path, qint64 *whole, Parsed *stop)
{
    QList<Record> records;
    qsizetype at = 0;
    if (whole)
        *whole = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray data = file.readAll();
    if (stop)
        *stop = data.isEmpty() ? Parsed::Ok : Parsed::Unreadable;
    while (data.size() - at >= kHeader) {
        const auto size = qFromBigEndian<quint32>(data.constData() + at);
        const auto crc = qFromBigEndian<quint16>(data.constData() + at + 4);
        if (size > kMaxBody || data.size() - at - kHeader < qsizetype(size))
            break;
        const QByteArray bytes = data.mid(at + kHeader, size);
        if (crc16(bytes.constData(), bytes.size()) != crc)
            break;
        if (isNewerKind(bytes)) {
            if (stop)
                *stop = Parsed::Newer;
            return records;
        }
        Record record;
        if (!parse(bytes, record))
            break;
        records.append(record);
        at += kHeader + size;
        if (whole)
            *whole = at;
    }
    if (stop && at == data.size())
        *stop = Parsed::Ok;
    return records;
}

void vlStepLog::add(const Record &record)
{
    const qsizetype start = m_unwritten.size();
    m_unwritten.resize(start + kHeader);
    putBody(m_unwritten, record);
    const qsizetype size = m_unwritten.size() - start - kHeader;
    qToBigEndian<quint32>(quint32(size), m_unwritten.data() + start);
    qToBigEndian<quint16>(crc16(m_unwritten.constData() + start + kHeader, size),
                          m_unwritten.data() + start + 4);
    ++m_unwrittenCount;
}

QString vlStepLog::write()
{
    if (m_unwritten.isEmpty())
        return QString();
    if (!m_file.isOpen())
        return QStringLiteral("the step log is not open");
    // A failed write may have left part of a record behind.
    if (m_file.size() != m_good && !m_file.resize(m_good))
        return m_file.errorString();
    const qint64 done = m_file.write(m_unwritten);
    if (done != m_unwritten.size()) {
        const QString why = m_file.errorString();
        return why.isEmpty() ? QStringLiteral("the step log was written only in part") : why;
    }
    m_good += done;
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
    m_good = 0;
    m_written = 0;
    return QString();
}
