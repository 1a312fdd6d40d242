/*
 * Checks the vlSiteReply parsers row by row. The parsers decode reply bytes with the codec named
 * by the siteCodec key of system.ini, take the value between two markers, and cut a marked list
 * into records and fields. They then turn those records into albums, category names, a storage
 * account, a photo path and the outcome of creating an album. Each _data function builds rows from
 * the marker strings below, and the matching slot fetches a row and compares the parser's result.
 * init and cleanup run around every row, so a siteCodec written by one row never reaches the next.
 */
#include "app/vlIniParser.h"
#include "site/vlSiteReply.h"
#include "support/vlTestWorkDir.h"

#include <QTest>
#include <QTextCodec>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString M = u"</\\/>"_s; // value marker
const QString S = u"/\\/"_s; // field separator
const QString BR = u"<br/>"_s;
const QString BEGIN = u"[/begin/]"_s;
const QString END = u"[/end/]"_s;

// All the bytes of a literal, zero bytes inside included.
template<std::size_t N> QByteArray bytes(const char (&literal)[N])
{
    // N - 1 drops the terminating zero the literal adds, while the pointer-and-size constructor
    // keeps the zeros inside, where a constructor taking only a char pointer would stop.
    return QByteArray(literal, qsizetype(N - 1));
}
} // namespace

class tst_vlSiteReply : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void replyText_data();
    void replyText();
    void markedValue_data();
    void markedValue();
    void listRecords_data();
    void listRecords();
    void albumList_data();
    void albumList();
    void categories_data();
    void categories();
    void storageAccount_data();
    void storageAccount();
    void photoPath_data();
    void photoPath();
    void createdAlbum_data();
    void createdAlbum();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlSiteReply::replyText_data()
{
    QTest::addColumn<QString>("codecSetting"); // "-" leaves system.ini without the key
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // The GBK rows need this codec; without it the data function stops with a failure before
    // adding any row.
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    QVERIFY(gbk);
    const QString chinese = u"旅行相册 2011"_s;

    // replyText only decodes: the markers pass through untouched and are left to the other
    // parsers.
    QTest::newRow("plain") << u"-"_s << QByteArray("</\\/>12</\\/>") << u"</\\/>12</\\/>"_s;
    QTest::newRow("empty body") << u"-"_s << QByteArray() << QString();
    // The text ends at the first zero byte, so the value after it and its marker are dropped.
    QTest::newRow("cut at zero byte")
        << u"-"_s << bytes("</\\/>7</\\/>\0garbage</\\/>9") << u"</\\/>7</\\/>"_s;
    QTest::newRow("zero byte first") << u"-"_s << bytes("\0abc") << QString();
    QTest::newRow("gbk with siteCodec=GBK") << u"GBK"_s << gbk->fromUnicode(chinese) << chinese;
    QTest::newRow("gbk lower-case name") << u"gbk"_s << gbk->fromUnicode(chinese) << chinese;
    // The cut at a zero byte holds for GBK bodies as well; only the sample before the zero comes
    // back.
    QTest::newRow("gbk cut at zero byte")
        << u"GBK"_s << gbk->fromUnicode(chinese) + bytes("\0tail") << chinese;
    QTest::newRow("utf-8 with the locale's codec")
        << u"-"_s << QTextCodec::codecForLocale()->fromUnicode(chinese) << chinese;
    // An empty setting and an unknown codec name both fall back to the locale's codec, as a
    // missing key does.
    QTest::newRow("empty setting: locale's codec")
        << QString() << QTextCodec::codecForLocale()->fromUnicode(chinese) << chinese;
    QTest::newRow("unknown codec: locale's codec")
        << u"no-such-codec"_s << QTextCodec::codecForLocale()->fromUnicode(chinese) << chinese;
}

void tst_vlSiteReply::replyText()
{
    QFETCH(QString, codecSetting);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    // "-" writes nothing, so the key stays absent; an empty QString is written as an empty value,
    // which is a different case from a missing key.
    if (codecSetting != u"-"_s)
        vlIniParser(vlIniParser::systemIniPath()).writeString(u"server"_s, u"siteCodec"_s, codecSetting);
    QCOMPARE(vlSiteReply::replyText(body), expected);
}

