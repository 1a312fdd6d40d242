// The site over TLS: a login and a session over HTTPS, and a certificate that
// fails the check refused before the login (whose URL holds the password)
// leaves, told once in plain words and one error-log line. No failing login,
// over either channel, leaves the password in the error log, the debug output
// or a notice.

#include "app/vlErrorLog.h"
#include "app/vlIniParser.h"
#include "app/vlSecretStore.h"
#include "app/vlTlsProblem.h"
#include "site/vlLogin.h"
#include "site/vlSession.h"
#include "support/vlDevSite.h"
#include "support/vlModalDriver.h"
#include "support/vlSecretWatch.h"
#include "support/vlTestWorkDir.h"
#include "vlSiteTestKit.h"
#include "widgets/vlTitleBar.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using Kind = vlTlsProblem::Kind;
Q_DECLARE_METATYPE(vlTlsProblem::Kind)

namespace {
const QString memberEmail = u"tester@example.com"_s;
const QString memberPassword = u"tls-Pa55&word"_s;
} // namespace

class tst_secureSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginOverTls();
    void refusedBeforePasswordLeaves_data();
    void refusedBeforePasswordLeaves();
    void wrongPasswordOverEitherChannelLeaksNothing_data();
    void wrongPasswordOverEitherChannelLeaksNothing();
    void automaticLoginRefusedIsToldOnce();

private:
    // Types the member's e-mail and the password, presses Login and answers
    // what comes up; returns the notice's text (empty when none came) and
    // leaves the dialog's result in *result.
    QString login(const QString &password, int *result);
    void writeSettings(const vlDevSite &site, bool tls, bool trust);
    QString errorLogPath() const { return m_logDir.filePath(u"error.txt"_s); }

    QTemporaryDir m_logDir;
    QTemporaryDir m_keyDir;
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_secureSite::initTestCase()
{
    vlSecretStore::setSecretServiceEnabled(false);
    vlSecretStore::setKeyFilePath(m_keyDir.filePath(u"secret.key"_s));
    // The process-wide error log lives beside the tests' own folders.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_logDir.path());
    QVERIFY(vlErrorLog::instance().isOpen());
    QDir::setCurrent(previous);
}

void tst_secureSite::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
}

void tst_secureSite::cleanup()
{
    m_dir.reset();
}

void tst_secureSite::writeSettings(const vlDevSite &site, bool tls, bool trust)
{
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.writeString(u"server"_s, u"siteHost"_s, tls ? u"https://"_s + site.tlsHost() : site.host());
    ini.writeString(u"server"_s, u"siteCodec"_s, u"UTF-8"_s);
    if (trust)
        ini.writeString(u"server"_s, u"caCertificates"_s, site.authorityPath());
    if (!tls) // agreed once to signing in automatically over plain HTTP
        ini.writeString(u"user.info"_s, u"plainSiteAgreed"_s, site.host());
}

QString tst_secureSite::login(const QString &password, int *result)
{
    vlLogin dialog;
    QString shown;
    vlModalDriver answers;
    *result = vlSiteTestKit::runModal(dialog, [&] {
        vlSiteTestKit::typeText(dialog.findChild<QLineEdit *>(u"edit_name"_s), memberEmail);
        vlSiteTestKit::typeText(dialog.findChild<QLineEdit *>(u"edit_password"_s), password);
        answers.whenModal(
            [&](QWidget *box) {
                shown = box->findChild<QLabel *>(u"label"_s)->text();
                vlModalDriver::clickButton(box, u"btnOK"_s);
                // The dialog stays open after a notice; the test closes it.
                QTimer::singleShot(0, &dialog, [&] {
                    QVERIFY(dialog.isVisible());
                    vlModalDriver::clickButton(&dialog, u"btnCancel"_s);
                });
            },
            10000, &dialog);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
    });
    return shown;
}

void tst_secureSite::loginOverTls()
{
    vlDevSite::Options options;
    options.members = {memberEmail + u":"_s + memberPassword};
    vlDevSite site(options);
    QVERIFY2(site.start(), qPrintable(site.errorString()));
    writeSettings(site, true, true);
    vlLogin dialog;
    // Over TLS the dialog asks as ever; no word of a plain channel.
    QCOMPARE(dialog.findChild<vlTitleBar *>(u"title"_s)->title(), u"Please enter your email&password"_s);
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        vlSiteTestKit::typeText(dialog.findChild<QLineEdit *>(u"edit_name"_s), memberEmail);
        vlSiteTestKit::typeText(dialog.findChild<QLineEdit *>(u"edit_password"_s), memberPassword);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.userId(), 1);
    const QJsonArray requests = site.requests();
    QCOMPARE(requests.size(), 2); // login.jsp, albumlist.jsp
    for (const QJsonValue &r : requests)
        QCOMPARE(r.toObject().value(u"scheme"_s).toString(), u"https"_s);

    // The session the window keeps signs in by itself over the same channel.
    QNetworkAccessManager network;
    QWidget parent;
    vlSession session(&network, &parent);
    session.loadSettings();
    QTRY_VERIFY_WITH_TIMEOUT(session.isLoggedIn(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(session.uploadInfo().isUsable(), 10000);
    for (const QJsonValue &r : site.requests())
        QCOMPARE(r.toObject().value(u"scheme"_s).toString(), u"https"_s);
}

void tst_secureSite::refusedBeforePasswordLeaves_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("trust");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("expired") << u"expired"_s << true << Kind::Expired;
    QTest::newRow("wrong host name") << u"wrong-host"_s << true << Kind::WrongName;
    QTest::newRow("another authority") << u"other-ca"_s << true << Kind::Untrusted;
    QTest::newRow("authority not trusted") << u"none"_s << false << Kind::Untrusted;
}

