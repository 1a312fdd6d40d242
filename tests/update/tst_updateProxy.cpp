// Sticker updates through the system's proxy: libcurl asks Qt's proxy answer
// for the server's ftp:// address and goes through a tunnel (CONNECT) with the
// password the user gave that proxy; a tunnel the proxy refuses is told.

#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"
#include "app/vlSecretStore.h"
#include "support/vlFtpStandIn.h"
#include "support/vlModalDriver.h"
#include "support/vlTinyProxy.h"
#include "update/vlUpdateFetcher.h"
#include "vlUpdateFixture.h"

#include <QApplication>
#include <QHostInfo>
#include <QLabel>
#include <QSignalSpy>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vlUpdateFixture;
using namespace Qt::StringLiterals;

namespace {

// Chosen once in main before the QApplication exists; the proxy environment variables, each row's
// system.ini proxy entry and each row's vlTinyProxy all use this one port.
quint16 g_proxyPort = 0;

quint16 freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

class tst_updateProxy : public QObject
{
    Q_OBJECT
private slots:
    void throughTheProxy_data();
    void throughTheProxy();

private:
    // The update dialog until its fetch has ended; notices' texts to *notices.
    static int run(QStringList *notices);
};

// Returns the dialog's outcome once it has finished, or a negative code for where it stopped: -4
// if the target folder could not be made, -1 if the fetch did not end within waitMs, -2 if another
// modal window stayed open, -3 if the dialog never finished.
int tst_updateProxy::run(QStringList *notices)
{
    if (!QDir().mkpath(target))
        return -4;
    vlUpdate dlg(u"element"_s, target);
    vlModalDriver answers;
    // A notice box is read through its "label" child and answered with its "btnOK" button, so a
    // refusal is recorded and the fetch can go on.
    answers.whenModal(
        [notices](QWidget *box) {
            notices->append(box->findChild<QLabel *>(u"label"_s)->text());
            vlModalDriver::clickButton(box, u"btnOK"_s);
        },
        waitMs, &dlg);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    if (!QTest::qWaitFor([&] { return dlg.outcome() >= 0; }, waitMs))
        return -1;
    // Waiting until the dialog is the only modal left means a notice has been answered and counted
    // before the caller looks at notices.
    const bool settled = QTest::qWaitFor(
        [&] {
            QWidget *modal = QApplication::activeModalWidget();
            return !modal || modal == &dlg;
        },
        waitMs);
    if (!settled)
        return -2;
    // A fetch that did not complete leaves the dialog open, so Cancel is clicked to get finished
    // emitted.
    if (dlg.outcome() != vlUpdateFetcher::Completed)
        clickCancel(dlg);
    return QTest::qWaitFor([&] { return !finished.isEmpty(); }, waitMs) ? dlg.outcome() : -3;
}

void tst_updateProxy::throughTheProxy_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("refuseTunnel");
    QTest::addColumn<QString>("savedPassword");
    QTest::addColumn<QString>("notice"); // empty: the update completes
    QTest::newRow("tunnel allowed") << false << false << u"right-secret"_s << QString();
    QTest::newRow("only port 443") << false << true << u"right-secret"_s
                                   << u"refused to connect to the update server"_s;
    QTest::newRow("explicit TLS in the tunnel") << true << false << u"right-secret"_s << QString();
    // The proxy is started with "right-secret", so this saved password is rejected at the tunnel.
    QTest::newRow("wrong password") << false << false << u"wrong-secret"_s << u"refused the password"_s;
}

void tst_updateProxy::throughTheProxy()
{
    QFETCH(bool, tls);
    QFETCH(bool, refuseTunnel);
    QFETCH(QString, savedPassword);
    QFETCH(QString, notice);
    vlTestWorkDir wd;
    // Secrets go to a key file inside the work folder, not to the secret service, and the
    // protected proxy password below is written under that setup.
    vlSecretStore::setSecretServiceEnabled(false);
    vlSecretStore::setKeyFilePath(wd.filePath(u"key/secret.key"_s));
    vlFtpStandIn::Options o;
    o.tls = tls;
    o.requireTls = tls;
    vlFtpStandIn ftp(o);
    const QByteArray a = bytes(200000, 'a');
    QVERIFY(ftp.addFile(u"update/element/a.png"_s, a));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    // By the machine's name: Qt answers no proxy for a loopback address.
    QByteArray ini = wd.readFile(u"system.ini"_s);
    ini.replace("127.0.0.1", QHostInfo::localHostName().toUtf8());
    QVERIFY(wd.writeFile(u"system.ini"_s, ini));
    // The password the user gave the proxy for the site's requests.
    vlIniParser settings(vlIniParser::systemIniPath());
    // The proxy entry names the loopback proxy on g_proxyPort with the user "proxyuser", and the
    // password is stored in its protected form.
    settings.writeString(u"proxy"_s, u"host"_s, u"127.0.0.1:%1"_s.arg(g_proxyPort));
    settings.writeString(u"proxy"_s, u"user"_s, u"proxyuser"_s);
    settings.writeString(u"proxy"_s, u"password"_s, vlProtectedPassword::protect(savedPassword));

    vlTinyProxy proxy;
    QVERIFY(
        proxy.start(g_proxyPort, u"right-secret"_s, refuseTunnel ? QList<quint16> {443} : QList<quint16> {}));
    QStringList notices;
    const int outcome = run(&notices);
    const QByteArray log = proxy.log();
    // Each row, the failing ones too, must show a CONNECT in the proxy's log, which shows that the
    // fetch went through the tunnel.
    QVERIFY2(log.contains(": CONNECT "), log.constData());
    if (!notice.isEmpty()) {
        QVERIFY(outcome != int(vlUpdateFetcher::Completed));
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(notice), qPrintable(notices.first()));
        // The notice may give the reason for the refusal but must not repeat the saved password.
        QVERIFY2(!notices.first().contains(savedPassword), qPrintable(notices.first()));
    } else {
        QCOMPARE(outcome, int(vlUpdateFetcher::Completed));
        QCOMPARE(notices, QStringList());
        QCOMPARE(wd.readFile(target + u"/a.png"_s), a);
        // End to end: the stand-in saw the login encrypted.
        if (tls)
            QVERIFY(ftp.commands().contains(u"PASS tls"_s));
    }
}

int main(int argc, char *argv[])
{
    // The port and the proxy variables are set before the QApplication is created; no_proxy is
    // cleared in both spellings so that no host skips the proxy.
    g_proxyPort = freeLoopbackPort();
    const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(g_proxyPort);
    qputenv("ftp_proxy", proxy);
    qputenv("http_proxy", proxy);
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    QApplication app(argc, argv);
    tst_updateProxy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updateProxy.moc"
