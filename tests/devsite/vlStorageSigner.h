#pragma once

#include "vlHttpProbe.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Signs storage requests the way the UpYun REST interface wants them, written
// here from the service's rules for the stand-in's tests.
class vlStorageSigner
{
public:
    vlStorageSigner(const QString &bucket, const QString &operatorName, const QString &password);

    // "Wed, 1 Dec 2010 08:00:00 GMT"; with padDay "Wed, 01 Dec 2010 ...".
    static QByteArray gmtDate(const QDateTime &time, bool padDay = false);
    static QByteArray md5Hex(const QByteArray &bytes);

    // "/" + bucket + storage path: the URL path and the signed URI.
    QByteArray uri(const QString &storagePath) const;
    QByteArray signature(const QByteArray &method, const QByteArray &uri, const QByteArray &date,
                         qint64 length) const;

    // The headers of a signed upload: Content-Md5 (when asked), mkdir (when
    // asked), Date, Authorization.
    vlHeaderList headers(const QByteArray &method, const QString &storagePath, const QByteArray &body,
                         bool mkdir = true, bool contentMd5 = true,
                         const QDateTime &time = QDateTime::currentDateTimeUtc()) const;

    QString bucket() const { return m_bucket; }

private:
    QString m_bucket;
    QString m_operator;
    QByteArray m_passwordMd5;
};