void tst_vlSiteReply::markedValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("has");
    QTest::addColumn<qint32>("value32");
    QTest::addColumn<qint64>("value64");
    // Whether the marked text is a number at all (what a registration needs).
    QTest::addColumn<bool>("number");

    QTest::newRow("text around") << u"abc"_s + M + u"123"_s + M + u"def"_s << true << 123 << qint64(123)
                                 << true;
    QTest::newRow("member id") << M + u"1234"_s + M << true << 1234 << qint64(1234) << true;
    QTest::newRow("minus one") << M + u"-1"_s + M << true << -1 << qint64(-1) << true;
    QTest::newRow("zero") << M + u"0"_s + M << true << 0 << qint64(0) << true;
    QTest::newRow("spaces around digits") << M + u" 42 "_s + M << true << 42 << qint64(42) << true;
    QTest::newRow("line breaks around digits") << M + u"\r\n42\r\n"_s + M << true << 42 << qint64(42) << true;
    // The markers are found, so a value is present, but text that is not a number reads as 0; only
    // the number column tells it apart from a real 0.
    QTest::newRow("letters read as 0") << M + u"a"_s + M << true << 0 << qint64(0) << false;
    QTest::newRow("digits then letters read as 0") << M + u"12ab"_s + M << true << 0 << qint64(0) << false;
    QTest::newRow("only white space") << M + u" "_s + M << true << 0 << qint64(0) << false;
    // 3000000000 is above the qint32 maximum of 2147483647, so the 32-bit reading gives 0 while
    // the 64-bit reading keeps it.
    QTest::newRow("beyond 32 bits") << M + u"3000000000"_s + M << true << 0 << qint64(3000000000LL) << true;
    // With three markers the value runs from the first to the last, so the text read is 5, a
    // marker and 6, which is not a number and reads as 0.
    QTest::newRow("three markers: first to last")
        << M + u"5"_s + M + u"6"_s + M << true << 0 << qint64(0) << false;
    QTest::newRow("three markers, third adjacent") << M + u"5"_s + M + M << true << 0 << qint64(0) << false;
    // Nothing between two markers gives no value at all, unlike white space between them, which
    // gives 0.
    QTest::newRow("adjacent markers") << u"x"_s + M + M + u"y"_s << false << 0 << qint64(0) << true;
    QTest::newRow("single marker") << M + u"42"_s << false << 0 << qint64(0) << true;
    QTest::newRow("no marker") << u"42"_s << false << 0 << qint64(0) << true;
    QTest::newRow("empty") << QString() << false << 0 << qint64(0) << true;
    // The first four characters lack the closing '>', so the text holds only one complete marker
    // and gives no value.
    QTest::newRow("overlapping marker text") << u"</\\/</\\/>"_s << false << 0 << qint64(0) << true;
}

void tst_vlSiteReply::markedValue()
{
    QFETCH(QString, text);
    QFETCH(bool, has);
    QFETCH(qint32, value32);
    QFETCH(qint64, value64);
    QFETCH(bool, number);

    const auto v32 = vlSiteReply::markedValue(text);
    const auto v64 = vlSiteReply::markedValue64(text);
    QCOMPARE(v32.has_value(), has);
    QCOMPARE(v64.has_value(), has);
    if (has) {
        QCOMPARE(*v32, value32);
        QCOMPARE(*v64, value64);
    }
    // A registration answered with text that is not a number did not register.
    const auto id = vlSiteReply::registeredPhotoId(text);
    // registeredPhotoId has a value only when the marked text is present and is a number, and then
    // it equals the 64-bit reading: -1 between markers gives -1, while "a" gives none even though
    // markedValue gives 0.
    QCOMPARE(id.has_value(), has && number);
    if (id)
        QCOMPARE(*id, value64);
}

