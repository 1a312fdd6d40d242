/*
 * Keeps a bounded, ordered history of handled requests. The router fills the outcome fields of a
 * Record, and add copies the rest from the request, stamps a sequence number and time, and drops
 * the oldest records past capacity. toJson hands out only records newer than a given sequence
 * number, so a reader can poll with the last number it saw.
 */
#include "tools/devsite/vlRequestLog.h"

#include <QJsonObject>
#include <QStringDecoder>

void vlRequestLog::add(Record record, const vlHttpRequest &request)
{
    // Numbers start at 1 and are not reset by clear(), so toJson(0) returns every kept record and
    // a reader's last seen number stays valid.
    record.seq = m_nextSeq++;
    record.time = QDateTime::currentDateTimeUtc();
    // A request without a valid start time takes the answer time as its start.
    record.started = request.started.isValid() ? request.started : record.time;
    record.method = request.method;
    record.path = request.path;
    record.query = request.rawQuery;
    record.headers = request.headers;
    record.secure = request.secure;
    record.bodySize = request.body->size();
    record.bodyMd5 = request.body->md5Hex();
    m_records.push_back(std::move(record));
    // Trimming from the front keeps the newest 100000 records.
    while (qsizetype(m_records.size()) > capacity)
        m_records.pop_front();
}

void vlRequestLog::clear()
{
    m_records.clear();
}

QString vlRequestLog::text(const QByteArray &bytes)
{
    // Header bytes are shown as UTF-8 when they are valid UTF-8, else byte for byte.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = decoder.decode(bytes);
    if (!decoder.hasError())
        return s;
    // Latin-1 maps each byte to one character, so text that is not valid UTF-8, such as a lone
    // 0xFF byte, still shows one character per byte.
    return QString::fromLatin1(bytes);
}

QJsonArray vlRequestLog::toJson(qint64 since) const
{
    QJsonArray list;
    for (const Record &r : m_records) {
        if (r.seq <= since)
            continue;
        QJsonObject o;
        o.insert(QStringLiteral("seq"), r.seq);
        o.insert(QStringLiteral("time"), r.time.toString(Qt::ISODateWithMs));
        o.insert(QStringLiteral("started"), r.started.toString(Qt::ISODateWithMs));
        o.insert(QStringLiteral("method"), text(r.method));
        o.insert(QStringLiteral("scheme"), r.secure ? QStringLiteral("https") : QStringLiteral("http"));
        o.insert(QStringLiteral("path"), text(r.path));
        o.insert(QStringLiteral("query"), text(r.query));
        QJsonArray headers;
        for (const vlHttpHeader &h : r.headers)
            headers.append(QJsonArray {text(h.name), text(h.value)});
        o.insert(QStringLiteral("headers"), headers);
        o.insert(QStringLiteral("bodySize"), r.bodySize);
        o.insert(QStringLiteral("bodyMd5"), QString::fromLatin1(r.bodyMd5));
        o.insert(QStringLiteral("target"), r.target);
        o.insert(QStringLiteral("status"), r.status);
        o.insert(QStringLiteral("delivery"), r.delivery);
        o.insert(QStringLiteral("delay"), r.delayMs);
        o.insert(QStringLiteral("fault"), r.faultId);
        // The key is left out when no registration outcome was recorded.
        if (!r.registration.isEmpty())
            o.insert(QStringLiteral("registration"), r.registration);
        o.insert(QStringLiteral("handledStatus"), r.handledStatus);
        list.append(o);
    }
    return list;
}
