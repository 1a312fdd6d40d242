#include "app/vlServerSettings.h"

#include "app/vlIniParser.h"

QString vlServerSettings::value(const char *key, const QString &defaultValue)
{
    const QString v = vlIniParser(vlIniParser::systemIniPath())
                          .readString(QStringLiteral("server"), QString::fromLatin1(key), QString());
    return v.isEmpty() ? defaultValue : v;
}

QString vlServerSettings::siteHost()
{
    return value("siteHost", defaultSiteHost());
}

vlServiceAddress vlServerSettings::siteAddress()
{
    return vlServiceAddress::parse(siteHost(), vlServiceAddress::Service::Site);
}

vlServiceAddress vlServerSettings::storageAddress()
{
    return vlServiceAddress::parse(storageApiHost(), vlServiceAddress::Service::Storage);
}

vlServiceAddress vlServerSettings::updateAddress()
{
    return vlServiceAddress::parse(value("updateHost", defaultUpdateHost()),
                                   vlServiceAddress::Service::Update);
}

QString vlServerSettings::siteDomain()
{
    const vlServiceAddress site = siteAddress();
    return value("siteDomain", site.isValid() ? site.authority() : siteHost());
}

QString vlServerSettings::siteCodec()
{
    return value("siteCodec", QString());
}

QString vlServerSettings::storageApiHost()
{
    return value("storageApiHost", defaultStorageApiHost());
}

QString vlServerSettings::updateHost()
{
    return updateAddress().host();
}

int vlServerSettings::updatePort()
{
    const vlServiceAddress a = updateAddress();
    return a.isValid() ? a.port() : 21;
}

QString vlServerSettings::updateUser()
{
    return value("updateUser", QStringLiteral("anonymous"));
}

QString vlServerSettings::updatePassword()
{
    return value("updatePassword", QString());
}

qint64 vlServerSettings::updateMaxBytes()
{
    bool ok = false;
    const qint64 v = value("updateMaxBytes", QString()).trimmed().toLongLong(&ok);
    return ok && v > 0 ? v : defaultUpdateMaxBytes;
}

QStringList vlServerSettings::caCertificatePaths()
{
    QStringList paths;
    const QStringList parts = value("caCertificates", QString()).split(QLatin1Char(';'));
    for (const QString &p : parts) {
        if (!p.trimmed().isEmpty())
            paths.append(p.trimmed());
    }
    return paths;
}
