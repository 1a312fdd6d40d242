#include "vlHttpProbe.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

QByteArray vlHttpResult::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

vlHttpProbe::vlHttpProbe()
{
    m_network.setProxy(QNetworkProxy::NoProxy);
}

QByteArray vlHttpProbe::encodeQuery(const QList<QPair<QString, QString>> &query)
{
    QByteArray q;
    for (const auto &item : query) {
        if (!q.isEmpty())
            q += '&';
        q += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    return q;
}

QUrl vlHttpProbe::url(const QUrl &base, const QString &path, const QList<QPair<QString, QString>> &query)
{
    QByteArray text = base.toEncoded() + path.toUtf8();
    if (!query.isEmpty())
        text += '?' + encodeQuery(query);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QNetworkReply *vlHttpProbe::start(const QByteArray &method, const QUrl &url, const vlHeaderList &headers,
                                  const QByteArray &body)
{
    QNetworkRequest request(url);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    if (method == "GET" && body.isEmpty())
        return m_network.get(request);
    auto *buffer = new QBuffer;
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, buffer);
    buffer->setParent(reply);
    return reply;
}

vlHttpResult vlHttpProbe::wait(QNetworkReply *reply, int timeoutMs)
{
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    vlHttpResult r;
    r.finished = reply->isFinished();
    if (!r.finished)
        reply->abort();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    r.body = reply->readAll();
    r.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return r;
}

vlHttpResult vlHttpProbe::get(const QUrl &url)
{
    return wait(start("GET", url));
}

vlHttpResult vlHttpProbe::send(const QByteArray &method, const QUrl &url, const vlHeaderList &headers,
                               const QByteArray &body)
{
    return wait(start(method, url, headers, body));
}

int vlHttpProbe::countResponses(const QByteArray &bytes, QList<QByteArray> *statusLines)
{
    int count = 0;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n\r\n", pos);
        if (end < 0)
            break;
        const QByteArray head = bytes.mid(pos, end - pos);
        const QList<QByteArray> lines = head.split('\n');
        qint64 length = 0;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        const QByteArray status = lines.constFirst().trimmed();
        // An interim "100 Continue" has no body and is counted like any answer.
        if (end + 4 + length > bytes.size())
            break;
        if (statusLines)
            statusLines->append(status);
        ++count;
        pos = end + 4 + length;
    }
    return count;
}

QByteArray vlHttpProbe::raw(quint16 port, const QByteArray &request, int responses, int timeoutMs)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(request);
    QByteArray received;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
        if (responses > 0 && countResponses(received) >= responses)
            break;
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        received += socket.readAll();
    }
    received += socket.readAll();
    return received;
}
