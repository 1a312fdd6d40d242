/*
 * Checks, with no network, how raw FTP listings become entries and which of those entries an
 * update may fetch. vlFtpListing parses MLSD and LIST text into vlFtpEntry values; each keeps its
 * name as the server's bytes and has a size of -1 where the listing gives none. vlUpdateName turns
 * those bytes into a QString and gives a refusal reason, which is empty when the name is accepted.
 * vlUpdatePlan takes the parsed entries with a byte limit and the free space and reports the
 * files, their total and any refusal. Each case is a data row checked by the test slot of the same
 * name.
 */
#include "update/vlFtpListing.h"
#include "update/vlUpdateName.h"
#include "update/vlUpdatePlan.h"

#include <QTest>

#include <limits>

// Listings as servers send them, and the names an update may save.
class tst_vlFtpListing : public QObject
{
    Q_OBJECT
private slots:
    void mlsd();
    void list_data();
    void list();
    void names_data();
    void names();
    void plan_data();
    void plan();
};

// Fact names match in any case (Type, Size), and the name is everything after the first space, its
// spaces and semicolons kept. The cdir "." and the dir entry are both non-files, and a file with
// no size fact gets -1.
void tst_vlFtpListing::mlsd()
{
    const QList<vlFtpEntry> e
        = vlFtpListing::parseMlsd("type=cdir;perm=el; .\r\n"
                                  "modify=20240101;perm=el;size=4096;type=dir;unique=1; sub\r\n"
                                  "Type=File;Size=156;perm=r; two  spaces;and semi.png\r\n"
                                  "type=file;perm=r; nosize.png\r\n");
    QCOMPARE(e.size(), 4);
    QVERIFY(!e[0].isFile);
    QVERIFY(!e[1].isFile);
    QCOMPARE(e[2].name, QByteArray("two  spaces;and semi.png"));
    QVERIFY(e[2].isFile);
    QCOMPARE(e[2].size, 156);
    QCOMPARE(e[3].size, -1);
}

void tst_vlFtpListing::list_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<qint64>("size");
    QTest::newRow("unix file") << QByteArray(
        "-rw-r--r--   1 root     root        12345 Dec 16 22:14 a b.png\r\n")
                               << QByteArray("a b.png") << true << qint64(12345);
    QTest::newRow("unix year, no group") << QByteArray("-rw-r--r-- 1 ftp 7 Jan  1  2023 old.png")
                                         << QByteArray("old.png") << true << qint64(7);
    QTest::newRow("unix folder") << QByteArray("drwxr-xr-x   2 root root 4096 Dec 16 22:14 sub")
                                 << QByteArray("sub") << false << qint64(4096);
    // A symbolic link is not a file, and its name keeps the " -> x" part.
    QTest::newRow("unix link") << QByteArray("lrwxrwxrwx 1 root root 4 Dec 16 22:14 l -> x")
                               << QByteArray("l -> x") << false << qint64(4);
    QTest::newRow("dos file") << QByteArray("01-31-24  10:15AM              2048 star.png")
                              << QByteArray("star.png") << true << qint64(2048);
    // A DOS folder line carries no size, so it gets -1.
    QTest::newRow("dos folder") << QByteArray("01-31-24  10:15AM       <DIR>          Frames")
                                << QByteArray("Frames") << false << qint64(-1);
    // The name's bytes are kept as sent, a zero byte too; the name check refuses it.
    const QByteArray zeroName = QByteArray("a") + '\0' + "b.png";
    QTest::newRow("zero byte in name")
        << QByteArray("-rw-r--r-- 1 a b 3 Jan  1  2023 ") + zeroName << zeroName << true << qint64(3);
}

void tst_vlFtpListing::list()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, name);
    QFETCH(bool, isFile);
    QFETCH(qint64, size);
    const QList<vlFtpEntry> e = vlFtpListing::parseList(line);
    QCOMPARE(e.size(), 1);
    QCOMPARE(e[0].name, name);
    QCOMPARE(e[0].isFile, isFile);
    QCOMPARE(e[0].size, size);
}

