/*
 * Tests three helpers that decide when a photo is tried again. vlHttpDate::parse reads an HTTP
 * date in any of its three forms, measured against a fixed "now". vlRetryAfter::waitMs turns a
 * Retry-After value, given either as seconds or as a date, into milliseconds; a date counts from
 * the reply's Date when that date can be read. vlBackoff::waitMs gives a randomised wait that
 * doubles with each try up to a cap. Every date case uses k_now, so the results never depend on
 * the machine's clock.
 */
#include "upload/vlBackoff.h"
#include "upload/vlHttpDate.h"
#include "upload/vlRetryAfter.h"

#include <QTest>
#include <QTimeZone>

// When a run tries a photo again: the back-off between tries, and the waits
// a service asks for in "Retry-After", in every date form HTTP allows.
class tst_vlRetryTiming : public QObject
{
    Q_OBJECT
private slots:
    void httpDate_data();
    void httpDate();
    void retryAfter_data();
    void retryAfter();
    void backoff_data();
    void backoff();
};

namespace {

// Builds the time in UTC, so expected values match parsed ones whatever the machine's local zone
// is.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// The fixed "now" passed to every parse. It decides which century a two-digit year falls in, and
// it is where a wait starts when there is no usable reply date.
const QDateTime k_now = utc(2026, 12, 18, 10, 0, 0);

} // namespace

