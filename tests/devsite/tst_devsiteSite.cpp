// The stand-in's site interface under /uploadClient/: reply forms in UTF-8 and
// GBK, members, albums, categories, storage paths, strict photo registration,
// recount, HTML pages and persistence across a restart.

#include "tests/support/vlDevSite.h"
#include "tests/support/vlTestWorkDir.h"
#include "vlHttpProbe.h"
#include "vlStorageSigner.h"

#include <QDate>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTextCodec>

using Query = QList<QPair<QString, QString>>;

namespace {

// Wraps single values in replies, e.g. login's "</\\/>1</\\/>\r\n".
const QString marker = QStringLiteral("</\\/>");
// Separates fields inside a record, e.g. creatAlbum.jsp's id and date.
const QString sep = QStringLiteral("/\\/");

QString decode(const QByteArray &bytes, const QString &codec)
{
    // Any codec name other than "gbk" decodes as UTF-8; call passes the site's configured codec,
    // so replies compare as text.
    return QTextCodec::codecForName(codec == QLatin1String("gbk") ? "GBK" : "UTF-8")->toUnicode(bytes);
}

// The value between the first and the last marker, as text.
QString markedText(const QString &reply)
{
    const qsizetype first = reply.indexOf(marker);
    const qsizetype last = reply.lastIndexOf(marker);
    if (first < 0 || first + 5 >= last)
        return QStringLiteral("<none>");
    return reply.mid(first + 5, last - first - 5);
}

} // namespace

// Unlike the admin tests, each slot starts its own site with the Options it needs, through
// startSite, in a fresh work directory. cleanup stops that site and checks for a clean exit.
class tst_devsiteSite : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_workDir = std::make_unique<vlTestWorkDir>(); }
    void cleanup()
    {
        // A clean exit: no crash, and no sanitizer report in a sanitizer build.
        if (m_site)
            QVERIFY2(m_site->stop(), qPrintable(m_site->errorString()));
        // Reset after stopping, so a later slot that starts no site, like badCommandLine, does not
        // stop an old one.
        m_site.reset();
        m_workDir.reset();
    }

    void codecs_data();
    void loginReplies_data();
    void loginReplies();
    void passwordArrivesUnchanged();
    void storageAccount();
    // Reuses codecs_data, so every category check runs once for UTF-8 and once for GBK; albumList
    // does the same.
    void categories_data() { codecs_data(); }
    void categories();
    void createAlbum_data();
    void createAlbum();
    void albumList_data() { codecs_data(); }
    void albumList();
    void photoPaths();
    void registerPhotoAndRecount();
    void registrationRules_data();
    void registrationRules();
    void registrationBehindFaults();
    void queryRecordedAsSent();
    void htmlPages_data();
    void htmlPages();
    void albumPageShowsStoredPhotos();
    void registrationPage();
    void restartKeepsData();
    void badCommandLine_data();
    void badCommandLine();

private:
    // Starts a site; the caller checks the result with QVERIFY2.
    bool startSite(const vlDevSite::Options &options = vlDevSite::Options());
    // Returns the decoded reply, or "<http error E S>" on a transport error or non-200 status, so
    // a failed request shows in QCOMPARE output instead of matching an expected text.
    QString call(const QString &endpoint, const Query &query = {});
    // Returns the new album's id and, through dateStr if given, its date; a refused album returns
    // 0 and a reply of any other shape returns -1.
    qint64 createAlbumOn(const QString &name, qint64 member, QString *dateStr);
    // A stored, path-issued photo ready to be registered; its storage path.
    QString storeOnePhoto(qint64 albumId, const QString &dateStr, const QByteArray &bytes);
    // A path from getPhotoPath.jsp (album and date empty: no album chosen).
    QString issuePath(const QString &albumId, const QString &dateStr);
    // Stores bytes at a storage path; false when the storage refuses.
    bool storeAt(const QString &path, const QByteArray &bytes);
    // newPhoto.jsp for member 1; the marked value as text.
    QString registerPhoto(const QString &path, qint64 albumId, const QString &width = QStringLiteral("640"));

    std::unique_ptr<vlTestWorkDir> m_workDir;
    std::unique_ptr<vlDevSite> m_site;
    vlHttpProbe m_http;
};

// m_site is set before start runs, so after a failure the caller's QVERIFY2 can still read
// errorString.
bool tst_devsiteSite::startSite(const vlDevSite::Options &options)
{
    m_site = std::make_unique<vlDevSite>(options);
    return m_site->start();
}

QString tst_devsiteSite::call(const QString &endpoint, const Query &query)
{
    const vlHttpResult r = m_http.get(vlHttpProbe::url(m_site->siteBaseUrl(), endpoint, query));
    if (r.error != QNetworkReply::NoError || r.status != 200)
        return QStringLiteral("<http error %1 %2>").arg(int(r.error)).arg(r.status);
    return decode(r.body, m_site->options().codec);
}

qint64 tst_devsiteSite::createAlbumOn(const QString &name, qint64 member, QString *dateStr)
{
    const QString reply = call(QStringLiteral("creatAlbum.jsp"),
                               {{QStringLiteral("albumname"), name},
                                {QStringLiteral("note"), QStringLiteral("n")},
                                {QStringLiteral("permitType"), QStringLiteral("1")},
                                {QStringLiteral("userid"), QString::number(member)},
                                {QStringLiteral("tagType"), QStringLiteral("1")}});
    // A success reply splits into id and date. The refused reply "0/\\/" splits into "0" and "",
    // so it yields 0; an HTTP error text has no separator and yields -1.
    const QStringList parts = reply.split(sep);
    if (parts.size() != 2)
        return -1;
    if (dateStr)
        *dateStr = parts.at(1);
    return parts.at(0).toLongLong();
}

QString tst_devsiteSite::issuePath(const QString &albumId, const QString &dateStr)
{
    // Strips the marker and line breaks to leave the bare path; an empty reply stays empty, which
    // callers catch by checking for a leading '/'.
    return call(QStringLiteral("getPhotoPath.jsp"),
                {{QStringLiteral("albumid"), albumId}, {QStringLiteral("albumDateStr"), dateStr}})
        .remove(marker)
        .remove(QLatin1Char('\r'))
        .remove(QLatin1Char('\n'));
}

bool tst_devsiteSite::storeAt(const QString &path, const QByteArray &bytes)
{
    // Signs with the bucket, operator name and password from the options, the same values
    // userAndPwd.jsp reports.
    const vlDevSite::Options &o = m_site->options();
    const vlStorageSigner signer(o.bucket, o.operatorName, o.operatorPassword);
    const vlHttpResult r
        = m_http.send("POST", vlHttpProbe::url(m_site->baseUrl(), QString::fromUtf8(signer.uri(path)).mid(1)),
                      signer.headers("POST", path, bytes), bytes);
    // Only a 200 counts as stored.
    return r.status == 200;
}

