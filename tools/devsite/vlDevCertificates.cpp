/*
 * Builds the TLS identity of the local dev server with OpenSSL and hands it to Qt. init loads or
 * creates a self-signed authority under the data folder, and for the other-ca fault it also makes
 * a throwaway second authority. It then issues a server certificate whose names, validity or
 * issuer depend on the chosen fault, and reads the PEM text of that certificate and key back into
 * QSslCertificate and QSslKey. serverConfiguration only packages those two members, so it must
 * follow a successful init.
 */
#include "tools/devsite/vlDevCertificates.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// Lets std::unique_ptr call an OpenSSL free function fixed at compile time, so every early return
// releases whatever was made so far.
template<typename T, void (*Free)(T *)> struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

constexpr long day = 24 * 60 * 60;

Key newKey()
{
    return Key(EVP_EC_gen("P-256"));
}

bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context names both issuer and subject so that values such as "hash" and "keyid:always"
    // can be computed from their keys. For a self-signed certificate both are the same X509.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // X509_add_ext stores its own copy, so the extension made here is freed whether or not adding
    // it worked.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `key`, named `commonName`, valid from `from` to `to`
// seconds from now, signed by the issuer (itself when issuer is null).
Cert issue(EVP_PKEY *key, const char *commonName, long from, long to, X509 *issuer, EVP_PKEY *issuerKey,
           bool authority, const char *altNames)
{
    Cert cert(X509_new());
    if (!cert)
        return {};
    X509 *c = cert.get();
    // Version numbers count from zero, so 2 means an X.509 v3 certificate, which the extensions
    // added below need.
    X509_set_version(c, 2);
    BIGNUM *serial = BN_new();
    // The serial is 64 random bits with the top bit forced to one, so every serial is exactly 64
    // bits long and the fresh certificate of each start almost never repeats an earlier serial.
    BN_rand(serial, 64, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(c));
    BN_free(serial);
    X509_gmtime_adj(X509_getm_notBefore(c), from);
    X509_gmtime_adj(X509_getm_notAfter(c), to);
    X509_set_pubkey(c, key);
    X509_NAME *name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("velmora-devsite"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName),
                               -1, -1, 0);
    X509 *signer = issuer ? issuer : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    // The subject key identifier is added first so that, when the signer is c itself, the
    // authority key identifier can be taken from it.
    bool ok = addExtension(c, signer, NID_subject_key_identifier, "hash")
        && addExtension(c, signer, NID_authority_key_identifier, "keyid:always");
    if (authority) {
        // pathlen:0 lets the authority sign server certificates but no further authorities.
        ok = ok && addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0")
            && addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // altNames is read only in this branch, so an authority may pass null but a server
        // certificate needs a list such as "DNS:localhost".
        ok = ok && addExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE")
            && addExtension(c, signer, NID_key_usage, "critical,digitalSignature")
            && addExtension(c, signer, NID_ext_key_usage, "serverAuth")
            && addExtension(c, signer, NID_subject_alt_name, altNames);
    }
    // Any failed step, signing included, returns an empty Cert, and the half-built certificate is
    // freed with it.
    if (!ok || X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        return {};
    return cert;
}

QByteArray certificatePem(X509 *cert)
{
    // The memory BIO owns the PEM text, so it is copied into the QByteArray before bio is freed at
    // the end of scope.
    Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, n);
}

QByteArray keyPem(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()));
    // A null cipher writes the key unencrypted, so keeping it private depends on the owner-only
    // permissions writeFile is given.
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, n);
}

bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    // NewOnly refuses an existing file, so any old one is removed first; the result is true only
    // when every byte was written and flushed.
    QFile::remove(path);
    QFile file(path);
    // Made with its permissions: the key is never readable by others, not even for a moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

// Both files must open and parse, and X509_check_private_key must confirm the key belongs to the
// certificate. Any failure returns false, and init then makes a new authority.
bool loadAuthority(const QString &certPath, const QString &keyPath, Cert *cert, Key *key)
{
    QFile c(certPath);
    QFile k(keyPath);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return false;
    const QByteArray certBytes = c.readAll();
    const QByteArray keyBytes = k.readAll();
    Bio cb(BIO_new_mem_buf(certBytes.constData(), int(certBytes.size())));
    Bio kb(BIO_new_mem_buf(keyBytes.constData(), int(keyBytes.size())));
    cert->reset(PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr));
    key->reset(PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr));
    return *cert && *key && X509_check_private_key(cert->get(), key->get()) == 1;
}

} // namespace

