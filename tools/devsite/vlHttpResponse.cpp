/*
 * Builds answers from a status, headers and a body, and turns them into wire bytes. Every factory
 * goes through text(), and setHeader keeps one entry per name. serialize wraps what the caller set
 * with the status line and the Date, Server, Content-Length and Connection headers.
 */
#include "tools/devsite/vlHttpResponse.h"

#include <QDateTime>
#include <QLocale>

vlHttpResponse vlHttpResponse::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    vlHttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", contentType);
    return r;
}

vlHttpResponse vlHttpResponse::html(const QString &page)
{
    return text(200, page.toUtf8(), "text/html; charset=utf-8");
}

vlHttpResponse vlHttpResponse::json(const QByteArray &body, int status)
{
    return text(status, body, "application/json");
}

vlHttpResponse vlHttpResponse::error(int status, const QByteArray &detail)
{
    // Example: error(431, "request head too large") gives "431 Request Header Fields Too Large:
    // request head too large" followed by a newline.
    QByteArray body = QByteArray::number(status) + ' ' + reasonPhrase(status);
    if (!detail.isEmpty())
        body += ": " + detail;
    return text(status, body + '\n');
}

void vlHttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    // A name that is already present keeps its place and takes the new value; names are compared
    // without regard to case.
    for (vlHttpHeader &h : headers) {
        if (h.name.compare(name, Qt::CaseInsensitive) == 0) {
            h.value = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray vlHttpResponse::header(const QByteArray &name) const
{
    for (const vlHttpHeader &h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    return {};
}

QByteArray vlHttpResponse::httpDate()
{
    // The C locale keeps day and month names in English whatever the system locale is.
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

QByteArray vlHttpResponse::serialize(bool keepAlive, bool http10) const
{
    QByteArray out;
    out.reserve(256 + (headOnly ? 0 : body.size()));
    out += (http10 ? "HTTP/1.0 " : "HTTP/1.1 ") + QByteArray::number(status) + ' ' + reasonPhrase(status)
        + "\r\n";
    out += "Date: " + httpDate() + "\r\n";
    out += "Server: velmora-devsite\r\n";
    for (const vlHttpHeader &h : headers)
        out += h.name + ": " + h.value + "\r\n";
    // Content-Length is always the full body size, also for a HEAD answer whose body is left out.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // HTTP/1.1 stays open by default, so it only needs close spelled out. HTTP/1.0 closes by
    // default, so it needs keep-alive spelled out.
    if (!keepAlive)
        out += "Connection: close\r\n";
    else if (http10)
        out += "Connection: keep-alive\r\n";
    out += "\r\n";
    if (!headOnly)
        out += body;
    return out;
}

QByteArray vlHttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        break;
    }
    // Unlisted codes fall back by class. Any other code, including 1xx and 3xx, reads "Server
    // Error".
    if (status >= 200 && status < 300)
        return "OK";
    if (status >= 400 && status < 500)
        return "Client Error";
    return "Server Error";
}
