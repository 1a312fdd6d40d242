#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"
#include "site/vlProxyPassword.h"
#include "ui/vlMainWnd.h"
#include "vlModalDriver.h"
#include "vlTinyProxy.h"
#include "vlUploadFixture.h"

#include <QApplication>
#include <QFile>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

quint16 g_proxyPort = 0;

// A free port on loopback, found before the application object (and with it
// Qt's proxy settings from the environment) exists.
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

// Site and storage requests of the real window through a real proxy that wants
// a password, the stand-in reached on 127.0.0.2 (Qt never proxies 127.0.0.1).
class tst_uploadProxy : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // First: Qt keeps a proxy's accepted password for the rest of the process.
    void wholeRunThroughTheProxyAsksOnce();
    void systemProxySettingsAreFollowed();
    void declinedPasswordIsTheCauseAndAskedAtTheNextRun();

private:
    // Arms answers to the proxy's boxes in turn: "password" types it and
    // presses OK, "" presses Cancel; then answers a failure dialog with btnNo.
    void answerProxy(QStringList answers, QWidget *after = nullptr);
    bool startFixture(vlUploadFixture &f, bool plainHttp, const QString &password = u"right-secret"_s);

    vlTinyProxy m_proxy;
    QStringList m_boxes; // texts of the proxy's boxes shown
    QStringList m_others; // object names of other dialogs
    vlModalDriver m_driver;
};

void tst_uploadProxy::init()
{
    vlProxyPassword::reset();
    m_boxes.clear();
    m_others.clear();
}

void tst_uploadProxy::cleanup()
{
    m_driver.cancel();
    m_proxy.stop();
}

void tst_uploadProxy::answerProxy(QStringList answers, QWidget *after)
{
    m_driver.whenModal(
        [this, answers](QWidget *modal) mutable {
            if (modal->objectName() != u"vlProxyPasswordBox"_s) {
                m_others.append(modal->objectName());
                if (auto *causes = modal->findChild<QLabel *>(u"lblCauses"_s))
                    m_others.append(causes->text());
                vlModalDriver::clickButton(modal, u"btnNo"_s)
                    || vlModalDriver::clickButton(modal, u"btnOK"_s);
                return;
            }
            m_boxes.append(modal->findChild<QLabel *>(u"label"_s)->text());
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            answerProxy(answers, modal);
            if (answer.isEmpty()) {
                vlModalDriver::clickButton(modal, u"btnCancel"_s);
                return;
            }
            modal->findChild<QLineEdit *>(u"edit_proxyUser"_s)->setText(u"proxyuser"_s);
            modal->findChild<QLineEdit *>(u"edit_proxyPassword"_s)->setText(answer);
            vlModalDriver::clickButton(modal, u"btnOK"_s);
        },
        20000, after);
}

bool tst_uploadProxy::startFixture(vlUploadFixture &f, bool plainHttp, const QString &password)
{
    if (plainHttp)
        f.usePlainHttp();
    if (!f.startSite())
        return false;
    // Qt sends no loopback address and no "localhost" to a proxy: the window
    // reaches the stand-in by the machine's name.
    QFile ini(f.dir().filePath(u"system.ini"_s));
    if (!ini.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = ini.readAll().replace("127.0.0.1", QHostInfo::localHostName().toUtf8());
    ini.close();
    if (!f.dir().writeFile(u"system.ini"_s, text))
        return false;
    return m_proxy.start(g_proxyPort, password, {f.site().tlsPort()});
}

void tst_uploadProxy::systemProxySettingsAreFollowed()
{
    // Whatever was in force before, the window follows the system's settings.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
    vlUploadFixture f;
    QVERIFY(startFixture(f, false));
    answerProxy({u"right-secret"_s});
    QVERIFY(f.openWindow());
    QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl(u"https://%1/"_s.arg(f.site().tlsHost()))));
    QVERIFY(!proxies.isEmpty());
    QCOMPARE(proxies.first().type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxies.first().port(), g_proxyPort);
    // The login itself came through the proxy, tunnelled, with the password
    // this process was given before.
    QVERIFY2(m_proxy.log().contains("Request (file descriptor"), m_proxy.log().constData());
}

