/*
 * Exercises the storage client (UpYun) and the file transport (vlHttpUpload) against a local test
 * site started afresh for every test. init writes a system.ini that points the storage host at the
 * site's TLS address and its certificate authority, then resets UpYun's class-wide clock and
 * transfer timeout. Each test starts an upload, waits on sig_done through a QSignalSpy, and checks
 * what the site recorded: request JSON with method, scheme, path, body size and headers, or the
 * stored file itself. Faults injected on the "storage" route give refusals, delays and stalls.
 */
#include "upload/UpYun.h"
#include "upload/vlHttpUpload.h"
#include "vlDevSite.h"
#include "vlTestWorkDir.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <memory>

// The storage client and the HTTP transport against the stand-in storage service.
class tst_UpYun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void acceptedUploadIsStoredExactly_data();
    void acceptedUploadIsStoredExactly();
    void headersAndSignature();
    void refusals_data();
    void refusals();
    void wrongPasswordIsRefused();
    void plainStorageWhenSaid();
    void destroyingTheClientAbandonsSilently();
    void stalledTransferTimesOut();
    void transportMissingFileStartsNothing();
    void transportUnreadableFileReportsFailure();
    void transportEmptyFile();

private:
    QString headerOf(const QJsonObject &request, const QString &name) const;
    QString photo(const QString &name, const QByteArray &bytes);
    std::unique_ptr<vlTestWorkDir> m_dir;
    std::unique_ptr<vlDevSite> m_site;
    vlDevSite::Options m_options;
};

void tst_UpYun::initTestCase()
{
    // Signatures and dates must not depend on the machine's zone.
    qputenv("TZ", "America/New_York");
    // qputenv alone does not make the C runtime reread TZ; tzset does, so local-time conversions
    // follow the new zone.
    tzset();
}

void tst_UpYun::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    m_site = std::make_unique<vlDevSite>(m_options);
    // A site that fails to start aborts this test with its own error text instead of letting later
    // waits time out.
    QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
    // The client takes its storage host from this file; plainStorageWhenSaid rewrites it to switch
    // to plain HTTP. caCertificates lets the TLS connection to the site verify.
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"),
                             ("[server]\nstorageApiHost=" + m_site->tlsHost()
                              + "\ncaCertificates=" + m_site->authorityPath() + "\n")
                                 .toUtf8()));
    // Clock and timeout are static on UpYun, so they are reset here and again in cleanup;
    // otherwise headersAndSignature's fixed clock or stalledTransferTimesOut's 700 ms timeout
    // would leak into later tests.
    UpYun::setClock({});
    UpYun::setTransferTimeout(60000);
}

void tst_UpYun::cleanup()
{
    UpYun::setClock({});
    UpYun::setTransferTimeout(60000);
    m_site.reset();
    m_dir.reset();
}

// The site records headers as an array of [name, value] pairs. The name matches case-insensitively
// and the first match wins; an absent header gives an empty QString, which fails any comparison
// with a non-empty expected value.
QString tst_UpYun::headerOf(const QJsonObject &request, const QString &name) const
{
    const QJsonArray headers = request.value(QStringLiteral("headers")).toArray();
    for (const QJsonValue &h : headers) {
        const QJsonArray pair = h.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.at(1).toString();
    }
    return QString();
}

// Writes under the work dir and returns the absolute path; the writeFile result is not checked
// here.
QString tst_UpYun::photo(const QString &name, const QByteArray &bytes)
{
    m_dir->writeFile(name, bytes);
    return m_dir->filePath(name);
}

// Rows cover a lower-case, an upper-case and a .jpeg extension, with sizes from 1000 bytes up to 1
// MiB.
void tst_UpYun::acceptedUploadIsStoredExactly_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("size");
    QTest::newRow("lower-case .jpg") << QStringLiteral("a.jpg") << 1000;
    QTest::newRow("upper-case .JPG") << QStringLiteral("IMG_0001.JPG") << 70000;
    QTest::newRow(".jpeg") << QStringLiteral("x.jpeg") << 1048576;
}

