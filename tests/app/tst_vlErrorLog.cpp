/*
 * Checks vlErrorLog's handling of error.txt in the working folder. Each time a log is created it
 * appends one BEGIN/END block with today's date, first throwing away an old file larger than
 * 10,000,000 bytes. block() builds the exact bytes of the expected block.
 */
#include "app/vlErrorLog.h"
#include "vlTestWorkDir.h"

#include <QDate>
#include <QTest>

class tst_vlErrorLog : public QObject
{
    Q_OBJECT
private slots:
    void sizeLimit_data();
    void sizeLimit();
    void twoStartsOnOneDayAppendTwoBlocks();
    void unwritableFileIsSilent();

private:
    static QByteArray block()
    {
        return "\r\n*******BEGIN***********\r\n" + QDate::currentDate().toString(u"yyyy-MM-dd").toLatin1()
            + "\r\n*******END*************\r\n";
    }
};

void tst_vlErrorLog::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("kept");
    // The limit is inclusive: 10,000,000 bytes are kept and 10,000,001 bytes are discarded.
    QTest::newRow("exactly 10,000,000") << qint64(10000000) << true;
    QTest::newRow("10,000,001") << qint64(10000001) << false;
    QTest::newRow("empty") << qint64(0) << true;
}

void tst_vlErrorLog::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, kept);
    vlTestWorkDir dir;
    const QByteArray old(size, 'x');
    QVERIFY(dir.writeFile(QStringLiteral("error.txt"), old));
    {
        vlErrorLog log;
        QVERIFY(log.isOpen());
    }
    const QByteArray now = dir.readFile(QStringLiteral("error.txt"));
    // A kept file gains one block at its end, and a discarded one holds only the new block.
    QCOMPARE(now, kept ? old + block() : block());
}

void tst_vlErrorLog::twoStartsOnOneDayAppendTwoBlocks()
{
    vlTestWorkDir dir;
    {
        vlErrorLog first;
    }
    {
        vlErrorLog second;
    }
    QCOMPARE(dir.readFile(QStringLiteral("error.txt")), block() + block());
}

void tst_vlErrorLog::unwritableFileIsSilent()
{
    vlTestWorkDir dir;
    // A folder in the file's place cannot be opened for writing.
    QVERIFY(QDir().mkdir(QStringLiteral("error.txt")));
    vlErrorLog log;
    QVERIFY(!log.isOpen());
    // Writing to a log that could not open must do nothing and must not crash.
    log.writeLine(QStringLiteral("nothing happens"));
}

QTEST_GUILESS_MAIN(tst_vlErrorLog)
#include "tst_vlErrorLog.moc"
