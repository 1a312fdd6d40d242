#include "upload/UpYun.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

// The "Date" text of storage requests: UTC with English names whatever the
// machine's zone and language.
class tst_UpYunDate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void gmtDate_data();
    void gmtDate();
    void md5Hex();
};

void tst_UpYunDate::initTestCase()
{
    // A machine east of Greenwich whose language is not English.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void tst_UpYunDate::gmtDate_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one-digit day") << QDateTime(QDate(2012, 3, 5), QTime(8, 4, 9), Qt::UTC)
                                   << QStringLiteral("Mon, 5 Mar 2012 08:04:09 GMT");
    QTest::newRow("first of the month") << QDateTime(QDate(2012, 5, 1), QTime(23, 59, 59), Qt::UTC)
                                        << QStringLiteral("Tue, 1 May 2012 23:59:59 GMT");
    // 07:30 on the 1st in Shanghai is still the last day of the month before in UTC.
    QTest::newRow("local time across a month end")
        << QDateTime(QDate(2026, 12, 1), QTime(7, 30, 0), QTimeZone("Asia/Shanghai"))
        << QStringLiteral("Mon, 30 Nov 2026 23:30:00 GMT");
    QTest::newRow("local clock of the machine") << QDateTime(QDate(2026, 1, 1), QTime(8, 0, 0), Qt::LocalTime)
                                                << QStringLiteral("Thu, 1 Jan 2026 00:00:00 GMT");
    QTest::newRow("sunday in december") << QDateTime(QDate(2026, 12, 20), QTime(0, 0, 1), Qt::UTC)
                                        << QStringLiteral("Sun, 20 Dec 2026 00:00:01 GMT");
}

void tst_UpYunDate::gmtDate()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    QCOMPARE(UpYun::gmtDate(moment), expected);
}

void tst_UpYunDate::md5Hex()
{
    QCOMPARE(UpYun::md5Hex(QByteArray()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(UpYun::md5Hex(QStringLiteral("password")), QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99"));
    // Texts are hashed as Latin-1 bytes.
    QCOMPARE(UpYun::md5Hex(QStringLiteral("é")), UpYun::md5Hex(QByteArray("\xE9")));
}

QTEST_GUILESS_MAIN(tst_UpYunDate)
#include "tst_UpYunDate.moc"