QString tst_devsiteSite::storeOnePhoto(qint64 albumId, const QString &dateStr, const QByteArray &bytes)
{
    const QString path = issuePath(QString::number(albumId), dateStr);
    // On failure the text returned has no leading '/', so callers' startsWith('/') checks catch
    // it.
    if (!storeAt(path, bytes))
        return QStringLiteral("<storage refused %1>").arg(path);
    return path;
}

QString tst_devsiteSite::registerPhoto(const QString &path, qint64 albumId, const QString &width)
{
    // Registers for member 1 with a fixed name and size; the width is a parameter so
    // registrationRules can send "0" for a bad-parameter attempt.
    return markedText(call(QStringLiteral("newPhoto.jsp"),
                           {{QStringLiteral("photopath"), path},
                            {QStringLiteral("photoname"), QStringLiteral("IMG_0002")},
                            {QStringLiteral("photowidth"), width},
                            {QStringLiteral("photoheight"), QStringLiteral("480")},
                            {QStringLiteral("photosize"), QStringLiteral("1")},
                            {QStringLiteral("source"), QStringLiteral("client")},
                            {QStringLiteral("albumid"), QString::number(albumId)},
                            {QStringLiteral("userid"), QStringLiteral("1")}}));
}

void tst_devsiteSite::codecs_data()
{
    QTest::addColumn<QString>("codec");
    QTest::newRow("utf-8") << QStringLiteral("utf-8");
    QTest::newRow("gbk") << QStringLiteral("gbk");
}

// Each case runs under both codecs. The e-mail matches in any case, the password only exactly, and
// every failure answers -1. The member added through the options gets id 2, after the default
// member's 1.
void tst_devsiteSite::loginReplies_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    for (const char *codec : {"utf-8", "gbk"}) {
        const QString c = QString::fromLatin1(codec);
        QTest::addRow("%s: right password", codec) << c << "tester@example.com"
                                                   << "tester-password"
                                                   << "</\\/>1</\\/>\r\n";
        QTest::addRow("%s: second member", codec) << c << "zweite@example.com"
                                                  << "zwei"
                                                  << "</\\/>2</\\/>\r\n";
        QTest::addRow("%s: e-mail in other case", codec) << c << "Tester@Example.COM"
                                                         << "tester-password"
                                                         << "</\\/>1</\\/>\r\n";
        QTest::addRow("%s: wrong password", codec) << c << "tester@example.com"
                                                   << "Tester-password"
                                                   << "</\\/>-1</\\/>\r\n";
        QTest::addRow("%s: unknown e-mail", codec) << c << "nobody@example.com"
                                                   << "tester-password"
                                                   << "</\\/>-1</\\/>\r\n";
        QTest::addRow("%s: empty", codec) << c << ""
                                          << ""
                                          << "</\\/>-1</\\/>\r\n";
    }
}

void tst_devsiteSite::loginReplies()
{
    QFETCH(QString, codec);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    vlDevSite::Options o;
    o.codec = codec;
    o.members << QStringLiteral("zweite@example.com:zwei");
    QVERIFY2(startSite(o), qPrintable(m_site->errorString()));
    const vlHttpResult r = m_http.get(
        vlHttpProbe::url(m_site->siteBaseUrl(), QStringLiteral("login.jsp"),
                         {{QStringLiteral("username"), email}, {QStringLiteral("password"), password}}));
    QCOMPARE(r.status, 200);
    // The replies are ASCII, so one byte string fits both codecs; only the Content-Type charset
    // differs.
    QCOMPARE(r.body, expected.toLatin1());
    QVERIFY(r.header("Content-Type").contains(codec == QLatin1String("gbk") ? "GBK" : "UTF-8"));
}

void tst_devsiteSite::passwordArrivesUnchanged()
{
    // The password holds every character with a meaning in a query, plus non-Latin text, and must
    // survive encoding by vlHttpProbe::url.
    const QString password = QStringLiteral("a&b#c+d%e f=g?:中文");
    vlDevSite::Options o;
    // The member option is "e-mail:password"; the colons inside this password show that only the
    // first colon splits it.
    o.members = QStringList {QStringLiteral("odd@example.com:") + password};
    QVERIFY2(startSite(o), qPrintable(m_site->errorString()));

    const Query query {{QStringLiteral("username"), QStringLiteral("odd@example.com")},
                       {QStringLiteral("password"), password}};
    QCOMPARE(call(QStringLiteral("login.jsp"), query), QStringLiteral("</\\/>1</\\/>\r\n"));

    // The site reads "+" as a space, as a servlet container does: an unescaped
    // "+" does not arrive as "+".
    const QByteArray sloppy = "username=odd%40example.com&password=" + QUrl::toPercentEncoding(password, "+");
    QVERIFY(sloppy.contains('+'));
    const vlHttpResult r = m_http.get(
        QUrl::fromEncoded(m_site->siteBaseUrl().toEncoded() + "login.jsp?" + sloppy, QUrl::StrictMode));
    QCOMPARE(r.body, QByteArray("</\\/>-1</\\/>\r\n"));

    // The log holds the query exactly as it came.
    const QJsonArray logged = m_site->requestsTo(QStringLiteral("login.jsp"));
    QCOMPARE(logged.size(), 2);
    // The first record equals the vlHttpProbe encoding and the second the hand-built bytes, "+"
    // included: the log stores the query undecoded.
    QCOMPARE(logged.at(0).toObject().value(QStringLiteral("query")).toString(),
             QString::fromLatin1(vlHttpProbe::encodeQuery(query)));
    QCOMPARE(logged.at(1).toObject().value(QStringLiteral("query")).toString(), QString::fromLatin1(sloppy));
}

