#pragma once

#include "app/vlServiceAddress.h"

#include <QString>
#include <QStringList>

// The addresses of the outside services, from the "server" section of system.ini.
// Read afresh at every call (the settings file is never cached).
class vlServerSettings
{
public:
    // The host settings as written: host[:port], possibly after a scheme
    // ("https://" for the site and the storage service, "ftps://" for the
    // update server).
    static QString siteHost();
    static QString storageApiHost();
    static vlServiceAddress siteAddress(); // plain HTTP without a scheme
    static vlServiceAddress storageAddress(); // HTTPS without a scheme
    static vlServiceAddress updateAddress(); // plain FTP without a scheme
    static QString siteDomain(); // the domain shown to the user; the site's host[:port] when unset
    static QString siteCodec(); // code page of site replies; empty: the locale's
    static QString updateHost(); // host of the FTP update server, without scheme or port
    static int updatePort(); // port of the FTP update server, 21 when none is given
    static QString updateUser();
    static QString updatePassword();
    // The most one update may fetch, in bytes: a listing whose files add up to
    // more is refused. A missing, unreadable or non-positive value gives the default.
    static qint64 updateMaxBytes();
    // PEM files of certificate authorities trusted besides the system's
    // ("caCertificates", paths separated by ";").
    static QStringList caCertificatePaths();

    static QString defaultSiteHost() { return QStringLiteral("127.0.0.1:8765"); }
    static QString defaultStorageApiHost() { return QStringLiteral("v0.api.upyun.com"); }
    static QString defaultUpdateHost() { return QStringLiteral("127.0.0.1:2121"); }
    static constexpr qint64 defaultUpdateMaxBytes = 200 * 1024 * 1024;

private:
    static QString value(const char *key, const QString &defaultValue);
};