void tst_uploadProxy::wholeRunThroughTheProxyAsksOnce()
{
    vlUploadFixture f;
    QVERIFY(startFixture(f, false));
    const QString a = f.photo(u"a.jpg"_s, 64, 48, 1);
    const QString b = f.photo(u"b.jpg"_s, 64, 48, 2);
    const QString c = f.photo(u"c.jpg"_s, 64, 48, 3);
    QVERIFY(f.dir().writeFile(u"data/nextload.dat"_s, (a + u'\n' + b + u'\n' + c + u'\n').toUtf8()));
    answerProxy({u"right-secret"_s});
    QVERIFY(f.openWindow());
    m_driver.cancel();
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList {u"vlUploadCompleteClass"_s});
    QCOMPARE(f.sitePhotos().size(), 3);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_proxy.log().contains(": CONNECT "));

    // Kept beside the site's password, sealed.
    vlIniParser ini(vlIniParser::systemIniPath());
    const QString stored = ini.readString(u"proxy"_s, u"password"_s);
    QVERIFY(vlProtectedPassword::isProtected(stored));
    QCOMPARE(vlProtectedPassword::reveal(stored), u"right-secret"_s);
    QCOMPARE(ini.readString(u"proxy"_s, u"user"_s), u"proxyuser"_s);

    // A new start takes the saved one without asking.
    vlProxyPassword::reset();
    vlUploadFixture again;
    again.site().setOptions(f.site().options());
    QVERIFY(again.startSite(u"Later"_s));
    QVERIFY(m_proxy.start(g_proxyPort, u"right-secret"_s, {again.site().tlsPort()}));
    vlIniParser(vlIniParser::systemIniPath()).writeString(u"proxy"_s, u"password"_s, stored);
    vlIniParser(vlIniParser::systemIniPath())
        .writeString(u"proxy"_s, u"host"_s, u"127.0.0.1:%1"_s.arg(g_proxyPort));
    vlIniParser(vlIniParser::systemIniPath()).writeString(u"proxy"_s, u"user"_s, u"proxyuser"_s);
    QVERIFY(again.openWindow());
    QCOMPARE(m_boxes.size(), 1);
}

void tst_uploadProxy::declinedPasswordIsTheCauseAndAskedAtTheNextRun()
{
    vlUploadFixture f;
    // Logged in while the proxy wanted nothing; then it starts to want a password.
    QVERIFY(startFixture(f, true, QString()));
    QString list;
    for (int i = 1; i <= 3; ++i)
        list += f.photo(u"%1.jpg"_s.arg(i), 64, 48, i) + u'\n';
    QVERIFY(f.dir().writeFile(u"data/nextload.dat"_s, list.toUtf8()));
    QVERIFY(f.openWindow());
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(m_proxy.start(g_proxyPort, u"new-secret"_s, {}));

    // Each run asks once, not once per photo; the user declines; the run names the cause.
    for (int run = 0; run < 2; ++run) {
        m_driver.cancel();
        m_boxes.clear();
        m_others.clear();
        answerProxy({QString()});
        f.upload({});
        QVERIFY(f.waitForRunEnd());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.at(0).contains(u"asks for a user name and password"_s), qPrintable(m_boxes.at(0)));
        QCOMPARE(m_others.value(0), u"vlUploadFailedClass"_s);
        QVERIFY2(m_others.value(1).contains(u"The proxy refused the password."_s),
                 qPrintable(m_others.value(1)));
    }
    QVERIFY(f.sitePhotos().isEmpty());
}

int main(int argc, char *argv[])
{
    // Qt reads the environment's proxy settings through libproxy.
    g_proxyPort = freeLoopbackPort();
    const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(g_proxyPort);
    qputenv("http_proxy", proxy);
    qputenv("https_proxy", proxy);
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    QApplication app(argc, argv);
    tst_uploadProxy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uploadProxy.moc"