void tst_devsiteSite::storageAccount()
{
    vlDevSite::Options o;
    o.bucket = QStringLiteral("pics-1");
    o.operatorName = QStringLiteral("op");
    o.operatorPassword = QStringLiteral("s3cret:/x");
    QVERIFY2(startSite(o), qPrintable(m_site->errorString()));
    // Fields are joined by the separator and end with CRLF; a password containing ':' and '/'
    // comes back unchanged.
    QCOMPARE(call(QStringLiteral("userAndPwd.jsp")), QStringLiteral("pics-1/\\/op/\\/s3cret:/x\r\n"));

    // Without a password on the command line one is made, and kept across restarts.
    o.operatorPassword.clear();
    QVERIFY2(startSite(o), qPrintable(m_site->errorString()));
    // trimmed drops the trailing CRLF before splitting, leaving bucket, operator and password.
    const QStringList parts = call(QStringLiteral("userAndPwd.jsp")).trimmed().split(sep);
    QCOMPARE(parts.size(), 3);
    // The made-up password has at least 16 characters, and the restart below must report the same
    // one.
    QVERIFY(parts.at(2).size() >= 16);
    QVERIFY2(m_site->restart(), qPrintable(m_site->errorString()));
    QCOMPARE(call(QStringLiteral("userAndPwd.jsp")).trimmed().split(sep).at(2), parts.at(2));
}

void tst_devsiteSite::categories()
{
    QFETCH(QString, codec);
    vlDevSite::Options o;
    o.codec = codec;
    QVERIFY2(startSite(o), qPrintable(m_site->errorString()));
    QString reply = call(QStringLiteral("albumTag.jsp"));
    QVERIFY(reply.contains(QStringLiteral("[/begin/]")));
    QVERIFY(reply.contains(QStringLiteral("[/end/]")));
    // Read as the client reads it: line breaks, then the markers go, then split.
    reply.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    reply.remove(QStringLiteral("[/begin/]")).remove(QStringLiteral("[/end/]"));
    QStringList records = reply.split(QStringLiteral("<br/>"));
    // Every record ends with "<br/>", so the last piece is always empty; at least five records
    // must remain.
    QCOMPARE(records.takeLast(), QString());
    QVERIFY(records.size() >= 5);
    QStringList names;
    for (const QString &record : std::as_const(records)) {
        const QStringList fields = record.split(sep);
        QCOMPARE(fields.size(), 2);
        names << fields.at(1);
    }
    QCOMPARE(names.at(0), QStringLiteral("风景 Landscape"));
    QVERIFY(names.contains(QStringLiteral("人像 Portrait")));
    // Field 0 is the site's own id, not the position the client sends back.
    QVERIFY(records.at(0).split(sep).at(0) != QLatin1String("1"));
}

// Rules exercised: a name that is not empty or blank, has no separator, and has at most 50
// characters (50 CJK characters pass, 51 Latin ones fail); permission 1 or 2; category 0 (none) or
// one from the list; an existing member with a numeric id; and no second album of the same name
// for that member.
void tst_devsiteSite::createAlbum_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("permit");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("accepted");
    for (const char *codec : {"utf-8", "gbk"}) {
        const QString c = QString::fromLatin1(codec);
        QTest::addRow("%s: public", codec) << c << "Trip 旅行"
                                           << "1"
                                           << "1"
                                           << "3" << true;
        QTest::addRow("%s: private", codec) << c << "Home"
                                            << "2"
                                            << "1"
                                            << "1" << true;
        QTest::addRow("%s: no category", codec) << c << "Misc"
                                                << "1"
                                                << "1"
                                                << "0" << true;
        QTest::addRow("%s: duplicate", codec) << c << "Existing"
                                              << "1"
                                              << "1"
                                              << "1" << false;
        QTest::addRow("%s: empty name", codec) << c << ""
                                               << "1"
                                               << "1"
                                               << "1" << false;
        QTest::addRow("%s: blank name", codec) << c << "   "
                                               << "1"
                                               << "1"
                                               << "1" << false;
        QTest::addRow("%s: separator in name", codec) << c << "a/\\/b"
                                                      << "1"
                                                      << "1"
                                                      << "1" << false;
        QTest::addRow("%s: 51 characters", codec) << c << QString(51, QLatin1Char('x')) << "1"
                                                  << "1"
                                                  << "1" << false;
        QTest::addRow("%s: 50 characters", codec) << c << QString(50, QChar(0x4e2d)) << "1"
                                                  << "1"
                                                  << "1" << true;
        QTest::addRow("%s: bad permission", codec) << c << "P3"
                                                   << "3"
                                                   << "1"
                                                   << "1" << false;
        QTest::addRow("%s: category past the list", codec) << c << "C99"
                                                           << "1"
                                                           << "1"
                                                           << "99" << false;
        QTest::addRow("%s: unknown member", codec) << c << "U"
                                                   << "1"
                                                   << "77"
                                                   << "1" << false;
        QTest::addRow("%s: member not a number", codec) << c << "N"
                                                        << "1"
                                                        << "x"
                                                        << "1" << false;
    }
}

