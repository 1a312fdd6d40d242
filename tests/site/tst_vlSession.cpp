/*
 * Runs vlSession against a local vlDevSite server that is started fresh for each test, with a
 * scratch work directory whose system.ini points the session at that server's host. Each test
 * seeds user.info through saveCredentials and may make one site page answer with a scripted body,
 * delay or failure through injectFault. It then calls loadSettings, loginOrLogout,
 * requestUploadInfo or another session method, and checks both the session's state and the
 * requests the server logged, read back with requestsTo. m_entries mirrors the album chooser and
 * is kept in step by the four session signals connected in init. Dialogs and message boxes are
 * answered by vlModalDriver, or by a timer that polls the active modal widget.
 */
#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"
#include "app/vlSecretStore.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "vlDevSite.h"
#include "vlModalDriver.h"
#include "vlSiteTestKit.h"
#include "vlTestWorkDir.h"
#include "widgets/vlMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

// The main window's session with the site, against the stand-in. What it
// announces for the album chooser is kept in m_entries, as a chooser shows it.
class tst_vlSession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void automaticLoginWithSavedProtectedPassword_data();
    void automaticLoginWithSavedProtectedPassword();
    void noAutomaticLogin_data();
    void noAutomaticLogin();
    void loginReplies_data();
    void loginReplies();
    void albumListForms();
    void emptyAlbumListChoosesNone();
    void logoutClearsAndLoginRefills();
    void storageAccount_data();
    void storageAccount();
    void slowAlbumListOvertakenByNewerOne();
    void createAlbumNeedsLogin();
    void createdAlbumIsAnnouncedAndChosen();
    void albumCountUpdateRefreshesEntry();
    void manualLoginDropsPendingAutomaticLogin();
    void storageAccountAskedAgainAtLogin();
    void plainSiteAskedOnceBeforePasswordLeaves_data();
    void plainSiteAskedOnceBeforePasswordLeaves();

private:
    // Writes the user.info keys that loadSettings reads. autologin is stored exactly as given, so
    // rows can use values such as "0" or "off", and an empty user or password is stored as an
    // empty value.
    void saveCredentials(const QString &autologin, const QString &user, const QString &password);
    // The spy is created before the first check, so a change that lands between the check and the
    // wait is not missed. The result is returned at once if the state already matches; otherwise
    // it waits up to 10 seconds for one sig_loginStateChanged and compares again.
    bool waitLoggedIn(bool expected);
    QString member() const { return u"tester@example.com"_s; }
    QString memberPassword() const { return u"tester-password"_s; }

    // Scratch directory that holds system.ini and the key file; cleanup resets it last, after
    // everything that could still write there.
    std::unique_ptr<vlTestWorkDir> m_dir;
    std::unique_ptr<vlDevSite> m_site;
    std::unique_ptr<QWidget> m_window;
    // Replaced by sig_albumsChanged, appended by sig_albumAdded, patched in place by
    // sig_albumEntryChanged and emptied when the login state turns false.
    QStringList m_entries;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<vlSession> m_session;
};

void tst_vlSession::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    // Protected passwords use a key file inside this test's directory instead of the system secret
    // service, so each test starts with its own key.
    vlSecretStore::setSecretServiceEnabled(false);
    vlSecretStore::setKeyFilePath(m_dir->filePath(u"key/secret.key"_s));
    m_site = std::make_unique<vlDevSite>();
    // The server has to run before system.ini is written, because the ini embeds m_site->host().
    QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
    QVERIFY(m_dir->writeFile(u"system.ini"_s,
                             ("[server]\nsiteHost=" + m_site->host() + "\nsiteCodec=UTF-8\n").toUtf8()));
    m_window = std::make_unique<QWidget>();
    m_network = std::make_unique<QNetworkAccessManager>();
    // Created only after system.ini exists, so loadSettings and every URL the session builds see
    // this server's host.
    m_session = std::make_unique<vlSession>(m_network.get(), m_window.get());
    m_entries.clear();
    vlSession *session = m_session.get();
    connect(session, &vlSession::sig_albumsChanged, this,
            [this](const QStringList &entries) { m_entries = entries; });
    connect(session, &vlSession::sig_albumAdded, this,
            [this](const QString &entry) { m_entries.append(entry); });
    connect(session, &vlSession::sig_albumEntryChanged, this, [this](int index, const QString &entry) {
        // An index outside the current list fails the test instead of writing past the end of
        // m_entries.
        QVERIFY(index >= 0 && index < m_entries.size());
        m_entries[index] = entry;
    });
    // As in the main window: the tool panel empties its chooser on logout.
    connect(session, &vlSession::sig_loginStateChanged, this, [this](bool in) {
        if (!in)
            m_entries.clear();
    });
}

