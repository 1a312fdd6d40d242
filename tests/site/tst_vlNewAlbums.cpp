/*
 * Drives the new-album dialog against a local development site. It checks the dialog's layout, how
 * the name field filters input, how categories load, the create request it sends, and how it
 * reports refusals, network errors and timeouts. initTestCase starts the site once and finds the
 * test member's id. init gives each test a fresh work directory, writes the site host into the
 * system ini, and clears injected faults and logged requests, so request counts start from zero.
 * Tests inject faults on albumTag.jsp or creatAlbum.jsp before building a dialog, then read the
 * site's request log and stored albums to see what the dialog did.
 */
#include "app/vlIniParser.h"
#include "site/vlNewAlbums.h"
#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"
#include "support/vlDevSite.h"
#include "support/vlModalDriver.h"
#include "support/vlTestWorkDir.h"
#include "vlSiteTestKit.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlTitleBar.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Email of the site member the dialogs act for; initTestCase looks up its id and fails the run if
// no member has it.
const QString memberEmail = u"tester@example.com"_s;
// Separator placed between fields in the hand-made reply bodies below, both in the category list
// and in the refusal form.
const QString S = u"/\\/"_s;
} // namespace

class tst_vlNewAlbums : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void nameField_data();
    void nameField();
    void emptyNameOnlyFocuses();
    void categoriesFromSite();
    void categoryNumberIsPosition_data();
    void categoryNumberIsPosition();
    void noCategories_data();
    void noCategories();
    void created_data();
    void created();
    void refused();
    void networkErrorThenRetry_data();
    void networkErrorThenRetry();
    void timeoutIsNetworkError();
    void oneCreationAtATime();
    void cancelAbandonsPendingRequests();
    void destroyedWithRequestsUnderWay();

private:
    vlNewAlbums *makeDialog();
    int createWith(vlNewAlbums &dialog, const QString &name, int categoryIndex, bool isPublic,
                   const QString &note, QString *status = nullptr);
    QUrlQuery lastCreateQuery();

    // Started once for the whole run; only its faults and request log are reset per test, in init.
    std::unique_ptr<vlDevSite> m_site;
    std::unique_ptr<vlTestWorkDir> m_dir;
    // Stays -1 unless initTestCase finds the member, which the QVERIFY there enforces.
    qint32 m_memberId = -1;
    // Incremented before each use so created albums get distinct names, since refused() shows the
    // site turns down a repeated name.
    int m_serial = 0;
};

void tst_vlNewAlbums::initTestCase()
{
    m_site = std::make_unique<vlDevSite>();
    // If the site cannot start, the failure message carries the site's own error text.
    QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
    const QJsonArray members = m_site->members();
    // Every member is scanned; if the email appeared twice, the last match would win.
    for (const QJsonValue &m : members) {
        if (m.toObject().value(u"email"_s).toString() == memberEmail)
            m_memberId = m.toObject().value(u"id"_s).toInt();
    }
    QVERIFY(m_memberId > 0);
}

void tst_vlNewAlbums::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    // Written after the work directory exists, so each test starts with the system ini's
    // server/siteHost pointing at the running site.
    vlIniParser(vlIniParser::systemIniPath()).writeString(u"server"_s, u"siteHost"_s, m_site->host());
    // Drops faults left by the previous test and its logged requests, so checks like
    // requestsTo(...).size() count only this test's traffic.
    QVERIFY(m_site->clearFaults());
    QVERIFY(m_site->resetRequests());
}

void tst_vlNewAlbums::cleanup()
{
    // Puts the request timeout back after every test, undoing timeoutIsNetworkError's 300 ms limit
    // before the next test runs.
    vlSiteProtocol::setRequestTimeout(0);
    m_dir.reset();
}

vlNewAlbums *tst_vlNewAlbums::makeDialog()
{
    // The caller owns the returned dialog, and every test wraps it in a unique_ptr. Building it
    // already sends the category request, as categoriesFromSite sees without showing the dialog.
    return new vlNewAlbums(vlSiteProtocol::baseUrlForHost(m_site->host()), m_memberId);
}

QUrlQuery tst_vlNewAlbums::lastCreateQuery()
{
    // Takes the newest logged creatAlbum.jsp request and parses its query; with none sent, an
    // empty query makes queryItemValue return an empty string.
    const QJsonArray sent = m_site->requestsTo(u"creatAlbum.jsp"_s);
    if (sent.isEmpty())
        return QUrlQuery();
    return QUrlQuery(sent.last().toObject().value(u"query"_s).toString());
}