void tst_vlSiteReply::listRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("has");
    QTest::addColumn<QList<QStringList>>("records");

    // Without BEGIN there is no list, even when END is present; the result is absent, not a list
    // of no records.
    QTest::newRow("no begin marker") << u"1"_s + S + u"a"_s << false << QList<QStringList>();
    QTest::newRow("end marker only") << u"1"_s + S + u"a"_s + END << false << QList<QStringList>();
    // BEGIN and END with nothing between give a list that exists but holds no records.
    QTest::newRow("empty list") << BEGIN + END << true << QList<QStringList>();
    // Fields are split at every S and empty ones are kept, the one after a trailing S included, so
    // this record has four fields.
    QTest::newRow("empty fields kept") << BEGIN + u"1"_s + S + S + u"x"_s + S + END << true
                                       << QList<QStringList> {{u"1"_s, QString(), u"x"_s, QString()}};
    // Records are split at BR, and a record with fewer than two fields is dropped: "lonely", the
    // empty text between the two BR, and the empty text before END.
    QTest::newRow("records of one field skipped") << BEGIN + u"lonely"_s + BR + u"1"_s + S + u"a"_s + BR + BR
            + END << true << QList<QStringList> {{u"1"_s, u"a"_s}};
    // BEGIN and END are removed wherever they occur and text before the first BEGIN is kept, so
    // "junk" joins "1" as "junk1" and the second BEGIN vanishes before "a".
    QTest::newRow("markers anywhere, more than once")
        << u"junk"_s + BEGIN + u"1"_s + S + BEGIN + u"a"_s + END + BR + u"2"_s + S + u"b"_s + END << true
        << QList<QStringList> {{u"junk1"_s, u"a"_s}, {u"2"_s, u"b"_s}};
}

void tst_vlSiteReply::listRecords()
{
    QFETCH(QString, text);
    QFETCH(bool, has);
    QFETCH(QList<QStringList>, records);

    const auto parsed = vlSiteReply::listRecords(text);
    QCOMPARE(parsed.has_value(), has);
    if (has)
        QCOMPARE(*parsed, records);
}

void tst_vlSiteReply::albumList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("has");
    QTest::addColumn<AlbumList>("albums");

    // Fields are read as id, name, count and date, while AlbumInfo rows list name, id, count and
    // date. A two-field record gives count 0 and an empty date, and the empty record after the
    // last BR is dropped.
    QTest::newRow("four and two fields, empty trailing record") << BEGIN + u"7"_s + S + u"Trip"_s + S
            + u"12"_s + S + u"2011-05-02"_s + BR + u"8"_s + S + u"Home"_s + BR
            + END << true << AlbumList {{u"Trip"_s, 7, 12, u"2011-05-02"_s}, {u"Home"_s, 8, 0, QString()}};
    // Count and date are read only from a record of at least four fields, so the 33 of a
    // three-field record is ignored.
    QTest::newRow("exactly three fields: id and name only") << BEGIN + u"9"_s + S + u"Dogs"_s + S + u"33"_s
            + END << true << AlbumList {{u"Dogs"_s, 9, 0, QString()}};
    QTest::newRow("five fields") << BEGIN + u"3"_s + S + u"A"_s + S + u"4"_s + S + u"d"_s + S + u"x"_s + END
                                 << true << AlbumList {{u"A"_s, 3, 4, u"d"_s}};
    // An id or count that is not a number reads as 0, and the record is still kept.
    QTest::newRow("numbers not numbers read as 0") << BEGIN + u"x"_s + S + u"Odd"_s + S + u"many"_s + S
            + u"d"_s + END << true << AlbumList {{u"Odd"_s, 0, 0, u"d"_s}};
    // Numbers are trimmed before conversion; the empty fourth field gives an empty date.
    QTest::newRow("spaces around numbers") << BEGIN + u" 5 "_s + S + u"N"_s + S + u" 6 "_s + S + END << true
                                           << AlbumList {{u"N"_s, 5, 6, QString()}};
    QTest::newRow("empty name kept") << BEGIN + u"5"_s + S + END << true
                                     << AlbumList {{QString(), 5, 0, QString()}};
    QTest::newRow("Chinese name") << BEGIN + u"5"_s + S + u"旅行"_s + END << true
                                  << AlbumList {{u"旅行"_s, 5, 0, QString()}};
    QTest::newRow("only markers") << BEGIN + END << true << AlbumList();
    QTest::newRow("several empty records") << BEGIN + BR + BR + BR + END << true << AlbumList();
    // Text without a list, or no text, gives no list at all.
    QTest::newRow("no list") << u"error"_s << false << AlbumList();
    QTest::newRow("empty reply") << QString() << false << AlbumList();
}