void tst_vlSession::cleanup()
{
    // Teardown runs in reverse order of dependence: the session first, then the network manager it
    // was given, its parent window, the server and finally the directory.
    m_session.reset();
    m_network.reset();
    m_window.reset();
    m_site.reset();
    m_dir.reset();
}

void tst_vlSession::saveCredentials(const QString &autologin, const QString &user, const QString &password)
{
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.writeString(u"user.info"_s, u"username"_s, user);
    ini.writeString(u"user.info"_s, u"password"_s, password);
    ini.writeString(u"user.info"_s, u"autologin"_s, autologin);
    // Agreed once to signing in automatically over the stand-in's plain HTTP.
    ini.writeString(u"user.info"_s, u"plainSiteAgreed"_s, m_site->host());
}

bool tst_vlSession::waitLoggedIn(bool expected)
{
    QSignalSpy spy(m_session.get(), &vlSession::sig_loginStateChanged);
    if (m_session->isLoggedIn() == expected)
        return true;
    spy.wait(10000);
    return m_session->isLoggedIn() == expected;
}

void tst_vlSession::automaticLoginWithSavedProtectedPassword_data()
{
    // Characters a URL would garble, some Chinese, and a colon.
    auto password = [](int length) {
        QString text;
        while (text.size() < length)
            text += u"pass phrase & more: 中文 + %="_s;
        return text.left(length);
    };
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("sent");
    // Its stored form is longer than the 99 characters kept of a value.
    QTest::newRow("short password") << password(30) << password(30);
    QTest::newRow("99 characters, whole") << password(99) << password(99);
    // A 100-character password is saved whole in protected form, but the login is expected to send
    // only its first 99 characters.
    QTest::newRow("100 characters, the first 99") << password(100) << password(99);
    QTest::newRow("150 characters, the first 99") << password(150) << password(99);
}

// A saved password is used as far as the 99 characters a saved value keeps.
void tst_vlSession::automaticLoginWithSavedProtectedPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, sent);
    vlDevSite::Options options = m_site->options();
    // The server knows only this member, with the password the row expects to be sent, so a login
    // carrying any other text is refused.
    options.members = {member() + u':' + sent};
    m_site->setOptions(options);
    // A restart is needed before the new members list takes effect.
    QVERIFY(m_site->restart());
    saveCredentials(u"1"_s, member(), vlProtectedPassword::protect(password));
    // Even the 30-character row's protected form is longer than 99 characters, so every row checks
    // that the stored value is not cut when it is read.
    QVERIFY(vlIniParser(vlIniParser::systemIniPath()).readString(u"user.info"_s, u"password"_s).size() > 99);

    m_session->loadSettings();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"login.jsp"_s).size(), 1, 10000);
    const QUrlQuery query(m_site->requestsTo(u"login.jsp"_s).at(0).toObject().value(u"query"_s).toString());
    // The password is compared after full decoding, so &, +, %, = and the Chinese characters must
    // have reached the server intact.
    QCOMPARE(query.queryItemValue(u"password"_s, QUrl::FullyDecoded), sent);
    QVERIFY(waitLoggedIn(true));
    // Still one request after success, so the automatic login is not repeated.
    QCOMPARE(m_site->requestsTo(u"login.jsp"_s).size(), 1);
    QCOMPARE(m_session->userName(), member());
    QCOMPARE(m_session->userId(), 1);
    QCOMPARE(m_session->baseUrl(), u"http://"_s + m_site->host() + u"/uploadClient/"_s);
    // A successful login goes on to ask for the album list.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"albumlist.jsp"_s).size(), 1, 10000);
}

