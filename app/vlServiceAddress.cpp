#include "app/vlServiceAddress.h"

#include <QRegularExpression>

#include <QStringList>
#include <QUrl>

namespace {

QString defaultScheme(vlServiceAddress::Service service)
{
    switch (service) {
    case vlServiceAddress::Service::Site:
        return QStringLiteral("http");
    case vlServiceAddress::Service::Storage:
        return QStringLiteral("https");
    case vlServiceAddress::Service::Update:
        return QStringLiteral("ftp");
    }
    return {};
}

QStringList schemesOf(vlServiceAddress::Service service)
{
    if (service == vlServiceAddress::Service::Update)
        return {QStringLiteral("ftp"), QStringLiteral("ftps")};
    return {QStringLiteral("http"), QStringLiteral("https")};
}

} // namespace

int vlServiceAddress::defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("ftp") || scheme == QLatin1String("ftps"))
        return 21; // explicit TLS starts on the plain control port
    return 80;
}

bool vlServiceAddress::isSecure() const
{
    return isValid() && (m_scheme == QLatin1String("https") || m_scheme == QLatin1String("ftps"));
}

QString vlServiceAddress::urlBase() const
{
    if (!isValid())
        return {};
    return m_scheme + QStringLiteral("://") + m_authority + m_path;
}

vlServiceAddress vlServiceAddress::parse(const QString &setting, Service service)
{
    vlServiceAddress a;
    QString rest = setting.trimmed();
    const qsizetype mark = rest.indexOf(QLatin1String("://"));
    if (mark >= 0) {
        a.m_scheme = rest.left(mark).toLower();
        rest = rest.mid(mark + 3);
    } else {
        // "https:/host" or "https//host" is a scheme mistyped, not a host
        // named "https" to be reached over the service's own scheme.
        static const QRegularExpression typo(
            QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)(?::(?!\\d+(?:/|$))|//)"));
        const QRegularExpressionMatch m = typo.match(rest);
        if (m.hasMatch()) {
            a.m_error
                = QStringLiteral("a misspelt scheme \"%1\": write it with \"://\", as in \"https://host\"")
                      .arg(m.captured(1));
            return a;
        }
        a.m_scheme = defaultScheme(service);
    }
    if (!schemesOf(service).contains(a.m_scheme)) {
        a.m_error = QStringLiteral("unknown scheme \"%1\"").arg(a.m_scheme);
        return a;
    }
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);

    const QUrl url(a.m_scheme + QStringLiteral("://") + rest, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || rest.startsWith(QLatin1Char(':'))) {
        a.m_error = QStringLiteral("no host");
        return a;
    }
    // Credentials belong in their own settings, never in an address that
    // ends up in URLs and texts.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        a.m_error = QStringLiteral("not a host[:port]");
        return a;
    }
    // The storage service signs the path from the bucket on, and the update
    // server's folders start at the login folder: neither takes a path prefix.
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.isEmpty() && service != Service::Site) {
        a.m_error = QStringLiteral("not a host[:port]");
        return a;
    }
    a.m_host = url.host();
    a.m_port = url.port(defaultPort(a.m_scheme));
    a.m_authority = url.authority(QUrl::FullyEncoded);
    a.m_path = path;
    return a;
}
