#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

class QNetworkRequest;

// The one place that says whom a secure connection of the program trusts: the
// system's certificate store plus the PEM files named by [server]
// caCertificates. Every request of the program and every update connection is
// checked against exactly this set; nothing turns the check off.
class vlTrustStore
{
public:
    // The TLS settings of every QNetworkAccessManager request: peers verified
    // against the store, TLS 1.2 or later.
    static QSslConfiguration sslConfiguration();
    static void apply(QNetworkRequest &request);

    // The same authorities as one PEM text, for libcurl (which takes one
    // bundle): the system's certificates followed by the extra ones.
    static QByteArray pemBundle();

    // The certificates of the caCertificates files. A file that cannot be read
    // or holds no certificate is named once in the error log.
    static QList<QSslCertificate> extraCertificates();
};