// Fills the form once the categories are in, presses OK and leaves the dialog
// open for `status` when the site does not accept; returns exec()'s result.
int tst_vlNewAlbums::createWith(vlNewAlbums &dialog, const QString &name, int categoryIndex, bool isPublic,
                                const QString &note, QString *status)
{
    return vlSiteTestKit::runModal(dialog, [&, name, categoryIndex, isPublic, note, status] {
        auto *categories = dialog.findChild<QComboBox *>(u"cbxCag"_s);
        // A negative index leaves the combo untouched, for tests where no categories load.
        // Otherwise it first waits until the asynchronously loaded list holds that index.
        if (categoryIndex >= 0) {
            QTRY_VERIFY(categories->count() > categoryIndex);
            categories->setCurrentIndex(categoryIndex);
        }
        vlSiteTestKit::typeText(dialog.findChild<QLineEdit *>(u"edit_name"_s), name);
        vlSiteTestKit::typeText(dialog.findChild<QPlainTextEdit *>(u"edit_desc"_s), note);
        auto *radio = dialog.findChild<QRadioButton *>(isPublic ? u"radioButton"_s : u"radioButton_2"_s);
        // Clicks at x 5 and mid-height, a point inside the button whatever the length of its text.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2));
        vlModalDriver::clickButton(&dialog, u"btnOK"_s);
        if (status) {
            auto *label = dialog.findChild<QLabel *>(u"lblStatus"_s);
            // The wait also ends if the dialog closed, so an unexpected acceptance stops the wait
            // instead of hanging until it times out; status then holds whatever the label shows.
            QTRY_VERIFY(!label->text().isEmpty() || !dialog.isVisible());
            *status = label->text();
            vlModalDriver::clickButton(&dialog, u"btnCancel"_s);
        }
    });
}

void tst_vlNewAlbums::form()
{
    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    QCOMPARE(dialog->objectName(), u"vlNewAlbumsClass"_s);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Size and frame flags are checked only once the window is exposed.
    QCOMPARE(dialog->size(), QSize(501, 362));
    QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);

    auto *title = dialog->findChild<vlTitleBar *>(u"title"_s);
    QCOMPARE(title->height(), 30);
    QCOMPARE(title->title(), u"Create New Albums"_s);
    QCOMPARE(title->background(), QColor(25, 164, 223));
    QVERIFY(title->closeButton()->isVisible());
    QVERIFY(!title->minButton()->isVisible());

    // All four labels must show these texts; label_4 is exempt from the 60x30 size check.
    const std::pair<const char *, const char *> labels[]
        = {{"label", "Album name:"}, {"label_3", "Cag:"}, {"label_2", "Descripte:"}, {"label_4", "Private:"}};
    for (const auto &[name, text] : labels) {
        auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY(label);
        QCOMPARE(label->text(), QString::fromLatin1(text));
        if (qstrcmp(name, "label_4") != 0)
            QCOMPARE(label->size(), QSize(60, 30));
    }
    auto *isPublic = dialog->findChild<QRadioButton *>(u"radioButton"_s);
    auto *isPrivate = dialog->findChild<QRadioButton *>(u"radioButton_2"_s);
    QCOMPARE(isPublic->text(), u"public"_s);
    QCOMPARE(isPrivate->text(), u"private"_s);
    QVERIFY(isPublic->isChecked());
    QVERIFY(!isPrivate->isChecked());
    QCOMPARE(isPublic->styleSheet(), u"QRadioButton { background-color:#EBF0F7;}"_s);
    QCOMPARE(dialog->findChild<QComboBox *>(u"cbxCag"_s)->styleSheet(),
             u"QComboBox { font: bold; font-size: 14px }"_s);
    QCOMPARE(dialog->findChild<QLineEdit *>(u"edit_name"_s)->maxLength(), 50);
    QVERIFY(dialog->findChild<QPlainTextEdit *>(u"edit_desc"_s));

    for (const auto &[name, text] : {std::pair {u"btnOK"_s, u"OK"_s}, {u"btnCancel"_s, u"Cancel"_s}}) {
        auto *button = dialog->findChild<vlPushButton *>(name);
        QCOMPARE(button->size(), QSize(85, 25));
        QCOMPARE(button->text(), text);
    }
    auto *status = dialog->findChild<QLabel *>(u"lblStatus"_s);
    QVERIFY(status->text().isEmpty());
    // Status text is red while active and grey while disabled.
    QCOMPARE(status->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(status->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(120, 120, 120));

    // The name field must take focus on show, without any click.
    QTRY_COMPARE(QApplication::focusWidget(), dialog->findChild<QLineEdit *>(u"edit_name"_s));
    const QImage shot = dialog->grab().toImage();
    // At x 5, y 35 the grab shows the colour 235,240,247 (#EBF0F7), the same colour as the radio
    // buttons' background, just below the 30-pixel title bar.
    QCOMPARE(QColor(shot.pixel(5, 35)), QColor(235, 240, 247));
}