bool vlDevCertificates::parseFault(const QString &text, Fault *fault)
{
    if (text == QLatin1String("none"))
        *fault = Fault::None;
    else if (text == QLatin1String("expired"))
        *fault = Fault::Expired;
    else if (text == QLatin1String("wrong-host"))
        *fault = Fault::WrongHost;
    else if (text == QLatin1String("other-ca"))
        *fault = Fault::OtherAuthority;
    else
        return false;
    return true;
}

bool vlDevCertificates::init(const QString &dataDir, Fault fault, QString *error)
{
    const QString folder = dataDir + QStringLiteral("/tls");
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_authorityPath = folder + QStringLiteral("/ca.pem");
    const QString authorityKeyPath = folder + QStringLiteral("/ca-key.pem");

    Cert authority;
    Key authorityKey;
    // A missing, unreadable or mismatched pair is replaced by a new authority valid from a day ago
    // for 3650 days, about ten years. The key is written before the certificate: the key
    // owner-only, the certificate readable by all.
    if (!loadAuthority(m_authorityPath, authorityKeyPath, &authority, &authorityKey)) {
        authorityKey = newKey();
        if (authorityKey)
            authority = issue(authorityKey.get(), "Velmora stand-in authority", -day, 3650 * day, nullptr,
                              nullptr, true, nullptr);
        if (!authority
            || !writeFile(authorityKeyPath, keyPem(authorityKey.get()), QFile::ReadOwner | QFile::WriteOwner)
            || !writeFile(m_authorityPath, certificatePem(authority.get()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)) {
            *error = QStringLiteral("cannot make the certificate authority in %1").arg(folder);
            return false;
        }
    }

    // A stranger's authority, made for this start only and written nowhere.
    Cert otherAuthority;
    Key otherKey;
    if (fault == Fault::OtherAuthority) {
        otherKey = newKey();
        if (otherKey)
            otherAuthority = issue(otherKey.get(), "Unknown authority", -day, 3650 * day, nullptr, nullptr,
                                   true, nullptr);
        if (!otherAuthority) {
            *error = QStringLiteral("cannot make the other authority");
            return false;
        }
    }

    const Key key = newKey();
    // The machine's own name too: a client reaches the stand-in by it through a
    // proxy (Qt sends no loopback address and no "localhost" to one).
    const QByteArray ownNames
        = "IP:127.0.0.1,IP:::1,DNS:localhost,DNS:" + QHostInfo::localHostName().toUtf8();
    // names points into ownNames, which stays alive until init returns, past the issue call that
    // reads it. The wrong-host fault lists a single name that none of the real addresses match.
    const char *names = fault == Fault::WrongHost ? "DNS:wrong-host.invalid" : ownNames.constData();
    // A normal certificate runs from an hour before now to a day after. The expired one runs from
    // 30 days ago to one day ago, so it ran out a day before the server started.
    const long from = fault == Fault::Expired ? -30 * day : -3600;
    const long to = fault == Fault::Expired ? -day : day;
    // For other-ca both the issuer and its signing key switch to the throwaway authority, so the
    // server certificate does not chain to tls/ca.pem.
    X509 *issuer = fault == Fault::OtherAuthority ? otherAuthority.get() : authority.get();
    EVP_PKEY *issuerKey = fault == Fault::OtherAuthority ? otherKey.get() : authorityKey.get();
    const Cert server = key ? issue(key.get(), fault == Fault::WrongHost ? "wrong-host.invalid" : "127.0.0.1",
                                    from, to, issuer, issuerKey, false, names)
                            : Cert();
    if (!server) {
        *error = QStringLiteral("cannot issue the server certificate");
        return false;
    }
    m_certificate = QSslCertificate(certificatePem(server.get()), QSsl::Pem);
    // QSsl::Ec matches the P-256 key from newKey; a null result from either parse fails init.
    m_key = QSslKey(keyPem(key.get()), QSsl::Ec, QSsl::Pem);
    if (m_certificate.isNull() || m_key.isNull()) {
        *error = QStringLiteral("cannot read the server certificate back");
        return false;
    }
    return true;
}

QSslConfiguration vlDevCertificates::serverConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(m_certificate);
    config.setPrivateKey(m_key);
    // VerifyNone on the server side means no client certificate is asked for.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    return config;
}
