#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QPointer>

class vlBandwidthLimit;

// A request body handed to Qt's network stack as fast as the bandwidth limit
// allows: each read takes what the limit grants, and a read that gets nothing
// resumes on the limit's refill (readyRead). Sequential, so Qt streams it as
// it comes instead of reading it whole first; the request must name its
// Content-Length and ask Qt not to buffer it.
class vlThrottledBody : public QIODevice
{
    Q_OBJECT
public:
    vlThrottledBody(QByteArray body, vlBandwidthLimit *limit, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 size() const override { return m_body.size(); }
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_position = 0;
    QPointer<vlBandwidthLimit> m_limit;
};
