// The stand-in's storage service: signed uploads, and the refusals the real
// service gives for a wrong signature, a stale date, a wrong MD5 and a
// missing folder. Requests are signed here, from the service's rules.

#include "tests/support/vlDevSite.h"
#include "tests/support/vlTestWorkDir.h"
#include "vlHttpProbe.h"
#include "vlStorageSigner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

class tst_devsiteStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void goodUpload_data();
    void goodUpload();
    void refusals_data();
    void refusals();
    void folderRemembered();
    void emptyBody();
    void largeBody();
    void unsafePaths_data();
    void unsafePaths();
    void fetchMissing();

private:
    QUrl urlOf(const QString &storagePath) const;

    std::unique_ptr<vlTestWorkDir> m_workDir;
    std::unique_ptr<vlDevSite> m_site;
    std::unique_ptr<vlStorageSigner> m_signer;
    vlHttpProbe m_http;
};

void tst_devsiteStorage::initTestCase()
{
    vlDevSite::Options o;
    o.bucket = QStringLiteral("test-bucket");
    o.operatorName = QStringLiteral("uploader");
    o.operatorPassword = QStringLiteral("pass:word 密码");
    m_site = std::make_unique<vlDevSite>(o);
    QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
    m_signer = std::make_unique<vlStorageSigner>(o.bucket, o.operatorName, o.operatorPassword);
}

void tst_devsiteStorage::cleanupTestCase()
{
    // A clean exit: no crash, and no sanitizer report in a sanitizer build.
    QVERIFY2(m_site->stop(), qPrintable(m_site->errorString()));
}

void tst_devsiteStorage::init()
{
    m_workDir = std::make_unique<vlTestWorkDir>();
    QVERIFY(m_site->resetRequests());
}

void tst_devsiteStorage::cleanup()
{
    m_workDir.reset();
}

QUrl tst_devsiteStorage::urlOf(const QString &storagePath) const
{
    return QUrl::fromEncoded(m_site->baseUrl().toEncoded() + m_signer->uri(storagePath).mid(1),
                             QUrl::StrictMode);
}

void tst_devsiteStorage::goodUpload_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("contentMd5");
    QTest::addColumn<bool>("padDay");
    QTest::newRow("POST with Content-Md5") << QByteArray("POST") << true << false;
    QTest::newRow("POST without Content-Md5") << QByteArray("POST") << false << false;
    QTest::newRow("PUT") << QByteArray("PUT") << true << false;
    QTest::newRow("two-digit day") << QByteArray("POST") << true << true;
}

void tst_devsiteStorage::goodUpload()
{
    QFETCH(QByteArray, method);
    QFETCH(bool, contentMd5);
    QFETCH(bool, padDay);
    const QString path
        = QStringLiteral("/2012/05/01/%1.jpg")
              .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    QByteArray body(70000, Qt::Uninitialized);
    for (char &c : body)
        c = char(QRandomGenerator::global()->bounded(256));

    vlHeaderList headers = m_signer->headers(method, path, body, true, contentMd5);
    if (padDay) {
        // Both forms of the day are RFC 1123 dates; the signature covers the text as sent.
        const QByteArray date = vlStorageSigner::gmtDate(QDateTime::currentDateTimeUtc(), true);
        for (auto &h : headers) {
            if (h.first == "Date")
                h.second = date;
            if (h.first == "Authorization")
                h.second
                    = "UpYun uploader:" + m_signer->signature(method, m_signer->uri(path), date, body.size());
        }
    }
    const vlHttpResult r = m_http.send(method, urlOf(path), headers, body);
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, QByteArray());

    QFile stored(m_site->storedFile(path));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), body);
    const vlHttpResult back = m_http.get(urlOf(path));
    QCOMPARE(back.status, 200);
    QCOMPARE(back.body, body);

    const QJsonArray logged = m_site->requestsTo(QStringLiteral("storage"));
    QCOMPARE(logged.size(), 2);
    const QJsonObject e = logged.at(0).toObject();
    QCOMPARE(e.value(QStringLiteral("method")).toString(), QString::fromLatin1(method));
    QCOMPARE(e.value(QStringLiteral("bodySize")).toInteger(), body.size());
    QCOMPARE(e.value(QStringLiteral("bodyMd5")).toString(),
             QString::fromLatin1(vlStorageSigner::md5Hex(body)));
    // The client's headers, in the order sent.
    QStringList names;
    for (const QJsonValue &h : e.value(QStringLiteral("headers")).toArray())
        names << h.toArray().at(0).toString().toLower();
    QVERIFY(names.indexOf(QStringLiteral("date")) < names.indexOf(QStringLiteral("authorization")));
    QVERIFY(names.indexOf(QStringLiteral("mkdir")) < names.indexOf(QStringLiteral("date")));
}

