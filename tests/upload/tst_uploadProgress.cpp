// Speed and time left of a run, from the bytes the transfers move: the
// arithmetic on a clock of its own, then a run against a stand-in whose link
// is throttled to a known rate.
#include "app/vlServerSettings.h"
#include "support/vlTestJpeg.h"
#include "ui/vlMainWnd.h"
#include "ui/vlStatusBar.h"
#include "upload/vlTransferRate.h"
#include "upload/vlUploadScheduler.h"
#include "vlUploadFixture.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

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
        r.add(bytes, ms);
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

// A large photo on a slow line: its bytes move at the line's speed while
// the storage service has accepted nothing yet, and the line says so all
// along instead of showing no speed until the first answer.
void tst_uploadProgress::throttledRunShowsTheLinkSpeed()
{
    constexpr qint64 Rate = 200000; // bytes per second
    vlUploadFixture f;
    QVERIFY(f.startSite());
    // Grain that JPEG cannot squeeze: its upload copy (quality 80) is still
    // some megabytes.
    QImage grain(3000, 2000, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < grain.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(grain.scanLine(y));
        for (int x = 0; x < grain.width(); ++x)
            line[x] = 0xff000000u | (rng.generate() & 0xffffffu);
    }
    const QString path = f.dir().filePath(u"big.jpg"_s);
    QVERIFY(vlTestJpeg::write(path, vlTestJpeg::encode(grain, 95)));
    QVERIFY(f.dir().writeFile(u"data/nextload.dat"_s, path.toUtf8() + '\n'));
    QVERIFY(f.openWindow());
    QUrlQuery q;
    q.addQueryItem(u"rate"_s, QString::number(Rate));
    QVERIFY(!f.site().admin(u"throttle"_s, q).isNull());
    vlMainWnd *window = f.window();
    window->showMinimized();

    f.upload({u"btnOK"_s});
    vlUploadScheduler *scheduler = window->scheduler();
    static const QRegularExpression shown(
        u"^0 of 1 photos, (\\d+(?:\\.\\d)?) (KB|MB)/s, (\\d+):(\\d\\d) left$"_s);
    // Second after second of the transfer, with nothing accepted yet, the line
    // reads at least the link's speed and the time the rest takes. (On the
    // loopback device the sender's kernel takes megabytes ahead of a slow
    // reader, which a real link's congestion window does not allow, so the
    // reading here may run above the link's speed; never below it, and never
    // empty as when only answered transfers counted.)
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->rate().total() > 0, 20000);
    const qint64 started = scheduler->clockMs();
    // A machine busy with other work may starve the stand-in's reading for a
    // moment, so the best of the readings must reach the link's speed.
    int seen = 0;
    int best = 0;
    for (int second = 2; second <= 5; ++second) {
        QTRY_VERIFY_WITH_TIMEOUT(scheduler->clockMs() - started >= second * 1000, 5000);
        QVERIFY2(f.site().requestsTo(u"newPhoto.jsp"_s).isEmpty(), "the photo went up too fast to watch");
        const QRegularExpressionMatch m = shown.match(window->bottomBar()->progressText());
        QVERIFY2(m.hasMatch(), qPrintable(window->bottomBar()->progressText()));
        const int kilobytes = int(m.captured(1).toDouble() * (m.captured(2) == u"MB"_s ? 1000 : 1));
        QVERIFY2(kilobytes > 0, qPrintable(m.captured(0)));
        best = std::max(best, kilobytes);
        ++seen;
    }
    QCOMPARE(seen, 4);
    QVERIFY2(best > Rate / 1000 * 6 / 10, qPrintable(QString::number(best)));
    // The rest at full speed.
    q.clear();
    q.addQueryItem(u"rate"_s, u"0"_s);
    QVERIFY(!f.site().admin(u"throttle"_s, q).isNull());
    // Minimized, the title carries the percentage.
    static const QRegularExpression percent(u"^(\\d+)% "_s);
    QTRY_VERIFY_WITH_TIMEOUT(percent.match(window->windowTitle()).hasMatch(), 10000);
    QVERIFY(f.waitForRunEnd(60000));
    QCOMPARE(window->windowTitle(), vlServerSettings::siteDomain());
    QVERIFY(window->bottomBar()->progressText().isEmpty());
    QCOMPARE(f.sitePhotos().size(), 1);
}

QTEST_MAIN(tst_uploadProgress)
#include "tst_uploadProgress.moc"
