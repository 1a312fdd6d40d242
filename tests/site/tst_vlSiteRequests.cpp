/*
 * Runs the vlSiteProtocol URL builders against a vlDevSite on the local machine and reads its
 * answers with vlSiteReply. initTestCase starts one site with two members for the whole run.
 * Before each test, init makes a new work dir, writes that site's host under server/siteHost, and
 * clears injected faults and recorded requests. Each test fetches URLs through
 * vlSiteTestKit::fetch, then checks what the site recorded or parses the body. cleanup puts the
 * request time-out back, so one test's time-out does not reach the next.
 */
#include "app/vlIniParser.h"
#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"
#include "support/vlDevSite.h"
#include "support/vlTestWorkDir.h"
#include "vlSiteTestKit.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString memberEmail = u"tester@example.com"_s;
const QString memberPassword = u"tester-password"_s;
const QString oddEmail = u"odd+one@example.com"_s;
// Holds &, #, +, %, a space, = and Chinese text, each of which must be percent-encoded in a query
// to arrive unchanged.
const QString oddPassword = u"a&b#c+d%e f=中文"_s;
} // namespace

// The requests of the site protocol against the stand-in site: what arrives
// there, and how its answers read.
class tst_vlSiteRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queriesArriveInOrder_data();
    void queriesArriveInOrder();
    void oddPasswordSignsIn();
    void wrongPasswordIsMinusOne();
    void albumsAndPhotoRoundTrip();
    void storageAccount();
    void gbkReplies();
    void timeout();

private:
    qint32 signIn(const QString &email, const QString &password);

    std::unique_ptr<vlDevSite> m_site;
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlSiteRequests::initTestCase()
{
    vlDevSite::Options options;
    options.members = {memberEmail + u":"_s + memberPassword, oddEmail + u":"_s + oddPassword};
    m_site = std::make_unique<vlDevSite>(options);
    QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
}

void tst_vlSiteRequests::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    vlIniParser(vlIniParser::systemIniPath()).writeString(u"server"_s, u"siteHost"_s, m_site->host());
    // Recorded requests are cleared so that requestsTo() in a test sees only the requests that
    // test made.
    QVERIFY(m_site->clearFaults());
    QVERIFY(m_site->resetRequests());
}

void tst_vlSiteRequests::cleanup()
{
    vlSiteProtocol::setRequestTimeout(0);
    m_dir.reset();
}

qint32 tst_vlSiteRequests::signIn(const QString &email, const QString &password)
{
    // Signs in through login.jsp and reads the marked member id; a reply with no marked value
    // gives 0, while a refused sign-in reads as -1, as wrongPasswordIsMinusOne expects.
    const auto id = vlSiteReply::markedValue(vlSiteReply::replyText(
        vlSiteTestKit::fetch(vlSiteProtocol::loginUrl(vlSiteProtocol::siteBaseUrl(), email, password))));
    return id ? *id : 0;
}