void tst_vlSession::noAutomaticLogin_data()
{
    QTest::addColumn<QString>("autologin");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("autologin 0") << u"0"_s << member() << memberPassword();
    QTest::newRow("autologin off") << u"off"_s << member() << memberPassword();
    QTest::newRow("no user name") << u"1"_s << QString() << memberPassword();
    QTest::newRow("no password") << u"1"_s << member() << QString();
    // The value starts with the protected-password marker but was not made by
    // vlProtectedPassword::protect with this test's key; the row expects no login from it.
    QTest::newRow("password of another key")
        << u"1"_s << member()
        << (vlProtectedPassword::marker()
            + u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"_s);
}

void tst_vlSession::noAutomaticLogin()
{
    QFETCH(QString, autologin);
    QFETCH(QString, user);
    QFETCH(QString, password);
    saveCredentials(autologin, user, password);
    m_session->loadSettings();
    // The storage account request is sent at every start; nothing else.
    m_session->requestUploadInfo();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"userAndPwd.jsp"_s).size(), 1, 10000);
    // Every row leaves at least one of the conditions for an automatic login unmet, so no login
    // request may ever reach the server.
    QCOMPARE(m_site->requestsTo(u"login.jsp"_s).size(), 0);
    QVERIFY(!m_session->isLoggedIn());
}

void tst_vlSession::loginReplies_data()
{
    // The body replaces the server's login reply, and userId is the id the session should take
    // from it. -1 marks rows where the session must stay logged out.
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("userId");
    // The id sits between two markers, and trailing CR LF after the closing marker does not
    // prevent reading 1234.
    QTest::newRow("1234") << u"</\\/>1234</\\/>\r\n"_s << 1234;
    QTest::newRow("0") << u"</\\/>0</\\/>"_s << -1;
    QTest::newRow("-1") << u"</\\/>-1</\\/>"_s << -1;
    // Rows with zero, a negative number, nothing or a letter between the markers, or with fewer
    // than two markers, are all treated as failed logins.
    QTest::newRow("adjacent markers") << u"</\\/></\\/>"_s << -1;
    QTest::newRow("a letter") << u"</\\/>a</\\/>"_s << -1;
    QTest::newRow("no marker") << u"1234"_s << -1;
    QTest::newRow("one marker") << u"</\\/>1234"_s << -1;
}

void tst_vlSession::loginReplies()
{
    QFETCH(QString, body);
    QFETCH(int, userId);
    QVERIFY(m_site->injectFault(u"login.jsp"_s, u"body"_s, QUrlQuery({{u"body"_s, body}})) > 0);
    saveCredentials(u"1"_s, member(), memberPassword());
    m_session->loadSettings();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"login.jsp"_s).size(), 1, 10000);
    // Only a positive id leads to a login, and the album list is then requested for that same id.
    if (userId > 0) {
        QVERIFY(waitLoggedIn(true));
        QCOMPARE(m_session->userId(), userId);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"albumlist.jsp"_s).size(), 1, 10000);
        const QString query
            = m_site->requestsTo(u"albumlist.jsp"_s).at(0).toObject().value(u"query"_s).toString();
        QCOMPARE(query, u"userid=1234"_s);
    } else {
        // The reply has been handled once the stand-in logged it and the event loop ran.
        QTest::qWait(200);
        QVERIFY(!m_session->isLoggedIn());
        QCOMPARE(m_site->requestsTo(u"albumlist.jsp"_s).size(), 0);
    }
}

