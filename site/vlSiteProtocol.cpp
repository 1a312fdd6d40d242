/*
 * Builds the URLs of the site's client interface and sends them as GET requests. Base URLs come
 * from the site setting, or from a given host, through vlServiceAddress. An unusable address
 * becomes an "invalid:" base. Each endpoint helper hands requestUrl() an ordered query, which is
 * percent-encoded into raw bytes and then parsed strictly. get() sends a URL through request(),
 * which adds the shared time-out and the trust store.
 */
#include "site/vlSiteProtocol.h"

#include "app/vlServerSettings.h"
#include "app/vlServiceAddress.h"
#include "app/vlTrustStore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <atomic>

namespace {
// Atomic, so requestTimeout() and setRequestTimeout() may run on different threads; it starts at
// 60000 ms.
std::atomic<int> g_requestTimeout {vlSiteProtocol::defaultRequestTimeout};
}

QString vlSiteProtocol::siteHost()
{
    return vlServerSettings::siteHost();
}

QString vlSiteProtocol::siteBaseUrl()
{
    // Through the settings' reading, which names an unusable setting in the error log.
    const vlServiceAddress site = vlServerSettings::siteAddress();
    // An unusable setting still yields a string ending in "/uploadClient/", so the endpoint
    // helpers need no special case.
    if (!site.isValid())
        return QStringLiteral("invalid:/uploadClient/");
    return site.urlBase() + QStringLiteral("/uploadClient/");
}

QString vlSiteProtocol::baseUrlForHost(const QString &host)
{
    const vlServiceAddress site = vlServiceAddress::parse(host, vlServiceAddress::Service::Site);
    // An address the program cannot use gives a URL no request can follow,
    // rather than one over a channel the setting did not ask for.
    if (!site.isValid())
        return QStringLiteral("invalid:/uploadClient/");
    return site.urlBase() + QStringLiteral("/uploadClient/");
}

QUrl vlSiteProtocol::sitePageUrl(const QString &path)
{
    const vlServiceAddress site = vlServerSettings::siteAddress();
    // An empty QUrl when the setting is unusable.
    if (!site.isValid())
        return QUrl();
    // The path is appended right after the scheme and host, so it must start with "/".
    return QUrl(site.urlBase() + path, QUrl::StrictMode);
}

QByteArray vlSiteProtocol::percentEncode(const QString &value)
{
    // QByteArray::toPercentEncoding leaves exactly the unreserved set alone.
    return value.toUtf8().toPercentEncoding();
}

QUrl vlSiteProtocol::requestUrl(const QString &baseUrl, const QString &endpoint, const Query &query)
{
    // Base and endpoint are taken as URL text already and are not encoded; only query keys and
    // values are.
    QByteArray encoded = baseUrl.toUtf8() + endpoint.toUtf8();
    char joiner = '?';
    for (const auto &[key, value] : query) {
        encoded += joiner;
        encoded += percentEncode(key);
        encoded += '=';
        // A value "a&b c" becomes "a%26b%20c", so it cannot split into another pair.
        encoded += percentEncode(value);
        joiner = '&';
    }
    // Strict parsing keeps every %XX as it is; QUrl then hands the same bytes
    // to the HTTP layer.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QUrl vlSiteProtocol::loginUrl(const QString &baseUrl, const QString &email, const QString &password)
{
    return requestUrl(baseUrl, QStringLiteral("login.jsp"),
                      {{QStringLiteral("username"), email}, {QStringLiteral("password"), password}});
}

QUrl vlSiteProtocol::albumListUrl(const QString &baseUrl, qint32 userId)
{
    return requestUrl(baseUrl, QStringLiteral("albumlist.jsp"),
                      {{QStringLiteral("userid"), QString::number(userId)}});
}

QUrl vlSiteProtocol::storageAccountUrl(const QString &baseUrl)
{
    return requestUrl(baseUrl, QStringLiteral("userAndPwd.jsp"));
}

QUrl vlSiteProtocol::photoPathUrl(const QString &baseUrl, const QString &albumId, const QString &albumDateStr)
{
    return requestUrl(baseUrl, QStringLiteral("getPhotoPath.jsp"),
                      {{QStringLiteral("albumid"), albumId}, {QStringLiteral("albumDateStr"), albumDateStr}});
}

QUrl vlSiteProtocol::newPhotoUrl(const QString &baseUrl, const QString &photoPath, const QString &photoName,
                                 int width, int height, qint64 fileSize, const QString &albumId,
                                 qint32 userId)
{
    return requestUrl(baseUrl, QStringLiteral("newPhoto.jsp"),
                      {{QStringLiteral("photopath"), photoPath},
                       {QStringLiteral("photoname"), photoName},
                       {QStringLiteral("photowidth"), QString::number(width)},
                       {QStringLiteral("photoheight"), QString::number(height)},
                       {QStringLiteral("photosize"), QString::number(fileSize / 1024)},
                       {QStringLiteral("source"), QStringLiteral("client")},
                       {QStringLiteral("albumid"), albumId},
                       {QStringLiteral("userid"), QString::number(userId)}});
}

QUrl vlSiteProtocol::updateAlbumNumUrl(const QString &baseUrl, const QString &albumId)
{
    return requestUrl(baseUrl, QStringLiteral("updateAlbumNum.jsp"), {{QStringLiteral("albumid"), albumId}});
}

QUrl vlSiteProtocol::albumTagUrl(const QString &baseUrl)
{
    return requestUrl(baseUrl, QStringLiteral("albumTag.jsp"));
}

QUrl vlSiteProtocol::createAlbumUrl(const QString &baseUrl, const QString &albumName, const QString &note,
                                    bool isPublic, qint32 userId, int tagType)
{
    return requestUrl(baseUrl, QStringLiteral("creatAlbum.jsp"),
                      {{QStringLiteral("albumname"), albumName},
                       {QStringLiteral("note"), note},
                       {QStringLiteral("permitType"), isPublic ? QStringLiteral("1") : QStringLiteral("2")},
                       {QStringLiteral("userid"), QString::number(userId)},
                       {QStringLiteral("tagType"), QString::number(tagType)}});
}

QNetworkRequest vlSiteProtocol::request(const QUrl &url)
{
    QNetworkRequest req(url);
    // The time-out is read when the request is built, so setRequestTimeout() affects only requests
    // built afterwards.
    req.setTransferTimeout(requestTimeout());
    // Applied to each request, so every site request carries the program's trust store.
    vlTrustStore::apply(req);
    return req;
}

QNetworkReply *vlSiteProtocol::get(QNetworkAccessManager *manager, const QUrl &url)
{
    // The caller owns the returned reply and must delete it, as with any
    // QNetworkAccessManager::get().
    return manager->get(request(url));
}

int vlSiteProtocol::requestTimeout()
{
    return g_requestTimeout.load();
}

void vlSiteProtocol::setRequestTimeout(int ms)
{
    // For example, 500 keeps 500, while 0 or -5 restores 60000.
    g_requestTimeout.store(ms > 0 ? ms : defaultRequestTimeout);
}