void tst_vlSiteRequests::queriesArriveInOrder_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");

    // initTestCase has already started m_site, but init has not run yet for this test, so the base
    // is spelled out from the host instead of read through siteBaseUrl().
    const QString b = u"http://"_s + m_site->host() + u"/uploadClient/"_s;
    const QString tricky = u"a&b#c+d%e f=中文"_s;

    QTest::newRow("login.jsp") << u"login.jsp"_s << vlSiteProtocol::loginUrl(b, oddEmail, tricky)
                               << QStringList {u"username"_s, u"password"_s}
                               << QStringList {oddEmail, tricky};
    QTest::newRow("albumlist.jsp") << u"albumlist.jsp"_s << vlSiteProtocol::albumListUrl(b, 12)
                                   << QStringList {u"userid"_s} << QStringList {u"12"_s};
    QTest::newRow("getPhotoPath.jsp")
        << u"getPhotoPath.jsp"_s << vlSiteProtocol::photoPathUrl(b, u"3"_s, u"2011-05-02 10:00:00"_s)
        << QStringList {u"albumid"_s, u"albumDateStr"_s} << QStringList {u"3"_s, u"2011-05-02 10:00:00"_s};
    // The size 5000 is expected to arrive as 4, not as given, and the source key carries "client",
    // which is not one of the arguments.
    QTest::newRow("newPhoto.jsp")
        << u"newPhoto.jsp"_s
        << vlSiteProtocol::newPhotoUrl(b, u"/2011/05/02/a b.jpg"_s, tricky, 640, 480, 5000, u"3"_s, 12)
        << QStringList {u"photopath"_s, u"photoname"_s, u"photowidth"_s, u"photoheight"_s,
                        u"photosize"_s, u"source"_s,    u"albumid"_s,    u"userid"_s}
        << QStringList {
               u"/2011/05/02/a b.jpg"_s, tricky, u"640"_s, u"480"_s, u"4"_s, u"client"_s, u"3"_s, u"12"_s};
    QTest::newRow("updateAlbumNum.jsp")
        << u"updateAlbumNum.jsp"_s << vlSiteProtocol::updateAlbumNumUrl(b, u"3"_s)
        << QStringList {u"albumid"_s} << QStringList {u"3"_s};
    // false is expected to arrive as permitType 2, and the note's line break must survive
    // encoding.
    QTest::newRow("creatAlbum.jsp") << u"creatAlbum.jsp"_s
                                    << vlSiteProtocol::createAlbumUrl(b, tricky, u"line 1\nline 2"_s, false,
                                                                      12, 4)
                                    << QStringList {u"albumname"_s, u"note"_s, u"permitType"_s, u"userid"_s,
                                                    u"tagType"_s}
                                    << QStringList {tricky, u"line 1\nline 2"_s, u"2"_s, u"12"_s, u"4"_s};
    QTest::newRow("userAndPwd.jsp") << u"userAndPwd.jsp"_s << vlSiteProtocol::storageAccountUrl(b)
                                    << QStringList() << QStringList();
    QTest::newRow("albumTag.jsp") << u"albumTag.jsp"_s << vlSiteProtocol::albumTagUrl(b) << QStringList()
                                  << QStringList();
}

// Each value reaches the site exactly as given, under its key, in order.
void tst_vlSiteRequests::queriesArriveInOrder()
{
    QFETCH(QString, target);
    QFETCH(QUrl, url);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);

    vlSiteTestKit::fetch(url);
    const QJsonArray sent = m_site->requestsTo(target);
    QCOMPARE(sent.size(), 1);
    const QJsonObject record = sent.at(0).toObject();
    QCOMPARE(record.value(u"method"_s).toString(), u"GET"_s);
    QCOMPARE(record.value(u"path"_s).toString(), u"/uploadClient/"_s + target);
    const QString raw = record.value(u"query"_s).toString();
    // The site must receive exactly the encoded query the QUrl holds, so nothing on the way may
    // re-encode it.
    QCOMPARE(raw, url.query(QUrl::FullyEncoded));

    QStringList arrivedKeys;
    QStringList arrivedValues;
    if (!raw.isEmpty()) {
        // Splitting on & and = is unambiguous because those characters inside a value arrive
        // percent-encoded; each pair must have a non-empty key.
        for (const QString &pair : raw.split(u'&')) {
            const qsizetype eq = pair.indexOf(u'=');
            QVERIFY(eq > 0);
            arrivedKeys.append(pair.left(eq));
            // fromPercentEncoding leaves '+' as it is, so a space must arrive as %20, not '+', for
            // the values to match.
            arrivedValues.append(
                QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1).toLatin1())));
        }
    }
    QCOMPARE(arrivedKeys, keys);
    QCOMPARE(arrivedValues, values);
}

