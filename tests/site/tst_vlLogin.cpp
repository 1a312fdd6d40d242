/*
 * Tests the login dialog against one development site started for the whole run, whose members are
 * given as "email:password" pairs. Before each test a fresh work directory is made, the settings
 * point "siteHost" at the site's plain host, and the site's injected faults and recorded requests
 * are cleared, because the site outlives every test. Tests drive the dialog inside
 * vlSiteTestKit::runModal, typing into fields, pressing buttons and answering message boxes
 * through a vlModalDriver registered before the click that raises them. Outcomes are checked three
 * ways: the dialog's result and accessors, the requests the site recorded, and the "user.info"
 * settings read back with "<absent>" marking a missing key.
 */
#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"
#include "app/vlSecretStore.h"
#include "site/vlLogin.h"
#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"
#include "support/vlDevSite.h"
#include "support/vlModalDriver.h"
#include "support/vlTestWorkDir.h"
#include "vlSiteTestKit.h"
#include "widgets/vlClickLabel.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlTitleBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The member most tests sign in as; it is registered on the site in initTestCase.
const QString memberEmail = u"tester@example.com"_s;
const QString memberPassword = u"tester-password"_s;
// Every character the URL would otherwise garble, and some Chinese.
const QString oddEmail = u"odd+one@example.com"_s;
// Holds '&', '#', '+', '%', ' ' and '=', which would split or corrupt a query string unless each
// is percent-encoded; oddPasswordArrivesUnchanged checks the exact encoded query that reaches the
// site.
const QString oddPassword = u"a&b#c+d%e f=中文"_s;
} // namespace

// Records the pages the dialog hands to the desktop's browser.
class vlUrlCatcher : public QObject
{
    Q_OBJECT
public:
    // One entry per call of open, in call order; recoveryPage expects exactly one.
    QList<QUrl> urls;
public slots:
    // Called by QDesktopServices through the slot name "open" given in recoveryPage, so the name
    // and the single QUrl parameter must stay as they are.
    void open(const QUrl &url) { urls.append(url); }
};

class tst_vlLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void refusedCharacters_data();
    void refusedCharacters();
    void checks_data();
    void checks();
    void wrongPassword();
    void success_data();
    void success();
    void oddPasswordArrivesUnchanged();
    void plainPasswordInFileStillLogsIn();
    void noAnswerKeepsDialogOpen_data();
    void noAnswerKeepsDialogOpen();
    void timeoutEndsRequest();
    void cancelAbandonsPendingLogin();
    void secondLoginReplacesFirst();
    void recoveryPage();

private:
    vlLogin *openAndType(vlLogin &dialog, const QString &email, const QString &password);
    QString settings(const QString &key) const;

    // Holds the key file set in initTestCase; it lasts as long as the test object, so a password
    // protected in one test can still be revealed in a later one.
    QTemporaryDir m_keyDir;
    // Shared by every test, which is why init clears its faults and request log instead of
    // starting a new site.
    std::unique_ptr<vlDevSite> m_site;
    // Recreated in init before the settings are written and destroyed in cleanup; readFile is used
    // to look at the raw settings file.
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlLogin::initTestCase()
{
    // Set once, before any dialog can save a password, so every protected password in the run
    // depends on the key file in m_keyDir.
    vlSecretStore::setSecretServiceEnabled(false);
    vlSecretStore::setKeyFilePath(m_keyDir.filePath(u"secret.key"_s));

    vlDevSite::Options options;
    // The second member is used by oddPasswordArrivesUnchanged, plainPasswordInFileStillLogsIn and
    // secondLoginReplacesFirst.
    options.members = {memberEmail + u":"_s + memberPassword, oddEmail + u":"_s + oddPassword};
    m_site = std::make_unique<vlDevSite>(options);
    // A failure here in initTestCase stops the whole run, since no test can reach the site without
    // it.
    QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
}

