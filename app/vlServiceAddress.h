#pragma once

#include <QString>

// Where an outside service is reached, read from a host setting such as
// "photos.example", "127.0.0.1:8765", "https://photos.example:8443" or
// "ftps://[::1]:2121". A setting without a scheme takes the service's own:
// plain HTTP for the site (which may offer nothing else), HTTPS for the storage
// service (which answers the same signed requests there), plain FTP for the
// update server.
class vlServiceAddress
{
public:
    enum class Service { Site, Storage, Update };

    static vlServiceAddress parse(const QString &setting, Service service);

    // A scheme the service takes and a host; an invalid address is never
    // connected to (an unknown scheme must not fall back to a plain channel).
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QString scheme() const { return m_scheme; } // "http", "https", "ftp" or "ftps"
    bool isSecure() const;
    QString host() const { return m_host; } // without the brackets of an IPv6 address
    int port() const { return m_port; } // as given, else the scheme's
    // host[:port] as given, for texts and the error log: never a scheme or a path.
    QString authority() const { return m_authority; }
    // scheme "://" authority and a path prefix if the setting had one, no
    // trailing "/"; empty when invalid.
    QString urlBase() const;

    static int defaultPort(const QString &scheme);

private:
    QString m_scheme;
    QString m_host;
    int m_port = 0;
    QString m_authority;
    QString m_path;
    QString m_error;
};