void tst_devsiteSite::createAlbum()
{
    QFETCH(QString, codec);
    QFETCH(QString, name);
    QFETCH(QString, permit);
    QFETCH(QString, user);
    QFETCH(QString, tag);
    QFETCH(bool, accepted);
    vlDevSite::Options o;
    o.codec = codec;
    QVERIFY2(startSite(o), qPrintable(m_site->errorString()));
    // "Existing" exists first, so the duplicate row has a name to collide with and album counts
    // start at 1.
    QVERIFY(createAlbumOn(QStringLiteral("Existing"), 1, nullptr) > 0);

    const QString reply = call(QStringLiteral("creatAlbum.jsp"),
                               {{QStringLiteral("albumname"), name},
                                {QStringLiteral("note"), QStringLiteral("描述 & notes")},
                                {QStringLiteral("permitType"), permit},
                                {QStringLiteral("userid"), user},
                                {QStringLiteral("tagType"), tag}});
    const QStringList parts = reply.split(sep);
    QCOMPARE(parts.size(), 2);
    if (!accepted) {
        // A refusal is "0/\\/", id 0 and an empty date, which has the same two-part shape as a
        // success, so the size check above passes first.
        QCOMPARE(reply, QStringLiteral("0/\\/"));
        // albums() with no member lists every album; still 1 means the refusal stored nothing.
        QCOMPARE(m_site->albums().size(), 1);
        return;
    }
    const qint64 id = parts.at(0).toLongLong();
    QVERIFY(id > 0);
    // The second field is the creation day as yyyy-MM-dd.
    QCOMPARE(parts.at(1), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QJsonArray albums = m_site->albums(1);
    QCOMPARE(albums.size(), 2);
    // Index 1 assumes albums are listed in creation order, after "Existing".
    const QJsonObject a = albums.at(1).toObject();
    QCOMPARE(a.value(QStringLiteral("id")).toInteger(), id);
    QCOMPARE(a.value(QStringLiteral("name")).toString(), name);
    // The note, with non-ASCII text and "&", is stored as sent.
    QCOMPARE(a.value(QStringLiteral("note")).toString(), QStringLiteral("描述 & notes"));
    QCOMPARE(a.value(QStringLiteral("permit")).toInt(), permit.toInt());
    QCOMPARE(a.value(QStringLiteral("category")).toInt(), tag.toInt());
}

void tst_devsiteSite::albumList()
{
    QFETCH(QString, codec);
    vlDevSite::Options o;
    o.codec = codec;
    o.members << QStringLiteral("other@example.com:pw");
    QVERIFY2(startSite(o), qPrintable(m_site->errorString()));

    // Even an empty list keeps its begin and end markers and the CRLF.
    QCOMPARE(call(QStringLiteral("albumlist.jsp"), {{QStringLiteral("userid"), QStringLiteral("1")}}),
             QStringLiteral("[/begin/][/end/]\r\n"));
    QString date1, date2;
    const qint64 a1 = createAlbumOn(QStringLiteral("旅行 Trip"), 1, &date1);
    const qint64 a2 = createAlbumOn(QStringLiteral("Home"), 1, &date2);
    QVERIFY(createAlbumOn(QStringLiteral("Theirs"), 2, nullptr) > 0);
    // The ids increase, so the expected order below is creation order.
    QVERIFY(a1 > 0 && a2 > a1);

    // Each record is id, name, photo count and date joined by the separator and ended by "<br/>";
    // the count stays 0 until a recount. The other member's "Theirs" must not appear.
    const QString expected
        = QStringLiteral("[/begin/]%1/\\/旅行 Trip/\\/0/\\/%2<br/>%3/\\/Home/\\/0/\\/%4<br/>[/end/]\r\n")
              .arg(QString::number(a1), date1, QString::number(a2), date2);
    QCOMPARE(call(QStringLiteral("albumlist.jsp"), {{QStringLiteral("userid"), QStringLiteral("1")}}),
             expected);
    // Unknown and malformed members get an empty list, still with its markers.
    QCOMPARE(call(QStringLiteral("albumlist.jsp"), {{QStringLiteral("userid"), QStringLiteral("99")}}),
             QStringLiteral("[/begin/][/end/]\r\n"));
    // A user id that is not a number gets an empty list, as does a missing userid below.
    QCOMPARE(call(QStringLiteral("albumlist.jsp"), {{QStringLiteral("userid"), QStringLiteral("1'--")}}),
             QStringLiteral("[/begin/][/end/]\r\n"));
    QCOMPARE(call(QStringLiteral("albumlist.jsp")), QStringLiteral("[/begin/][/end/]\r\n"));
}

void tst_devsiteSite::photoPaths()
{
    QVERIFY2(startSite(), qPrintable(m_site->errorString()));
    QString date;
    const qint64 album = createAlbumOn(QStringLiteral("A"), 1, &date);
    const Query q {{QStringLiteral("albumid"), QString::number(album)},
                   {QStringLiteral("albumDateStr"), date}};

    // The source's four backslashes become one literal backslash to match: C++ halves them, then
    // the regex halves them again. A path is today's /yyyy/MM/dd/ folder, 16 lowercase hex digits,
    // then ".jpg", between markers and ending with CRLF.
    static const QRegularExpression form(
        QStringLiteral("^</\\\\/>(/\\d{4}/\\d{2}/\\d{2}/[0-9a-f]{16}\\.jpg)</\\\\/>\r\n$"));
    const QString first = call(QStringLiteral("getPhotoPath.jsp"), q);
    const QRegularExpressionMatch m1 = form.match(first);
    QVERIFY2(m1.hasMatch(), qPrintable(first));
    QVERIFY(m1.captured(1).startsWith(QDate::currentDate().toString(QStringLiteral("/yyyy/MM/dd/"))));
    const QRegularExpressionMatch m2 = form.match(call(QStringLiteral("getPhotoPath.jsp"), q));
    QVERIFY(m2.hasMatch());
    // Two calls for the same album give different paths.
    QVERIFY(m1.captured(1) != m2.captured(1));

    // No album chosen: both values empty, a path is still handed out.
    QVERIFY(form.match(call(QStringLiteral("getPhotoPath.jsp"),
                            {{QStringLiteral("albumid"), QString()},
                             {QStringLiteral("albumDateStr"), QString()}}))
                .hasMatch());
    // A date that is not the album's, or an unknown album: an empty reply.
    QCOMPARE(call(QStringLiteral("getPhotoPath.jsp"),
                  {{QStringLiteral("albumid"), QString::number(album)},
                   {QStringLiteral("albumDateStr"), QStringLiteral("1999-01-01")}}),
             QString());
    QCOMPARE(
        call(QStringLiteral("getPhotoPath.jsp"),
             {{QStringLiteral("albumid"), QStringLiteral("4242")}, {QStringLiteral("albumDateStr"), date}}),
        QString());
}

void tst_devsiteSite::registerPhotoAndRecount()
{
    vlDevSite::Options o;
    o.members << QStringLiteral("other@example.com:pw");
    QVERIFY2(startSite(o), qPrintable(m_site->errorString()));
    QString date, otherDate;
    const qint64 album = createAlbumOn(QStringLiteral("Mine"), 1, &date);
    const qint64 otherAlbum = createAlbumOn(QStringLiteral("Theirs"), 2, &otherDate);
    // 5000 bytes are stored, but sizeKiB later reads 4: the site records the photosize sent, not
    // the file's size.
    const QString path = storeOnePhoto(album, date, QByteArray(5000, 'j'));
    QVERIFY2(path.startsWith(QLatin1Char('/')), qPrintable(path));

    // Each refusal case below changes one argument from an otherwise valid registration.
    const auto photo = [&](const QString &p, const QString &w, qint64 albumId, qint64 user) {
        return markedText(call(QStringLiteral("newPhoto.jsp"),
                               {{QStringLiteral("photopath"), p},
                                {QStringLiteral("photoname"), QStringLiteral("IMG_0001 照片")},
                                {QStringLiteral("photowidth"), w},
                                {QStringLiteral("photoheight"), QStringLiteral("480")},
                                {QStringLiteral("photosize"), QStringLiteral("4")},
                                {QStringLiteral("source"), QStringLiteral("client")},
                                {QStringLiteral("albumid"), QString::number(albumId)},
                                {QStringLiteral("userid"), QString::number(user)}}));
    };

    // Refusals, each with its own negative value.
    QCOMPARE(photo(path, QStringLiteral("x"), album, 1), QStringLiteral("-1"));
    // -2 for an unknown member; -3 for an unknown album and also for another member's album.
    QCOMPARE(photo(path, QStringLiteral("640"), album, 99), QStringLiteral("-2"));
    QCOMPARE(photo(path, QStringLiteral("640"), 4242, 1), QStringLiteral("-3"));
    QCOMPARE(photo(path, QStringLiteral("640"), otherAlbum, 1), QStringLiteral("-3"));
    QCOMPARE(photo(QStringLiteral("/2011/05/02/never.jpg"), QStringLiteral("640"), album, 1),
             QStringLiteral("-4"));
    // Issued for this album but never stored: that gives -5, separate from -4 for a path never
    // issued.
    const QString issuedOnly
        = call(QStringLiteral("getPhotoPath.jsp"),
               {{QStringLiteral("albumid"), QString::number(album)}, {QStringLiteral("albumDateStr"), date}})
              .remove(marker)
              .trimmed();
    QCOMPARE(photo(issuedOnly, QStringLiteral("640"), album, 1), QStringLiteral("-5"));
    // photos() with no album lists all photos; empty shows that no refusal stored anything.
    QVERIFY(m_site->photos().isEmpty());

    // Registration; the same photo registered again is refused, and stays as it was.
    const QString id = photo(path, QStringLiteral("640"), album, 1);
    QVERIFY(id.toLongLong() > 0);
    // The duplicate is answered -8, and the stored width stays 640, not 800.
    QCOMPARE(photo(path, QStringLiteral("800"), album, 1), QStringLiteral("-8"));
    const QJsonArray photos = m_site->photos(album);
    QCOMPARE(photos.size(), 1);
    const QJsonObject p = photos.at(0).toObject();
    QCOMPARE(p.value(QStringLiteral("path")).toString(), path);
    QCOMPARE(p.value(QStringLiteral("name")).toString(), QStringLiteral("IMG_0001 照片"));
    QCOMPARE(p.value(QStringLiteral("width")).toInt(), 640);
    QCOMPARE(p.value(QStringLiteral("height")).toInt(), 480);
    QCOMPARE(p.value(QStringLiteral("sizeKiB")).toInt(), 4);
    QCOMPARE(p.value(QStringLiteral("source")).toString(), QStringLiteral("client"));

    // The list's count changes only with the recount.
    QVERIFY(call(QStringLiteral("albumlist.jsp"), {{QStringLiteral("userid"), QStringLiteral("1")}})
                .contains(QStringLiteral("/\\/Mine/\\/0/\\/")));
    // The recount answers the new count in marker form and updates the list's count field from 0
    // to 1.
    QCOMPARE(
        call(QStringLiteral("updateAlbumNum.jsp"), {{QStringLiteral("albumid"), QString::number(album)}}),
        QStringLiteral("</\\/>1</\\/>\r\n"));
    QVERIFY(call(QStringLiteral("albumlist.jsp"), {{QStringLiteral("userid"), QStringLiteral("1")}})
                .contains(QStringLiteral("/\\/Mine/\\/1/\\/")));
    // Recount failures answer 0.
    QCOMPARE(
        call(QStringLiteral("updateAlbumNum.jsp"), {{QStringLiteral("albumid"), QStringLiteral("4242")}}),
        QStringLiteral("</\\/>0</\\/>\r\n"));
    // An empty albumid answers 0, like an unknown album.
    QCOMPARE(call(QStringLiteral("updateAlbumNum.jsp"), {{QStringLiteral("albumid"), QString()}}),
             QStringLiteral("</\\/>0</\\/>\r\n"));
}

// Each row: where the path comes from, then one registration per letter of
// `into`: A or B registers into that album, "a" into A with a bad width.
void tst_devsiteSite::registrationRules_data()
{
    QTest::addColumn<QString>("issuedFor"); // "A", "B", "none" (no album chosen) or "never"
    QTest::addColumn<QString>("into");
    QTest::addColumn<QStringList>("answers"); // "id": a photo id (> 0)
    QTest::addColumn<QStringList>("logged"); // the log entries' "registration"
    QTest::addColumn<QList<int>>("counts"); // attempts, registered, duplicate, otherAlbum, refused
    QTest::addColumn<QList<int>>("photosInAB");

    // In every row attempts equals registered plus duplicate plus otherAlbum plus refused; e.g.
    // "same path twice" is 2 = 1 + 1 + 0 + 0.
    QTest::newRow("first registration") << "A"
                                        << "A" << QStringList {"id"} << QStringList {"registered"}
                                        << QList<int> {1, 1, 0, 0, 0} << QList<int> {1, 0};
    QTest::newRow("same path twice") << "A"
                                     << "AA" << QStringList {"id", "-8"}
                                     << QStringList {"registered", "duplicate"} << QList<int> {2, 1, 1, 0, 0}
                                     << QList<int> {1, 0};
    QTest::newRow("same path three times")
        << "A"
        << "AAA" << QStringList {"id", "-8", "-8"} << QStringList {"registered", "duplicate", "duplicate"}
        << QList<int> {3, 1, 2, 0, 0} << QList<int> {1, 0};
    QTest::newRow("issued for A, into B") << "A"
                                          << "B" << QStringList {"-6"} << QStringList {"otherAlbum"}
                                          << QList<int> {1, 0, 0, 1, 0} << QList<int> {0, 0};
    // An otherAlbum refusal does not use up the path: the later attempt into A still registers.
    QTest::newRow("issued for A, into B, then into A")
        << "A"
        << "BA" << QStringList {"-6", "id"} << QStringList {"otherAlbum", "registered"}
        << QList<int> {2, 1, 0, 1, 0} << QList<int> {1, 0};
    QTest::newRow("registered into A, again into B")
        << "A"
        << "AB" << QStringList {"id", "-6"} << QStringList {"registered", "otherAlbum"}
        << QList<int> {2, 1, 0, 1, 0} << QList<int> {1, 0};
    QTest::newRow("issued for B, into B") << "B"
                                          << "B" << QStringList {"id"} << QStringList {"registered"}
                                          << QList<int> {1, 1, 0, 0, 0} << QList<int> {0, 1};
    // A path issued with no album chosen matches neither album, so both attempts get -6.
    QTest::newRow("issued with no album chosen")
        << "none"
        << "AB" << QStringList {"-6", "-6"} << QStringList {"otherAlbum", "otherAlbum"}
        << QList<int> {2, 0, 0, 2, 0} << QList<int> {0, 0};
    // Stored but never issued gives -4 and counts as refused.
    QTest::newRow("never issued, though stored") << "never"
                                                 << "A" << QStringList {"-4"} << QStringList {"notIssued"}
                                                 << QList<int> {1, 0, 0, 0, 1} << QList<int> {0, 0};
    // A bad width counts as refused but does not block the valid attempt after it.
    QTest::newRow("bad parameters, then registered")
        << "A"
        << "aA" << QStringList {"-1", "id"} << QStringList {"badParameters", "registered"}
        << QList<int> {2, 1, 0, 0, 1} << QList<int> {1, 0};
}

void tst_devsiteSite::registrationRules()
{
    QFETCH(QString, issuedFor);
    QFETCH(QString, into);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, logged);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, photosInAB);
    QVERIFY2(startSite(), qPrintable(m_site->errorString()));
    QString dateA, dateB;
    const qint64 albumA = createAlbumOn(QStringLiteral("A"), 1, &dateA);
    const qint64 albumB = createAlbumOn(QStringLiteral("B"), 1, &dateB);
    QVERIFY(albumA > 0 && albumB > 0);
    // Empty before any newPhoto.jsp call: creating albums records no registration.
    QCOMPARE(m_site->registrations(), QJsonObject());

    QString path;
    if (issuedFor == QLatin1String("A"))
        path = issuePath(QString::number(albumA), dateA);
    else if (issuedFor == QLatin1String("B"))
        path = issuePath(QString::number(albumB), dateB);
    else if (issuedFor == QLatin1String("none"))
        path = issuePath(QString(), QString());
    else
        path = QDate::currentDate().toString(QStringLiteral("/yyyy/MM/dd/")) + QStringLiteral("made-up.jpg");
    QVERIFY2(path.startsWith(QLatin1Char('/')), qPrintable(path));
    QVERIFY(storeAt(path, QByteArray(1500, 'r')));
    // The reset makes requestsTo below hold only the loop's registrations, in order.
    QVERIFY(m_site->resetRequests());

    QCOMPARE(into.size(), answers.size());
    for (qsizetype i = 0; i < into.size(); ++i) {
        const QChar c = into.at(i);
        // The letter's case picks nothing but the width: "a" still targets album A, with width
        // "0", which the site refuses as a bad parameter.
        const qint64 album = c.toUpper() == QLatin1Char('A') ? albumA : albumB;
        const QString width = c.isLower() ? QStringLiteral("0") : QStringLiteral("640");
        const QString answer = registerPhoto(path, album, width);
        if (answers.at(i) == QLatin1String("id"))
            QVERIFY2(answer.toLongLong() > 0,
                     qPrintable(QStringLiteral("request %1: %2").arg(i).arg(answer)));
        else
            QCOMPARE(answer, answers.at(i));
    }

    // The log marks each registration with what became of it.
    const QJsonArray log = m_site->requestsTo(QStringLiteral("newPhoto.jsp"));
    QStringList seen;
    for (const QJsonValue &e : log)
        seen << e.toObject().value(QStringLiteral("registration")).toString();
    QCOMPARE(seen, logged);

    // The admin counts, in full and through the fixture's shortcuts.
    const QJsonObject all = m_site->registrations();
    // One key, the path, since the loop used a single path.
    QCOMPARE(all.keys(), QStringList {path});
    const QJsonObject c = all.value(path).toObject();
    QList<int> got;
    for (const char *key : {"attempts", "registered", "duplicate", "otherAlbum", "refused"})
        got << c.value(QLatin1String(key)).toInt();
    QCOMPARE(got, counts);
    // registrationCounts holds attempts per path; with only one path, the duplicate and otherAlbum
    // totals equal this path's counts.
    QCOMPARE(m_site->registrationCounts(), (QHash<QString, int> {{path, counts.at(0)}}));
    QCOMPARE(m_site->duplicateRegistrations(), counts.at(2));
    QCOMPARE(m_site->otherAlbumRegistrations(), counts.at(3));

    QCOMPARE(m_site->photos(albumA).size(), photosInAB.at(0));
    QCOMPARE(m_site->photos(albumB).size(), photosInAB.at(1));
}

