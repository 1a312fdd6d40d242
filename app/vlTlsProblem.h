#pragma once

#include <QCoreApplication>
#include <QList>
#include <QSslError>
#include <QString>

// Why a secure connection was refused, told in plain words: what the user is
// shown and the one line the error log gets. Neither ever holds more of the
// address than host[:port], so no URL (with its query) and no credential can
// reach them.
class vlTlsProblem
{
    Q_DECLARE_TR_FUNCTIONS(vlTlsProblem)
public:
    enum class Kind {
        Expired, // the certificate's time is over
        NotYetValid, // its time has not begun (or the clock is wrong)
        WrongName, // issued for another host name
        Untrusted, // not issued by an authority the store holds
        Revoked,
        BadCertificate, // any other fault of the certificate or its chain
        NoTls, // no TLS handshake came about at all
    };

    // The first error that says most; NoTls for an empty list.
    static Kind fromSslErrors(const QList<QSslError> &errors);
    // An OpenSSL verification result (X509_V_ERR_*). A chain without fault
    // (0) or with an unspecified one (1, what libcurl leaves when its own
    // host-name check fails after the chain's) reads as WrongName.
    static Kind fromVerifyResult(long code);

    // "its certificate has expired", translated.
    static QString reason(Kind kind);
    // The text of the notice the user sees.
    static QString userText(const QString &authority, Kind kind);
    // The error log's line, in English.
    static QString logLine(const QString &authority, Kind kind);
};
