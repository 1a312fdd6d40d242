// Speed and time left of a run, from the bytes the storage service accepted:
// the arithmetic on a clock of its own, then a run against a stand-in whose
// storage link is throttled to a known rate.
#include "app/vlServerSettings.h"
#include "ui/vlMainWnd.h"
#include "ui/vlStatusBar.h"
#include "upload/vlTransferRate.h"
#include "upload/vlUploadScheduler.h"
#include "vlUploadFixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

using Acks = QList<QPair<qint64, qint64>>; // (ms, bytes)

class tst_uploadProgress : public QObject
{
    Q_OBJECT
private slots:
    void rateOverTheLastSeconds_data();
    void rateOverTheLastSeconds();
    void formats_data();
    void formats();
    void throttledRunShowsTheLinkSpeed();
};

void tst_uploadProgress::rateOverTheLastSeconds_data()
{
    QTest::addColumn<Acks>("acks");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<double>("rate"); // -1: none yet
    QTest::addColumn<qint64>("left"); // for 1,000,000 bytes remaining; -1: unknown
    QTest::newRow("nothing accepted yet") << Acks {} << qint64(3000) << -1.0 << qint64(-1);
    QTest::newRow("since the start") << Acks {{1000, 100000}, {2000, 100000}} << qint64(2000) << 100000.0
                                     << qint64(10);
    QTest::newRow("only the last five seconds")
        << Acks {{1000, 900000}, {6000, 100000}, {8000, 100000}} << qint64(10000) << 40000.0 << qint64(25);
    QTest::newRow("a stall lowers it") << Acks {{1000, 500000}} << qint64(5000) << 100000.0 << qint64(10);
    QTest::newRow("old bytes drop out") << Acks {{1000, 500000}} << qint64(7000) << 0.0 << qint64(-1);
}

void tst_uploadProgress::rateOverTheLastSeconds()
{
    QFETCH(Acks, acks);
    QFETCH(qint64, now);
    QFETCH(double, rate);
    QFETCH(qint64, left);
    vlTransferRate r;
    r.start(0);
    for (const auto &[ms, bytes] : acks)
        r.acknowledge(bytes, ms);
    const std::optional<double> speed = r.bytesPerSecond(now);
    QCOMPARE(speed.has_value(), rate >= 0);
    if (speed)
        QCOMPARE(*speed, rate);
    const std::optional<qint64> seconds = r.secondsLeft(1000000, now);
    QCOMPARE(seconds.value_or(-1), left);
}

void tst_uploadProgress::formats_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("speedText");
    QTest::addColumn<QString>("timeText");
    QTest::newRow("bytes") << 900.0 << qint64(5) << u"900 B/s"_s << u"0:05"_s;
    QTest::newRow("kilobytes") << 349600.0 << qint64(42) << u"350 KB/s"_s << u"0:42"_s;
    QTest::newRow("megabytes") << 1250000.0 << qint64(725) << u"1.3 MB/s"_s << u"12:05"_s;
    QTest::newRow("hours") << 1000.0 << qint64(3723) << u"1 KB/s"_s << u"1:02:03"_s;
}

void tst_uploadProgress::formats()
{
    QFETCH(double, speed);
    QFETCH(qint64, seconds);
    QFETCH(QString, speedText);
    QFETCH(QString, timeText);
    QCOMPARE(vlTransferRate::formatSpeed(speed), speedText);
    QCOMPARE(vlTransferRate::formatDuration(seconds), timeText);
}

void tst_uploadProgress::throttledRunShowsTheLinkSpeed()
{
    constexpr qint64 Rate = 200000; // bytes per second
    constexpr qint64 PhotoBytes = 100000;
    constexpr int Photos = 6;
    vlUploadFixture f;
    QVERIFY(f.startSite());
    QStringList paths;
    for (int i = 0; i < Photos; ++i)
        paths.append(f.photo(u"t%1.jpg"_s.arg(i), 64, 48, i + 1, PhotoBytes));
    QVERIFY(f.dir().writeFile(u"data/nextload.dat"_s, paths.join(u'\n').toUtf8() + '\n'));
    QVERIFY(f.openWindow());
    QUrlQuery q;
    q.addQueryItem(u"rate"_s, QString::number(Rate));
    QVERIFY(!f.site().admin(u"throttle"_s, q).isNull());
    vlMainWnd *window = f.window();
    window->showMinimized();

    f.upload({u"btnOK"_s});
    vlUploadScheduler *scheduler = window->scheduler();
    // Half the bytes accepted: the speed over the last seconds is the link's.
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->rate().acknowledged() >= Photos * PhotoBytes / 2, 20000);
    const double speed = scheduler->rate().bytesPerSecond(scheduler->clockMs()).value_or(0);
    QVERIFY2(speed > Rate * 0.6 && speed < Rate * 1.2, qPrintable(QString::number(speed)));
    // The status bar tells it, with the time the rest takes at that speed.
    static const QRegularExpression shown(u"^(\\d) of 6 photos, (\\d+) KB/s, 0:0(\\d) left$"_s);
    QTRY_VERIFY_WITH_TIMEOUT(shown.match(window->bottomBar()->progressText()).hasMatch()
                                 && shown.match(window->bottomBar()->progressText()).captured(1).toInt() >= 2,
                             10000);
    const QRegularExpressionMatch m = shown.match(window->bottomBar()->progressText());
    QVERIFY2(m.captured(2).toInt() > 120 && m.captured(2).toInt() < 240, qPrintable(m.captured(0)));
    QVERIFY2(m.captured(3).toInt() <= 3, qPrintable(m.captured(0)));
    // Minimized, the title carries the percentage.
    static const QRegularExpression percent(u"^(\\d+)% "_s);
    QTRY_VERIFY_WITH_TIMEOUT(percent.match(window->windowTitle()).hasMatch(), 10000);
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(window->windowTitle(), vlServerSettings::siteDomain());
    QVERIFY(window->bottomBar()->progressText().isEmpty());
    QCOMPARE(f.sitePhotos().size(), Photos);
}

QTEST_MAIN(tst_uploadProgress)
#include "tst_uploadProgress.moc"