void tst_devsiteStorage::refusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("wrong password") << "password" << 401 << QByteArray("signature error");
    QTest::newRow("wrong operator") << "operator" << 401 << QByteArray("signature error");
    QTest::newRow("signed length differs") << "length" << 401 << QByteArray("signature error");
    QTest::newRow("signed as PUT, sent as POST") << "method" << 401 << QByteArray("signature error");
    QTest::newRow("signed other path") << "uri" << 401 << QByteArray("signature error");
    QTest::newRow("upper-case signature") << "upper" << 401 << QByteArray("signature error");
    QTest::newRow("no Authorization") << "noauth" << 401 << QByteArray("need authorization header");
    QTest::newRow("Date 31 minutes old") << "old" << 401 << QByteArray("date offset error");
    QTest::newRow("Date 31 minutes ahead") << "future" << 401 << QByteArray("date offset error");
    QTest::newRow("Date 29 minutes old") << "recent" << 200 << QByteArray();
    QTest::newRow("Date in local form") << "iso" << 401 << QByteArray("need date header");
    QTest::newRow("Date with a wrong day name") << "weekday" << 401 << QByteArray("need date header");
    QTest::newRow("no Date") << "nodate" << 401 << QByteArray("need date header");
    QTest::newRow("wrong Content-Md5") << "md5" << 400 << QByteArray("wrong content-md5");
    QTest::newRow("Content-Md5 in upper case") << "md5upper" << 200 << QByteArray();
    QTest::newRow("missing folder without mkdir")
        << "nomkdir" << 404 << QByteArray("file or directory not found");
    QTest::newRow("missing folder with mkdir") << "" << 200 << QByteArray();
}

