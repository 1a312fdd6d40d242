/*
 * Feeds a request body from memory in pieces no larger than the bandwidth limit grants; readyRead
 * on each refill restarts a stalled read.
 */
#include "upload/vlThrottledBody.h"

#include "upload/vlBandwidthLimit.h"

#include <algorithm>
#include <cstring>

vlThrottledBody::vlThrottledBody(QByteArray body, vlBandwidthLimit *limit, QObject *parent)
    : QIODevice(parent)
    , m_body(std::move(body))
    , m_limit(limit)
{
    if (limit)
        connect(limit, &vlBandwidthLimit::sig_refilled, this, [this] {
            if (m_position < m_body.size())
                emit readyRead();
        });
    // Opened here so Qt can read it as soon as it is handed over.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 vlThrottledBody::bytesAvailable() const
{
    return m_body.size() - m_position + QIODevice::bytesAvailable();
}

bool vlThrottledBody::atEnd() const
{
    return m_position >= m_body.size();
}

qint64 vlThrottledBody::readData(char *data, qint64 maxSize)
{
    const qint64 left = m_body.size() - m_position;
    if (left <= 0)
        return -1; // the end: Qt has the whole body
    qint64 n = std::min(maxSize, left);
    // A grant of 0 returns 0, and Qt waits for readyRead; once the limit object is destroyed,
    // reads go unthrottled.
    if (m_limit)
        n = m_limit->grant(n);
    if (n > 0) {
        std::memcpy(data, m_body.constData() + m_position, size_t(n));
        m_position += n;
    }
    return n;
}