void tst_vlSiteReply::albumList()
{
    QFETCH(QString, text);
    QFETCH(bool, has);
    QFETCH(AlbumList, albums);

    const auto parsed = vlSiteReply::albumList(text);
    QCOMPARE(parsed.has_value(), has);
    if (has) {
        QCOMPARE(parsed->size(), albums.size());
        for (qsizetype i = 0; i < albums.size(); ++i) {
            QCOMPARE(parsed->at(i).id, albums.at(i).id);
            QCOMPARE(parsed->at(i).name, albums.at(i).name);
            QCOMPARE(parsed->at(i).count, albums.at(i).count);
            QCOMPARE(parsed->at(i).dateStr, albums.at(i).dateStr);
        }
    }
}

void tst_vlSiteReply::categories_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    // The name is the second field and the first is not checked, so "x" in place of an id still
    // yields "Pets".
    QTest::newRow("three records, ids ignored") << BEGIN + u"40"_s + S + u"Family"_s + BR + u"7"_s + S
            + u"Travel"_s + BR + u"x"_s + S + u"Pets"_s
            + END << QStringList {u"Family"_s, u"Travel"_s, u"Pets"_s};
    // Line breaks are removed everywhere, inside a name too ("Fam", a line break and "ily" become
    // "Family"); the record holding only a line break then has one field and is dropped.
    QTest::newRow("line breaks between records") << BEGIN + u"\r\n1"_s + S + u"Fam\r\nily"_s + BR + u"\r\n2"_s
            + S + u"Travel"_s + BR + u"\r\n"_s + END
            + u"\r\n"_s << QStringList {u"Family"_s, u"Travel"_s};
    QTest::newRow("more fields") << BEGIN + u"1"_s + S + u"A"_s + S + u"extra"_s + END
                                 << QStringList {u"A"_s};
    QTest::newRow("one-field records skipped")
        << BEGIN + u"A"_s + BR + u"1"_s + S + u"B"_s + END << QStringList {u"B"_s};
    // Without a list the result is an empty QStringList, not an absent value.
    QTest::newRow("no list") << u"1"_s + S + u"A"_s << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void tst_vlSiteReply::categories()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(vlSiteReply::categories(text), names);
}

void tst_vlSiteReply::storageAccount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("has");
    QTest::addColumn<QStringList>("parts");

    // Line breaks are removed, the text is split at S and empty parts are dropped; the first three
    // parts left are bucket, operator name and password.
    QTest::newRow("line break before the password")
        << u"a"_s + S + u"b"_s + S + u"\r\nc"_s << true << QStringList {u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("trailing line break")
        << u"bkt"_s + S + u"op"_s + S + u"pw\r\n"_s << true << QStringList {u"bkt"_s, u"op"_s, u"pw"_s};
    QTest::newRow("two parts only") << u"a"_s + S + u"b"_s << false << QStringList();
    QTest::newRow("empty parts dropped")
        << S + u"a"_s + S + S + u"b"_s + S + S + u"c"_s + S << true << QStringList {u"a"_s, u"b"_s, u"c"_s};
    // Empty parts do not count toward the three: "a", an empty part and "b" leave only two parts,
    // so no account.
    QTest::newRow("empty parts do not count") << u"a"_s + S + S + u"b"_s << false << QStringList();
    QTest::newRow("further parts ignored")
        << u"a"_s + S + u"b"_s + S + u"c"_s + S + u"d"_s << true << QStringList {u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("no separator") << u"abc"_s << false << QStringList();
    QTest::newRow("empty") << QString() << false << QStringList();
}

void tst_vlSiteReply::storageAccount()
{
    QFETCH(QString, text);
    QFETCH(bool, has);
    QFETCH(QStringList, parts);

    const auto account = vlSiteReply::storageAccount(text);
    QCOMPARE(account.has_value(), has);
    if (has) {
        QCOMPARE(account->bucket, parts.at(0));
        QCOMPARE(account->operatorName, parts.at(1));
        QCOMPARE(account->password, parts.at(2));
    }
}

void tst_vlSiteReply::photoPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("has");
    QTest::addColumn<QString>("path");

    // The value markers and line breaks are removed, and what is left must be a path.
    QTest::newRow("markers and line break")
        << M + u"/2011/05/02/x.jpg"_s + M + u"\r\n"_s << true << u"/2011/05/02/x.jpg"_s;
    QTest::newRow("bare path") << u"/a/b.jpg"_s << true << u"/a/b.jpg"_s;
    QTest::newRow("line breaks inside") << u"/a/\r\nb.jpg\n"_s << true << u"/a/b.jpg"_s;
    QTest::newRow("empty") << QString() << false << QString();
    // Removing the markers and line breaks leaves nothing, so there is no path.
    QTest::newRow("only markers and line breaks") << M + M + u"\r\n"_s << false << QString();
    // Anything else the site might answer is not a place for a photo.
    QTest::newRow("a word from a busy site") << u"busy"_s << false << QString();
    QTest::newRow("an error page") << u"<html><body>Error 500</body></html>"_s << false << QString();
    // Line breaks are removed but other white space is not, so a space or tab inside rejects the
    // whole reply.
    QTest::newRow("white space inside") << M + u"/a b/c.jpg"_s + M << false << QString();
    QTest::newRow("a tab") << u"/a/\tb.jpg"_s << false << QString();
    QTest::newRow("a control character") << u"/a/b\u0001.jpg"_s << false << QString();
    // A ".." segment, an empty segment from a doubled slash and a backslash are each rejected.
    QTest::newRow("a way up") << u"/a/../b.jpg"_s << false << QString();
    QTest::newRow("an empty segment") << u"/a//b.jpg"_s << false << QString();
    QTest::newRow("a backslash") << u"/a\\b.jpg"_s << false << QString();
    // One slash and 399 letters make 400 characters, which is accepted; one character more rejects
    // the reply.
    QTest::newRow("400 characters") << u"/"_s + QString(399, u'a') << true << u"/"_s + QString(399, u'a');
    QTest::newRow("401 characters") << u"/"_s + QString(400, u'a') << false << QString();
}

