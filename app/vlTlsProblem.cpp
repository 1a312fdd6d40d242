/*
 * Sorts a failed TLS connection into one Kind, either from Qt's QSslError list or from an OpenSSL
 * verification code. It then gives a translated sentence for the user and a fixed English line for
 * the error log. Both texts name the server by its authority and the reason for its Kind. The two
 * classifiers are separate entry points, and either one's result can go to userText() or
 * logLine().
 */
#include "app/vlTlsProblem.h"

namespace {

// The OpenSSL verification results that tell a kind apart (x509_vfy.h); the
// numbers are part of OpenSSL's interface.
constexpr long unspecified = 1;
constexpr long certNotYetValid = 9;
constexpr long certHasExpired = 10;
constexpr long depthZeroSelfSigned = 18;
constexpr long selfSignedInChain = 19;
constexpr long unableToGetIssuerLocally = 20;
constexpr long unableToVerifyLeaf = 21;
constexpr long unableToGetIssuer = 2;
constexpr long certRevoked = 23;
constexpr long invalidCa = 24;
constexpr long hostnameMismatch = 62;
constexpr long ipMismatch = 64;

// The log text stays in English whatever language the user interface uses, so logs read the same
// everywhere.
const char *englishReason(vlTlsProblem::Kind kind)
{
    switch (kind) {
    case vlTlsProblem::Kind::Expired:
        return "certificate expired";
    case vlTlsProblem::Kind::NotYetValid:
        return "certificate not valid yet";
    case vlTlsProblem::Kind::WrongName:
        return "certificate issued for another name";
    case vlTlsProblem::Kind::Untrusted:
        return "certificate not issued by a trusted authority";
    case vlTlsProblem::Kind::Revoked:
        return "certificate revoked";
    case vlTlsProblem::Kind::BadCertificate:
        return "certificate not valid";
    case vlTlsProblem::Kind::NoTls:
        return "no TLS handshake";
    }
    return "";
}

} // namespace

vlTlsProblem::Kind vlTlsProblem::fromSslErrors(const QList<QSslError> &errors)
{
    // No errors at all means the handshake never produced a certificate to judge.
    if (errors.isEmpty())
        return Kind::NoTls;
    // An untrusted chain is what the user must hear first: the name and the
    // dates of a certificate nobody vouches for say nothing.
    for (const QSslError &e : errors) {
        switch (e.error()) {
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::InvalidCaCertificate:
        case QSslError::CertificateUntrusted:
            return Kind::Untrusted;
        default:
            break;
        }
    }
    // The four kinds are checked in list order, and the first one found wins. For example,
    // [HostNameMismatch, CertificateExpired] gives WrongName, while [CertificateExpired,
    // SelfSignedCertificate] gives Untrusted from the first pass.
    for (const QSslError &e : errors) {
        switch (e.error()) {
        case QSslError::CertificateExpired:
            return Kind::Expired;
        case QSslError::CertificateNotYetValid:
            return Kind::NotYetValid;
        case QSslError::HostNameMismatch:
            return Kind::WrongName;
        case QSslError::CertificateRevoked:
            return Kind::Revoked;
        default:
            break;
        }
    }
    // Any other errors, such as a bad signature, fall back to the generic kind.
    return Kind::BadCertificate;
}

// Takes the verification result as a raw OpenSSL code, using the constants above, rather than as a
// QSslError.
vlTlsProblem::Kind vlTlsProblem::fromVerifyResult(long code)
{
    switch (code) {
    case 0:
    case unspecified:
    case hostnameMismatch:
    case ipMismatch:
        return Kind::WrongName;
    case certHasExpired:
        return Kind::Expired;
    case certNotYetValid:
        return Kind::NotYetValid;
    case depthZeroSelfSigned:
    case selfSignedInChain:
    case unableToGetIssuerLocally:
    case unableToVerifyLeaf:
    case unableToGetIssuer:
    case invalidCa:
        return Kind::Untrusted;
    case certRevoked:
        return Kind::Revoked;
    // Any code not listed above gives the generic kind.
    default:
        return Kind::BadCertificate;
    }
}

// These are the translated clauses that userText() puts into its sentence.
QString vlTlsProblem::reason(Kind kind)
{
    switch (kind) {
    case Kind::Expired:
        return tr("its certificate has expired");
    case Kind::NotYetValid:
        return tr("its certificate is not valid yet (is the computer's clock right?)");
    case Kind::WrongName:
        return tr("its certificate was issued for another name");
    case Kind::Untrusted:
        return tr("its certificate was not issued by an authority this computer trusts");
    case Kind::Revoked:
        return tr("its certificate has been revoked");
    case Kind::BadCertificate:
        return tr("its certificate is not valid");
    case Kind::NoTls:
        return tr("it did not set up a secure connection");
    }
    return {};
}

// For example, "photos.example:8443" with Kind::Expired gives "The secure connection to
// photos.example:8443 was refused: its certificate has expired. Nothing was sent to it."
QString vlTlsProblem::userText(const QString &authority, Kind kind)
{
    return tr("The secure connection to %1 was refused: %2. Nothing was sent to it.")
        .arg(authority, reason(kind));
}

QString vlTlsProblem::logLine(const QString &authority, Kind kind)
{
    return QStringLiteral("secure connection to %1 refused: %2")
        .arg(authority, QLatin1String(englishReason(kind)));
}
