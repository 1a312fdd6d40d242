#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

// The stand-in's certificates. A local certificate authority is made once per
// data folder and kept there: "tls/ca.pem" (what a client is told to trust)
// and "tls/ca-key.pem" (readable by the owner alone; it never leaves the
// folder). At every start the authority issues a fresh server certificate for
// 127.0.0.1, ::1 and localhost, valid for a day, on a new EC P-256 key kept
// in memory only.
//
// For tests a fault replaces that certificate with one a client must refuse:
// expired, issued for another host name, or issued by another authority that
// no client trusts.
class vlDevCertificates
{
public:
    enum class Fault { None, Expired, WrongHost, OtherAuthority };

    // "none", "expired", "wrong-host" or "other-ca".
    static bool parseFault(const QString &text, Fault *fault);

    bool init(const QString &dataDir, Fault fault, QString *error);

    QString authorityPath() const { return m_authorityPath; }
    // The server side of a TLS connection: the certificate and its key.
    QSslConfiguration serverConfiguration() const;

private:
    QString m_authorityPath;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