// Four album lines: id, name, count and date; only id and name; three fields; and "x", which has
// no separator. The last one is dropped, leaving three chooser entries.
void tst_vlSession::albumListForms()
{
    QVERIFY(m_site->injectFault(u"albumlist.jsp"_s, u"body"_s,
                                QUrlQuery({{u"body"_s,
                                            u"[/begin/]7/\\/Trip/\\/12/\\/2011-05-02<br/>8/\\/Home<br/>"
                                            u"9/\\/Three/\\/5<br/>x<br/>[/end/]"_s}}))
            > 0);
    saveCredentials(u"1"_s, member(), memberPassword());
    m_session->loadSettings();
    QVERIFY(waitLoggedIn(true));
    QTRY_COMPARE_WITH_TIMEOUT(m_entries.size(), 3, 10000);
    // An entry shows the name and then the photo count with P in parentheses. A line without a
    // count shows 0.
    QCOMPARE(m_entries, QStringList({u"Trip(12P)"_s, u"Home(0P)"_s, u"Three(0P)"_s}));
    // After a list arrives the first album is the chosen one, and the date comes from its fourth
    // field.
    QCOMPARE(m_session->currentAlbum(), 0);
    QCOMPARE(m_session->currentAlbumId(), u"7"_s);
    QCOMPARE(m_session->currentAlbumDateStr(), u"2011-05-02"_s);
    // A line without a date keeps a null date string, not an empty one.
    QCOMPARE(m_session->albums().at(1).dateStr, QString());
    m_session->chooseAlbum(1);
    QCOMPARE(m_session->currentAlbumId(), u"8"_s);
    QCOMPARE(m_session->currentAlbumName(), u"Home"_s);
}

void tst_vlSession::emptyAlbumListChoosesNone()
{
    saveCredentials(u"1"_s, member(), memberPassword());
    QVERIFY(
        m_site->injectFault(u"albumlist.jsp"_s, u"body"_s, QUrlQuery({{u"body"_s, u"[/begin/][/end/]"_s}}))
        > 0);
    // The spy is attached before loadSettings, so the announcement that follows the login is
    // counted.
    QSignalSpy announced(m_session.get(), &vlSession::sig_albumsChanged);
    m_session->loadSettings();
    QVERIFY(waitLoggedIn(true));
    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 1, 10000);
    // An empty list is still announced, so a chooser holding old entries is emptied.
    QCOMPARE(announced.at(0).at(0).toStringList(), QStringList());
    // With no album chosen, the id is "/", the index is -1 and the id text is empty.
    QCOMPARE(m_session->currentAlbumId(), u"/"_s);
    QCOMPARE(m_session->currentAlbum(), -1);
    QCOMPARE(m_session->currentAlbumIdText(), QString());
}