void tst_vlLogin::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    // The host is written without a scheme, so every test here talks plain HTTP; form relies on
    // this for its title text.
    vlIniParser(vlIniParser::systemIniPath()).writeString(u"server"_s, u"siteHost"_s, m_site->host());
    // A fault injected with a count of -1 would otherwise carry on into the next test.
    QVERIFY(m_site->clearFaults());
    QVERIFY(m_site->resetRequests());
}

void tst_vlLogin::cleanup()
{
    // Back to 0 so the 300 ms of timeoutEndsRequest cannot shorten later tests; cleanup still runs
    // when that test fails.
    vlSiteProtocol::setRequestTimeout(0);
    m_dir.reset();
}

QString tst_vlLogin::settings(const QString &key) const
{
    // The "<absent>" default tells a key never written apart from one written empty; the unticked
    // row of success expects empty strings, not "<absent>".
    return vlIniParser(vlIniParser::systemIniPath()).readString(u"user.info"_s, key, u"<absent>"_s);
}

vlLogin *tst_vlLogin::openAndType(vlLogin &dialog, const QString &email, const QString &password)
{
    // Typed as keystrokes, so the fields' character filtering applies just as it does for a user;
    // callers ignore the returned pointer.
    vlSiteTestKit::typeText(dialog.findChild<QLineEdit *>(u"edit_name"_s), email);
    vlSiteTestKit::typeText(dialog.findChild<QLineEdit *>(u"edit_password"_s), password);
    return &dialog;
}

void tst_vlLogin::form()
{
    vlLogin dialog;
    QCOMPARE(dialog.objectName(), u"vlLoginClass"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The dialog is fixed at this size; the pixel checks at the end of form depend on it.
    QCOMPARE(dialog.size(), QSize(451, 228));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);

    auto *title = dialog.findChild<vlTitleBar *>(u"title"_s);
    QVERIFY(title);
    QCOMPARE(title->height(), 30);
    // Two pixels narrower than the dialog.
    QCOMPARE(title->width(), dialog.width() - 2);
    // The stand-in is reached over plain HTTP: the dialog says so in words.
    QCOMPARE(title->title(), u"Not encrypted: your password is sent readable to this site"_s);
    QCOMPARE(title->background(), QColor(25, 164, 223));
    QVERIFY(title->closeButton()->isVisible());
    QVERIFY(!title->minButton()->isVisible());
    QVERIFY(!title->maxButton()->isVisible());

    auto *autoLogin = dialog.findChild<QCheckBox *>(u"cbx_autoLogin"_s);
    QVERIFY(autoLogin);
    QVERIFY(autoLogin->isChecked());
    QCOMPARE(autoLogin->text(), u"autoLogin"_s);

    // Both buttons share the same size and pointing-hand cursor; only their names and texts
    // differ.
    for (const auto &[name, text] : {std::pair {u"btnLogin"_s, u"Login"_s}, {u"btnCancel"_s, u"Cancel"_s}}) {
        auto *button = dialog.findChild<vlPushButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->size(), QSize(85, 25));
        QCOMPARE(button->text(), text);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
    auto *name = dialog.findChild<QLineEdit *>(u"edit_name"_s);
    auto *password = dialog.findChild<QLineEdit *>(u"edit_password"_s);
    QVERIFY(name && password);
    QCOMPARE(name->size(), QSize(180, 30));
    QCOMPARE(password->size(), QSize(180, 30));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(name->echoMode(), QLineEdit::Normal);
    QCOMPARE(dialog.findChild<QLabel *>(u"label_3"_s)->text(), u"Here is your email registed in tavrel"_s);
    QCOMPARE(dialog.findChild<QLabel *>(u"label_4"_s)->text(), u"forget "_s);

    auto *link = dialog.findChild<vlClickLabel *>(u"lbl_getPassword"_s);
    QVERIFY(link);
    QCOMPARE(link->text(), u"Click Here"_s);
    QCOMPARE(link->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(link->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(106, 104, 100));
    QVERIFY(link->font().underline());
    QVERIFY(!link->font().bold());
    QCOMPARE(link->font().pointSize(), 9);
    QCOMPARE(link->font().family(), u"宋体"_s);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    // The area below the title bar is painted in the dialog's light blue.
    const QImage shot = dialog.grab().toImage();
    // (5, 35) lies just below the 30-pixel title bar.
    QCOMPARE(QColor(shot.pixel(5, 35)), QColor(235, 240, 247));
    // Two pixels in from the bottom-right corner, so still inside the painted area.
    QCOMPARE(QColor(shot.pixel(dialog.width() - 2, dialog.height() - 2)), QColor(235, 240, 247));
}

void tst_vlLogin::refusedCharacters_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("e-mail") << u"edit_name"_s;
    QTest::newRow("password") << u"edit_password"_s;
}