void tst_secureSite::refusedBeforePasswordLeaves()
{
    QFETCH(QString, fault);
    QFETCH(bool, trust);
    QFETCH(Kind, kind);
    vlDevSite::Options options;
    options.members = {memberEmail + u":"_s + memberPassword};
    options.tlsFault = fault;
    vlDevSite site(options);
    QVERIFY2(site.start(), qPrintable(site.errorString()));
    writeSettings(site, true, trust);

    vlSecretWatch watch(errorLogPath());
    int result = -1;
    const QString shown = login(memberPassword, &result);
    watch.addShown(shown);
    QCOMPARE(result, int(QDialog::Rejected));
    // Nothing arrived: the handshake failed before the request was sent.
    QCOMPARE(site.requests().size(), 0);
    QCOMPARE(shown, vlTlsProblem::userText(site.tlsHost(), kind));
    QCOMPARE(watch.newErrorLines(), QStringList {vlTlsProblem::logLine(site.tlsHost(), kind)});
    QCOMPARE(watch.leaks({memberPassword}), QStringList());
    // Nothing was saved either.
    QCOMPARE(
        vlIniParser(vlIniParser::systemIniPath()).readString(u"user.info"_s, u"password"_s, u"<absent>"_s),
        u"<absent>"_s);
}

void tst_secureSite::wrongPasswordOverEitherChannelLeaksNothing_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain HTTP") << false;
    QTest::newRow("HTTPS") << true;
}

void tst_secureSite::wrongPasswordOverEitherChannelLeaksNothing()
{
    QFETCH(bool, tls);
    vlDevSite::Options options;
    options.members = {memberEmail + u":"_s + memberPassword};
    vlDevSite site(options);
    QVERIFY2(site.start(), qPrintable(site.errorString()));
    writeSettings(site, tls, true);
    const QString typed = u"Wr0ng&Secret#pw"_s;

    vlSecretWatch watch(errorLogPath());
    int result = -1;
    const QString shown = login(typed, &result);
    watch.addShown(shown);
    QCOMPARE(shown, u"You account or password may be error!"_s);
    // It did reach the site, over the channel asked for.
    const QJsonArray requests = site.requestsTo(u"login.jsp"_s);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).toObject().value(u"scheme"_s).toString(), tls ? u"https"_s : u"http"_s);
    QCOMPARE(watch.leaks({typed, memberPassword}), QStringList());
}

void tst_secureSite::automaticLoginRefusedIsToldOnce()
{
    vlDevSite::Options options;
    options.members = {memberEmail + u":"_s + memberPassword};
    options.tlsFault = u"expired"_s;
    vlDevSite site(options);
    QVERIFY2(site.start(), qPrintable(site.errorString()));
    writeSettings(site, true, true);
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.writeString(u"user.info"_s, u"username"_s, memberEmail);
    ini.writeString(u"user.info"_s, u"password"_s, memberPassword);

    vlSecretWatch watch(errorLogPath());
    QNetworkAccessManager network;
    QWidget parent;
    vlSession session(&network, &parent);
    QStringList notices;
    vlModalDriver answers;
    // Every notice is answered and counted, so that one too many fails the
    // count instead of waiting for an answer.
    std::function<void(QWidget *)> answer = [&](QWidget *box) {
        notices.append(box->findChild<QLabel *>(u"label"_s)->text());
        answers.whenModal(answer, 10000);
        vlModalDriver::clickButton(box, u"btnOK"_s);
    };
    answers.whenModal(answer, 10000);
    // The automatic login and the storage account's request both go to the
    // refused host: one notice, one line.
    session.loadSettings();
    session.requestUploadInfo();
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 10000);
    QVERIFY(!session.isLoggedIn());
    // A second refusal of the same host is not news.
    session.requestUploadInfo();
    QTRY_VERIFY_WITH_TIMEOUT(!session.isRequestingUploadInfo(), 10000);
    QCoreApplication::processEvents(); // a notice would be queued by now
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0), vlTlsProblem::userText(site.tlsHost(), Kind::Expired));
    QCOMPARE(watch.newErrorLines(), QStringList {vlTlsProblem::logLine(site.tlsHost(), Kind::Expired)});
    QCOMPARE(site.requests().size(), 0);

    // Once the host has answered, a refusal is told again.
    vlDevSite::Options good = options;
    good.tlsFault = u"none"_s;
    site.setOptions(good);
    QVERIFY2(site.restart(), qPrintable(site.errorString()));
    session.requestUploadInfo();
    QTRY_VERIFY_WITH_TIMEOUT(session.uploadInfo().isUsable(), 10000);
    site.setOptions(options);
    QVERIFY2(site.restart(), qPrintable(site.errorString()));
    network.clearConnectionCache();
    answers.cancel();
    answers.whenModal(answer, 10000);
    session.requestUploadInfo();
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 2, 10000);
    QCOMPARE(watch.newErrorLines().size(), 2);
    for (const QString &n : notices)
        watch.addShown(n);
    QCOMPARE(watch.leaks({memberPassword}), QStringList());
}

QTEST_MAIN(tst_secureSite)
#include "tst_secureSite.moc"
