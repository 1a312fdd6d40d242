#include "update/vlFtpListing.h"
#include "update/vlUpdateName.h"

#include <QTest>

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
};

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
    QTest::newRow("unix link") << QByteArray("lrwxrwxrwx 1 root root 4 Dec 16 22:14 l -> x")
                               << QByteArray("l -> x") << false << qint64(4);
    QTest::newRow("dos file") << QByteArray("01-31-24  10:15AM              2048 star.png")
                              << QByteArray("star.png") << true << qint64(2048);
    QTest::newRow("dos folder") << QByteArray("01-31-24  10:15AM       <DIR>          Frames")
                                << QByteArray("Frames") << false << qint64(-1);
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

void tst_vlFtpListing::names_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << QByteArray("heart.png") << QStringLiteral("heart.png") << true;
    QTest::newRow("utf-8") << QStringLiteral(u"贴纸.png").toUtf8() << QStringLiteral(u"贴纸.png") << true;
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
    QTest::newRow("part name") << QByteArray("velmora.newVersion") << QStringLiteral("velmora.newVersion")
                               << false;
}

void tst_vlFtpListing::names()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, decoded);
    QFETCH(bool, accepted);
    QCOMPARE(vlUpdateName::decode(raw), decoded);
    QCOMPARE(vlUpdateName::refusal(raw, decoded).isEmpty(), accepted);
}

QTEST_GUILESS_MAIN(tst_vlFtpListing)
#include "tst_vlFtpListing.moc"
