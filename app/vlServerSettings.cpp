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

QString vlServerSettings::siteDomain()
{
    return value("siteDomain", siteHost());
}

QString vlServerSettings::siteCodec()
{
    return value("siteCodec", QString());
}

QString vlServerSettings::storageApiHost()
{
    return value("storageApiHost", defaultStorageApiHost());
}

static QString updateHostPort()
{
    return vlIniParser(vlIniParser::systemIniPath())
        .readString(QStringLiteral("server"), QStringLiteral("updateHost"), QString());
}

QString vlServerSettings::updateHost()
{
    QString hp = updateHostPort();
    if (hp.isEmpty())
        hp = defaultUpdateHost();
    const qsizetype colon = hp.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? hp : hp.left(colon);
}

int vlServerSettings::updatePort()
{
    QString hp = updateHostPort();
    if (hp.isEmpty())
        hp = defaultUpdateHost();
    const qsizetype colon = hp.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return 21;
    bool ok = false;
    const int port = hp.mid(colon + 1).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 21;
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