void tst_UpYun::acceptedUploadIsStoredExactly()
{
    QFETCH(QString, fileName);
    QFETCH(int, size);
    QByteArray bytes(size, Qt::Uninitialized);
    // A varying pattern, so a lost, repeated or shifted chunk shows in the stored copy: i = 1
    // gives 7919 >> 3 = 989, stored as char 221 (989 − 3·256).
    for (int i = 0; i < size; ++i)
        bytes[i] = char((quint32(i) * 7919u) >> 3);
    const QString path = photo(QStringLiteral("photos/") + fileName, bytes);

    QNetworkAccessManager network;
    vlHttpUpload transport(m_options.bucket, m_options.operatorName, m_options.operatorPassword,
                           QStringLiteral("/2026/12/16/test-") + fileName, &network);
    QSignalSpy done(&transport, &vlBaseUpload::sig_done);
    QSignalSpy progress(&transport, &vlBaseUpload::sig_dataTransfer);
    // upload returns true once the transfer has started; the result arrives later on sig_done.
    QVERIFY(transport.upload(path));
    QVERIFY(done.wait(20000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QVERIFY(!progress.isEmpty());
    // The last progress signal must report the whole file sent out of the whole file.
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(size));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(size));

    QFile stored(m_site->storedFile(QStringLiteral("/2026/12/16/test-") + fileName));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), bytes);
    // A short wait and a recount catch a second sig_done arriving after the first.
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
}

void tst_UpYun::headersAndSignature()
{
    // The first of a month in a zone behind UTC: the Date text is the UTC day.
    const QDateTime fixed(QDate(2012, 5, 1), QTime(20, 4, 9), QTimeZone("America/New_York"));
    // 20:04:09 in New York in May is UTC−4, so the expected Date is 00:04:09 on 2 May UTC. The
    // service refuses a date this old, so sig_done is false, but the request still reaches the
    // site and is recorded.
    UpYun::setClock([fixed] { return fixed; });
    const QByteArray body(1000, 'x');
    UpYun client(QStringLiteral("b1"), QStringLiteral("op"), QStringLiteral("secret"));
    QSignalSpy done(&client, &UpYun::sig_done);
    client.setContentMd5(UpYun::md5Hex(body));
    QVERIFY(client.upload(QStringLiteral("/p/x.jpg"), body, true));
    QVERIFY(done.wait(20000));
    QCOMPARE(done.at(0).at(0).toBool(), false); // an old date for the service

    QJsonObject r;
    // Picks the recorded request whose path carries the bucket as its first segment; if several
    // match, the last one wins.
    for (const QJsonValue &v : m_site->requests())
        if (v.toObject().value(QStringLiteral("path")).toString() == QLatin1String("/b1/p/x.jpg"))
            r = v.toObject();
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    // A storage host without a scheme is reached over HTTPS.
    QCOMPARE(r.value(QStringLiteral("scheme")).toString(), QStringLiteral("https"));
    QCOMPARE(r.value(QStringLiteral("path")).toString(), QStringLiteral("/b1/p/x.jpg"));
    QCOMPARE(r.value(QStringLiteral("bodySize")).toInt(), 1000);
    const QString date = QStringLiteral("Wed, 2 May 2012 00:04:09 GMT");
    QCOMPARE(headerOf(r, QStringLiteral("Date")), date);
    QCOMPARE(headerOf(r, QStringLiteral("mkdir")), QStringLiteral("true"));
    QCOMPARE(headerOf(r, QStringLiteral("Content-Md5")),
             QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
    QCOMPARE(headerOf(r, QStringLiteral("Content-Type")),
             QStringLiteral("application/x-www-form-urlencoded"));
    // The expected signature is the MD5 hex of method, bucket path, Date text, body length and the
    // password's MD5 hex, joined by '&'. For example "POST&/b1/p/x.jpg&Wed, 2 May 2012 00:04:09
    // GMT&1000&" followed by the password digest.
    const QByteArray passwordDigest = QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex();
    const QByteArray signature
        = QCryptographicHash::hash("POST&/b1/p/x.jpg&" + date.toLatin1() + "&1000&" + passwordDigest,
                                   QCryptographicHash::Md5)
              .toHex();
    QCOMPARE(headerOf(r, QStringLiteral("Authorization")),
             QStringLiteral("UpYun op:") + QString::fromLatin1(signature));

    // The headers the client sets come in this order.
    QStringList order;
    // Only the four headers the client sets are kept, in arrival order and lower-cased, so the
    // check ignores the case the client used and any headers the network stack adds.
    for (const QJsonValue &h : r.value(QStringLiteral("headers")).toArray()) {
        const QString name = h.toArray().at(0).toString();
        if (QStringList({QStringLiteral("Content-Md5"), QStringLiteral("mkdir"), QStringLiteral("Date"),
                         QStringLiteral("Authorization")})
                .contains(name, Qt::CaseInsensitive))
            order << name.toLower();
    }
    QCOMPARE(order,
             QStringList({QStringLiteral("content-md5"), QStringLiteral("mkdir"), QStringLiteral("date"),
                          QStringLiteral("authorization")}));
}

// Each row gives a fault action for the storage route and its parameters. The "500" row sends
// "fail" with no status parameter. Every row must end in exactly one sig_done(false).
void tst_UpYun::refusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QUrlQuery>("params");
    QTest::newRow("401") << QStringLiteral("fail")
                         << QUrlQuery({{QStringLiteral("status"), QStringLiteral("401")}});
    QTest::newRow("500") << QStringLiteral("fail") << QUrlQuery();
    QTest::newRow("200 with a body") << QStringLiteral("body")
                                     << QUrlQuery({{QStringLiteral("body"), QStringLiteral("not ok")}});
    QTest::newRow("dropped connection")
        << QStringLiteral("drop") << QUrlQuery({{QStringLiteral("count"), QStringLiteral("-1")}});
    QTest::newRow("truncated answer") << QStringLiteral("truncate") << QUrlQuery();
}