void tst_vlLogin::refusedCharacters()
{
    QFETCH(QString, field);
    vlLogin dialog;
    dialog.show();
    auto *edit = dialog.findChild<QLineEdit *>(field);
    vlSiteTestKit::typeText(edit, u"a\\b/c:d*e?f\"g<h>i|j.k@l&m中"_s);
    QCOMPARE(edit->text(), u"abcdefghij.k@l&m中"_s);
    // Enter takes no character either: it presses Login, whose check of the
    // other, empty field speaks.
    vlModalDriver answers;
    bool asked = false;
    answers.whenModal(
        [&](QWidget *box) {
            asked = true;
            vlModalDriver::clickButton(box, u"btnOK"_s);
        },
        10000, &dialog);
    // Return never reaches the text; asked turns true only if a message box was raised, and with
    // the other field empty that box is an empty-field notice.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(asked);
    QCOMPARE(edit->text(), u"abcdefghij.k@l&m中"_s);
}

void tst_vlLogin::checks_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("nameSelected");

    // The rows fix the order of the checks: an empty e-mail comes first, then the '@' check, then
    // the empty password.
    QTest::newRow("empty e-mail") << QString() << u"x"_s << u"Please enter you Email!"_s << false;
    QTest::newRow("empty e-mail and password")
        << QString() << QString() << u"Please enter you Email!"_s << false;
    // A missing '@' or one in first place fails the e-mail check, and the e-mail field is then
    // selected and focused.
    QTest::newRow("no at sign") << u"tester.example.com"_s << u"x"_s << u"User name error!"_s << true;
    QTest::newRow("at sign first") << u"@example.com"_s << u"x"_s << u"User name error!"_s << true;
    // The e-mail check wins even though the password is empty too.
    QTest::newRow("at sign first, before the password check")
        << u"@example.com"_s << QString() << u"User name error!"_s << true;
    QTest::newRow("empty password") << memberEmail << QString() << u"Please enter you password!"_s << false;
    // Only '@' in first place or no '@' at all is refused; "tester@" goes on to the password
    // check.
    QTest::newRow("at sign last passes the e-mail check")
        << u"tester@"_s << QString() << u"Please enter you password!"_s << false;
}

void tst_vlLogin::checks()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(bool, nameSelected);

    vlLogin dialog;
    QString shown;
    bool selected = false;
    bool nameFocused = false;
    vlModalDriver answers;
    // runModal returns the dialog's exec result, which is compared with QDialog codes below.
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        openAndType(dialog, email, password);
        // The message box is answered from inside the click; then look at
        // the fields and leave.
        answers.whenModal(
            [&](QWidget *box) {
                shown = box->findChild<QLabel *>(u"label"_s)->text();
                QCOMPARE(box->findChild<vlTitleBar *>()->title(), u"Tips"_s);
                vlModalDriver::clickButton(box, u"btnOK"_s);
            },
            10000, &dialog);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
        auto *name = dialog.findChild<QLineEdit *>(u"edit_name"_s);
        // The non-empty test keeps an empty field from counting as fully selected, since an empty
        // selection equals an empty text.
        selected = !name->text().isEmpty() && name->selectedText() == name->text();
        nameFocused = dialog.focusWidget() == name;
        // Cancel ends the modal loop with Rejected, which lets runModal return.
        vlModalDriver::clickButton(&dialog, u"btnCancel"_s);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(shown, message);
    QCOMPARE(selected, nameSelected);
    if (nameSelected)
        QVERIFY(nameFocused);
    // Every check fails before any request is made, so the site never saw a login.
    QCOMPARE(m_site->requestsTo(u"login.jsp"_s).size(), 0);
    QVERIFY(!QFile::exists(vlIniParser::systemIniPath()) || settings(u"username"_s) == u"<absent>"_s);
}

