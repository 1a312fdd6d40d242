#include "app/vlErrorLog.h"
#include "app/vlIniParser.h"
#include "app/vlServerSettings.h"
#include "app/vlServiceAddress.h"
#include "app/vlTlsProblem.h"
#include "app/vlTrustStore.h"
#include "site/vlSiteProtocol.h"
#include "vlTestWorkDir.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslError>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Service = vlServiceAddress::Service;
using Kind = vlTlsProblem::Kind;

Q_DECLARE_METATYPE(vlServiceAddress::Service)
Q_DECLARE_METATYPE(vlTlsProblem::Kind)

namespace {

// A self-signed authority made for these tests (EC P-256, valid until 2126).
const QByteArray testAuthority = "-----BEGIN CERTIFICATE-----\n"
                                 "MIIBuTCCAV+gAwIBAgIUMdua1uDo/lFHpCgNfvoLHo7mjyIwCgYIKoZIzj0EAwIw\n"
                                 "MTEWMBQGA1UECgwNdmVsbW9yYSB0ZXN0czEXMBUGA1UEAwwOVGVzdCBhdXRob3Jp\n"
                                 "dHkwIBcNMjYxMjE3MDg1NzA2WhgPMjEyNjExMjMwODU3MDZaMDExFjAUBgNVBAoM\n"
                                 "DXZlbG1vcmEgdGVzdHMxFzAVBgNVBAMMDlRlc3QgYXV0aG9yaXR5MFkwEwYHKoZI\n"
                                 "zj0CAQYIKoZIzj0DAQcDQgAEfwGAiP2iRwLBwO3GmuP2GjZtBbzBL/AdTooO76rw\n"
                                 "c9PB3rMn336KnIKMhBSsC2oImVKgnpoNk/eJgxWcXg3cpKNTMFEwHQYDVR0OBBYE\n"
                                 "FGXn8TU0mRwMC3mJ/hjsri8eCdayMB8GA1UdIwQYMBaAFGXn8TU0mRwMC3mJ/hjs\n"
                                 "ri8eCdayMA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDSAAwRQIgeaO6LwxF\n"
                                 "YHIRw6QNpbx0vzteVYJ57Pp/m+gxbiNPmLoCIQCRJ8NSgRuCkaPsGcDASKeSDi5G\n"
                                 "PTZk9ouxfP979WYuiw==\n"
                                 "-----END CERTIFICATE-----\n";

} // namespace

// The host settings with and without a scheme, the trust store every secure
// connection is checked against, and the words a refusal is told in.
class tst_vlServiceAddress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void settingsDefaults();
    void schemesInSettings();
    void unusableSiteAddressSendsNothing();
    void caCertificatePaths();
    void trustStoreAddsExtraAuthorities();
    void unreadableAuthorityIsLoggedOnce();
    void sslErrorsInWords_data();
    void sslErrorsInWords();
    void verifyResultsInWords_data();
    void verifyResultsInWords();
    void refusalTexts();

private:
    QStringList errorLines() const;

    QTemporaryDir m_logDir;
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlServiceAddress::initTestCase()
{
    // The process-wide error log lives beside the tests' own folders.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_logDir.path());
    QVERIFY(vlErrorLog::instance().isOpen());
    QDir::setCurrent(previous);
}

void tst_vlServiceAddress::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
}

void tst_vlServiceAddress::cleanup()
{
    m_dir.reset();
}