void tst_vlNewAlbums::nameField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("refused characters") << u"a.b\\c/d:e*f?g\"h<i>j|k"_s << u"abcdefghijk"_s;
    QTest::newRow("spaces, ampersand, Chinese") << u"My & 旅行"_s << u"My & 旅行"_s;
    QTest::newRow("51st character") << QString(51, u'x') << QString(50, u'x');
}

void tst_vlNewAlbums::nameField()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    dialog->show();
    auto *edit = dialog->findChild<QLineEdit *>(u"edit_name"_s);
    vlSiteTestKit::typeText(edit, typed);
    QCOMPARE(edit->text(), kept);
}

void tst_vlNewAlbums::emptyNameOnlyFocuses()
{
    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    // Flags set inside the modal lambda are checked after exec() returns, because a failing
    // QVERIFY inside the lambda only leaves the lambda.
    bool focused = false;
    bool open = false;
    const int result = vlSiteTestKit::runModal(*dialog, [&] {
        auto *desc = dialog->findChild<QPlainTextEdit *>(u"edit_desc"_s);
        // Focus is moved to the description first, so focus coming back to the name field proves
        // OK moved it.
        desc->setFocus();
        vlModalDriver::clickButton(dialog.get(), u"btnOK"_s);
        QTRY_VERIFY(QApplication::focusWidget() == dialog->findChild<QLineEdit *>(u"edit_name"_s));
        focused = true;
        // OK with an empty name must neither close the dialog nor write a status message.
        open = dialog->isVisible() && dialog->findChild<QLabel *>(u"lblStatus"_s)->text().isEmpty();
        vlModalDriver::clickButton(dialog.get(), u"btnCancel"_s);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(focused);
    QVERIFY(open);
    // No creation request may reach the site.
    QCOMPARE(m_site->requestsTo(u"creatAlbum.jsp"_s).size(), 0);
}

void tst_vlNewAlbums::categoriesFromSite()
{
    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    auto *categories = dialog->findChild<QComboBox *>(u"cbxCag"_s);
    // Waits for at least five categories from the site's list; this also proves loading needs no
    // show().
    QTRY_VERIFY(categories->count() >= 5);
    // Each dialog asks for categories exactly once.
    QCOMPARE(m_site->requestsTo(u"albumTag.jsp"_s).size(), 1);
    // The names the site lists, in its order.
    const QStringList names = vlSiteReply::categories(vlSiteReply::replyText(
        vlSiteTestKit::fetch(vlSiteProtocol::albumTagUrl(vlSiteProtocol::siteBaseUrl()))));
    QCOMPARE(categories->count(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(categories->itemText(i), names.at(i));
    // The first category is preselected.
    QCOMPARE(categories->currentIndex(), 0);
}

void tst_vlNewAlbums::categoryNumberIsPosition_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("first") << 0;
    QTest::newRow("second") << 1;
    QTest::newRow("third") << 2;
}

void tst_vlNewAlbums::categoryNumberIsPosition()
{
    QFETCH(int, index);
    // Ids in field 0 that have nothing to do with the positions.
    QUrlQuery params;
    // Three entries whose first fields are 40, 7 and the non-number x; the combo must show only
    // the names Family, Travel and Pets.
    params.addQueryItem(u"body"_s,
                        u"[/begin/]40"_s + S + u"Family<br/>7"_s + S + u"Travel<br/>x"_s + S
                            + u"Pets<br/>[/end/]"_s);
    // A positive return is taken to mean the fault is in place.
    QVERIFY(m_site->injectFault(u"albumTag.jsp"_s, u"body"_s, params) > 0);

    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    const QString name = u"Position "_s + QString::number(++m_serial);
    QCOMPARE(createWith(*dialog, name, index, true, QString()), int(QDialog::Accepted));
    auto *categories = dialog->findChild<QComboBox *>(u"cbxCag"_s);
    QCOMPARE(categories->count(), 3);
    QCOMPARE(categories->itemText(index), (QStringList {u"Family"_s, u"Travel"_s, u"Pets"_s}.at(index)));
    // tagType is the 1-based combo position: picking index 1 (Travel) sends 2, not the 7 in that
    // entry's first field.
    QCOMPARE(lastCreateQuery().queryItemValue(u"tagType"_s), QString::number(index + 1));
}

void tst_vlNewAlbums::noCategories_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("empty body") << u"empty"_s;
    QTest::newRow("connection dropped") << u"drop"_s;
    QTest::newRow("server error") << u"fail"_s;
}

// Without categories the album can still be made, with category number 0.
void tst_vlNewAlbums::noCategories()
{
    QFETCH(QString, action);
    QUrlQuery params;
    // A count of -1 keeps the fault for every request until clearFaults.
    params.addQueryItem(u"count"_s, u"-1"_s);
    QVERIFY(m_site->injectFault(u"albumTag.jsp"_s, action, params) > 0);
    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    QTRY_VERIFY(!m_site->requestsTo(u"albumTag.jsp"_s).isEmpty());
    // Waits until no QNetworkReply remains among the dialog's children, so the failed reply is
    // finished before the empty combo is checked.
    QTRY_VERIFY(dialog->findChildren<QNetworkReply *>().isEmpty());
    QCOMPARE(dialog->findChild<QComboBox *>(u"cbxCag"_s)->count(), 0);
    QVERIFY(m_site->clearFaults());
    const QString name = u"No category "_s + QString::number(++m_serial);
    // Index -1 leaves the empty combo alone, and the request then carries tagType 0.
    QCOMPARE(createWith(*dialog, name, -1, true, QString()), int(QDialog::Accepted));
    QCOMPARE(lastCreateQuery().queryItemValue(u"tagType"_s), u"0"_s);
}

void tst_vlNewAlbums::created_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("isPublic");

    QTest::newRow("public") << u"Summer"_s << u"Beach & sun"_s << true;
    QTest::newRow("private, Chinese") << u"旅行 2011"_s << u"家人 #1 + 100%"_s << false;
    QTest::newRow("no description") << u"Plain"_s << QString() << true;
}

void tst_vlNewAlbums::created()
{
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(bool, isPublic);

    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    QCOMPARE(createWith(*dialog, name, 1, isPublic, note), int(QDialog::Accepted));

    const QUrlQuery sent = lastCreateQuery();
    // Exactly five query items, in this fixed key order.
    QCOMPARE(sent.queryItems(QUrl::FullyDecoded).size(), 5);
    QStringList keys;
    for (const auto &item : sent.queryItems())
        keys.append(item.first);
    QCOMPARE(keys, (QStringList {u"albumname"_s, u"note"_s, u"permitType"_s, u"userid"_s, u"tagType"_s}));
    // Name and note are compared fully decoded, so &, #, +, % and Chinese must survive URL
    // encoding and come back intact.
    QCOMPARE(sent.queryItemValue(u"albumname"_s, QUrl::FullyDecoded), name);
    QCOMPARE(sent.queryItemValue(u"note"_s, QUrl::FullyDecoded), note);
    // permitType is 1 for public and 2 for private, and the site stores the same number as permit.
    QCOMPARE(sent.queryItemValue(u"permitType"_s), isPublic ? u"1"_s : u"2"_s);
    QCOMPARE(sent.queryItemValue(u"userid"_s), QString::number(m_memberId));
    // Index 1 chosen in createWith becomes tagType 2 by the position rule.
    QCOMPARE(sent.queryItemValue(u"tagType"_s), u"2"_s);

    // The album as the site stored it.
    const QJsonArray albums = m_site->albums(m_memberId);
    QJsonObject stored;
    for (const QJsonValue &v : albums) {
        if (v.toObject().value(u"name"_s).toString() == name)
            stored = v.toObject();
    }
    QVERIFY(!stored.isEmpty());
    QCOMPARE(stored.value(u"note"_s).toString(), note);
    QCOMPARE(stored.value(u"permit"_s).toInt(), isPublic ? 1 : 2);

    QCOMPARE(dialog->albumName(), name);
    // The id and date the dialog exposes must equal what the site stored for the album.
    QCOMPARE(dialog->albumId(), stored.value(u"id"_s).toInt());
    QCOMPARE(dialog->dateStr(), stored.value(u"dateStr"_s).toString());
    const AlbumInfo album = dialog->album();
    QCOMPARE(album.name, name);
    QCOMPARE(album.id, dialog->albumId());
    // The album info reports the new album with a count of 0.
    QCOMPARE(album.count, 0);
    QCOMPARE(album.dateStr, dialog->dateStr());
    // After success no reply object stays among the dialog's children.
    QTRY_VERIFY(dialog->findChildren<QNetworkReply *>().isEmpty());
}

void tst_vlNewAlbums::refused()
{
    const QString name = u"Twice "_s + QString::number(++m_serial);
    {
        std::unique_ptr<vlNewAlbums> first(makeDialog());
        QCOMPARE(createWith(*first, name, 0, true, QString()), int(QDialog::Accepted));
    }
    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    QString status;
    QCOMPARE(createWith(*dialog, name, 0, true, QString(), &status), int(QDialog::Rejected));
    QCOMPARE(status, u"Create Albums failed!"_s);
    // albumId stays -1 when creation is refused.
    QCOMPARE(dialog->albumId(), -1);

    // The site's own refusal form: 0, separator, a date.
    QUrlQuery params;
    // A hand-made body of 0, the separator and a date is also reported as a refusal, even though
    // the name is fresh.
    params.addQueryItem(u"body"_s, u"0"_s + S + u"2011-05-02"_s);
    QVERIFY(m_site->injectFault(u"creatAlbum.jsp"_s, u"body"_s, params) > 0);
    std::unique_ptr<vlNewAlbums> again(makeDialog());
    status.clear();
    QCOMPARE(createWith(*again, u"Fresh "_s + QString::number(++m_serial), 0, true, QString(), &status),
             int(QDialog::Rejected));
    QCOMPARE(status, u"Create Albums failed!"_s);
}

void tst_vlNewAlbums::networkErrorThenRetry_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("connection dropped") << u"drop"_s;
    QTest::newRow("empty body") << u"empty"_s;
    QTest::newRow("server error page") << u"fail"_s;
}