void tst_vlLogin::wrongPassword()
{
    vlLogin dialog;
    QString shown;
    vlModalDriver answers;
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        openAndType(dialog, memberEmail, u"not-the-password"_s);
        answers.whenModal(
            [&](QWidget *box) {
                shown = box->findChild<QLabel *>(u"label"_s)->text();
                vlModalDriver::clickButton(box, u"btnOK"_s);
                // Back in the dialog, which stays open until cancelled.
                QTimer::singleShot(0, &dialog, [&] {
                    QVERIFY(dialog.isVisible());
                    vlModalDriver::clickButton(&dialog, u"btnCancel"_s);
                });
            },
            10000, &dialog);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(shown, u"You account or password may be error!"_s);
    // The wrong password reached the site once but led to no album list, and nothing was saved.
    QCOMPARE(m_site->requestsTo(u"login.jsp"_s).size(), 1);
    QCOMPARE(m_site->requestsTo(u"albumlist.jsp"_s).size(), 0);
    QCOMPARE(settings(u"username"_s), u"<absent>"_s);
    QCOMPARE(settings(u"password"_s), u"<absent>"_s);
}

void tst_vlLogin::success_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("automatic login ticked") << true;
    QTest::newRow("automatic login unticked") << false;
}

void tst_vlLogin::success()
{
    QFETCH(bool, ticked);

    // Leftovers of an earlier sign-in, which an unticked box must clear.
    vlIniParser ini(vlIniParser::systemIniPath());
    // These stand in the settings before the dialog opens; the unticked row checks the raw file no
    // longer contains "earlier".
    ini.writeString(u"user.info"_s, u"username"_s, u"earlier@example.com"_s);
    ini.writeString(u"user.info"_s, u"password"_s, u"earlier-password"_s);
    ini.writeBool(u"user.info"_s, u"autologin"_s, true);

    // Two albums of the member, made on the site beforehand.
    const QJsonArray members = m_site->members();
    // The member's id comes from the site's own member list, so the dialog's userId can be checked
    // against it.
    qint64 memberId = -1;
    for (const QJsonValue &m : members) {
        if (m.toObject().value(u"email"_s).toString() == memberEmail)
            memberId = m.toObject().value(u"id"_s).toInteger();
    }
    QVERIFY(memberId > 0);
    const QString base = vlSiteProtocol::siteBaseUrl();
    // The site lives across both rows, so each row uses its own suffix; the same names twice would
    // not be Created the second time.
    const QString tag = ticked ? u"a"_s : u"b"_s; // album names are unique per member
    for (const QString &name : {u"Trip "_s + tag, u"家 "_s + tag}) {
        // The albums are made by fetching the create-album URL directly, without the dialog.
        const auto created = vlSiteReply::createdAlbum(vlSiteReply::replyText(vlSiteTestKit::fetch(
            vlSiteProtocol::createAlbumUrl(base, name, QString(), true, qint32(memberId), 1))));
        QCOMPARE(int(created.outcome), int(vlSiteReply::CreatedAlbum::Created));
    }
    const QJsonArray siteAlbums = m_site->albums(memberId);
    // At least 2, since the first row's albums are still there when the second row runs and the
    // site then holds 4.
    QVERIFY(siteAlbums.size() >= 2);

    vlLogin dialog;
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        openAndType(dialog, memberEmail, memberPassword);
        auto *box = dialog.findChild<QCheckBox *>(u"cbx_autoLogin"_s);
        // The box starts ticked, as form checks, so only the unticked row clicks it; x = 5 aims at
        // the indicator on the left.
        if (box->isChecked() != ticked)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
        // The controls are free again while the request is under way.
        QVERIFY(dialog.findChild<vlPushButton *>(u"btnLogin"_s)->isEnabled());
        QVERIFY(dialog.findChild<QLineEdit *>(u"edit_name"_s)->isEnabled());
    });
    QCOMPARE(result, int(QDialog::Accepted));

    QCOMPARE(dialog.userId(), qint32(memberId));
    QCOMPARE(dialog.email(), memberEmail);
    QCOMPARE(dialog.password(), memberPassword);
    QCOMPARE(dialog.host(), m_site->host());
    QCOMPARE(dialog.albums().size(), siteAlbums.size());
    for (const QJsonValue &v : siteAlbums) {
        const QJsonObject a = v.toObject();
        // Albums are matched by id, so the order of dialog.albums() does not matter.
        const auto found
            = std::find_if(dialog.albums().cbegin(), dialog.albums().cend(),
                           [&](const AlbumInfo &album) { return album.id == a.value(u"id"_s).toInt(); });
        QVERIFY(found != dialog.albums().cend());
        QCOMPARE(found->name, a.value(u"name"_s).toString());
        QCOMPARE(found->count, a.value(u"count"_s).toInt());
        QCOMPARE(found->dateStr, a.value(u"dateStr"_s).toString());
        QVERIFY(!found->dateStr.isEmpty());
    }

    const QJsonArray listRequests = m_site->requestsTo(u"albumlist.jsp"_s);
    QCOMPARE(listRequests.size(), 1);
    // One album list request, asking only for this member's id.
    QCOMPARE(listRequests.at(0).toObject().value(u"query"_s).toString(),
             u"userid="_s + QString::number(memberId));

    const QByteArray file = m_dir->readFile(vlIniParser::systemIniPath());
    // Not even the ticked row may leave the password readable in the file; it is stored protected,
    // as checked just below.
    QVERIFY(!file.contains(memberPassword.toUtf8()));
    if (ticked) {
        QCOMPARE(settings(u"username"_s), memberEmail);
        const QString stored = settings(u"password"_s);
        QVERIFY(vlProtectedPassword::isProtected(stored));
        QCOMPARE(vlProtectedPassword::reveal(stored), memberPassword);
        // The flag is stored as "1" or "0".
        QCOMPARE(settings(u"autologin"_s), u"1"_s);
    } else {
        QCOMPARE(settings(u"username"_s), QString());
        QCOMPARE(settings(u"password"_s), QString());
        QCOMPARE(settings(u"autologin"_s), u"0"_s);
        QVERIFY(!file.contains("earlier"));
    }
    // No reply is left behind.
    QTRY_VERIFY(dialog.findChildren<QNetworkReply *>().isEmpty());
}