void tst_devsiteStorage::refusals()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    static int serial = 0;
    const QString path = QStringLiteral("/refusals/%1/photo.jpg").arg(++serial);
    const QByteArray body = "JFIF body of the photo " + QByteArray::number(serial);
    QByteArray method = "POST";
    QDateTime time = QDateTime::currentDateTimeUtc();
    if (change == QLatin1String("old"))
        time = time.addSecs(-31 * 60);
    else if (change == QLatin1String("future"))
        time = time.addSecs(31 * 60);
    else if (change == QLatin1String("recent"))
        time = time.addSecs(-29 * 60);

    vlHeaderList headers
        = m_signer->headers(method, path, body, change != QLatin1String("nomkdir"), true, time);
    const QByteArray date = vlStorageSigner::gmtDate(time);
    for (auto it = headers.begin(); it != headers.end();) {
        QByteArray &v = it->second;
        if (it->first == "Authorization") {
            if (change == QLatin1String("password"))
                v = "UpYun uploader:"
                    + vlStorageSigner(m_signer->bucket(), QStringLiteral("uploader"), QStringLiteral("wrong"))
                          .signature(method, m_signer->uri(path), date, body.size());
            else if (change == QLatin1String("operator"))
                v.replace("uploader:", "other:");
            else if (change == QLatin1String("length"))
                v = "UpYun uploader:"
                    + m_signer->signature(method, m_signer->uri(path), date, body.size() + 1);
            else if (change == QLatin1String("method"))
                v = "UpYun uploader:" + m_signer->signature("PUT", m_signer->uri(path), date, body.size());
            else if (change == QLatin1String("uri"))
                v = "UpYun uploader:"
                    + m_signer->signature(method, m_signer->uri(QStringLiteral("/other.jpg")), date,
                                          body.size());
            else if (change == QLatin1String("upper"))
                v = "UpYun uploader:"
                    + m_signer->signature(method, m_signer->uri(path), date, body.size()).toUpper();
            else if (change == QLatin1String("noauth")) {
                it = headers.erase(it);
                continue;
            }
        } else if (it->first == "Date") {
            QByteArray newDate;
            if (change == QLatin1String("iso"))
                newDate = time.toString(Qt::ISODate).toLatin1();
            else if (change == QLatin1String("weekday"))
                newDate = (date.startsWith("Mon") ? "Tue" : "Mon") + date.mid(3);
            else if (change == QLatin1String("nodate")) {
                it = headers.erase(it);
                continue;
            }
            if (!newDate.isEmpty()) {
                // Re-signed, so only the date's form is wrong.
                v = newDate;
                for (auto &h : headers)
                    if (h.first == "Authorization")
                        h.second = "UpYun uploader:"
                            + m_signer->signature(method, m_signer->uri(path), newDate, body.size());
            }
        } else if (it->first == "Content-Md5") {
            if (change == QLatin1String("md5"))
                v = vlStorageSigner::md5Hex("something else");
            else if (change == QLatin1String("md5upper"))
                v = v.toUpper();
        }
        ++it;
    }

    const vlHttpResult r = m_http.send(method, urlOf(path), headers, body);
    QCOMPARE(r.status, status);
    QCOMPARE(QFile::exists(m_site->storedFile(path)), status == 200);
    if (status == 200) {
        QCOMPARE(r.body, QByteArray());
        return;
    }
    // A refusal reads as the service writes it: a JSON object with the
    // message, an eight-digit code that starts with the status, and an id.
    const QJsonObject refusal = QJsonDocument::fromJson(r.body).object();
    QCOMPARE(refusal.value(QStringLiteral("msg")).toString().toLatin1(), reason);
    QVERIFY2(QString::number(refusal.value(QStringLiteral("code")).toInteger())
                 .startsWith(QString::number(status)),
             r.body.constData());
    QVERIFY(!refusal.value(QStringLiteral("id")).toString().isEmpty());
}

void tst_devsiteStorage::folderRemembered()
{
    const QByteArray body = "abc";
    const QString first = QStringLiteral("/remembered/a/1.jpg");
    const QString second = QStringLiteral("/remembered/a/2.jpg");
    const QString parent = QStringLiteral("/remembered/3.jpg");
    QCOMPARE(m_http.send("POST", urlOf(second), m_signer->headers("POST", second, body, false), body).status,
             404);
    QCOMPARE(m_http.send("POST", urlOf(first), m_signer->headers("POST", first, body, true), body).status,
             200);
    // The folder and its parents now exist.
    QCOMPARE(m_http.send("POST", urlOf(second), m_signer->headers("POST", second, body, false), body).status,
             200);
    QCOMPARE(m_http.send("POST", urlOf(parent), m_signer->headers("POST", parent, body, false), body).status,
             200);
    // Same path again replaces the file.
    const QByteArray other = "replaced";
    QCOMPARE(m_http.send("PUT", urlOf(first), m_signer->headers("PUT", first, other, false), other).status,
             200);
    QCOMPARE(m_http.get(urlOf(first)).body, other);
    // A folder cannot be overwritten by a file.
    const QString folder = QStringLiteral("/remembered/a");
    QCOMPARE(m_http.send("POST", urlOf(folder), m_signer->headers("POST", folder, body, true), body).status,
             409);
}