void tst_vlSiteRequests::oddPasswordSignsIn()
{
    const qint32 id = signIn(oddEmail, oddPassword);
    QVERIFY(id > 0);
    bool found = false;
    // The id returned by sign-in must be the one the site lists for this member; the last entry
    // with that email decides.
    for (const QJsonValue &m : m_site->members()) {
        if (m.toObject().value(u"email"_s).toString() == oddEmail)
            found = m.toObject().value(u"id"_s).toInt() == id;
    }
    QVERIFY(found);
}

void tst_vlSiteRequests::wrongPasswordIsMinusOne()
{
    QCOMPARE(signIn(memberEmail, u"wrong"_s), -1);
    QCOMPARE(signIn(u"nobody@example.com"_s, memberPassword), -1);
    // The password differs from the odd one by its encoding only.
    QCOMPARE(signIn(oddEmail, u"a&b#c d%e f=中文"_s), -1);
}

// An album made, listed, given a photo path, a photo and a recount.
void tst_vlSiteRequests::albumsAndPhotoRoundTrip()
{
    const QString base = vlSiteProtocol::siteBaseUrl();
    const qint32 member = signIn(memberEmail, memberPassword);
    QVERIFY(member > 0);

    const auto created = vlSiteReply::createdAlbum(vlSiteReply::replyText(vlSiteTestKit::fetch(
        vlSiteProtocol::createAlbumUrl(base, u"Round trip"_s, u"note"_s, true, member, 2))));
    QCOMPARE(int(created.outcome), int(vlSiteReply::CreatedAlbum::Created));

    const auto albums = vlSiteReply::albumList(
        vlSiteReply::replyText(vlSiteTestKit::fetch(vlSiteProtocol::albumListUrl(base, member))));
    QVERIFY(albums);
    // The album is found by the id from the creation reply; its date must match that reply, and a
    // new album counts 0 photos.
    const auto album = std::find_if(albums->cbegin(), albums->cend(),
                                    [&](const AlbumInfo &a) { return a.id == created.id; });
    QVERIFY(album != albums->cend());
    QCOMPARE(album->name, u"Round trip"_s);
    QCOMPARE(album->dateStr, created.dateStr);
    QCOMPARE(album->count, 0);

    const QString albumId = QString::number(created.id);
    const auto path = vlSiteReply::photoPath(vlSiteReply::replyText(
        vlSiteTestKit::fetch(vlSiteProtocol::photoPathUrl(base, albumId, created.dateStr))));
    QVERIFY(path);
    // The path must be a slash, then four, two and two digits as segments, then one file name
    // ending in .jpg.
    QVERIFY2(QRegularExpression(u"^/\\d{4}/\\d{2}/\\d{2}/[^/]+\\.jpg$"_s).match(*path).hasMatch(),
             qPrintable(*path));

    // The stand-in registers only photos that are in the storage: this one is
    // not, so the site answers with a negative value, as for an unknown album.
    const auto notStored = vlSiteReply::markedValue64(vlSiteReply::replyText(vlSiteTestKit::fetch(
        vlSiteProtocol::newPhotoUrl(base, *path, u"IMG 1"_s, 640, 480, 150000, albumId, member))));
    QVERIFY(notStored);
    QVERIFY(*notStored < 0);
    const auto unknownAlbum = vlSiteReply::markedValue64(vlSiteReply::replyText(vlSiteTestKit::fetch(
        vlSiteProtocol::newPhotoUrl(base, *path, u"IMG 2"_s, 640, 480, 150000, u"999999"_s, member))));
    QVERIFY(unknownAlbum);
    QVERIFY(*unknownAlbum < 0);

    // No photo was registered, so the recount reads 0.
    const auto recount = vlSiteReply::markedValue64(
        vlSiteReply::replyText(vlSiteTestKit::fetch(vlSiteProtocol::updateAlbumNumUrl(base, albumId))));
    QVERIFY(recount);
    QCOMPARE(*recount, qint64(0));
}