// A failed creation says "Network error!" and leaves the dialog open; OK
// again then makes the album.
void tst_vlNewAlbums::networkErrorThenRetry()
{
    QFETCH(QString, action);
    // Until cleared: the HTTP layer itself sends a GET again on a connection
    // closed before any answer.
    QUrlQuery params;
    params.addQueryItem(u"count"_s, u"-1"_s);
    QVERIFY(m_site->injectFault(u"creatAlbum.jsp"_s, action, params) > 0);

    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    const QString name = u"Retry "_s + QString::number(++m_serial);
    QString status;
    // OK is pressed twice in one modal session: the first press fails under the fault, then faults
    // are cleared and the second press closes the dialog Accepted.
    const int result = vlSiteTestKit::runModal(*dialog, [&] {
        vlSiteTestKit::typeText(dialog->findChild<QLineEdit *>(u"edit_name"_s), name);
        vlModalDriver::clickButton(dialog.get(), u"btnOK"_s);
        auto *label = dialog->findChild<QLabel *>(u"lblStatus"_s);
        QTRY_VERIFY(!label->text().isEmpty());
        status = label->text();
        QVERIFY(m_site->clearFaults());
        vlModalDriver::clickButton(dialog.get(), u"btnOK"_s);
    });
    // Dropped connections, empty bodies and server error pages all show the same message.
    QCOMPARE(status, u"Network error!"_s);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog->albumName(), name);
    QVERIFY(dialog->albumId() > 0);
    // Nothing of the failed attempts was stored.
    int stored = 0;
    for (const QJsonValue &v : m_site->albums(m_memberId))
        stored += v.toObject().value(u"name"_s).toString() == name ? 1 : 0;
    QCOMPARE(stored, 1);
}