// A lost answer after the site acted still counts; a fault that keeps the
// request away from the site does not. Counts survive a restart.
void tst_devsiteSite::registrationBehindFaults()
{
    QVERIFY2(startSite(), qPrintable(m_site->errorString()));
    QString date;
    const qint64 album = createAlbumOn(QStringLiteral("F"), 1, &date);
    const QString path = storeOnePhoto(album, date, QByteArray(1200, 'f'));
    QVERIFY2(path.startsWith(QLatin1Char('/')), qPrintable(path));

    QVERIFY(m_site->injectFault(QStringLiteral("newPhoto.jsp"), QStringLiteral("fail")) > 0);
    QCOMPARE(registerPhoto(path, album), QStringLiteral("<none>"));
    QCOMPARE(m_site->registrations(), QJsonObject());
    // With process=1 the site registers first and only then replaces the answer with -1, so the
    // client sees a refusal for a registered photo.
    QVERIFY(m_site->injectFault(QStringLiteral("newPhoto.jsp"), QStringLiteral("value"),
                                QUrlQuery(QStringLiteral("value=-1&process=1")))
            > 0);
    QCOMPARE(registerPhoto(path, album), QStringLiteral("-1"));
    // Asking again after a lost answer is a second registration.
    QCOMPARE(registerPhoto(path, album), QStringLiteral("-8"));

    QStringList seen;
    for (const QJsonValue &e : m_site->requestsTo(QStringLiteral("newPhoto.jsp")))
        seen << e.toObject().value(QStringLiteral("registration")).toString();
    // The first entry is empty because that request never reached registration; toString of the
    // missing value gives an empty string.
    QCOMPARE(seen, (QStringList {QString(), QStringLiteral("registered"), QStringLiteral("duplicate")}));
    QCOMPARE(m_site->registrationCounts().value(path), 2);
    QCOMPARE(m_site->duplicateRegistrations(), 1);

    QVERIFY2(m_site->restart(), qPrintable(m_site->errorString()));
    // Counts persist through the restart: this third attempt makes 3 and the duplicates 2, with
    // still one photo.
    QCOMPARE(registerPhoto(path, album), QStringLiteral("-8"));
    QCOMPARE(m_site->registrationCounts().value(path), 3);
    QCOMPARE(m_site->duplicateRegistrations(), 2);
    QCOMPARE(m_site->photos(album).size(), 1);
}