QStringList tst_vlServiceAddress::errorLines() const
{
    QFile f(m_logDir.filePath(u"error.txt"_s));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

void tst_vlServiceAddress::parse_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<Service>("service");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("authority");
    QTest::addColumn<QString>("urlBase");

    QTest::newRow("site, bare name: plain HTTP")
        << u"photos.example"_s << Service::Site << u"http"_s << u"photos.example"_s << 80
        << u"photos.example"_s << u"http://photos.example"_s;
    QTest::newRow("site, host and port")
        << u"127.0.0.1:8765"_s << Service::Site << u"http"_s << u"127.0.0.1"_s << 8765 << u"127.0.0.1:8765"_s
        << u"http://127.0.0.1:8765"_s;
    QTest::newRow("site, https") << u"https://photos.example"_s << Service::Site << u"https"_s
                                 << u"photos.example"_s << 443 << u"photos.example"_s
                                 << u"https://photos.example"_s;
    QTest::newRow("site, scheme in capitals, trailing slash")
        << u" HTTPS://photos.example:8443/ "_s << Service::Site << u"https"_s << u"photos.example"_s << 8443
        << u"photos.example:8443"_s << u"https://photos.example:8443"_s;
    QTest::newRow("site, path prefix kept")
        << u"photos.example/client"_s << Service::Site << u"http"_s << u"photos.example"_s << 80
        << u"photos.example"_s << u"http://photos.example/client"_s;
    QTest::newRow("storage, bare name: HTTPS")
        << u"v0.api.upyun.com"_s << Service::Storage << u"https"_s << u"v0.api.upyun.com"_s << 443
        << u"v0.api.upyun.com"_s << u"https://v0.api.upyun.com"_s;
    QTest::newRow("storage, host and port: HTTPS")
        << u"127.0.0.1:8443"_s << Service::Storage << u"https"_s << u"127.0.0.1"_s << 8443
        << u"127.0.0.1:8443"_s << u"https://127.0.0.1:8443"_s;
    QTest::newRow("storage, http said")
        << u"http://127.0.0.1:8765"_s << Service::Storage << u"http"_s << u"127.0.0.1"_s << 8765
        << u"127.0.0.1:8765"_s << u"http://127.0.0.1:8765"_s;
    QTest::newRow("update, bare: plain FTP")
        << u"127.0.0.1:2121"_s << Service::Update << u"ftp"_s << u"127.0.0.1"_s << 2121 << u"127.0.0.1:2121"_s
        << u"ftp://127.0.0.1:2121"_s;
    QTest::newRow("update, ftps keeps port 21")
        << u"ftps://updates.example"_s << Service::Update << u"ftps"_s << u"updates.example"_s << 21
        << u"updates.example"_s << u"ftps://updates.example"_s;
    QTest::newRow("update, IPv6") << u"ftps://[::1]:2121"_s << Service::Update << u"ftps"_s << u"::1"_s
                                  << 2121 << u"[::1]:2121"_s << u"ftps://[::1]:2121"_s;
}

void tst_vlServiceAddress::parse()
{
    QFETCH(QString, setting);
    QFETCH(Service, service);
    QFETCH(QString, scheme);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, authority);
    QFETCH(QString, urlBase);
    const vlServiceAddress a = vlServiceAddress::parse(setting, service);
    QVERIFY2(a.isValid(), qPrintable(a.error()));
    QCOMPARE(a.scheme(), scheme);
    QCOMPARE(a.host(), host);
    QCOMPARE(a.port(), port);
    QCOMPARE(a.authority(), authority);
    QCOMPARE(a.urlBase(), urlBase);
    QCOMPARE(a.isSecure(), scheme == u"https"_s || scheme == u"ftps"_s);
}

void tst_vlServiceAddress::refused_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<Service>("service");
    QTest::newRow("ftp for the site") << u"ftp://photos.example"_s << Service::Site;
    QTest::newRow("https for the update server") << u"https://updates.example"_s << Service::Update;
    QTest::newRow("misspelt scheme") << u"htps://v0.api.upyun.com"_s << Service::Storage;
    QTest::newRow("credentials in the address") << u"https://me:secret@photos.example"_s << Service::Site;
    QTest::newRow("no host") << u"https://"_s << Service::Storage;
    QTest::newRow("port alone") << u":8080"_s << Service::Site;
    QTest::newRow("path for storage") << u"v0.api.upyun.com/bucket"_s << Service::Storage;
    QTest::newRow("query") << u"photos.example?x=1"_s << Service::Site;
    // Not a plain-HTTP host named "https".
    QTest::newRow("scheme with one slash") << u"https:/photos.example"_s << Service::Site;
    QTest::newRow("scheme without its colon") << u"https//photos.example"_s << Service::Site;
    QTest::newRow("scheme with its colon alone") << u"https:photos.example"_s << Service::Site;
    QTest::newRow("storage scheme with one slash") << u"http:/127.0.0.1:8765"_s << Service::Storage;
}

void tst_vlServiceAddress::refused()
{
    QFETCH(QString, setting);
    QFETCH(Service, service);
    const vlServiceAddress a = vlServiceAddress::parse(setting, service);
    QVERIFY(!a.isValid());
    QVERIFY(!a.isSecure());
    QVERIFY(a.urlBase().isEmpty());
    QVERIFY(!a.error().contains(u"secret"_s));
}

void tst_vlServiceAddress::settingsDefaults()
{
    // No system.ini: the stand-in's site over HTTP, the real storage service over HTTPS.
    QCOMPARE(vlServerSettings::siteAddress().urlBase(), u"http://127.0.0.1:8765"_s);
    QCOMPARE(vlServerSettings::storageAddress().urlBase(), u"https://v0.api.upyun.com"_s);
    QCOMPARE(vlServerSettings::storageAddress().port(), 443);
    QCOMPARE(vlServerSettings::updateAddress().urlBase(), u"ftp://127.0.0.1:2121"_s);
    QVERIFY(vlServerSettings::caCertificatePaths().isEmpty());
    QCOMPARE(vlSiteProtocol::siteBaseUrl(), u"http://127.0.0.1:8765/uploadClient/"_s);
}