void tst_vlSession::logoutClearsAndLoginRefills()
{
    // Two albums of the member on the stand-in.
    for (const QString &name : {u"Trip"_s, u"Home"_s}) {
        // Albums are created directly against the server for user id 1 in category 1, bypassing
        // the session. A reply that starts with "0" would mean the creation failed.
        const QByteArray reply = vlSiteTestKit::fetch(vlSiteProtocol::createAlbumUrl(
            u"http://"_s + m_site->host() + u"/uploadClient/"_s, name, QString(), true, 1, 1));
        QVERIFY(!reply.startsWith("0"));
    }
    saveCredentials(u"1"_s, member(), memberPassword());
    m_session->loadSettings();
    QVERIFY(waitLoggedIn(true));
    QTRY_COMPARE_WITH_TIMEOUT(m_entries.size(), 2, 10000);

    // When logged in, loginOrLogout logs out at once; the checks that follow run without waiting.
    m_session->loginOrLogout();
    QVERIFY(!m_session->isLoggedIn());
    // Emptied by the logout handler connected in init.
    QCOMPARE(m_entries.size(), 0);
    QVERIFY(m_session->albums().isEmpty());
    QCOMPARE(m_session->userId(), -1);
    QCOMPARE(m_session->userName(), QString());
    QCOMPARE(m_session->currentAlbumId(), u"/"_s);

    // Logging in again through the dialog refills the chooser from its list.
    QDialog *shown = nullptr;
    // The next modal widget, the login dialog that loginOrLogout opens while logged out, gets the
    // member's name and password typed in and its login button clicked.
    vlModalDriver answers;
    answers.whenModal([&](QWidget *modal) {
        shown = qobject_cast<QDialog *>(modal);
        vlSiteTestKit::typeText(shown->findChild<QLineEdit *>(u"edit_name"_s), member());
        vlSiteTestKit::typeText(shown->findChild<QLineEdit *>(u"edit_password"_s), memberPassword());
        vlModalDriver::clickButton(shown, u"btnLogin"_s);
    });
    m_session->loginOrLogout();
    QVERIFY(shown);
    // Checked right after the call, so logging in through the dialog, and loading the album list,
    // are complete before loginOrLogout returns.
    QVERIFY(m_session->isLoggedIn());
    // Counts are 0 because no photos were added to the new albums.
    QCOMPARE(m_entries, QStringList({u"Trip(0P)"_s, u"Home(0P)"_s}));
    QCOMPARE(m_session->currentAlbum(), 0);
    QCOMPARE(m_session->userName(), member());
}

void tst_vlSession::storageAccount_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("bucket");
    // A null body means no fault is injected and the server's own account reply is used.
    QTest::newRow("stand-in's account") << QString() << u"velmora-photos"_s;
    // CR and LF are removed before the reply is split on the separator, so "a", "b" and "c" become
    // three fields: the bucket is "a" and the password is "c".
    QTest::newRow("line breaks removed") << u"a/\\/b/\\/\r\nc"_s << u"a"_s;
    // Two fields are not enough: the reply is rejected, and an empty expected bucket marks the
    // rows where nothing is stored.
    QTest::newRow("two parts: left empty") << u"a/\\/b"_s << QString();
    QTest::newRow("no separator") << u"abc"_s << QString();
}

