#include "upload/UpYun.h"
#include "upload/vlBandwidthLimit.h"
#include "vlDevSite.h"
#include "vlTestWorkDir.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The bandwidth limit of the storage transfers, measured where the bytes
// arrive: the stand-in notes when each request's head came and when it was
// answered, and the bodies' bytes came in between.
class tst_bandwidthLimit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void allowanceFillsAtTheLimit();
    void transfersShareTheLimit_data();
    void transfersShareTheLimit();
    void aChangeTakesEffectDuringATransfer();

private:
    // Starts one upload of `bytes` through `limit`; the client reports on `done`.
    UpYun *startUpload(QNetworkAccessManager *network, vlBandwidthLimit *limit, const QString &path,
                       const QByteArray &bytes);
    // Bytes per second the storage requests brought, from the first head to the last answer.
    double arrivalRate() const;

    std::unique_ptr<vlTestWorkDir> m_dir;
    std::unique_ptr<vlDevSite> m_site;
    vlDevSite::Options m_options;
};

namespace {

QByteArray photoBytes(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((quint32(i) * 7919u + quint32(seed) * 104729u) >> 3);
    return bytes;
}

} // namespace

void tst_bandwidthLimit::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    m_site = std::make_unique<vlDevSite>(m_options);
    QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"),
                             ("[server]\nstorageApiHost=" + m_site->tlsHost()
                              + "\ncaCertificates=" + m_site->authorityPath() + "\n")
                                 .toUtf8()));
}

void tst_bandwidthLimit::cleanup()
{
    m_site.reset();
    m_dir.reset();
}

UpYun *tst_bandwidthLimit::startUpload(QNetworkAccessManager *network, vlBandwidthLimit *limit,
                                       const QString &path, const QByteArray &bytes)
{
    auto *client = new UpYun(m_options.bucket, m_options.operatorName, m_options.operatorPassword, network);
    client->setBandwidthLimit(limit);
    client->setContentMd5(UpYun::md5Hex(bytes));
    client->upload(path, bytes, true);
    return client;
}

double tst_bandwidthLimit::arrivalRate() const
{
    QDateTime first, last;
    qint64 bytes = 0;
    for (const QJsonValue &v : m_site->requestsTo(QStringLiteral("storage"))) {
        const QJsonObject r = v.toObject();
        const QDateTime started
            = QDateTime::fromString(r.value(QStringLiteral("started")).toString(), Qt::ISODateWithMs);
        const QDateTime answered
            = QDateTime::fromString(r.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
        if (!first.isValid() || started < first)
            first = started;
        if (!last.isValid() || answered > last)
            last = answered;
        bytes += r.value(QStringLiteral("bodySize")).toInteger();
    }
    return double(bytes) * 1000.0 / double(std::max<qint64>(1, first.msecsTo(last)));
}

void tst_bandwidthLimit::allowanceFillsAtTheLimit()
{
    vlBandwidthLimit limit;
    QCOMPARE(limit.grant(5000000), qint64(5000000)); // no limit: everything at once
    limit.setBytesPerSecond(100000);
    // A new limit starts empty and never holds more than a tenth of a second.
    QCOMPARE(limit.grant(50000), qint64(0));
    QSignalSpy refilled(&limit, &vlBandwidthLimit::sig_refilled);
    QVERIFY(refilled.wait(2000));
    QElapsedTimer clock;
    clock.start();
    qint64 granted = 0;
    while (clock.elapsed() < 500) {
        granted += limit.grant(1000000);
        QTest::qWait(20);
    }
    granted += limit.grant(1000000);
    QVERIFY2(granted <= 100000 * (clock.elapsed() + 100) / 1000, qPrintable(QString::number(granted)));
    // Lifting the limit wakes whoever waits at once.
    QCOMPARE(limit.grant(1000000), qint64(0));
    refilled.clear();
    limit.setBytesPerSecond(0);
    QCOMPARE(refilled.count(), 1);
    QCOMPARE(limit.grant(1000000), qint64(1000000));
}

void tst_bandwidthLimit::transfersShareTheLimit_data()
{
    QTest::addColumn<int>("transfers");
    QTest::newRow("one transfer") << 1;
    QTest::newRow("two at once share it") << 2;
}

void tst_bandwidthLimit::transfersShareTheLimit()
{
    QFETCH(int, transfers);
    constexpr qint64 rate = 300 * 1024;
    const int size = int(rate * 2 / transfers); // two seconds' worth in all
    QNetworkAccessManager network;
    vlBandwidthLimit limit;
    limit.setBytesPerSecond(rate);
    QList<QByteArray> bodies;
    QList<std::pair<UpYun *, std::shared_ptr<QSignalSpy>>> clients;
    for (int i = 0; i < transfers; ++i) {
        bodies.append(photoBytes(size, i));
        UpYun *client
            = startUpload(&network, &limit, QStringLiteral("/2026/12/18/limit-%1.jpg").arg(i), bodies.last());
        clients.append({client, std::make_shared<QSignalSpy>(client, &UpYun::sig_done)});
    }
    for (auto &[client, done] : clients) {
        QVERIFY(done->count() > 0 || done->wait(30000));
        QCOMPARE(done->at(0).at(0).toBool(), true);
        delete client;
    }
    for (int i = 0; i < transfers; ++i) {
        QFile stored(m_site->storedFile(QStringLiteral("/2026/12/18/limit-%1.jpg").arg(i)));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), bodies.at(i));
    }
    // At most a tenth above the limit (the allowance a bucket holds), and no stall:
    // a loaded machine may be slower, never idle for long.
    const double measured = arrivalRate();
    QVERIFY2(measured <= 1.1 * double(rate), qPrintable(QString::number(measured / double(rate))));
    QVERIFY2(measured >= 0.4 * double(rate), qPrintable(QString::number(measured / double(rate))));
}

void tst_bandwidthLimit::aChangeTakesEffectDuringATransfer()
{
    QNetworkAccessManager network;
    vlBandwidthLimit limit;
    limit.setBytesPerSecond(50 * 1024);
    const QByteArray body = photoBytes(1024 * 1024, 7); // twenty seconds at that limit
    std::unique_ptr<UpYun> client(
        startUpload(&network, &limit, QStringLiteral("/2026/12/18/change.jpg"), body));
    QSignalSpy done(client.get(), &UpYun::sig_done);
    QSignalSpy progress(client.get(), &UpYun::sig_uploadProgress);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toLongLong() > 20000, 10000);
    QVERIFY(done.isEmpty());
    limit.setBytesPerSecond(0);
    // Lifted, the rest goes as fast as the link: well within the twenty seconds.
    QVERIFY(done.wait(8000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
}

QTEST_MAIN(tst_bandwidthLimit)
#include "tst_bandwidthLimit.moc"
