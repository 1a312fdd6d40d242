#pragma once

#include "tools/devsite/vlHttpRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One answer, and how the connection delivers it: sent normally, or in one of
// the broken ways the fault injection asks for.
class vlHttpResponse
{
public:
    enum class Delivery {
        Send, // the whole answer
        Drop, // close the connection without answering
        Truncate, // status, headers and half the body, then close
        Stall // never answer; the connection stays open
    };

    int status = 200;
    QList<vlHttpHeader> headers;
    QByteArray body;
    Delivery delivery = Delivery::Send;
    int delayMs = 0;
    bool headOnly = false; // HEAD: headers as for GET, no body
    // For the request log: how newPhoto.jsp took the registration; empty otherwise.
    QString registration;

    static vlHttpResponse text(int status, const QByteArray &body,
                               const QByteArray &contentType = "text/plain; charset=utf-8");
    static vlHttpResponse html(const QString &page);
    static vlHttpResponse json(const QByteArray &body, int status = 200);
    // A short plain-text error such as "404 Not Found: no such folder".
    static vlHttpResponse error(int status, const QByteArray &detail);

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;

    // Status line, headers (with Content-Length, Date and Connection) and body.
    QByteArray serialize(bool keepAlive, bool http10) const;
    static QByteArray reasonPhrase(int status);
    static QByteArray httpDate();
};
