/*
 * Reads the "server" section of system.ini into plain strings and parsed service addresses. Every
 * getter goes through value(), which opens the file again on each call. A setting that is missing
 * or empty gives the built-in default. Host settings are parsed by vlServiceAddress. An address
 * that fails to parse is written to the error log once for each distinct message. Getters that
 * need a number fall back when the address is invalid.
 */
#include "app/vlServerSettings.h"

#include "app/vlErrorLog.h"
#include "app/vlIniParser.h"

#include <QMutex>
#include <QSet>

QString vlServerSettings::value(const char *key, const QString &defaultValue)
{
    const QString v = vlIniParser(vlIniParser::systemIniPath())
                          .readString(QStringLiteral("server"), QString::fromLatin1(key), QString());
    // An empty entry counts as absent. For example, "siteHost=" gives defaultSiteHost().
    return v.isEmpty() ? defaultValue : v;
}

QString vlServerSettings::siteHost()
{
    return value("siteHost", defaultSiteHost());
}

namespace {

// The address a host setting gives; a setting that gives none is named in the
// error log, once per value, with what is wrong with it.
vlServiceAddress addressOf(const char *key, const QString &setting, vlServiceAddress::Service service)
{
    const vlServiceAddress address = vlServiceAddress::parse(setting, service);
    if (!address.isValid()) {
        // The statics are shared by all threads that read settings. The mutex guards the set, so
        // two threads with the same bad setting write the line only once.
        static QMutex lock;
        static QSet<QString> logged;
        const QString line = QStringLiteral("Setting \"%1\" in system.ini (\"%2\") is not used: %3")
                                 .arg(QString::fromLatin1(key), setting, address.error());
        QMutexLocker locker(&lock);
        if (!logged.contains(line)) {
            logged.insert(line);
            vlErrorLog::instance().writeLine(line);
        }
    }
    return address;
}

} // namespace

vlServiceAddress vlServerSettings::siteAddress()
{
    return addressOf("siteHost", siteHost(), vlServiceAddress::Service::Site);
}

vlServiceAddress vlServerSettings::storageAddress()
{
    return addressOf("storageApiHost", storageApiHost(), vlServiceAddress::Service::Storage);
}

vlServiceAddress vlServerSettings::updateAddress()
{
    return addressOf("updateHost", value("updateHost", defaultUpdateHost()),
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
    // This is empty when the update setting does not parse, because parse() returns before it
    // fills in the host.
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
    // For example, " 1048576 " gives 1048576. The values "0", "-5" and "abc" all give 200 MiB
    // (209715200).
    const qint64 v = value("updateMaxBytes", QString()).trimmed().toLongLong(&ok);
    return ok && v > 0 ? v : defaultUpdateMaxBytes;
}

QStringList vlServerSettings::caCertificatePaths()
{
    QStringList paths;
    // For example, "a.pem; ;b.pem" gives ["a.pem", "b.pem"]. Blank pieces and surrounding spaces
    // are dropped.
    const QStringList parts = value("caCertificates", QString()).split(QLatin1Char(';'));
    for (const QString &p : parts) {
        if (!p.trimmed().isEmpty())
            paths.append(p.trimmed());
    }
    return paths;
}