void tst_vlLogin::oddPasswordArrivesUnchanged()
{
    vlLogin dialog;
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        openAndType(dialog, oddEmail, oddPassword);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
    });
    // The stand-in signs the member in only when both arrive exactly as typed.
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.password(), oddPassword);
    const QJsonArray logins = m_site->requestsTo(u"login.jsp"_s);
    QCOMPARE(logins.size(), 1);
    // Each reserved character is percent-encoded, '+' as %2B, '&' as %26, the space as %20 and the
    // Chinese text as its UTF-8 bytes; the site signs in only when it decodes back the registered
    // values.
    QCOMPARE(logins.at(0).toObject().value(u"query"_s).toString(),
             u"username=odd%2Bone%40example.com&password=a%26b%23c%2Bd%25e%20f%3D%E4%B8%AD%E6%96%87"_s);
    // Automatic login is ticked by default, so the password was saved protected, and reveal gives
    // it back exactly.
    QCOMPARE(vlProtectedPassword::reveal(settings(u"password"_s)), oddPassword);
}

void tst_vlLogin::plainPasswordInFileStillLogsIn()
{
    // A password saved in the clear (by hand, or by an older version) is
    // taken as it is when the settings are read ...
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.writeString(u"user.info"_s, u"username"_s, oddEmail);
    ini.writeString(u"user.info"_s, u"password"_s, oddPassword);
    // reveal gives an unprotected value back unchanged, which the comparison proves.
    const QString saved = vlProtectedPassword::reveal(ini.readString(u"user.info"_s, u"password"_s));
    QCOMPARE(saved, oddPassword);
    // The saved credentials are checked by fetching the login URL directly; markedValue yields the
    // member id only when the reply carries one.
    const QString text = vlSiteReply::replyText(vlSiteTestKit::fetch(vlSiteProtocol::loginUrl(
        vlSiteProtocol::siteBaseUrl(), ini.readString(u"user.info"_s, u"username"_s), saved)));
    const auto id = vlSiteReply::markedValue(text);
    QVERIFY(id);
    QVERIFY(*id > 0);

    // ... and the next sign-in with automatic login ticked protects it.
    vlLogin dialog;
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        openAndType(dialog, oddEmail, oddPassword);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The dialog signs in as the same member the direct fetch found.
    QCOMPARE(dialog.userId(), *id);
    QVERIFY(vlProtectedPassword::isProtected(settings(u"password"_s)));
    QVERIFY(!m_dir->readFile(vlIniParser::systemIniPath()).contains(oddPassword.toUtf8()));
}