void tst_vlSession::storageAccount()
{
    QFETCH(QString, body);
    QFETCH(QString, bucket);
    if (!body.isNull())
        QVERIFY(m_site->injectFault(u"userAndPwd.jsp"_s, u"body"_s, QUrlQuery({{u"body"_s, body}})) > 0);
    QSignalSpy changed(m_session.get(), &vlSession::sig_uploadInfoChanged);
    m_session->requestUploadInfo();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"userAndPwd.jsp"_s).size(), 1, 10000);
    // A rejected reply leaves uploadInfo empty and emits no sig_uploadInfoChanged. The short wait
    // lets the reply be handled before this is checked.
    if (bucket.isEmpty()) {
        QTest::qWait(200);
        QVERIFY(m_session->uploadInfo().isEmpty());
        QCOMPARE(changed.count(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
        QCOMPARE(m_session->uploadInfo().bucket, bucket);
        if (body.isNull()) {
            QCOMPARE(m_session->uploadInfo().operatorName, u"velmora"_s);
            QCOMPARE(m_session->uploadInfo().password, u"operator-secret"_s);
        } else {
            QCOMPARE(m_session->uploadInfo().password, u"c"_s);
        }
    }
}

void tst_vlSession::slowAlbumListOvertakenByNewerOne()
{
    saveCredentials(u"1"_s, member(), memberPassword());
    // The list of the first request arrives late; a second request is answered at once.
    QVERIFY(m_site->injectFault(u"albumlist.jsp"_s, u"body"_s,
                                QUrlQuery({{u"body"_s, u"[/begin/]1/\\/Old/\\/1/\\/d<br/>[/end/]"_s},
                                           {u"delay"_s, u"600"_s}}))
            > 0);
    QVERIFY(m_site->injectFault(u"albumlist.jsp"_s, u"body"_s,
                                QUrlQuery({{u"body"_s, u"[/begin/]2/\\/New/\\/2/\\/d<br/>[/end/]"_s}}))
            > 0);
    m_session->loadSettings();
    QVERIFY(waitLoggedIn(true));
    // The first request has to reach the server before the second is sent, so the second really is
    // the newer one.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"albumlist.jsp"_s).size(), 1, 10000);
    m_session->requestAlbumList();
    QTRY_COMPARE_WITH_TIMEOUT(m_entries, QStringList({u"New(2P)"_s}), 10000);
    // Long after the slow reply's time: still the newer list.
    QTest::qWait(900);
    QCOMPARE(m_entries, QStringList({u"New(2P)"_s}));
    // The chosen album also comes from the newer list, not from the late one.
    QCOMPARE(m_session->currentAlbumId(), u"2"_s);
}

void tst_vlSession::createAlbumNeedsLogin()
{
    QString shown;
    vlModalDriver answers;
    // The next message box is dismissed with Escape, and its text is stored in shown.
    answers.answerMessageBox(u"Escape"_s, &shown);
    m_session->createAlbum();
    QCOMPARE(shown, u"Please login!"_s);
    // Without a login, not even the category list for the album dialog is requested.
    QCOMPARE(m_site->requestsTo(u"albumTag.jsp"_s).size(), 0);
}

// A created album joins the chooser under its name alone (the site has not
// counted it yet) and becomes the chosen one.
void tst_vlSession::createdAlbumIsAnnouncedAndChosen()
{
    saveCredentials(u"1"_s, member(), memberPassword());
    QSignalSpy listed(m_session.get(), &vlSession::sig_albumsChanged);
    m_session->loadSettings();
    QVERIFY(waitLoggedIn(true));
    // Waiting for the first list means the counts checked later reflect createAlbum alone.
    QTRY_COMPARE_WITH_TIMEOUT(listed.count(), 1, 10000);
    QSignalSpy added(m_session.get(), &vlSession::sig_albumAdded);

    bool filled = false;
    vlModalDriver answers;
    answers.whenModal([&](QWidget *modal) {
        // The category combo box fills only after its request returns, so typing waits until it
        // has entries.
        QTRY_VERIFY(modal->findChild<QComboBox *>(u"cbxCag"_s)->count() > 0);
        vlSiteTestKit::typeText(modal->findChild<QLineEdit *>(u"edit_name"_s), u"Trip"_s);
        filled = vlModalDriver::clickButton(modal, u"btnOK"_s);
    });
    m_session->createAlbum();
    QVERIFY(filled);
    QCOMPARE(added.count(), 1);
    QCOMPARE(listed.count(), 1); // added to the list, not a new list
    QCOMPARE(m_entries, QStringList({u"Trip"_s}));
    QCOMPARE(m_session->currentAlbum(), 0);
    QCOMPARE(m_session->currentAlbumName(), u"Trip"_s);
    // The new album's id comes from the site's creation reply and is a positive number.
    QVERIFY(m_session->currentAlbumIdText().toLongLong() > 0);
}

void tst_vlSession::albumCountUpdateRefreshesEntry()
{
    QVERIFY(
        m_site->injectFault(
            u"albumlist.jsp"_s, u"body"_s,
            QUrlQuery({{u"body"_s, u"[/begin/]7/\\/Trip/\\/12/\\/d<br/>8/\\/Home/\\/3/\\/d<br/>[/end/]"_s}}))
        > 0);
    saveCredentials(u"1"_s, member(), memberPassword());
    m_session->loadSettings();
    QTRY_COMPARE_WITH_TIMEOUT(m_entries.size(), 2, 10000);
    // Raises the local count from 12 to 17. The reply of 0 that follows still leaves the entry at
    // Trip(12P), so a 0 reply does not refresh the entry from the local count.
    m_session->currentAlbumInfo()->count += 5;
    QVERIFY(m_site->injectFault(u"updateAlbumNum.jsp"_s, u"value"_s, QUrlQuery({{u"value"_s, u"0"_s}})) > 0);
    m_session->requestAlbumCountUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"updateAlbumNum.jsp"_s).size(), 1, 10000);
    QTest::qWait(200);
    QCOMPARE(m_entries.at(0), u"Trip(12P)"_s); // 0: nothing is updated
    QVERIFY(m_site->injectFault(u"updateAlbumNum.jsp"_s, u"value"_s, QUrlQuery({{u"value"_s, u"17"_s}})) > 0);
    m_session->requestAlbumCountUpdate();
    // A reply of 17 rewrites the first entry through sig_albumEntryChanged.
    QTRY_COMPARE_WITH_TIMEOUT(m_entries.at(0), u"Trip(17P)"_s, 10000);
    // The second update request names the chosen album, id 7.
    QCOMPARE(m_site->requestsTo(u"updateAlbumNum.jsp"_s).at(1).toObject().value(u"query"_s).toString(),
             u"albumid=7"_s);
}