// Each row gives raw listing bytes, the text decode must return and whether the name is accepted.
void tst_vlFtpListing::names_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << QByteArray("heart.png") << QStringLiteral("heart.png") << true;
    QTest::newRow("utf-8") << QStringLiteral(u"贴纸.png").toUtf8() << QStringLiteral(u"贴纸.png") << true;
    // Bytes in another encoding must decode to the same text as the utf-8 row.
    QTest::newRow("gbk") << QByteArray("\xcc\xf9\xd6\xbd.png") << QStringLiteral(u"贴纸.png") << true;
    QTest::newRow("parent") << QByteArray("..") << QStringLiteral("..") << false;
    QTest::newRow("self") << QByteArray(".") << QStringLiteral(".") << false;
    QTest::newRow("up and out") << QByteArray("../x") << QStringLiteral("../x") << false;
    QTest::newRow("sub path") << QByteArray("a/b") << QStringLiteral("a/b") << false;
    QTest::newRow("backslash") << QByteArray("a\\b") << QStringLiteral("a\\b") << false;
    QTest::newRow("control") << QByteArray("a\x01"
                                           "b")
                             << QStringLiteral("a\x01"
                                               "b")
                             << false;
    // A name in the form of a part file, ending in ".newVersion", is refused.
    QTest::newRow("part name") << QByteArray("velmora.newVersion") << QStringLiteral("velmora.newVersion")
                               << false;
    const QByteArray zeroName = QByteArray("a") + '\0' + "b.png";
    QTest::newRow("zero byte") << zeroName << QString::fromUtf8(zeroName) << false;
    // A name ending in the set-aside suffix ".TMP" is refused, like the journal names below.
    QTest::newRow("set-aside name") << QByteArray("a.png.TMP") << QStringLiteral("a.png.TMP") << false;
    QTest::newRow("the journal") << QByteArray(".velmora-update") << QStringLiteral(".velmora-update")
                                 << false;
    QTest::newRow("the journal's scratch copy")
        << QByteArray(".velmora-update.new") << QStringLiteral(".velmora-update.new") << false;
    // With ".newVersion" a part name may take 255 bytes, no more.
    const QByteArray longest(255 - 11, 'n');
    // 244 bytes plus the 11 of ".newVersion" make exactly 255, so the name passes; one byte more
    // gives 256 and is refused.
    QTest::newRow("244 bytes") << longest << QString::fromLatin1(longest) << true;
    QTest::newRow("245 bytes") << longest + 'n' << QString::fromLatin1(longest + 'n') << false;
    QTest::newRow("300 bytes") << QByteArray(300, 'x') << QString(300, u'x') << false;
    // 82 three-byte characters: 246 bytes in UTF-8, though only 82 characters.
    QTest::newRow("246 bytes of Chinese")
        << QString(82, QChar(0x8d34)).toUtf8() << QString(82, QChar(0x8d34)) << false;
}

// The listing named three holds a (10), b (20), a folder, a second a (5), a file with no size and
// "..". Only the first a and b are planned, so each row using it expects 2 files and 30 bytes. A
// free space of -1 means unknown.
void tst_vlFtpListing::plan_data()
{
    QTest::addColumn<QByteArray>("mlsd");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<int>("files");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("refusal"); // part of the reason; empty: taken
    const qint64 max = std::numeric_limits<qint64>::max();
    const QByteArray three = "type=file;size=10; a\r\ntype=file;size=20; b\r\ntype=dir;size=99; c\r\n"
                             "type=file;size=5; a\r\ntype=file; nosize\r\ntype=file;size=1; ..\r\n";
    // A limit and a free space equal to the total are both accepted, so both bounds are inclusive.
    QTest::newRow("taken") << three << qint64(30) << qint64(30) << 2 << qint64(30) << QString();
    // A refused plan still reports its files and its total.
    QTest::newRow("past the limit") << three << qint64(29) << qint64(-1) << 2 << qint64(30)
                                    << QStringLiteral("more than the 29 allowed");
    QTest::newRow("past the free space")
        << three << qint64(100) << qint64(29) << 2 << qint64(30) << QStringLiteral("more than the 29 free");
    QTest::newRow("free space unknown") << three << qint64(100) << qint64(-1) << 2 << qint64(30) << QString();
    // max plus 1 would wrap to a negative number; the expected total stays at the largest qint64,
    // and the plan is refused.
    QTest::newRow("sum past 64 bits") << QByteArray("type=file;size=9223372036854775807; a\r\n"
                                                    "type=file;size=1; b\r\n")
                                      << max << max << 2 << max << QStringLiteral("more than the");
    // A single size equal to the largest qint64 fits within a limit of that same value.
    QTest::newRow("one size at the top")
        << QByteArray("type=file;size=9223372036854775807; a\r\n") << max << max << 1 << max << QString();
}

// Which files of a listing are fetched, and when the listing is refused.
void tst_vlFtpListing::plan()
{
    QFETCH(QByteArray, mlsd);
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, freeBytes);
    QFETCH(int, files);
    QFETCH(qint64, total);
    QFETCH(QString, refusal);
    const vlUpdatePlan p(vlFtpListing::parseMlsd(mlsd), maxBytes, freeBytes);
    QCOMPARE(p.files().size(), files);
    QCOMPARE(p.totalBytes(), total);
    // Emptiness is compared first because contains() with an empty expected text is true for any
    // refusal.
    QCOMPARE(p.refusal().isEmpty(), refusal.isEmpty());
    QVERIFY2(p.refusal().contains(refusal), qPrintable(p.refusal()));
}

void tst_vlFtpListing::names()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, decoded);
    QFETCH(bool, accepted);
    // Decoding and refusal are checked apart: a name may decode cleanly and still be refused.
    QCOMPARE(vlUpdateName::decode(raw), decoded);
    QCOMPARE(vlUpdateName::refusal(raw, decoded).isEmpty(), accepted);
}

QTEST_GUILESS_MAIN(tst_vlFtpListing)
#include "tst_vlFtpListing.moc"
