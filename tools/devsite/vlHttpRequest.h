#pragma once

#include "tools/devsite/vlHttpBody.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHostAddress>
#include <QList>

#include <memory>

struct vlHttpHeader
{
    QByteArray name;
    QByteArray value;
};

// One parsed request: everything as it came on the wire, headers in order.
class vlHttpRequest
{
public:
    vlHttpRequest();
    vlHttpRequest(vlHttpRequest &&) = default;
    vlHttpRequest &operator=(vlHttpRequest &&) = default;

    QByteArray method;
    QByteArray target; // request target as sent
    QByteArray path; // target up to "?", still percent-encoded
    QByteArray rawQuery; // after "?", without a fragment
    QByteArray version; // "HTTP/1.1" or "HTTP/1.0"
    QList<vlHttpHeader> headers;
    std::unique_ptr<vlHttpBody> body;
    QHostAddress peer;
    bool secure = false; // arrived over TLS
    QDateTime started; // when its head was read, before any of its body

    // First value of a header, name compared without regard to case.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // Whether the connection stays open after the answer.
    bool keepAlive() const;
};