void tst_vlNewAlbums::timeoutIsNetworkError()
{
    // A 300 ms request limit against a 5000 ms delayed reply; a status before 4000 ms can only
    // come from the timeout.
    vlSiteProtocol::setRequestTimeout(300);
    QUrlQuery params;
    params.addQueryItem(u"delay"_s, u"5000"_s);
    QVERIFY(m_site->injectFault(u"creatAlbum.jsp"_s, u"delay"_s, params) > 0);

    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    QString status;
    qint64 after = -1;
    const int result = vlSiteTestKit::runModal(*dialog, [&] {
        vlSiteTestKit::typeText(dialog->findChild<QLineEdit *>(u"edit_name"_s), u"Slow site"_s);
        QElapsedTimer clock;
        clock.start();
        vlModalDriver::clickButton(dialog.get(), u"btnOK"_s);
        auto *label = dialog->findChild<QLabel *>(u"lblStatus"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!label->text().isEmpty(), 4000);
        after = clock.elapsed();
        status = label->text();
        vlModalDriver::clickButton(dialog.get(), u"btnCancel"_s);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(status, u"Network error!"_s);
    // after stays -1 if the wait inside the lambda failed, and this check catches that too.
    QVERIFY2(after >= 0 && after < 4000, qPrintable(QString::number(after)));
}

// While the site works on a creation, OK does not send it a second time.
void tst_vlNewAlbums::oneCreationAtATime()
{
    QUrlQuery params;
    params.addQueryItem(u"delay"_s, u"500"_s);
    // The 500 ms delay keeps the first request open while the second click arrives.
    QVERIFY(m_site->injectFault(u"creatAlbum.jsp"_s, u"delay"_s, params) > 0);

    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    const QString name = u"Patient "_s + QString::number(++m_serial);
    const int result = vlSiteTestKit::runModal(*dialog, [&] {
        vlSiteTestKit::typeText(dialog->findChild<QLineEdit *>(u"edit_name"_s), name);
        vlModalDriver::clickButton(dialog.get(), u"btnOK"_s);
        vlModalDriver::clickButton(dialog.get(), u"btnOK"_s);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // Two clicks, but only one creation request reached the site.
    QCOMPARE(m_site->requestsTo(u"creatAlbum.jsp"_s).size(), 1);
    QCOMPARE(dialog->albumName(), name);
}

void tst_vlNewAlbums::cancelAbandonsPendingRequests()
{
    QUrlQuery params;
    params.addQueryItem(u"delay"_s, u"800"_s);
    // The 800 ms delay keeps the category request pending when the title bar's close button is
    // clicked.
    QVERIFY(m_site->injectFault(u"albumTag.jsp"_s, u"delay"_s, params) > 0);

    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    const int result = vlSiteTestKit::runModal(*dialog, [&] {
        QTRY_COMPARE(m_site->requestsTo(u"albumTag.jsp"_s).size(), 1);
        auto *title = dialog->findChild<vlTitleBar *>(u"title"_s);
        QTest::mouseClick(title->closeButton(), Qt::LeftButton);
    });
    // Closing through the title bar ends exec() as Rejected.
    QCOMPARE(result, int(QDialog::Rejected));
    QTRY_VERIFY(dialog->findChildren<QNetworkReply *>().isEmpty());
    // An empty combo once the replies are gone shows that no late category answer was applied.
    QCOMPARE(dialog->findChild<QComboBox *>(u"cbxCag"_s)->count(), 0);
}

// A dialog deleted while its requests are under way: they are aborted with
// it, and the site's late answers reach nothing.
void tst_vlNewAlbums::destroyedWithRequestsUnderWay()
{
    QUrlQuery params;
    params.addQueryItem(u"delay"_s, u"300"_s);
    QVERIFY(m_site->injectFault(u"albumTag.jsp"_s, u"delay"_s, params) > 0);
    {
        std::unique_ptr<vlNewAlbums> dialog(makeDialog());
        // The dialog is deleted as soon as its request reaches the site, while the 300 ms delay
        // still holds back the answer.
        QTRY_COMPARE(m_site->requestsTo(u"albumTag.jsp"_s).size(), 1);
    }
    // A fresh dialog still works against the same site.
    std::unique_ptr<vlNewAlbums> dialog(makeDialog());
    // A new dialog against the same site still fills its list with at least five categories.
    QTRY_VERIFY(dialog->findChild<QComboBox *>(u"cbxCag"_s)->count() >= 5);
}

// QTEST_MAIN creates the QApplication the widgets need and runs each test slot between init and
// cleanup.
QTEST_MAIN(tst_vlNewAlbums)
#include "tst_vlNewAlbums.moc"