void tst_vlRetryTiming::httpDate_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: no date

    // One instant written in every accepted form must parse to the same value.
    const QDateTime rfcExample = utc(1994, 11, 6, 8, 49, 37);
    QTest::newRow("preferred form") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << rfcExample;
    QTest::newRow("obsolete form, two-digit year")
        << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << rfcExample;
    QTest::newRow("asctime, day padded with a space") << QByteArray("Sun Nov  6 08:49:37 1994") << rfcExample;
    QTest::newRow("asctime, day with a zero") << QByteArray("Sun Nov 06 08:49:37 1994") << rfcExample;
    QTest::newRow("surrounding spaces")
        << QByteArray("  Fri, 18 Dec 2026 10:00:03 GMT ") << utc(2026, 12, 18, 10, 0, 3);
    QTest::newRow("leap day") << QByteArray("Thu, 29 Feb 2024 23:59:59 GMT") << utc(2024, 2, 29, 23, 59, 59);
    // A seconds field of 60 is accepted and clamped to 59, not rejected.
    QTest::newRow("leap second") << QByteArray("Sat, 31 Dec 2016 23:59:60 GMT")
                                 << utc(2016, 12, 31, 23, 59, 59);
    // A two-digit year more than 50 years ahead belongs to the century before.
    QTest::newRow("two-digit year, near future")
        << QByteArray("Tuesday, 01-Jan-30 00:00:00 GMT") << utc(2030, 1, 1);
    // With "now" in 2026, reading "77" as 2077 would put it 51 years ahead, so it becomes 1977.
    // "30" becomes 2030, only 4 years ahead, so it stays in this century.
    QTest::newRow("two-digit year, far ahead is the past")
        << QByteArray("Saturday, 01-Jan-77 00:00:00 GMT") << utc(1977, 1, 1);

    // From here on each row is refused; an invalid QDateTime in the expected column means no
    // value.
    QTest::newRow("weekday does not match") << QByteArray("Mon, 06 Nov 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("no such day") << QByteArray("Fri, 30 Feb 2026 08:00:00 GMT") << QDateTime();
    QTest::newRow("another zone") << QByteArray("Sun, 06 Nov 1994 08:49:37 CET") << QDateTime();
    QTest::newRow("numeric zone") << QByteArray("Sun, 06 Nov 1994 08:49:37 +0000") << QDateTime();
    QTest::newRow("one-digit day in the preferred form")
        << QByteArray("Sun, 6 Nov 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("hour 24") << QByteArray("Sun, 06 Nov 1994 24:00:00 GMT") << QDateTime();
    QTest::newRow("month in full") << QByteArray("Sun, 06 November 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("short weekday in the obsolete form")
        << QByteArray("Sun, 06-Nov-94 08:49:37 GMT") << QDateTime();
    QTest::newRow("lower-case month") << QByteArray("Sun, 06 nov 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("signed number") << QByteArray("Sun, +6 Nov 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("empty") << QByteArray() << QDateTime();
    QTest::newRow("seconds only") << QByteArray("120") << QDateTime();
}

void tst_vlRetryTiming::httpDate()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> parsed = vlHttpDate::parse(text, k_now);
    // Presence is checked first, so a refused row that still yields a value fails here and not in
    // the content comparison.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void tst_vlRetryTiming::retryAfter_data()
{
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<QByteArray>("replyDate");
    QTest::addColumn<qint64>("expected"); // -1: none

    QTest::newRow("seconds") << QByteArray("3") << QByteArray() << qint64(3000);
    QTest::newRow("zero seconds") << QByteArray("0") << QByteArray() << qint64(0);
    // A count too large for any integer is clamped to ten years in milliseconds,
    // 10·365·24·3600·1000, rather than refused.
    QTest::newRow("seconds beyond any wait")
        << QByteArray("99999999999999999999999") << QByteArray() << qint64(10) * 365 * 24 * 3600 * 1000;
    // The server's clock is an hour behind this machine's: a date 30 s after
    // its own "Date" is a 30-second wait, not a moment already past.
    QTest::newRow("date counted from the reply's date")
        << QByteArray("Fri, 18 Dec 2026 09:00:30 GMT") << QByteArray("Fri, 18 Dec 2026 09:00:00 GMT")
        << qint64(30000);
    // The wait is the date minus the reply's Date, two minutes, so 120000 ms.
    QTest::newRow("date in the obsolete form")
        << QByteArray("Friday, 18-Dec-26 09:02:00 GMT") << QByteArray("Fri, 18 Dec 2026 09:00:00 GMT")
        << qint64(120000);
    QTest::newRow("date in asctime form")
        << QByteArray("Fri Dec 18 09:00:05 2026") << QByteArray("Fri Dec 18 09:00:00 2026") << qint64(5000);
    QTest::newRow("date without a reply date counts from now")
        << QByteArray("Fri, 18 Dec 2026 10:00:07 GMT") << QByteArray() << qint64(7000);
    // A Date that cannot be read falls back to "now", just as when it is absent: 7 s after k_now
    // gives 7000 ms.
    QTest::newRow("unreadable reply date counts from now")
        << QByteArray("Fri, 18 Dec 2026 10:00:07 GMT") << QByteArray("yesterday") << qint64(7000);
    // A date before the reply's Date gives a zero wait, never a negative one.
    QTest::newRow("date already past") << QByteArray("Fri, 18 Dec 2026 08:00:00 GMT")
                                       << QByteArray("Fri, 18 Dec 2026 09:00:00 GMT") << qint64(0);
    // Refused values, including negatives and fractions, show as -1 in this column.
    QTest::newRow("absent") << QByteArray() << QByteArray() << qint64(-1);
    QTest::newRow("negative seconds") << QByteArray("-5") << QByteArray() << qint64(-1);
    QTest::newRow("fraction") << QByteArray("1.5") << QByteArray() << qint64(-1);
    QTest::newRow("words") << QByteArray("soon") << QByteArray() << qint64(-1);
}

void tst_vlRetryTiming::retryAfter()
{
    QFETCH(QByteArray, retryAfter);
    QFETCH(QByteArray, replyDate);
    QFETCH(qint64, expected);
    const std::optional<qint64> wait = vlRetryAfter::waitMs(retryAfter, replyDate, k_now);
    // value_or folds "no wait" into the -1 that the refused rows expect.
    QCOMPARE(wait.value_or(-1), expected);
}

void tst_vlRetryTiming::backoff_data()
{
    QTest::addColumn<int>("tryNumber");
    // The step starts at 1000 ms for the second try and doubles each try: the seventh try gives
    // 32000. The eighth would give 64000, so it is held at the 60000 cap.
    QTest::addColumn<qint64>("step"); // the wait at a factor of 1

    QTest::newRow("second try") << 2 << qint64(1000);
    QTest::newRow("third try") << 3 << qint64(2000);
    QTest::newRow("fourth try") << 4 << qint64(4000);
    QTest::newRow("seventh try") << 7 << qint64(32000);
    QTest::newRow("eighth try reaches the cap") << 8 << qint64(60000);
    QTest::newRow("far beyond stays at the cap") << 40 << qint64(60000);
}

void tst_vlRetryTiming::backoff()
{
    QFETCH(int, tryNumber);
    QFETCH(qint64, step);
    // The factor places the wait across [step/2, 3·step/2): 0 gives half a step, 0.5 gives the
    // step, and a factor just under 1 stays below one and a half steps.
    QCOMPARE(vlBackoff::waitMs(tryNumber, 0.0), step / 2);
    QCOMPARE(vlBackoff::waitMs(tryNumber, 0.5), step);
    QVERIFY(vlBackoff::waitMs(tryNumber, 0.999999) < step * 3 / 2);
    // Drawn waits spread over the whole range, and never outside it.
    qint64 lowest = step * 2, highest = 0;
    for (int i = 0; i < 2000; ++i) {
        const qint64 wait = vlBackoff::waitMs(tryNumber);
        QVERIFY2(wait >= step / 2 && wait < step * 3 / 2, qPrintable(QString::number(wait)));
        lowest = std::min(lowest, wait);
        highest = std::max(highest, wait);
    }
    // Over 2000 draws, reaching below 0.6 and above 1.4 of the step shows the randomness spreads
    // across the whole range and does not cluster.
    QVERIFY(lowest < step * 6 / 10);
    QVERIFY(highest > step * 14 / 10);
}

// No widgets are used, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_vlRetryTiming)
#include "tst_vlRetryTiming.moc"