void tst_vlServiceAddress::schemesInSettings()
{
    QVERIFY(m_dir->writeFile(u"system.ini"_s,
                             "[server]\nsiteHost=https://photos.example:8443\n"
                             "storageApiHost=http://127.0.0.1:8765\n"
                             "updateHost=ftps://127.0.0.1:2121\n"));
    QCOMPARE(vlSiteProtocol::siteBaseUrl(), u"https://photos.example:8443/uploadClient/"_s);
    QCOMPARE(vlSiteProtocol::sitePageUrl(u"/foundPassword.jsp"_s),
             QUrl(u"https://photos.example:8443/foundPassword.jsp"_s));
    // Texts show the site's name, never a scheme.
    QCOMPARE(vlServerSettings::siteDomain(), u"photos.example:8443"_s);
    QCOMPARE(vlServerSettings::storageAddress().urlBase(), u"http://127.0.0.1:8765"_s);
    QVERIFY(vlServerSettings::updateAddress().isSecure());
    QCOMPARE(vlServerSettings::updateHost(), u"127.0.0.1"_s);
    QCOMPARE(vlServerSettings::updatePort(), 2121);
}

void tst_vlServiceAddress::unusableSiteAddressSendsNothing()
{
    // An unknown scheme must not fall back to plain HTTP: no request leaves.
    QVERIFY(m_dir->writeFile(u"system.ini"_s, "[server]\nsiteHost=htps://127.0.0.1:9\n"));
    QNetworkAccessManager network;
    QNetworkReply *reply = vlSiteProtocol::get(
        &network, vlSiteProtocol::loginUrl(vlSiteProtocol::siteBaseUrl(), u"a@b.c"_s, u"pw"_s));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(reply->error(), QNetworkReply::ProtocolUnknownError);
    delete reply;

    // A mistyped scheme is refused too, and the error log names the setting.
    QVERIFY(m_dir->writeFile(u"system.ini"_s, "[server]\nsiteHost=https:/127.0.0.1:9\n"));
    QCOMPARE(vlSiteProtocol::siteBaseUrl(), u"invalid:/uploadClient/"_s);
    vlSiteProtocol::siteBaseUrl();
    const QStringList lines = errorLines().filter(u"\"https:/127.0.0.1:9\""_s);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).contains(u"\"siteHost\""_s) && lines.at(0).contains(u"misspelt scheme"_s),
             qPrintable(lines.at(0)));
}

void tst_vlServiceAddress::caCertificatePaths()
{
    QVERIFY(m_dir->writeFile(u"system.ini"_s, "[server]\ncaCertificates= /etc/a.pem ;; ca/b.pem;\n"));
    QCOMPARE(vlServerSettings::caCertificatePaths(), (QStringList {u"/etc/a.pem"_s, u"ca/b.pem"_s}));
}