void tst_devsiteSite::queryRecordedAsSent()
{
    QVERIFY2(startSite(), qPrintable(m_site->errorString()));
    // Hand-encoded with %2F and %20 in a fixed key order; StrictMode parsing keeps these bytes, so
    // the log can be compared with them exactly.
    const QByteArray query = "photopath=%2F2011%2F05%2F02%2Fx.jpg&photoname=a%20b&photowidth=1&photoheight=2"
                             "&photosize=3&source=client&albumid=7&userid=1";
    const vlHttpResult r = m_http.send(
        "GET",
        QUrl::fromEncoded(m_site->siteBaseUrl().toEncoded() + "newPhoto.jsp?" + query, QUrl::StrictMode),
        {{"X-First", "1"}, {"X-Second", "2"}}, {});
    // 200 although the path was never issued: newPhoto.jsp reports refusals in its body.
    QCOMPARE(r.status, 200);
    const QJsonArray logged = m_site->requests();
    QCOMPARE(logged.size(), 1);
    const QJsonObject e = logged.at(0).toObject();
    QCOMPARE(e.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    QCOMPARE(e.value(QStringLiteral("path")).toString(), QStringLiteral("/uploadClient/newPhoto.jsp"));
    QCOMPARE(e.value(QStringLiteral("query")).toString(), QString::fromLatin1(query));
    QStringList keys;
    for (const QString &pair : e.value(QStringLiteral("query")).toString().split(QLatin1Char('&')))
        keys << pair.section(QLatin1Char('='), 0, 0);
    QCOMPARE(keys,
             QStringList({"photopath", "photoname", "photowidth", "photoheight", "photosize", "source",
                          "albumid", "userid"}));
    QStringList headerNames;
    for (const QJsonValue &h : e.value(QStringLiteral("headers")).toArray())
        headerNames << h.toArray().at(0).toString();
    QVERIFY(headerNames.indexOf(QStringLiteral("X-First")) >= 0);
    // X-Second directly follows X-First: nothing was inserted between them and they kept their
    // order.
    QCOMPARE(headerNames.indexOf(QStringLiteral("X-Second")),
             headerNames.indexOf(QStringLiteral("X-First")) + 1);
    QCOMPARE(e.value(QStringLiteral("status")).toInt(), 200);
    QCOMPARE(e.value(QStringLiteral("target")).toString(), QStringLiteral("newPhoto.jsp"));
}

// Pages live under baseUrl, not siteBaseUrl. "help/help.jsp?0" carries its query in the path text,
// and a fresh site has no album 5, so it must get the 404 page.
void tst_devsiteSite::htmlPages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("title");
    QTest::newRow("home") << "" << 200 << "Albums";
    QTest::newRow("registration") << "reg.jsp" << 200 << "Register";
    QTest::newRow("help with its query") << "help/help.jsp?0" << 200 << "Help";
    QTest::newRow("forgotten password") << "foundPassword.jsp" << 200 << "Forgotten password";
    QTest::newRow("prints") << "photo/photo_note.jsp" << 200 << "Photo prints";
    QTest::newRow("unknown album") << "album.jsp?id=5" << 404 << "Page not found";
    QTest::newRow("unknown page") << "nothing.jsp" << 404 << "Page not found";
}