void tst_vlSiteRequests::storageAccount()
{
    const auto account = vlSiteReply::storageAccount(vlSiteReply::replyText(
        vlSiteTestKit::fetch(vlSiteProtocol::storageAccountUrl(vlSiteProtocol::siteBaseUrl()))));
    QVERIFY(account);
    // The account must match the options the site was started with; default options are used here.
    QCOMPARE(account->bucket, m_site->options().bucket);
    QCOMPARE(account->operatorName, m_site->options().operatorName);
    QCOMPARE(account->password, m_site->options().operatorPassword);
}

// A site answering in GBK reads right with siteCodec=GBK only.
void tst_vlSiteRequests::gbkReplies()
{
    vlDevSite::Options options;
    options.codec = u"gbk"_s;
    // A second site, alive only within this test, answers in GBK; siteHost is overwritten for this
    // test only, since init writes it again for the next.
    vlDevSite gbkSite(options);
    QVERIFY2(gbkSite.start(), qPrintable(gbkSite.errorString()));
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.writeString(u"server"_s, u"siteHost"_s, gbkSite.host());
    ini.writeString(u"server"_s, u"siteCodec"_s, u"GBK"_s);
    const QString base = vlSiteProtocol::siteBaseUrl();

    const qint32 member = signIn(memberEmail, memberPassword);
    QVERIFY(member > 0);
    const QString name = u"旅行相册"_s;
    const auto created = vlSiteReply::createdAlbum(vlSiteReply::replyText(
        vlSiteTestKit::fetch(vlSiteProtocol::createAlbumUrl(base, name, QString(), true, member, 1))));
    QCOMPARE(int(created.outcome), int(vlSiteReply::CreatedAlbum::Created));

    const QByteArray body = vlSiteTestKit::fetch(vlSiteProtocol::albumListUrl(base, member));
    // The raw body holds the GBK bytes of the name, so the site really encoded in GBK and the
    // decoding below is the client's.
    QVERIFY(body.contains(QTextCodec::codecForName("GBK")->fromUnicode(name)));
    const auto albums = vlSiteReply::albumList(vlSiteReply::replyText(body));
    QVERIFY(albums);
    QCOMPARE(albums->size(), 1);
    QCOMPARE(albums->at(0).name, name);

    const QStringList categories = vlSiteReply::categories(
        vlSiteReply::replyText(vlSiteTestKit::fetch(vlSiteProtocol::albumTagUrl(base))));
    QVERIFY(categories.size() >= 5);

    // The same bytes read with UTF-8 still give a list, since the markers are ASCII, but the name
    // comes out wrong, so replyText reads the setting anew on each call.
    ini.writeString(u"server"_s, u"siteCodec"_s, u"UTF-8"_s);
    const auto misread = vlSiteReply::albumList(vlSiteReply::replyText(body));
    QVERIFY(misread);
    QVERIFY(misread->at(0).name != name);
}

// A site that does not answer ends the request as a failure after the time-out.
void tst_vlSiteRequests::timeout()
{
    // The request time-out is 300 ms and the fault delays the answer by 5000 ms, so the reply can
    // finish early only through the time-out. That is checked as within the 4000 ms wait and no
    // sooner than 250 ms, which leaves room for timer slack.
    vlSiteProtocol::setRequestTimeout(300);
    QUrlQuery params;
    params.addQueryItem(u"delay"_s, u"5000"_s);
    QVERIFY(m_site->injectFault(u"albumTag.jsp"_s, u"delay"_s, params) > 0);

    QNetworkAccessManager manager;
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply
        = vlSiteProtocol::get(&manager, vlSiteProtocol::albumTagUrl(vlSiteProtocol::siteBaseUrl()));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(4000));
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(reply->error() != QNetworkReply::NoError);
    // The text is read before the reply is deleted; the failed reply yields no categories.
    QVERIFY(vlSiteReply::categories(vlSiteReply::replyText(reply)).isEmpty());
    delete reply;
}

QTEST_GUILESS_MAIN(tst_vlSiteRequests)
#include "tst_vlSiteRequests.moc"
