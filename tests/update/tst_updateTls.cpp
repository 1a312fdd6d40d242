// Sticker updates over explicit TLS: files fetched with the login and every
// data connection encrypted, and a server certificate that fails the check
// refused before the user name or password leaves, told in plain words with
// one line in the error log. No failing update, over either channel, leaves
// the password in the error log, the debug output or a notice.

#include "app/vlErrorLog.h"
#include "app/vlIniParser.h"
#include "app/vlTlsProblem.h"
#include "support/vlFtpStandIn.h"
#include "support/vlModalDriver.h"
#include "support/vlSecretWatch.h"
#include "update/vlUpdateFetcher.h"
#include "vlUpdateFixture.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vlUpdateFixture;
using namespace Qt::StringLiterals;
using Kind = vlTlsProblem::Kind;
Q_DECLARE_METATYPE(vlTlsProblem::Kind)

class tst_updateTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void placesFilesOverTls_data();
    void placesFilesOverTls();
    void refusedBeforeLoginLeaves_data();
    void refusedBeforeLoginLeaves();
    void loginFailureLeaksNothing_data();
    void loginFailureLeaksNothing();

private:
    // Runs the update dialog until its fetch has ended, answering a notice
    // with OK; the notices' texts go to *notices.
    static int run(QStringList *notices);
    QString errorLogPath() const { return m_logDir.filePath(u"error.txt"_s); }

    QTemporaryDir m_logDir;
};

void tst_updateTls::initTestCase()
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_logDir.path());
    QVERIFY(vlErrorLog::instance().isOpen());
    QDir::setCurrent(previous);
}

int tst_updateTls::run(QStringList *notices)
{
    // The library makes the dated folder before it asks for an update.
    if (!QDir().mkpath(target))
        return -4;
    vlUpdate dlg(u"element"_s, target);
    vlModalDriver answers;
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
    // A refusal's notice opened before the fetch's end was told; it is answered by now or soon.
    const bool settled = QTest::qWaitFor(
        [&] {
            QWidget *modal = QApplication::activeModalWidget();
            return !modal || modal == &dlg;
        },
        waitMs);
    if (!settled)
        return -2;
    if (dlg.outcome() != vlUpdateFetcher::Completed) {
        qInfo().noquote() << "update log:" << dlg.loggedLines().join(u" | "_s);
        clickCancel(dlg);
    }
    return QTest::qWaitFor([&] { return !finished.isEmpty(); }, waitMs) ? dlg.outcome() : -3;
}

void tst_updateTls::placesFilesOverTls_data()
{
    QTest::addColumn<bool>("required");
    QTest::newRow("TLS offered") << false;
    QTest::newRow("TLS required") << true;
}

void tst_updateTls::placesFilesOverTls()
{
    QFETCH(bool, required);
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    o.tls = true;
    o.requireTls = required;
    vlFtpStandIn ftp(o);
    const QByteArray a = bytes(300000, 'a'), b = bytes(5, 'b');
    QVERIFY(ftp.addFile(u"update/element/a.png"_s, a));
    QVERIFY(ftp.addFile(u"update/element/b.png"_s, b));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    QStringList notices;
    QCOMPARE(run(&notices), int(vlUpdateFetcher::Completed));
    QCOMPARE(notices, QStringList());
    QCOMPARE(wd.readFile(target + u"/a.png"_s), a);
    QCOMPARE(wd.readFile(target + u"/b.png"_s), b);

    // TLS is asked for first; everything after it is encrypted, the login and
    // the protection of the data connections included.
    const QStringList commands = ftp.commands();
    QVERIFY(commands.size() > 4);
    QCOMPARE(commands.first(), u"AUTH plain"_s);
    QCOMPARE(commands.filter(u" plain"_s), QStringList {u"AUTH plain"_s});
    QVERIFY(commands.contains(u"USER tls"_s));
    QVERIFY(commands.contains(u"PASS tls"_s));
    QVERIFY(commands.contains(u"PROT tls"_s));
}

void tst_updateTls::refusedBeforeLoginLeaves_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("trust");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("expired") << true << u"expired"_s << true << Kind::Expired;
    QTest::newRow("wrong host name") << true << u"wrong-host"_s << true << Kind::WrongName;
    QTest::newRow("another authority") << true << u"other-ca"_s << true << Kind::Untrusted;
    QTest::newRow("authority not trusted") << true << u"none"_s << false << Kind::Untrusted;
    QTest::newRow("no TLS offered") << false << u"none"_s << false << Kind::NoTls;
}

void tst_updateTls::refusedBeforeLoginLeaves()
{
    QFETCH(bool, tls);
    QFETCH(QString, fault);
    QFETCH(bool, trust);
    QFETCH(Kind, kind);
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    o.tls = tls;
    o.tlsFault = fault;
    vlFtpStandIn ftp(o);
    QVERIFY(ftp.addFile(u"update/element/a.png"_s, bytes(100, 'a')));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.writeString(u"server"_s, u"updateHost"_s, u"ftps://"_s + ftp.host());
    if (!trust)
        ini.writeString(u"server"_s, u"caCertificates"_s, QString());

    vlSecretWatch watch(errorLogPath());
    QStringList notices;
    QCOMPARE(run(&notices), int(vlUpdateFetcher::Failed));
    for (const QString &n : std::as_const(notices))
        watch.addShown(n);
    QCOMPARE(notices, QStringList {vlTlsProblem::userText(ftp.host(), kind)});
    QCOMPARE(watch.newErrorLines().filter(u"secure connection"_s),
             QStringList {u"update element: "_s + vlTlsProblem::logLine(ftp.host(), kind)});
    // The server never heard the user name or the password.
    const QStringList commands = ftp.commands();
    QCOMPARE(commands.filter(QRegularExpression(u"^(USER|PASS) "_s)), QStringList());
    // Only the request for TLS came (curl asks in two ways, and again, where none is offered).
    QCOMPARE(commands.filter(QRegularExpression(u"^AUTH plain$"_s)), commands);
    QCOMPARE(watch.leaks({o.password, o.user}), QStringList());
    QVERIFY(!QFileInfo::exists(wd.filePath(target + u"/a.png"_s)));
}

void tst_updateTls::loginFailureLeaksNothing_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain FTP") << false;
    QTest::newRow("explicit TLS") << true;
}

void tst_updateTls::loginFailureLeaksNothing()
{
    QFETCH(bool, tls);
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    o.tls = tls;
    o.extraArguments = {u"--fail-login"_s};
    vlFtpStandIn ftp(o);
    QVERIFY(ftp.addFile(u"update/element/a.png"_s, bytes(100, 'a')));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());

    vlSecretWatch watch(errorLogPath());
    QStringList notices;
    QCOMPARE(run(&notices), int(vlUpdateFetcher::Failed));
    QCOMPARE(notices, QStringList());
    QVERIFY(ftp.commands().contains(tls ? u"PASS tls"_s : u"PASS plain"_s));
    QVERIFY(!watch.newErrorLines().isEmpty()); // the failure is logged, in curl's words
    QCOMPARE(watch.leaks({o.password}), QStringList());
}

QTEST_MAIN(tst_updateTls)
#include "tst_updateTls.moc"