void tst_devsiteStorage::emptyBody()
{
    const QString path = QStringLiteral("/empty/zero.jpg");
    const vlHeaderList headers = m_signer->headers("POST", path, QByteArray());
    QVERIFY(headers.at(0).second == "d41d8cd98f00b204e9800998ecf8427e");
    const vlHttpResult r = m_http.send("POST", urlOf(path), headers, QByteArray());
    QCOMPARE(r.status, 200);
    QCOMPARE(QFileInfo(m_site->storedFile(path)).size(), 0);
}

void tst_devsiteStorage::largeBody()
{
    const QString path = QStringLiteral("/large/big.jpg");
    QByteArray body(12 * 1024 * 1024 + 17, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : body) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    const vlHttpResult r = m_http.send("POST", urlOf(path), m_signer->headers("POST", path, body), body);
    QCOMPARE(r.status, 200);
    QFile stored(m_site->storedFile(path));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.size(), body.size());
    QCOMPARE(vlStorageSigner::md5Hex(stored.readAll()), vlStorageSigner::md5Hex(body));
    // A wrong MD5 on a large body leaves nothing behind.
    const QString path2 = QStringLiteral("/large/refused.jpg");
    vlHeaderList headers = m_signer->headers("POST", path2, body);
    headers[0].second = vlStorageSigner::md5Hex("x");
    QCOMPARE(m_http.send("POST", urlOf(path2), headers, body).status, 400);
    QVERIFY(!QFile::exists(m_site->storedFile(path2)));
    QCOMPARE(QDir(m_site->dataDir() + QStringLiteral("/tmp")).entryList(QDir::Files), QStringList());
}

void tst_devsiteStorage::unsafePaths_data()
{
    QTest::addColumn<QByteArray>("rawPath");
    QTest::newRow("dot-dot") << QByteArray("/test-bucket/../escape.jpg");
    QTest::newRow("encoded dot-dot") << QByteArray("/test-bucket/%2e%2e/escape.jpg");
    QTest::newRow("encoded slash") << QByteArray("/test-bucket/a%2F..%2F..%2Fescape.jpg");
    QTest::newRow("empty segment") << QByteArray("/test-bucket/a//b.jpg");
    QTest::newRow("zero byte") << QByteArray("/test-bucket/a%00b.jpg");
    QTest::newRow("bucket root") << QByteArray("/test-bucket/");
}

void tst_devsiteStorage::unsafePaths()
{
    QFETCH(QByteArray, rawPath);
    // Sent over a raw socket: Qt would clean the path up first.
    const QByteArray body = "evil";
    const QByteArray date = vlStorageSigner::gmtDate(QDateTime::currentDateTimeUtc());
    const QByteArray request = "POST " + rawPath + " HTTP/1.1\r\nHost: x\r\nmkdir: true\r\nDate: " + date
        + "\r\nAuthorization: UpYun uploader:" + m_signer->signature("POST", rawPath, date, 4)
        + "\r\nContent-Length: 4\r\nConnection: close\r\n\r\n" + body;
    const QByteArray answer = vlHttpProbe::raw(m_site->port(), request);
    QVERIFY2(answer.startsWith("HTTP/1.1 400 "), answer.constData());
    QVERIFY(!QFile::exists(m_site->dataDir() + QStringLiteral("/storage/escape.jpg")));
    QVERIFY(!QFile::exists(m_site->dataDir() + QStringLiteral("/escape.jpg")));
}

void tst_devsiteStorage::fetchMissing()
{
    const vlHttpResult r = m_http.get(urlOf(QStringLiteral("/no/such.jpg")));
    QCOMPARE(r.status, 404);
    QVERIFY(!r.body.isEmpty());
}

QTEST_GUILESS_MAIN(tst_devsiteStorage)
#include "tst_devsiteStorage.moc"