// A slow automatic login of the saved member must not overwrite the member who
// signed in through the dialog meanwhile.
void tst_vlSession::manualLoginDropsPendingAutomaticLogin()
{
    const QString other = u"other@example.com"_s, otherPassword = u"other-password"_s;
    vlDevSite::Options options = m_site->options();
    // The members get ids 1 and 2 in list order; the dialog login is expected to yield userId 2.
    options.members = {member() + u':' + memberPassword(), other + u':' + otherPassword};
    m_site->setOptions(options);
    QVERIFY(m_site->restart());
    const QString base = u"http://"_s + m_site->host() + u"/uploadClient/"_s;
    // One album for each member, so the chooser shows whose list was loaded.
    QVERIFY(!vlSiteTestKit::fetch(vlSiteProtocol::createAlbumUrl(base, u"Saved"_s, QString(), true, 1, 1))
                 .startsWith("0"));
    QVERIFY(!vlSiteTestKit::fetch(vlSiteProtocol::createAlbumUrl(base, u"Typed"_s, QString(), true, 2, 1))
                 .startsWith("0"));

    // The automatic login's answer comes late.
    QVERIFY(m_site->injectFault(u"login.jsp"_s, u"delay"_s, QUrlQuery({{u"delay"_s, u"1500"_s}})) > 0);
    saveCredentials(u"1"_s, member(), memberPassword());
    m_session->loadSettings();
    // The automatic login request is out, but its answer is held back, so the session is not yet
    // logged in.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"login.jsp"_s).size(), 1, 10000);
    QVERIFY(!m_session->isLoggedIn());

    vlModalDriver answers;
    answers.whenModal([&](QWidget *modal) {
        vlSiteTestKit::typeText(modal->findChild<QLineEdit *>(u"edit_name"_s), other);
        vlSiteTestKit::typeText(modal->findChild<QLineEdit *>(u"edit_password"_s), otherPassword);
        vlModalDriver::clickButton(modal, u"btnLogin"_s);
    });
    // The dialog login finishes while the automatic one is still waiting for its answer.
    m_session->loginOrLogout();
    QVERIFY(m_session->isLoggedIn());
    QCOMPARE(m_session->userId(), 2);
    QCOMPARE(m_entries, QStringList({u"Typed(0P)"_s}));

    // Past the time the saved member's answer would have come: nothing changed.
    QTest::qWait(2000);
    QCOMPARE(m_session->userId(), 2);
    QCOMPARE(m_session->userName(), other);
    QCOMPARE(m_entries, QStringList({u"Typed(0P)"_s}));
    // No album list was ever requested for user 1, so the late answer was dropped before it could
    // trigger one.
    for (const QJsonValue &request : m_site->requestsTo(u"albumlist.jsp"_s))
        QVERIFY(!request.toObject().value(u"query"_s).toString().contains(u"userid=1"_s));
}

