#pragma once

#include "tools/devsite/vlHttpRequest.h"

#include <QByteArray>
#include <QString>

// Incremental HTTP/1.x request parser. Bodies need a Content-Length; chunked
// uploads are refused with 411, which is what a client sending files with a
// known size never meets.
class vlHttpRequestParser
{
public:
    enum class Status { NeedMore, Complete, Error };

    static constexpr qsizetype maxHeadSize = 64 * 1024;
    static constexpr int maxHeaders = 100;
    static constexpr qint64 maxBodySize = qint64(4) * 1024 * 1024 * 1024;

    explicit vlHttpRequestParser(const QString &spillDir);

    // Takes what it can from the front of buffer.
    Status feed(QByteArray &buffer);
    // True once after the head of a request that asks for "100 Continue".
    bool takeContinueRequest();
    // The finished request; the parser then waits for the next one.
    vlHttpRequest takeRequest();

    int errorStatus() const { return m_errorStatus; }
    QByteArray errorText() const { return m_errorText; }

private:
    Status fail(int status, const QByteArray &text);
    Status parseHead(const QByteArray &head);

    enum class State { Head, Body, Complete, Error };
    State m_state = State::Head;
    QString m_spillDir;
    vlHttpRequest m_request;
    qint64 m_remaining = 0;
    bool m_continueRequested = false;
    int m_errorStatus = 0;
    QByteArray m_errorText;
};