void tst_devsiteSite::htmlPages()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, title);
    QVERIFY2(startSite(), qPrintable(m_site->errorString()));
    // The text is appended to baseUrl's encoded form as raw bytes, so "?0" becomes the query.
    const vlHttpResult r = m_http.get(QUrl::fromEncoded(m_site->baseUrl().toEncoded() + path.toLatin1()));
    QCOMPARE(r.status, status);
    // Every page, the 404 page included, is UTF-8 HTML with the expected heading.
    QCOMPARE(r.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
    const QString html = QString::fromUtf8(r.body);
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    QVERIFY(html.contains(QStringLiteral("<h1>%1</h1>").arg(title)));
    QVERIFY(html.trimmed().endsWith(QStringLiteral("</html>")));
}

void tst_devsiteSite::albumPageShowsStoredPhotos()
{
    QVERIFY2(startSite(), qPrintable(m_site->errorString()));
    QString date;
    // The album name holds HTML characters, to check that the home page escapes them.
    const qint64 album = createAlbumOn(QStringLiteral("Trip <b>&"), 1, &date);
    const QByteArray bytes(3000, 'p');
    const QString path = storeOnePhoto(album, date, bytes);
    QVERIFY2(path.startsWith(QLatin1Char('/')), qPrintable(path));
    QCOMPARE(markedText(call(QStringLiteral("newPhoto.jsp"),
                             {{QStringLiteral("photopath"), path},
                              {QStringLiteral("photoname"), QStringLiteral("beach")},
                              {QStringLiteral("photowidth"), QStringLiteral("10")},
                              {QStringLiteral("photoheight"), QStringLiteral("20")},
                              {QStringLiteral("photosize"), QStringLiteral("2")},
                              {QStringLiteral("source"), QStringLiteral("client")},
                              {QStringLiteral("albumid"), QString::number(album)},
                              {QStringLiteral("userid"), QStringLiteral("1")}}))
                     .toLongLong()
                 > 0,
             true);

    const QString home = QString::fromUtf8(m_http.get(m_site->baseUrl()).body);
    const QString link = QStringLiteral("/album.jsp?id=%1").arg(album);
    // Escaping turns "Trip <b>&" into "Trip &lt;b&gt;&amp;" inside the album link.
    QVERIFY2(home.contains(QStringLiteral("<a href=\"%1\">Trip &lt;b&gt;&amp;</a>").arg(link)),
             qPrintable(home));

    const QString page = QString::fromUtf8(
        m_http.get(QUrl::fromEncoded(m_site->baseUrl().toEncoded() + link.mid(1).toLatin1())).body);
    const QString src = QStringLiteral("/velmora-photos") + path;
    // The image source is the storage prefix plus the photo path, with the photo name as alt text.
    QVERIFY2(page.contains(QStringLiteral("<img src=\"%1\" alt=\"beach\"").arg(src)), qPrintable(page));
    // The picture itself comes from the storage service.
    const vlHttpResult img
        = m_http.get(QUrl::fromEncoded(m_site->baseUrl().toEncoded() + src.mid(1).toLatin1()));
    QCOMPARE(img.status, 200);
    QCOMPARE(img.header("Content-Type"), QByteArray("image/jpeg"));
    // The storage service returns the stored bytes unchanged, as image/jpeg.
    QCOMPARE(img.body, bytes);
}