// The storage account is asked for again at login while it is still unknown
// (the request at start-up failed), never while it is known.
void tst_vlSession::storageAccountAskedAgainAtLogin()
{
    // The first account request fails at the server.
    QVERIFY(m_site->injectFault(u"userAndPwd.jsp"_s, u"fail"_s) > 0);
    m_session->requestUploadInfo();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"userAndPwd.jsp"_s).size(), 1, 10000);
    // The failed request must be fully finished before the login, or it would still count as
    // pending.
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->isRequestingUploadInfo(), 10000);
    QVERIFY(m_session->uploadInfo().isEmpty());

    saveCredentials(u"1"_s, member(), memberPassword());
    m_session->loadSettings();
    QVERIFY(waitLoggedIn(true));
    QTRY_COMPARE_WITH_TIMEOUT(m_session->uploadInfo().bucket, u"velmora-photos"_s, 10000);
    // One request at start-up and one at login.
    QCOMPARE(m_site->requestsTo(u"userAndPwd.jsp"_s).size(), 2);

    // Known now: a login through the dialog does not ask again.
    m_session->loginOrLogout();
    vlModalDriver answers;
    answers.whenModal([&](QWidget *modal) {
        vlSiteTestKit::typeText(modal->findChild<QLineEdit *>(u"edit_name"_s), member());
        vlSiteTestKit::typeText(modal->findChild<QLineEdit *>(u"edit_password"_s), memberPassword());
        vlModalDriver::clickButton(modal, u"btnLogin"_s);
    });
    m_session->loginOrLogout();
    QVERIFY(m_session->isLoggedIn());
    // With the account known, this starts no request: nothing is pending right after the call, and
    // the server count stays at 2.
    m_session->ensureUploadInfo();
    QVERIFY(!m_session->isRequestingUploadInfo());
    QCOMPARE(m_site->requestsTo(u"userAndPwd.jsp"_s).size(), 2);
}

void tst_vlSession::plainSiteAskedOnceBeforePasswordLeaves_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("agreed") << true;
    QTest::newRow("declined") << false;
}

// A saved password for a site reached over plain HTTP: before the first
// automatic login the member is asked, nothing is sent until then, and the
// answer holds for the next start.
void tst_vlSession::plainSiteAskedOnceBeforePasswordLeaves()
{
    QFETCH(bool, agree);
    saveCredentials(u"1"_s, member(), vlProtectedPassword::protect(u"secret"_s));
    // Clears the agreement that saveCredentials stored, so the session has to ask before sending
    // the password.
    vlIniParser(vlIniParser::systemIniPath()).writeString(u"user.info"_s, u"plainSiteAgreed"_s, QString());
    QStringList asked;
    QTimer answer;
    // Every 5 ms, if a vlMessageBox is the active modal widget, its label is recorded and it is
    // answered through its OK or Cancel slot, according to the row.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<vlMessageBox *>(QApplication::activeModalWidget())) {
            asked.append(box->findChild<QLabel *>(u"label"_s)->text());
            // The password has not left while the question is on screen.
            QCOMPARE(m_site->requestsTo(u"login.jsp"_s).size(), 0); // nothing has left yet
            agree ? box->on_btnOK_clicked() : box->on_btnCancel_clicked();
        }
    });
    answer.start(5);
    // Two starts of the program: asked at the first only.
    for (int start = 0; start < 2; ++start) {
        m_session->loadSettings();
        // Checked right after loadSettings returns, so the question is asked within that call.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.at(0).contains(u"without encryption"_s), qPrintable(asked.at(0)));
        if (agree) {
            // Agreed: each start sends one login.
            QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(u"login.jsp"_s).size(), start + 1, 10000);
        } else {
            // Declined: one pass of the event loop, after which no login has been sent and the
            // session is still logged out.
            QTest::qWait(0);
            QCOMPARE(m_site->requestsTo(u"login.jsp"_s).size(), 0);
            QVERIFY(!m_session->isLoggedIn());
        }
    }
}

// The test runs with a full QApplication, as the session opens dialogs and message boxes.
QTEST_MAIN(tst_vlSession)
#include "tst_vlSession.moc"
