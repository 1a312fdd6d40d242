#pragma once

#include "tools/devsite/vlHttpRequest.h"
#include "tools/devsite/vlHttpResponse.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class vlDevDatabase;

// The stand-in of the UpYun REST interface for one bucket: signed POST or PUT
// of a file, GET of a stored file, signed HEAD for a file's information. Its checks follow the service's
// rules and are written on their own, not taken from any client.
class vlStorageService
{
public:
    // How far the Date header may be from this clock.
    static constexpr qint64 maxClockSkewSecs = 30 * 60;

    vlStorageService(vlDevDatabase &db, const QString &root, const QString &bucket,
                     const QString &operatorName, const QString &operatorPassword);

    // Whether a request path (still percent-encoded) is inside the bucket.
    bool handlesPath(const QByteArray &rawPath) const;
    vlHttpResponse handle(vlHttpRequest &request);

    // Whether a file is stored under this storage path ("/2011/05/02/x.jpg").
    bool isStored(const QString &storagePath) const;
    // The URL path of a stored file, for pages that show it.
    QString urlPath(const QString &storagePath) const;

    // RFC 1123 date as in "Wed, 01 Dec 2010 08:00:00 GMT" (one-digit day allowed);
    // nothing when malformed or when the day name does not fit the date.
    static std::optional<QDateTime> parseHttpDate(const QByteArray &text);
    // md5 of "METHOD&URI&Date&length&" + md5(password), lower-case hex.
    static QByteArray signature(const QByteArray &method, const QByteArray &uri, const QByteArray &date,
                                qint64 length, const QByteArray &passwordMd5Hex);

private:
    // Decoded path segments of a storage path; nothing when a segment is unsafe.
    static std::optional<QStringList> segments(const QString &decodedPath);
    static std::optional<QStringList> rawSegments(const QByteArray &rawStoragePath);
    QString diskPath(const QStringList &segments) const;

    // The Date and Authorization checks of a signed request; the refusal, or nothing.
    std::optional<vlHttpResponse> refuseUnsigned(const vlHttpRequest &request) const;
    vlHttpResponse store(vlHttpRequest &request, const QStringList &segments);
    vlHttpResponse fetch(const vlHttpRequest &request, const QStringList &segments) const;
    // The signed file-information request (HEAD).
    vlHttpResponse info(const vlHttpRequest &request, const QStringList &segments) const;

    vlDevDatabase &m_db;
    QString m_root; // files of the bucket live under it
    QString m_bucket;
    QString m_operator;
    QByteArray m_passwordMd5;
};
