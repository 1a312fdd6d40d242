#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

using vlHeaderList = QList<QPair<QByteArray, QByteArray>>;

struct vlHttpResult
{
    bool finished = false;
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray header(const QByteArray &name) const;
};

// Plain HTTP requests for the stand-in's own tests: Qt's network stack with
// nothing of the program's code in between, plus a raw socket for what Qt
// will not send (malformed requests, pipelining, "Expect: 100-continue").
class vlHttpProbe
{
public:
    vlHttpProbe();

    vlHttpResult get(const QUrl &url);
    vlHttpResult send(const QByteArray &method, const QUrl &url, const vlHeaderList &headers,
                      const QByteArray &body);
    QNetworkReply *start(const QByteArray &method, const QUrl &url, const vlHeaderList &headers = {},
                         const QByteArray &body = {});
    static vlHttpResult wait(QNetworkReply *reply, int timeoutMs = 30000);

    // base + path + "?" + query with every byte but letters, digits and "-._~" escaped.
    static QUrl url(const QUrl &base, const QString &path, const QList<QPair<QString, QString>> &query = {});
    static QByteArray encodeQuery(const QList<QPair<QString, QString>> &query);

    // Writes bytes to a fresh connection and reads until the peer closes or
    // `responses` complete answers have come; the bytes read.
    static QByteArray raw(quint16 port, const QByteArray &request, int responses = 1, int timeoutMs = 30000);
    // Number of complete answers (status line, headers, Content-Length body) at the start of bytes.
    static int countResponses(const QByteArray &bytes, QList<QByteArray> *statusLines = nullptr);

    QNetworkAccessManager &network() { return m_network; }

private:
    QNetworkAccessManager m_network;
};