void tst_UpYun::refusals()
{
    QFETCH(QString, action);
    QFETCH(QUrlQuery, params);
    // injectFault returns a positive value when the site accepted the fault.
    QVERIFY(m_site->injectFault(QStringLiteral("storage"), action, params) > 0);
    UpYun client(m_options.bucket, m_options.operatorName, m_options.operatorPassword);
    QSignalSpy done(&client, &UpYun::sig_done);
    QVERIFY(client.upload(QStringLiteral("/2026/12/16/r.jpg"), QByteArray(5000, 'r'), true));
    QVERIFY(done.wait(20000));
    // Waiting after the first report catches a second failure signal, for example one from the
    // network error and another from the finished reply.
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), false);
}

void tst_UpYun::wrongPasswordIsRefused()
{
    // A wrong password yields a signature the site rejects; the file must not be stored.
    UpYun client(m_options.bucket, m_options.operatorName, QStringLiteral("not-the-password"));
    QSignalSpy done(&client, &UpYun::sig_done);
    client.upload(QStringLiteral("/2026/12/16/w.jpg"), QByteArray(10, 'w'), true);
    QVERIFY(done.wait(20000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QVERIFY(!QFile::exists(m_site->storedFile(QStringLiteral("/2026/12/16/w.jpg"))));
}

void tst_UpYun::plainStorageWhenSaid()
{
    // A service without TLS is still reached when the setting says so.
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"),
                             ("[server]\nstorageApiHost=http://" + m_site->host() + "\n").toUtf8()));
    UpYun client(m_options.bucket, m_options.operatorName, m_options.operatorPassword);
    QSignalSpy done(&client, &UpYun::sig_done);
    QVERIFY(client.upload(QStringLiteral("/2026/12/16/plain.jpg"), QByteArray("abc"), true));
    QVERIFY(done.wait(20000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    // Exactly one request must reach the storage route, and it must be plain http.
    const QJsonArray storage = m_site->requestsTo(QStringLiteral("storage"));
    QCOMPARE(storage.size(), 1);
    QCOMPARE(storage.at(0).toObject().value(QStringLiteral("scheme")).toString(), QStringLiteral("http"));
}

void tst_UpYun::destroyingTheClientAbandonsSilently()
{
    // A 300 ms delay keeps the answer pending long enough to delete the client mid-transfer.
    QVERIFY(m_site->injectFault(QStringLiteral("storage"), QStringLiteral("delay"),
                                QUrlQuery({{QStringLiteral("delay"), QStringLiteral("300")}}))
            > 0);
    auto *client = new UpYun(m_options.bucket, m_options.operatorName, m_options.operatorPassword);
    QSignalSpy done(client, &UpYun::sig_done);
    client->upload(QStringLiteral("/2026/12/16/d.jpg"), QByteArray(10, 'd'), true);
    // The client is deleted only once the site has the request, so the transfer is really in
    // flight.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsTo(QStringLiteral("storage")).size(), 1, 20000);
    QSignalSpy destroyed(client, &QObject::destroyed);
    delete client;
    QCOMPARE(destroyed.count(), 1);
    // The wait runs past the 300 ms delay, so a late reply would have had time to emit sig_done;
    // it must stay silent.
    QTest::qWait(500);
    QCOMPARE(done.count(), 0);
}

void tst_UpYun::stalledTransferTimesOut()
{
    // 700 ms against a stalled answer; the 20 s wait below leaves room for the timeout to fire and
    // report failure.
    UpYun::setTransferTimeout(700);
    QVERIFY(m_site->injectFault(QStringLiteral("storage"), QStringLiteral("stall")) > 0);
    UpYun client(m_options.bucket, m_options.operatorName, m_options.operatorPassword);
    QSignalSpy done(&client, &UpYun::sig_done);
    client.upload(QStringLiteral("/2026/12/16/s.jpg"), QByteArray(10, 's'), true);
    QVERIFY(done.wait(20000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), false);
}

void tst_UpYun::transportMissingFileStartsNothing()
{
    vlHttpUpload transport(m_options.bucket, m_options.operatorName, m_options.operatorPassword,
                           QStringLiteral("/2026/12/16/m.jpg"));
    QSignalSpy done(&transport, &vlBaseUpload::sig_done);
    // For a missing file, upload returns false at once, emits no signal and sends nothing to the
    // site.
    QVERIFY(!transport.upload(m_dir->filePath(QStringLiteral("missing.jpg"))));
    QTest::qWait(50);
    QCOMPARE(done.count(), 0);
    QCOMPARE(m_site->requestsTo(QStringLiteral("storage")).size(), 0);
}

void tst_UpYun::transportUnreadableFileReportsFailure()
{
    // A folder by the photo's name exists but cannot be read as a file.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("folder.jpg"))));
    vlHttpUpload transport(m_options.bucket, m_options.operatorName, m_options.operatorPassword,
                           QStringLiteral("/2026/12/16/u.jpg"));
    QSignalSpy done(&transport, &vlBaseUpload::sig_done);
    // Unlike a missing file, an unreadable path does report: sig_done(false) is already emitted
    // when upload returns, so no wait is needed before the count.
    QVERIFY(!transport.upload(m_dir->filePath(QStringLiteral("folder.jpg"))));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), false);
}

void tst_UpYun::transportEmptyFile()
{
    const QString path = photo(QStringLiteral("empty.jpg"), QByteArray());
    vlHttpUpload transport(m_options.bucket, m_options.operatorName, m_options.operatorPassword,
                           QStringLiteral("/2026/12/16/e.jpg"));
    QSignalSpy done(&transport, &vlBaseUpload::sig_done);
    QVERIFY(transport.upload(path));
    QVERIFY(done.wait(20000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    const QJsonObject r = m_site->requestsTo(QStringLiteral("storage")).at(0).toObject();
    QCOMPARE(r.value(QStringLiteral("bodySize")).toInt(), 0);
    // The Content-Md5 of zero bytes is the well-known MD5 of empty input, the same value
    // tst_UpYunDate checks for md5Hex.
    QCOMPARE(headerOf(r, QStringLiteral("Content-Md5")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_UpYun)
#include "tst_UpYun.moc"