void tst_devsiteSite::registrationPage()
{
    QVERIFY2(startSite(), qPrintable(m_site->errorString()));
    const QUrl reg = vlHttpProbe::url(m_site->baseUrl(), QStringLiteral("reg.jsp"));
    // The password holds "+" and a space; encodeQuery escapes both, so the site decodes exactly
    // "p+w d".
    const QByteArray form
        = vlHttpProbe::encodeQuery({{QStringLiteral("email"), QStringLiteral("new@example.com")},
                                    {QStringLiteral("password"), QStringLiteral("p+w d")},
                                    {QStringLiteral("password2"), QStringLiteral("p+w d")}});
    const vlHeaderList formHeaders {{"Content-Type", "application/x-www-form-urlencoded"}};
    vlHttpResult r = m_http.send("POST", reg, formHeaders, form);
    QCOMPARE(r.status, 200);
    QVERIFY(r.body.contains("new@example.com is now a member"));
    // The new member gets id 2, after the default member's 1, and can log in at once.
    QCOMPARE(call(QStringLiteral("login.jsp"),
                  {{QStringLiteral("username"), QStringLiteral("new@example.com")},
                   {QStringLiteral("password"), QStringLiteral("p+w d")}}),
             QStringLiteral("</\\/>2</\\/>\r\n"));
    // The same form again is refused with "already registered".
    r = m_http.send("POST", reg, formHeaders, form);
    QVERIFY(r.body.contains("already registered"));
}

void tst_devsiteSite::restartKeepsData()
{
    QVERIFY2(startSite(), qPrintable(m_site->errorString()));
    QString date;
    const qint64 album = createAlbumOn(QStringLiteral("Kept"), 1, &date);
    const QString path = storeOnePhoto(album, date, QByteArray(2048, 'k'));
    QVERIFY2(path.startsWith(QLatin1Char('/')), qPrintable(path));
    QVERIFY(markedText(call(QStringLiteral("newPhoto.jsp"),
                            {{QStringLiteral("photopath"), path},
                             {QStringLiteral("photoname"), QStringLiteral("k")},
                             {QStringLiteral("photowidth"), QStringLiteral("1")},
                             {QStringLiteral("photoheight"), QStringLiteral("1")},
                             {QStringLiteral("photosize"), QStringLiteral("2")},
                             {QStringLiteral("source"), QStringLiteral("client")},
                             {QStringLiteral("albumid"), QString::number(album)},
                             {QStringLiteral("userid"), QStringLiteral("1")}}))
                .toLongLong()
            > 0);
    QCOMPARE(
        call(QStringLiteral("updateAlbumNum.jsp"), {{QStringLiteral("albumid"), QString::number(album)}}),
        QStringLiteral("</\\/>1</\\/>\r\n"));
    const QString listBefore
        = call(QStringLiteral("albumlist.jsp"), {{QStringLiteral("userid"), QStringLiteral("1")}});
    // Saved to check that the restart reuses the same port.
    const quint16 port = m_site->port();

    QVERIFY2(m_site->restart(), qPrintable(m_site->errorString()));
    QCOMPARE(m_site->port(), port);
    QCOMPARE(call(QStringLiteral("login.jsp"),
                  {{QStringLiteral("username"), QStringLiteral("tester@example.com")},
                   {QStringLiteral("password"), QStringLiteral("tester-password")}}),
             QStringLiteral("</\\/>1</\\/>\r\n"));
    // The list text, recount included, is identical after the restart.
    QCOMPARE(call(QStringLiteral("albumlist.jsp"), {{QStringLiteral("userid"), QStringLiteral("1")}}),
             listBefore);
    QCOMPARE(m_site->photos(album).size(), 1);
    // 0, not -1: the refused reply "0/\\/" shows that "Kept" still belongs to member 1.
    QCOMPARE(createAlbumOn(QStringLiteral("Kept"), 1, nullptr), 0);
    QVERIFY(QFile::exists(m_site->storedFile(path)));
    // The folder made before the restart is still known: no mkdir needed.
    const vlDevSite::Options &o = m_site->options();
    const vlStorageSigner signer(o.bucket, o.operatorName, o.operatorPassword);
    // Drops the last path part and adds a new name, e.g. "/A/B/C/f.jpg" becomes
    // "/A/B/C/sibling.jpg".
    const QString sibling = path.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/sibling.jpg");
    const QByteArray body("x");
    const vlHttpResult r = m_http.send(
        "PUT", vlHttpProbe::url(m_site->baseUrl(), QString::fromUtf8(signer.uri(sibling)).mid(1)),
        signer.headers("PUT", sibling, body, false), body);
    // A 200 for a PUT into the existing folder shows the folder survived the restart.
    QCOMPARE(r.status, 200);

    // A member named again with another password keeps its id; the old password stops working.
    vlDevSite::Options changed = m_site->options();
    // The newcomer comes first in the list yet gets id 2 below, so a known e-mail keeps its id
    // whatever its position; "changed:pw" again splits at the first colon only.
    changed.members = QStringList {QStringLiteral("newcomer@example.com:n"),
                                   QStringLiteral("tester@example.com:changed:pw")};
    // Set before the restart, so the new member list is read as the site starts.
    m_site->setOptions(changed);
    QVERIFY2(m_site->restart(), qPrintable(m_site->errorString()));
    const auto loginAs = [this](const QString &email, const QString &password) {
        return call(QStringLiteral("login.jsp"),
                    {{QStringLiteral("username"), email}, {QStringLiteral("password"), password}});
    };
    QCOMPARE(loginAs(QStringLiteral("tester@example.com"), QStringLiteral("changed:pw")),
             QStringLiteral("</\\/>1</\\/>\r\n"));
    QCOMPARE(loginAs(QStringLiteral("tester@example.com"), QStringLiteral("tester-password")),
             QStringLiteral("</\\/>-1</\\/>\r\n"));
    QCOMPARE(loginAs(QStringLiteral("newcomer@example.com"), QStringLiteral("n")),
             QStringLiteral("</\\/>2</\\/>\r\n"));
}

// Each row has one bad option: a member without a password, a codec other than those tested, a
// port above 65535, a bucket containing "..", and an operator name containing ':'.
void tst_devsiteSite::badCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("member without password") << QStringList {"--member", "a@b.c"};
    QTest::newRow("codec") << QStringList {"--codec", "latin1"};
    QTest::newRow("port") << QStringList {"--port", "70000"};
    QTest::newRow("bucket") << QStringList {"--bucket", "../x"};
    QTest::newRow("operator") << QStringList {"--operator", "a:b"};
}

void tst_devsiteSite::badCommandLine()
{
    QFETCH(QStringList, arguments);
    QProcess p;
    // Runs the site program named by the VELMORA_DEVSITE environment variable directly, without
    // the fixture.
    p.start(qEnvironmentVariable("VELMORA_DEVSITE"), arguments);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // A bad command line must end normally with exit code 2, a message on standard error and
    // nothing on standard output.
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(!p.readAllStandardError().isEmpty());
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(tst_devsiteSite)
#include "tst_devsiteSite.moc"
