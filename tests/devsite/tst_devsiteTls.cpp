// The stand-in's HTTPS port: the same site and storage service as the plain
// port, a certificate from the authority kept in the data folder, and the
// certificates a client must refuse. Checked with a bare TLS socket.

#include "tests/support/vlDevSite.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class tst_devsiteTls : public QObject
{
    Q_OBJECT

private slots:
    void sameSiteOverTls();
    void authorityKeptAndKeyPrivate();
    void refusedCertificates_data();
    void refusedCertificates();
    void plainRequestOnTlsPortGetsNothing();

private:
    struct Exchange
    {
        bool encrypted = false;
        QList<QSslError> errors;
        QByteArray answer;
        QSslCertificate peer;
    };
    // One GET over TLS to 127.0.0.1 (or the name given), trusting the
    // authority file alone.
    static Exchange get(const vlDevSite &site, const QByteArray &target,
                        const QString &name = u"127.0.0.1"_s);
};

tst_devsiteTls::Exchange tst_devsiteTls::get(const vlDevSite &site, const QByteArray &target,
                                             const QString &name)
{
    Exchange out;
    QSslSocket socket;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(site.authorityPath()));
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket.setSslConfiguration(config);
    socket.setPeerVerifyName(name);
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket,
                     [&](const QList<QSslError> &errors) { out.errors = errors; });
    socket.connectToHostEncrypted(u"127.0.0.1"_s, site.tlsPort());
    if (!socket.waitForEncrypted(10000))
        return out;
    out.encrypted = true;
    out.peer = socket.peerCertificate();
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        out.answer += socket.readAll();
    out.answer += socket.readAll();
    return out;
}

void tst_devsiteTls::sameSiteOverTls()
{
    vlDevSite site;
    QVERIFY2(site.start(), qPrintable(site.errorString()));
    QVERIFY(site.tlsPort() != 0);
    QVERIFY(site.tlsPort() != site.port());
    const Exchange e
        = get(site, "/uploadClient/login.jsp?username=tester%40example.com&password=tester-password");
    QVERIFY2(e.encrypted, qPrintable(e.errors.isEmpty() ? QString() : e.errors.first().errorString()));
    QVERIFY2(e.answer.startsWith("HTTP/1.1 200"), e.answer.constData());
    QVERIFY(e.answer.endsWith("</\\/>1</\\/>\r\n"));
    // Issued by the folder's authority for the loopback address.
    const QSslCertificate authority = QSslCertificate::fromPath(site.authorityPath()).value(0);
    QCOMPARE(e.peer.issuerInfo(QSslCertificate::CommonName),
             authority.subjectInfo(QSslCertificate::CommonName));
    QVERIFY(e.peer.subjectAlternativeNames().values(QSsl::IpAddressEntry).contains(u"127.0.0.1"_s));
    // localhost is named too.
    QVERIFY(get(site, "/").encrypted);
    QVERIFY(get(site, "/", u"localhost"_s).encrypted);

    const QJsonArray log = site.requestsTo(u"login.jsp"_s);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).toObject().value(u"scheme"_s).toString(), u"https"_s);
    QCOMPARE(log.at(0).toObject().value(u"status"_s).toInt(), 200);
    // The admin requests of the fixture go over the plain port and are not logged;
    // a plain page request is logged as such.
    site.admin(u"reset-requests"_s);
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(u"http://%1/help/help.jsp"_s.arg(site.host()))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(10000));
    delete reply;
    QCOMPARE(site.requestsTo(u"page"_s).at(0).toObject().value(u"scheme"_s).toString(), u"http"_s);
}

void tst_devsiteTls::authorityKeptAndKeyPrivate()
{
    vlDevSite site;
    QVERIFY2(site.start(), qPrintable(site.errorString()));
    const QString folder = QFileInfo(site.authorityPath()).path();
    QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
    const QFileInfo key(folder + u"/ca-key.pem"_s);
    QVERIFY(key.exists());
    QCOMPARE(key.permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QFile authority(site.authorityPath());
    QVERIFY(authority.open(QIODevice::ReadOnly));
    const QByteArray before = authority.readAll();
    authority.close();
    const QSslCertificate first = get(site, "/").peer;
    QVERIFY(!first.isNull());

    // A restart keeps the authority (clients keep trusting it) and issues a new certificate.
    QVERIFY2(site.restart(), qPrintable(site.errorString()));
    QVERIFY(authority.open(QIODevice::ReadOnly));
    QCOMPARE(authority.readAll(), before);
    const Exchange again = get(site, "/");
    QVERIFY(again.encrypted);
    QVERIFY(again.peer != first);
    // The key never reaches the certificate file.
    QVERIFY(!before.contains("PRIVATE KEY"));
}

void tst_devsiteTls::refusedCertificates_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QSslError::SslError>("error");
    QTest::newRow("expired") << u"expired"_s << QSslError::CertificateExpired;
    QTest::newRow("wrong host") << u"wrong-host"_s << QSslError::HostNameMismatch;
    QTest::newRow("other authority") << u"other-ca"_s << QSslError::UnableToGetLocalIssuerCertificate;
}

void tst_devsiteTls::refusedCertificates()
{
    QFETCH(QString, fault);
    QFETCH(QSslError::SslError, error);
    vlDevSite::Options options;
    options.tlsFault = fault;
    vlDevSite site(options);
    QVERIFY2(site.start(), qPrintable(site.errorString()));
    const Exchange e = get(site, "/uploadClient/userAndPwd.jsp");
    QVERIFY(!e.encrypted);
    QVERIFY(!e.errors.isEmpty());
    const bool found = std::any_of(e.errors.begin(), e.errors.end(),
                                   [&](const QSslError &x) { return x.error() == error; });
    QVERIFY2(found, qPrintable(e.errors.first().errorString()));
    if (fault != u"other-ca"_s) {
        // Nothing else is wrong with it: the authority is the trusted one.
        QCOMPARE(e.errors.size(), 1);
    }
    QCOMPARE(site.requests().size(), 0);
}

void tst_devsiteTls::plainRequestOnTlsPortGetsNothing()
{
    vlDevSite site;
    QVERIFY2(site.start(), qPrintable(site.errorString()));
    QTcpSocket plain;
    plain.connectToHost(u"127.0.0.1"_s, site.tlsPort());
    QVERIFY(plain.waitForConnected(5000));
    plain.write("GET /uploadClient/userAndPwd.jsp HTTP/1.1\r\nHost: x\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(plain.state() == QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(!plain.readAll().contains("velmora"));
    QCOMPARE(site.requests().size(), 0);
    // The port serves on.
    QVERIFY(get(site, "/").encrypted);
}

QTEST_GUILESS_MAIN(tst_devsiteTls)
#include "tst_devsiteTls.moc"