void tst_vlSiteReply::photoPath()
{
    QFETCH(QString, text);
    QFETCH(bool, has);
    QFETCH(QString, path);

    const auto parsed = vlSiteReply::photoPath(text);
    QCOMPARE(parsed.has_value(), has);
    if (has)
        QCOMPARE(*parsed, path);
}

void tst_vlSiteReply::createdAlbum_data()
{
    using C = vlSiteReply::CreatedAlbum;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QString>("dateStr");

    // A reply is an id and a date split at S; a positive id means Created, with the second part as
    // the date and any later parts ignored.
    QTest::newRow("created") << u"17"_s + S + u"2011-05-02"_s << int(C::Created) << 17 << u"2011-05-02"_s;
    QTest::newRow("created, more parts")
        << u"17"_s + S + u"d"_s + S + u"x"_s << int(C::Created) << 17 << u"d"_s;
    QTest::newRow("created, empty date") << u"18"_s + S << int(C::Created) << 18 << QString();
    QTest::newRow("spaces around the id") << u" 19 "_s + S + u"d"_s << int(C::Created) << 19 << u"d"_s;
    // An id of 0, an id that is not a number, or an empty id gives Refused, with id 0 and an empty
    // date even when a date was sent.
    QTest::newRow("refused") << u"0"_s + S + u"2011-05-02"_s << int(C::Refused) << 0 << QString();
    QTest::newRow("id not a number") << u"error"_s + S + u"d"_s << int(C::Refused) << 0 << QString();
    QTest::newRow("empty id") << S + u"d"_s << int(C::Refused) << 0 << QString();
    // Without a separator the reply counts as NetworkError, whereas an empty id with a separator
    // is Refused; the separator decides between the two.
    QTest::newRow("no separator") << u"17"_s << int(C::NetworkError) << 0 << QString();
    QTest::newRow("empty") << QString() << int(C::NetworkError) << 0 << QString();
}

void tst_vlSiteReply::createdAlbum()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(qint32, id);
    QFETCH(QString, dateStr);

    const auto result = vlSiteReply::createdAlbum(text);
    // id and dateStr are checked for every outcome, so Refused and NetworkError must leave them at
    // 0 and empty.
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.id, id);
    QCOMPARE(result.dateStr, dateStr);
}

QTEST_GUILESS_MAIN(tst_vlSiteReply)
#include "tst_vlSiteReply.moc"
