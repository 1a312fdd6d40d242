/*
 * Builds requests that always own a body, and answers header lookups by a linear, case-insensitive
 * search of the headers in order.
 */
#include "tools/devsite/vlHttpRequest.h"

vlHttpRequest::vlHttpRequest()
    : body(std::make_unique<vlHttpBody>())
{
}

QByteArray vlHttpRequest::header(QByteArrayView name) const
{
    for (const vlHttpHeader &h : headers)
        if (QByteArrayView(h.name).compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    // An absent header and an empty one both give an empty value; hasHeader tells them apart.
    return {};
}

bool vlHttpRequest::hasHeader(QByteArrayView name) const
{
    for (const vlHttpHeader &h : headers)
        if (QByteArrayView(h.name).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool vlHttpRequest::keepAlive() const
{
    const QList<QByteArray> tokens = header("Connection").toLower().split(',');
    bool close = false;
    bool keep = false;
    for (const QByteArray &t : tokens) {
        const QByteArray token = t.trimmed();
        close = close || token == "close";
        keep = keep || token == "keep-alive";
    }
    // A close token wins, so "Keep-Alive, Close" gives false. Otherwise HTTP/1.1 stays open, and
    // HTTP/1.0 stays open only with keep-alive.
    if (close)
        return false;
    return version == "HTTP/1.1" || keep;
}
