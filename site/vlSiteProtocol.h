#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

// The requests of the site's client interface under "/uploadClient/": every
// request is a GET whose query keys stand in a fixed order and whose values are
// percent-encoded as UTF-8, so that "&", "=", "+", "#", "%", spaces and
// non-ASCII text reach the site exactly as typed.
class vlSiteProtocol
{
public:
    using Query = QList<std::pair<QString, QString>>;

    static constexpr int defaultRequestTimeout = 60000; // ms without any answer

    // The "siteHost" setting: host[:port], possibly after "https://".
    static QString siteHost();
    // The site's scheme (plain HTTP when the setting names none), host[:port]
    // and "/uploadClient/".
    static QString siteBaseUrl();
    static QString baseUrlForHost(const QString &host);
    // A page of the site itself, e.g. "/foundPassword.jsp".
    static QUrl sitePageUrl(const QString &path);

    // UTF-8 bytes of the value, every byte other than letters, digits and
    // "-", ".", "_", "~" written as %XX.
    static QByteArray percentEncode(const QString &value);
    // baseUrl + endpoint + "?" + key=value pairs joined by "&", in the given order.
    static QUrl requestUrl(const QString &baseUrl, const QString &endpoint, const Query &query = {});

    static QUrl loginUrl(const QString &baseUrl, const QString &email, const QString &password);
    static QUrl albumListUrl(const QString &baseUrl, qint32 userId);
    static QUrl storageAccountUrl(const QString &baseUrl);
    // albumId and albumDateStr are both empty when no album is chosen.
    static QUrl photoPathUrl(const QString &baseUrl, const QString &albumId, const QString &albumDateStr);
    // fileSize in bytes; the site is told whole KiB, rounded down.
    static QUrl newPhotoUrl(const QString &baseUrl, const QString &photoPath, const QString &photoName,
                            int width, int height, qint64 fileSize, const QString &albumId, qint32 userId);
    static QUrl updateAlbumNumUrl(const QString &baseUrl, const QString &albumId);
    static QUrl albumTagUrl(const QString &baseUrl);
    // tagType: 1-based position of the chosen category, 0 for none.
    static QUrl createAlbumUrl(const QString &baseUrl, const QString &albumName, const QString &note,
                               bool isPublic, qint32 userId, int tagType);

    // A GET request for a site URL that ends as a failure (OperationCanceledError,
    // empty body) after requestTimeout() ms without any data. A secure URL's
    // peer is checked against the program's trust store.
    static QNetworkRequest request(const QUrl &url);
    static QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url);

    static int requestTimeout();
    // For tests: a shorter time-out; 0 or less restores the default.
    static void setRequestTimeout(int ms);
};