void tst_vlLogin::noAnswerKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("value");

    // The site answers login with an empty body, a failure, a dropped connection or a non-positive
    // value; every row must leave the dialog open.
    QTest::newRow("login: empty body") << u"login.jsp"_s << u"empty"_s << QString();
    QTest::newRow("login: server error") << u"login.jsp"_s << u"fail"_s << QString();
    QTest::newRow("login: connection dropped") << u"login.jsp"_s << u"drop"_s << QString();
    QTest::newRow("login: value 0") << u"login.jsp"_s << u"value"_s << u"0"_s;
    QTest::newRow("login: value -2") << u"login.jsp"_s << u"value"_s << u"-2"_s;
    // The lowest 32-bit value, to show even the extreme negative id counts as no member.
    QTest::newRow("login: lowest value") << u"login.jsp"_s << u"value"_s << u"-2147483648"_s;
    QTest::newRow("album list: empty body") << u"albumlist.jsp"_s << u"empty"_s << QString();
    QTest::newRow("album list: connection dropped") << u"albumlist.jsp"_s << u"drop"_s << QString();
}

// A sign-in that gets no usable answer changes nothing and leaves the dialog
// open; pressing "Login" again then succeeds.
void tst_vlLogin::noAnswerKeepsDialogOpen()
{
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(QString, value);

    // Until cleared: the HTTP layer itself sends a GET again on a connection
    // closed before any answer.
    QUrlQuery params;
    params.addQueryItem(u"count"_s, u"-1"_s);
    if (!value.isEmpty())
        params.addQueryItem(u"value"_s, value);
    // injectFault returns a positive number when the fault is in place.
    QVERIFY(m_site->injectFault(target, action, params) > 0);

    vlLogin dialog;
    bool openAfterFailure = false;
    int listsBeforeRetry = -1;
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        openAndType(dialog, memberEmail, memberPassword);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
        // Wait for the failed exchange to end, then try again.
        QTRY_VERIFY(!m_site->requestsTo(target).isEmpty());
        QTRY_VERIFY(dialog.findChildren<QNetworkReply *>().isEmpty());
        // A shown dialog reports Rejected until it is accepted, so this checks the failure neither
        // closed nor accepted it.
        openAfterFailure = dialog.isVisible() && dialog.result() == QDialog::Rejected;
        listsBeforeRetry = int(m_site->requestsTo(u"albumlist.jsp"_s).size());
        // With the fault cleared the second click succeeds and ends the modal loop with Accepted.
        QVERIFY(m_site->clearFaults());
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
    });
    QVERIFY(openAfterFailure);
    QCOMPARE(result, int(QDialog::Accepted));
    // Value 0 names no member, so no album list was asked for it.
    if (target == u"login.jsp"_s)
        QCOMPARE(listsBeforeRetry, 0);
    else
        QVERIFY(listsBeforeRetry >= 1);
    // Only the successful retry wrote the settings.
    QCOMPARE(settings(u"username"_s), memberEmail);
}