void tst_vlServiceAddress::trustStoreAddsExtraAuthorities()
{
    const QSslCertificate extra = QSslCertificate::fromData(testAuthority).value(0);
    QVERIFY(!extra.isNull());
    // Without extra files nothing is named and Qt takes the system's store as needed.
    QVERIFY(!vlTrustStore::pemBundle().contains(testAuthority));

    QVERIFY(m_dir->writeFile(u"ca/test.pem"_s, testAuthority));
    QVERIFY(m_dir->writeFile(u"system.ini"_s, "[server]\ncaCertificates=ca/test.pem\n"));
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    const QList<QSslCertificate> trusted = vlTrustStore::sslConfiguration().caCertificates();
    QVERIFY(trusted.contains(extra));
    QCOMPARE(trusted.size(), system.size() + 1);
    QCOMPARE(vlTrustStore::sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
    const QByteArray bundle = vlTrustStore::pemBundle();
    QVERIFY(bundle.contains(extra.toPem()));
    QCOMPARE(QSslCertificate::fromData(bundle).size(), system.size() + 1);

    QNetworkRequest request(QUrl(u"https://127.0.0.1:1/"_s));
    vlTrustStore::apply(request);
    QVERIFY(request.sslConfiguration().caCertificates().contains(extra));

    // A changed file is read again.
    QVERIFY(m_dir->writeFile(u"ca/test.pem"_s, QByteArray()));
    QVERIFY(!vlTrustStore::sslConfiguration().caCertificates().contains(extra));
}

void tst_vlServiceAddress::unreadableAuthorityIsLoggedOnce()
{
    const QString missing = m_dir->filePath(u"nowhere/ca.pem"_s);
    QVERIFY(m_dir->writeFile(u"system.ini"_s, "[server]\ncaCertificates=" + missing.toUtf8() + "\n"));
    vlTrustStore::sslConfiguration();
    vlTrustStore::pemBundle();
    QVERIFY(m_dir->writeFile(u"junk.pem"_s, "not a certificate"));
    QVERIFY(
        m_dir->writeFile(u"system.ini"_s, "[server]\ncaCertificates=" + missing.toUtf8() + ";junk.pem\n"));
    vlTrustStore::sslConfiguration();
    const QStringList lines = errorLines();
    QCOMPARE(lines.filter(missing).size(), 1);
    QCOMPARE(lines.filter(u"junk.pem"_s).size(), 1);
}

void tst_vlServiceAddress::sslErrorsInWords_data()
{
    QTest::addColumn<QList<QSslError::SslError>>("errors");
    QTest::addColumn<Kind>("kind");
    using E = QSslError;
    QTest::newRow("expired") << QList<E::SslError> {E::CertificateExpired} << Kind::Expired;
    QTest::newRow("not yet valid") << QList<E::SslError> {E::CertificateNotYetValid} << Kind::NotYetValid;
    QTest::newRow("other name") << QList<E::SslError> {E::HostNameMismatch} << Kind::WrongName;
    QTest::newRow("unknown issuer") << QList<E::SslError> {E::UnableToGetLocalIssuerCertificate,
                                                           E::UnableToVerifyFirstCertificate}
                                    << Kind::Untrusted;
    QTest::newRow("self-signed") << QList<E::SslError> {E::SelfSignedCertificate} << Kind::Untrusted;
    // Nobody vouches for it: that comes first, whatever else is wrong.
    QTest::newRow("expired and untrusted")
        << QList<E::SslError> {E::CertificateExpired, E::HostNameMismatch, E::SelfSignedCertificateInChain}
        << Kind::Untrusted;
    QTest::newRow("revoked") << QList<E::SslError> {E::CertificateRevoked} << Kind::Revoked;
    QTest::newRow("bad signature") << QList<E::SslError> {E::CertificateSignatureFailed}
                                   << Kind::BadCertificate;
    QTest::newRow("none") << QList<E::SslError> {} << Kind::NoTls;
}

void tst_vlServiceAddress::sslErrorsInWords()
{
    QFETCH(QList<QSslError::SslError>, errors);
    QFETCH(Kind, kind);
    QList<QSslError> list;
    for (QSslError::SslError e : errors)
        list.append(QSslError(e));
    QCOMPARE(vlTlsProblem::fromSslErrors(list), kind);
}

void tst_vlServiceAddress::verifyResultsInWords_data()
{
    QTest::addColumn<long>("code");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("chain fine, name checked after") << 0L << Kind::WrongName;
    QTest::newRow("libcurl's own name check") << 1L << Kind::WrongName;
    QTest::newRow("expired") << 10L << Kind::Expired;
    QTest::newRow("not yet valid") << 9L << Kind::NotYetValid;
    QTest::newRow("unknown local issuer") << 20L << Kind::Untrusted;
    QTest::newRow("self-signed in chain") << 19L << Kind::Untrusted;
    QTest::newRow("self-signed leaf") << 18L << Kind::Untrusted;
    QTest::newRow("revoked") << 23L << Kind::Revoked;
    QTest::newRow("host name mismatch") << 62L << Kind::WrongName;
    QTest::newRow("signature failure") << 7L << Kind::BadCertificate;
}

void tst_vlServiceAddress::verifyResultsInWords()
{
    QFETCH(long, code);
    QFETCH(Kind, kind);
    QCOMPARE(vlTlsProblem::fromVerifyResult(code), kind);
}

void tst_vlServiceAddress::refusalTexts()
{
    const QString text = vlTlsProblem::userText(u"v0.api.upyun.com:443"_s, Kind::Expired);
    QCOMPARE(text,
             u"The secure connection to v0.api.upyun.com:443 was refused: its certificate has expired. "
             "Nothing was sent to it."_s);
    QCOMPARE(vlTlsProblem::logLine(u"127.0.0.1:2121"_s, Kind::WrongName),
             u"secure connection to 127.0.0.1:2121 refused: certificate issued for another name"_s);
    // Every kind has its own words.
    QSet<QString> reasons;
    for (Kind k : {Kind::Expired, Kind::NotYetValid, Kind::WrongName, Kind::Untrusted, Kind::Revoked,
                   Kind::BadCertificate, Kind::NoTls})
        reasons.insert(vlTlsProblem::reason(k));
    QCOMPARE(reasons.size(), 7);
}

QTEST_GUILESS_MAIN(tst_vlServiceAddress)
#include "tst_vlServiceAddress.moc"