void tst_vlLogin::timeoutEndsRequest()
{
    // A 300 ms timeout against a 5000 ms delay; the 4000 ms limits below lie under the delay, so
    // only the timeout can end the request in time.
    vlSiteProtocol::setRequestTimeout(300);
    QUrlQuery params;
    params.addQueryItem(u"delay"_s, u"5000"_s);
    QVERIFY(m_site->injectFault(u"login.jsp"_s, u"delay"_s, params) > 0);

    vlLogin dialog;
    QElapsedTimer clock;
    qint64 endedAfter = -1;
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        openAndType(dialog, memberEmail, memberPassword);
        // Started just before the click, so endedAfter measures from sending to the reply's
        // removal.
        clock.start();
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.findChildren<QNetworkReply *>().isEmpty(), 4000);
        endedAfter = clock.elapsed();
        vlModalDriver::clickButton(&dialog, u"btnCancel"_s);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY2(endedAfter >= 0 && endedAfter < 4000, qPrintable(QString::number(endedAfter)));
    QCOMPARE(settings(u"username"_s), u"<absent>"_s);
}

void tst_vlLogin::cancelAbandonsPendingLogin()
{
    QUrlQuery params;
    params.addQueryItem(u"delay"_s, u"800"_s);
    // The delay holds the album list answer back long enough to cancel while it is pending.
    QVERIFY(m_site->injectFault(u"albumlist.jsp"_s, u"delay"_s, params) > 0);

    vlLogin dialog;
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        openAndType(dialog, memberEmail, memberPassword);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
        // Cancel once the album list is on its way.
        QTRY_COMPARE(m_site->requestsTo(u"albumlist.jsp"_s).size(), 1);
        vlModalDriver::clickButton(&dialog, u"btnCancel"_s);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    // The pending reply was aborted and freed, so the site's late answer has
    // nowhere to go; nothing was saved.
    QTRY_VERIFY(dialog.findChildren<QNetworkReply *>().isEmpty());
    // Cancel's Rejected still stands once the late answer is due.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(settings(u"username"_s), u"<absent>"_s);
}

// Pressing "Login" again while the first sign-in is under way: the later one
// counts, with its own e-mail and password.
void tst_vlLogin::secondLoginReplacesFirst()
{
    QUrlQuery params;
    params.addQueryItem(u"delay"_s, u"600"_s);
    // The 600 ms delay keeps the first login pending while the second is typed and sent.
    QVERIFY(m_site->injectFault(u"login.jsp"_s, u"delay"_s, params) > 0);

    vlLogin dialog;
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        openAndType(dialog, memberEmail, memberPassword);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
        QTRY_COMPARE(m_site->requestsTo(u"login.jsp"_s).size(), 1);
        auto *name = dialog.findChild<QLineEdit *>(u"edit_name"_s);
        auto *password = dialog.findChild<QLineEdit *>(u"edit_password"_s);
        // Cleared first so that each field then holds only the odd member's value.
        name->clear();
        password->clear();
        openAndType(dialog, oddEmail, oddPassword);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.email(), oddEmail);
    QCOMPARE(settings(u"username"_s), oddEmail);
    // Only one sign-in went on to ask for an album list.
    QCOMPARE(m_site->requestsTo(u"albumlist.jsp"_s).size(), 1);
}

void tst_vlLogin::recoveryPage()
{
    vlUrlCatcher catcher;
    // Catches http pages instead of opening a browser; unset right after the click so later tests
    // and the short-lived catcher are not reached again.
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
    vlLogin dialog;
    dialog.show();
    auto *link = dialog.findChild<vlClickLabel *>(u"lbl_getPassword"_s);
    QTest::mouseClick(link, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(u"http"_s);
    QCOMPARE(catcher.urls.size(), 1);
    // The recovery page is on the site's own host, over plain HTTP.
    QCOMPARE(catcher.urls.at(0), QUrl(u"http://"_s + m_site->host() + u"/foundPassword.jsp"_s));
    // Clicking the link leaves the dialog open.
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(tst_vlLogin)
#include "tst_vlLogin.moc"
