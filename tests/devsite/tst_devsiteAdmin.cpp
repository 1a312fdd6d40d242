// The stand-in's HTTP behaviour and test facilities: request log, fault
// injection (failures, odd replies, delays that do not block, dropped and
// stalled connections), keep-alive, pipelining, bad input, many connections.

#include "tests/support/vlDevSite.h"
#include "tests/support/vlTestWorkDir.h"
#include "tools/devsite/vlHttpRequestParser.h"
#include "vlHttpProbe.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using Query = QList<QPair<QString, QString>>;

// Every slot runs against one site that initTestCase starts and cleanupTestCase stops, so albums
// and other site data outlive single tests. Before each test, init clears planned faults and the
// request log, so faults() counts and requests() positions such as at(0) cover only that test's
// traffic.
class tst_devsiteAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void requestLog();
    void faultReplies_data();
    void faultReplies();
    void faultCount();
    void faultForAnyTarget();
    void faultAfterProcessing();
    void dropSeenByClient();
    void retryAfter_data();
    void retryAfter();
    void outage();
    void delayDoesNotBlock();
    void stallLeavesOthersServed();
    void badFaultRequests_data();
    void badFaultRequests();
    void keepAliveAndPipelining();
    void expectContinue();
    void malformedRequests_data();
    void malformedRequests();
    void headSizeLimit_data();
    void headSizeLimit();
    void manyConnections();

private:
    // Joins name to siteBaseUrl through vlHttpProbe::url, with the query in the order given; name
    // is relative to the site base, e.g. "login.jsp".
    QUrl endpoint(const QString &name, const Query &query = {}) const
    {
        return vlHttpProbe::url(m_site->siteBaseUrl(), name, query);
    }
    // The default member's credentials; the site answers them with member id 1, the
    // "</\\/>1</\\/>\r\n" body that faultCount and delayDoesNotBlock expect.
    QUrl login() const
    {
        return endpoint(QStringLiteral("login.jsp"),
                        {{QStringLiteral("username"), QStringLiteral("tester@example.com")},
                         {QStringLiteral("password"), QStringLiteral("tester-password")}});
    }

    // Recreated in init and released in cleanup; only headSizeLimit uses it, as the place for the
    // parser's spill file.
    std::unique_ptr<vlTestWorkDir> m_workDir;
    std::unique_ptr<vlDevSite> m_site;
    vlHttpProbe m_http;
};

void tst_devsiteAdmin::initTestCase()
{
    m_site = std::make_unique<vlDevSite>();
    // A failed start aborts the whole run with the site's own error text, since every slot needs
    // the site.
    QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
}

void tst_devsiteAdmin::cleanupTestCase()
{
    // A clean exit: no crash, and no sanitizer report in a sanitizer build.
    QVERIFY2(m_site->stop(), qPrintable(m_site->errorString()));
}

void tst_devsiteAdmin::init()
{
    m_workDir = std::make_unique<vlTestWorkDir>();
    // Both resets must run before each test body: faultReplies expects faults().size() to be
    // exactly 1 after its injection, and requestLog expects exactly two records.
    QVERIFY(m_site->clearFaults());
    QVERIFY(m_site->resetRequests());
}

void tst_devsiteAdmin::cleanup()
{
    m_workDir.reset();
}

void tst_devsiteAdmin::requestLog()
{
    // The body is already percent-encoded, so its size and MD5 are taken over the bytes as sent,
    // and the log must report those same bytes.
    const QByteArray body = "field=1&other=%E4%B8%AD";
    // The path lies outside the site base, the key "b" repeats, and the headers are out of
    // alphabetical order, so the log can be checked for keeping query text and header order
    // exactly as received.
    m_http.send("POST", QUrl::fromEncoded(m_site->baseUrl().toEncoded() + "some/page.jsp?b=2&a=1&b=3"),
                {{"X-Zeta", "z"}, {"X-Alpha", "a"}, {"Content-Type", "application/x-www-form-urlencoded"}},
                body);
    // A second request, so the later "since" query has exactly one record after the first.
    m_http.get(endpoint(QStringLiteral("albumTag.jsp")));
    // Admin requests are not logged.
    QCOMPARE(m_site->faults().size(), 0);

    const QJsonArray all = m_site->requests();
    // Two records, not three: the faults() admin call made between them left no record.
    QCOMPARE(all.size(), 2);
    const QJsonObject first = all.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    QCOMPARE(first.value(QStringLiteral("path")).toString(), QStringLiteral("/some/page.jsp"));
    QCOMPARE(first.value(QStringLiteral("query")).toString(), QStringLiteral("b=2&a=1&b=3"));
    QCOMPARE(first.value(QStringLiteral("bodySize")).toInt(), body.size());
    QCOMPARE(first.value(QStringLiteral("bodyMd5")).toString(),
             QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
    // The unknown page is logged under the target "page" with status 405, while a known endpoint
    // is logged under its own name (see the albumTag.jsp record below).
    QCOMPARE(first.value(QStringLiteral("target")).toString(), QStringLiteral("page"));
    QCOMPARE(first.value(QStringLiteral("status")).toInt(), 405);
    QStringList names;
    for (const QJsonValue &h : first.value(QStringLiteral("headers")).toArray())
        names << h.toArray().at(0).toString();
    QVERIFY(names.indexOf(QStringLiteral("X-Zeta")) >= 0);
    // X-Zeta was sent before X-Alpha; a log that sorted headers by name would fail here.
    QVERIFY(names.indexOf(QStringLiteral("X-Zeta")) < names.indexOf(QStringLiteral("X-Alpha")));
    QCOMPARE(all.at(1).toObject().value(QStringLiteral("target")).toString(), QStringLiteral("albumTag.jsp"));

    // "since" gives only the later records.
    const qint64 seq = first.value(QStringLiteral("seq")).toInteger();
    // The POST is the first record after init's reset, so asking for records after its seq leaves
    // only the albumTag.jsp record: the given seq itself is excluded.
    QCOMPARE(m_site->requests(seq).size(), 1);
    QVERIFY(m_site->resetRequests());
    // Zero after the reset shows that the reset call itself was not logged.
    QCOMPARE(m_site->requests().size(), 0);
}

// Each row gives a target, an action with its parameters, and the exact status and body expected.
// "fail" defaults to 500 "Internal Server Error"; "empty" gives 200 with no body; "value" wraps
// the value in marker lines; "body" sends the text raw.
void tst_devsiteAdmin::faultReplies_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Query>("params");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("fail") << "login.jsp"
                          << "fail" << Query() << 500 << QByteArray("Internal Server Error");
    // The body contains "+" and "&" and must arrive byte for byte, so the fault parameters are
    // decoded only once.
    QTest::newRow("fail with status and body")
        << "albumlist.jsp"
        << "fail" << Query {{"status", "503"}, {"body", "busy+1 & more"}} << 503
        << QByteArray("busy+1 & more");
    QTest::newRow("empty") << "getPhotoPath.jsp"
                           << "empty" << Query() << 200 << QByteArray();
    QTest::newRow("negative value") << "newPhoto.jsp"
                                    << "value" << Query {{"value", "-5"}} << 200
                                    << QByteArray("</\\/>-5</\\/>\r\n");
    QTest::newRow("zero count") << "updateAlbumNum.jsp"
                                << "value" << Query {{"value", "0"}} << 200
                                << QByteArray("</\\/>0</\\/>\r\n");
    // creatAlbum.jsp keeps its own reply form, id then separator, so value 0 gives "0/\\/" and not
    // the marker form; this is the same text the site sends for a refused album.
    QTest::newRow("album refused") << "creatAlbum.jsp"
                                   << "value" << Query {{"value", "0"}} << 200 << QByteArray("0/\\/");
    QTest::newRow("chosen body") << "userAndPwd.jsp"
                                 << "body" << Query {{"body", "a/\\/b"}} << 200 << QByteArray("a/\\/b");
    // "storage" is not a page name: faultReplies turns it into a path under velmora-photos.
    QTest::newRow("storage fails") << "storage"
                                   << "fail" << Query {{"status", "502"}, {"body", "gateway"}} << 502
                                   << QByteArray("gateway");
}

void tst_devsiteAdmin::faultReplies()
{
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(Query, params);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QUrlQuery q;
    for (const auto &p : params)
        q.addQueryItem(p.first, p.second);
    // A positive id means the fault was accepted; on failure errorString carries the site's
    // reason.
    const int id = m_site->injectFault(target, action, q);
    QVERIFY2(id > 0, qPrintable(m_site->errorString()));
    QCOMPARE(m_site->faults().size(), 1);

    const QUrl url = target == QLatin1String("storage")
        ? QUrl::fromEncoded(m_site->baseUrl().toEncoded() + "velmora-photos/x/y.jpg")
        : endpoint(target);
    const vlHttpResult r = m_http.get(url);
    QCOMPARE(r.status, status);
    QCOMPARE(r.body, body);
    // Without a count the fault is used up by the first matching request.
    QCOMPARE(m_site->faults().size(), 0);
    const QJsonObject logged = m_site->requests().last().toObject();
    // The record's "fault" field holds the id of the fault that shaped the answer; 0 means none.
    QCOMPARE(logged.value(QStringLiteral("fault")).toInt(), id);
    QCOMPARE(logged.value(QStringLiteral("status")).toInt(), status);
    // The next request is answered normally again.
    const vlHttpResult again = m_http.get(url);
    // The normal storage answer is 404 because x/y.jpg was never stored.
    QCOMPARE(again.status, target == QLatin1String("storage") ? 404 : 200);
    QCOMPARE(m_site->requests().last().toObject().value(QStringLiteral("fault")).toInt(), 0);
}

// count=2 is used up only by matching requests: the albumTag.jsp request in between leaves it
// alone, so login answers 500, 500, then 200.
void tst_devsiteAdmin::faultCount()
{
    QVERIFY(m_site->injectFault(QStringLiteral("login.jsp"), QStringLiteral("fail"),
                                QUrlQuery(QStringLiteral("count=2")))
            > 0);
    QCOMPARE(m_http.get(login()).status, 500);
    // Other endpoints are not touched.
    QCOMPARE(m_http.get(endpoint(QStringLiteral("albumTag.jsp"))).status, 200);
    QCOMPARE(m_http.get(login()).status, 500);
    QCOMPARE(m_http.get(login()).status, 200);

    // count=-1 never runs out: three empty replies still leave the fault listed, until clearFaults
    // removes it.
    QVERIFY(m_site->injectFault(QStringLiteral("login.jsp"), QStringLiteral("empty"),
                                QUrlQuery(QStringLiteral("count=-1")))
            > 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_http.get(login()).body, QByteArray());
    QCOMPARE(m_site->faults().size(), 1);
    QVERIFY(m_site->clearFaults());
    QCOMPARE(m_http.get(login()).body, QByteArray("</\\/>1</\\/>\r\n"));
}

// "*" matches every target, including the home page; count=2 covers the first two requests
// whatever their target, and the third is answered normally.
void tst_devsiteAdmin::faultForAnyTarget()
{
    QVERIFY(m_site->injectFault(QStringLiteral("*"), QStringLiteral("fail"),
                                QUrlQuery(QStringLiteral("status=503&count=2")))
            > 0);
    QCOMPARE(m_http.get(m_site->baseUrl()).status, 503);
    QCOMPARE(m_http.get(endpoint(QStringLiteral("albumTag.jsp"))).status, 503);
    QCOMPARE(m_http.get(m_site->baseUrl()).status, 200);
}

// With process=1 the site does the work first and only then spoils the answer, so the album exists
// although the client saw an error. The second fault, without process, answers before any work is
// done.
void tst_devsiteAdmin::faultAfterProcessing()
{
    // The album is made, but its reply never arrives.
    QVERIFY(m_site->injectFault(QStringLiteral("creatAlbum.jsp"), QStringLiteral("truncate"),
                                QUrlQuery(QStringLiteral("process=1")))
            > 0);
    const QUrl create = endpoint(QStringLiteral("creatAlbum.jsp"),
                                 {{QStringLiteral("albumname"), QStringLiteral("Lost reply")},
                                  {QStringLiteral("note"), QString()},
                                  {QStringLiteral("permitType"), QStringLiteral("1")},
                                  {QStringLiteral("userid"), QStringLiteral("1")},
                                  {QStringLiteral("tagType"), QStringLiteral("1")}});
    const vlHttpResult r = m_http.get(create);
    QVERIFY(r.error != QNetworkReply::NoError);
    // A count of 1 assumes member 1 has no other album on the shared site; an earlier test in the
    // run that makes one would break it.
    const QJsonArray albums = m_site->albums(1);
    QCOMPARE(albums.size(), 1);
    QCOMPARE(albums.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Lost reply"));
    // Without process=1 the request has no effect.
    QVERIFY(m_site->injectFault(QStringLiteral("creatAlbum.jsp"), QStringLiteral("fail")) > 0);
    QCOMPARE(m_http
                 .get(endpoint(QStringLiteral("creatAlbum.jsp"),
                               {{QStringLiteral("albumname"), QStringLiteral("Not made")},
                                {QStringLiteral("note"), QString()},
                                {QStringLiteral("permitType"), QStringLiteral("1")},
                                {QStringLiteral("userid"), QStringLiteral("1")},
                                {QStringLiteral("tagType"), QStringLiteral("1")}}))
                 .status,
             500);
    // Still one album: the plain "fail" fault kept "Not made" from being created.
    QCOMPARE(m_site->albums(1).size(), 1);
}

void tst_devsiteAdmin::dropSeenByClient()
{
    // A dropped connection: closed with nothing written.
    QVERIFY(m_site->injectFault(QStringLiteral("login.jsp"), QStringLiteral("drop")) > 0);
    // A raw request over a fresh socket, so no client resend hides the drop.
    const QByteArray request = "GET /uploadClient/login.jsp HTTP/1.1\r\nHost: x\r\n\r\n";
    QCOMPARE(vlHttpProbe::raw(m_site->port(), request), QByteArray());
    QCOMPARE(m_site->requestsTo(QStringLiteral("login.jsp"))
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("delivery"))
                 .toString(),
             QStringLiteral("drop"));

    // Qt sends a request once more when a kept-alive connection closes before
    // any answer, so a client sees the error only when every attempt is dropped.
    QVERIFY(m_site->injectFault(QStringLiteral("login.jsp"), QStringLiteral("drop"),
                                QUrlQuery(QStringLiteral("count=-1")))
            > 0);
    // Cleared so that requestsTo counts only this client's attempts.
    m_site->resetRequests();
    const vlHttpResult r = m_http.get(login());
    QVERIFY(r.finished);
    QCOMPARE(r.error, QNetworkReply::RemoteHostClosedError);
    const qsizetype attempts = m_site->requestsTo(QStringLiteral("login.jsp")).size();
    // A range from 1 to 3 allows for the resend without fixing how many times it happens.
    QVERIFY(attempts >= 1 && attempts <= 3);

    // A truncated answer fails at once.
    QVERIFY(m_site->clearFaults());
    QVERIFY(m_site->injectFault(QStringLiteral("albumTag.jsp"), QStringLiteral("truncate")) > 0);
    m_site->resetRequests();
    const vlHttpResult t = m_http.get(endpoint(QStringLiteral("albumTag.jsp")));
    QVERIFY(t.error != QNetworkReply::NoError);
    // Exactly one logged request shows that the client did not resend after the partial answer.
    QCOMPARE(m_site->requestsTo(QStringLiteral("albumTag.jsp")).size(), 1);
}

// Three forms of Retry-After: delay seconds, an HTTP date, and an asctime-style date; the site
// must echo each as given.
void tst_devsiteAdmin::retryAfter_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("value");
    QTest::newRow("busy, seconds") << 503 << QStringLiteral("3");
    QTest::newRow("too many, a date") << 429 << QStringLiteral("Fri, 18 Dec 2026 10:00:03 GMT");
    QTest::newRow("asctime date") << 503 << QStringLiteral("Fri Dec 18 10:00:03 2026");
}

void tst_devsiteAdmin::retryAfter()
{
    QFETCH(int, status);
    QFETCH(QString, value);
    QUrlQuery params;
    params.addQueryItem(QStringLiteral("status"), QString::number(status));
    params.addQueryItem(QStringLiteral("retryAfter"), value);
    QVERIFY(m_site->injectFault(QStringLiteral("storage"), QStringLiteral("fail"), params) > 0);
    const vlHttpResult r
        = m_http.get(QUrl::fromEncoded(m_site->baseUrl().toEncoded() + "velmora-photos/2026/a.jpg"));
    QCOMPARE(r.status, status);
    // Byte-for-byte comparison: the site passes the value through without reformatting it.
    QCOMPARE(r.header("Retry-After"), value.toLatin1());
    // Only a failure carries the header.
    QUrlQuery dropped;
    dropped.addQueryItem(QStringLiteral("retryAfter"), QStringLiteral("3"));
    // A refused injection returns a value not above zero; a successful one returns a positive id.
    QVERIFY(m_site->injectFault(QStringLiteral("storage"), QStringLiteral("drop"), dropped) <= 0);
}

// ms=600000 keeps the outage running for the whole test, and ms=0 ends it. During the outage
// requests are logged as dropped with fault -1, and planned faults wait. The last request shows
// that the admin path answers plain HTTP and refuses a negative duration with 400.
void tst_devsiteAdmin::outage()
{
    QCOMPARE(m_site->admin(QStringLiteral("outage"), QUrlQuery(QStringLiteral("ms=600000")))
                 .object()
                 .value(QStringLiteral("ok"))
                 .toBool(),
             true);
    // Every request goes unanswered, and no planned fault is used up meanwhile.
    QVERIFY(m_site->injectFault(QStringLiteral("login.jsp"), QStringLiteral("fail")) > 0);
    const vlHttpResult gone = m_http.get(login());
    QCOMPARE(gone.error, QNetworkReply::RemoteHostClosedError);
    const QJsonObject logged = m_site->requestsTo(QStringLiteral("login.jsp")).at(0).toObject();
    QCOMPARE(logged.value(QStringLiteral("delivery")).toString(), QStringLiteral("drop"));
    // -1 marks the outage, which sets it apart from 0 (no fault) and from positive fault ids.
    QCOMPARE(logged.value(QStringLiteral("fault")).toInt(), -1);
    QCOMPARE(m_site->faults().size(), 1);

    // Its end brings the site back, with the planned fault still to come.
    m_site->admin(QStringLiteral("outage"), QUrlQuery(QStringLiteral("ms=0")));
    QCOMPARE(m_http.get(login()).status, 500);
    QCOMPARE(m_http.get(login()).status, 200);
    QCOMPARE(m_http.get(QUrl::fromEncoded(m_site->baseUrl().toEncoded() + "_admin/outage?ms=-1")).status,
             400);
}

void tst_devsiteAdmin::delayDoesNotBlock()
{
    QVERIFY(m_site->injectFault(QStringLiteral("login.jsp"), QStringLiteral("delay"),
                                QUrlQuery(QStringLiteral("delay=3000")))
            > 0);
    QElapsedTimer clock;
    clock.start();
    // start returns at once; the spy is made before any event loop runs, so the finished signal
    // cannot pass unseen.
    QNetworkReply *slow = m_http.start("GET", login());
    QSignalSpy slowDone(slow, &QNetworkReply::finished);
    // Another connection is served while the first answer waits.
    const vlHttpResult quick
        = vlHttpProbe::wait(m_http.start("GET", endpoint(QStringLiteral("albumTag.jsp"))));
    QCOMPARE(quick.status, 200);
    // Still zero here proves that the quick answer did not wait behind the delayed one.
    QCOMPARE(slowDone.size(), 0);
    // The 30-second ceiling leaves room for the 3000 ms delay on a slow machine.
    QVERIFY(slowDone.wait(30000));
    QVERIFY(clock.elapsed() >= 3000);
    QCOMPARE(slow->readAll(), QByteArray("</\\/>1</\\/>\r\n"));
    slow->deleteLater();
    // The log records the delay given, in milliseconds.
    QCOMPARE(m_site->requestsTo(QStringLiteral("login.jsp"))
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("delay"))
                 .toInt(),
             3000);
}

// "stall" holds the request unanswered. The test waits until the log shows it arrived, so the
// login below really runs while the stall is active. After the client aborts, the fault is used up
// and the next request is answered.
void tst_devsiteAdmin::stallLeavesOthersServed()
{
    QVERIFY(m_site->injectFault(QStringLiteral("getPhotoPath.jsp"), QStringLiteral("stall")) > 0);
    QNetworkReply *stalled = m_http.start("GET", endpoint(QStringLiteral("getPhotoPath.jsp")));
    QSignalSpy stalledDone(stalled, &QNetworkReply::finished);
    // Without this wait the login could be served before the stalled request reached the site, and
    // the check would prove nothing.
    QTRY_COMPARE(m_site->requestsTo(QStringLiteral("getPhotoPath.jsp")).size(), 1);
    QCOMPARE(m_http.get(login()).status, 200);
    QCOMPARE(stalledDone.size(), 0);
    // The client gives up; the site goes on.
    stalled->abort();
    stalled->deleteLater();
    QCOMPARE(m_http.get(endpoint(QStringLiteral("getPhotoPath.jsp"))).status, 200);
}

// Every row must be refused. Status 99 lies outside the HTTP range, "value" and "delay" need their
// parameters, and count 0 is refused, while -1 (no end) and positive counts are accepted.
void tst_devsiteAdmin::badFaultRequests_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("unknown target") << "target=nothing.jsp&action=fail";
    QTest::newRow("unknown action") << "target=login.jsp&action=explode";
    QTest::newRow("value missing") << "target=login.jsp&action=value";
    QTest::newRow("delay missing") << "target=login.jsp&action=delay";
    QTest::newRow("bad status") << "target=login.jsp&action=fail&status=99";
    QTest::newRow("count zero") << "target=login.jsp&action=fail&count=0";
    QTest::newRow("count not a number") << "target=login.jsp&action=fail&count=many";
}

void tst_devsiteAdmin::badFaultRequests()
{
    QFETCH(QString, query);
    // Sent as a plain GET to _admin/fault, so the site's own checks are tested and not the
    // fixture's.
    const vlHttpResult r
        = m_http.get(QUrl::fromEncoded(m_site->baseUrl().toEncoded() + "_admin/fault?" + query.toLatin1()));
    QCOMPARE(r.status, 400);
    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
    // The default of true makes a reply without an "ok" key fail here.
    QCOMPARE(o.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY(!o.value(QStringLiteral("error")).toString().isEmpty());
    QCOMPARE(m_site->faults().size(), 0);
}

void tst_devsiteAdmin::keepAliveAndPipelining()
{
    // Both requests go out in one write. The second asks for Connection: close, so the site closes
    // after answering both.
    const QByteArray two
        = "GET /uploadClient/albumTag.jsp HTTP/1.1\r\nHost: x\r\n\r\n"
          "GET /uploadClient/userAndPwd.jsp HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const QByteArray answer = vlHttpProbe::raw(m_site->port(), two, 0);
    QList<QByteArray> statusLines;
    QCOMPARE(vlHttpProbe::countResponses(answer, &statusLines), 2);
    QCOMPARE(statusLines, QList<QByteArray>({"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}));
    // The categories reply comes before the storage-account reply, so answers return in request
    // order.
    QVERIFY(answer.indexOf("[/begin/]") < answer.indexOf("velmora-photos/\\/"));
    QVERIFY(answer.contains("Connection: close"));

    // HTTP/1.0 closes after one answer.
    const QByteArray old = vlHttpProbe::raw(m_site->port(), "GET / HTTP/1.0\r\n\r\n", 0);
    // An HTTP/1.0 request is answered with an HTTP/1.0 status line.
    QVERIFY(old.startsWith("HTTP/1.0 200 OK"));

    // One kept-alive connection carries requests one after the other.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_site->port());
    QVERIFY(socket.waitForConnected(10000));
    // Each pass waits for exactly one complete response before writing the next, so the requests
    // are sequential on one connection, not pipelined.
    for (int i = 0; i < 3; ++i) {
        socket.write("GET /uploadClient/albumTag.jsp HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray got;
        QTRY_VERIFY((got += socket.readAll(), vlHttpProbe::countResponses(got) == 1));
    }
    // Still connected after three answers: the site did not close between HTTP/1.1 requests.
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
}

void tst_devsiteAdmin::expectContinue()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_site->port());
    QVERIFY(socket.waitForConnected(10000));
    // The head asks for 100-continue and declares a 5-byte body, but the body is held back until
    // the site sends the interim answer.
    socket.write("POST /reg.jsp HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
    QByteArray got;
    QTRY_VERIFY((got += socket.readAll(), got.startsWith("HTTP/1.1 100 Continue\r\n\r\n")));
    socket.write("a=b&c");
    // Two responses in total: the interim 100 and the final answer to the 5 body bytes.
    QTRY_VERIFY((got += socket.readAll(), vlHttpProbe::countResponses(got) == 2));
    QVERIFY(got.contains("HTTP/1.1 200 OK"));
}

// Expected statuses follow HTTP: 505 for an unsupported version, 411 for a chunked body (only
// Content-Length is taken), 431 for a head too large, 413 for a body too large; everything else
// malformed gets 400.
void tst_devsiteAdmin::malformedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("garbage") << QByteArray("\x01\x02 hello\r\n\r\n", 12) << QByteArray("400");
    QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << QByteArray("400");
    QTest::newRow("HTTP/2") << QByteArray("GET / HTTP/2.0\r\n\r\n") << QByteArray("505");
    QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
                                     << QByteArray("400");
    QTest::newRow("two lengths") << QByteArray(
        "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab")
                                 << QByteArray("400");
    QTest::newRow("chunked") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                             << QByteArray("411");
    QTest::newRow("header without colon")
        << QByteArray("GET / HTTP/1.1\r\nBroken header\r\n\r\n") << QByteArray("400");
    QTest::newRow("head too large") << (QByteArray("GET / HTTP/1.1\r\nX-Big: ") + QByteArray(70000, 'a')
                                        + "\r\n\r\n")
                                    << QByteArray("431");
    QTest::newRow("body too large") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999999999999\r\n\r\n")
                                    << QByteArray("413");
    QTest::newRow("relative target") << QByteArray("GET uploadClient HTTP/1.1\r\n\r\n") << QByteArray("400");
}

void tst_devsiteAdmin::malformedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    const QByteArray answer = vlHttpProbe::raw(m_site->port(), request, 0);
    // The trailing space makes the three digits the whole status code; on failure the first 80
    // bytes of the answer are shown.
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status + ' '), answer.left(80).constData());
    // Every refusal closes the connection, since the rest of the stream cannot be trusted to line
    // up.
    QVERIFY(answer.contains("Connection: close"));
    // The site goes on serving.
    QCOMPARE(m_http.get(login()).status, 200);
}

// over 0 makes the head text exactly maxHeadSize bytes before the closing blank line, which must
// be accepted; over 1 makes it one byte longer, which must give 431. late 1 to 4 splits the four
// closing bytes between two feeds.
void tst_devsiteAdmin::headSizeLimit_data()
{
    QTest::addColumn<int>("over"); // head bytes beyond the limit
    QTest::addColumn<int>("late"); // bytes of the head's end arriving in a second piece
    QTest::newRow("at the limit, at once") << 0 << 0;
    for (int late : {1, 2, 3, 4})
        QTest::addRow("at the limit, last %d bytes later", late) << 0 << late;
    QTest::newRow("one over, at once") << 1 << 0;
    QTest::newRow("one over, last 2 bytes later") << 1 << 2;
}

void tst_devsiteAdmin::headSizeLimit()
{
    // The limit holds for the head alone, whatever the pieces the request
    // arrives in: a piece may end inside the blank line that ends the head.
    QFETCH(int, over);
    QFETCH(int, late);
    QByteArray head = "GET /uploadClient/albumTag.jsp HTTP/1.1\r\nX-Pad: ";
    // The request line plus "X-Pad: " is 48 bytes, so the padding is maxHeadSize + over - 48 and
    // head.size() becomes maxHeadSize + over.
    head += QByteArray(vlHttpRequestParser::maxHeadSize + over - head.size(), 'a');
    const QByteArray wire = head + "\r\n\r\n";

    // The parser takes a file path in the per-test work directory, which cleanup removes.
    vlHttpRequestParser parser(m_workDir->filePath(QStringLiteral("spill")));
    // With late 2 the first piece ends right after the header line's CRLF, inside the blank line
    // that ends the head.
    QByteArray buffer = wire.first(wire.size() - late);
    vlHttpRequestParser::Status status = parser.feed(buffer);
    // A second feed happens only if the first asked for more, so an error on the first feed is
    // checked as is; the same buffer is fed again with the held-back bytes added.
    if (late > 0 && status == vlHttpRequestParser::Status::NeedMore) {
        buffer += wire.last(late);
        status = parser.feed(buffer);
    }
    if (over > 0) {
        QCOMPARE(status, vlHttpRequestParser::Status::Error);
        QCOMPARE(parser.errorStatus(), 431);
    } else {
        QCOMPARE(status, vlHttpRequestParser::Status::Complete);
        QCOMPARE(parser.takeRequest().path, QByteArray("/uploadClient/albumTag.jsp"));
    }
    // Only unsplit requests are repeated over a socket; the split cases exercise the parser alone.
    if (late == 0) {
        // The same over a connection.
        const QByteArray answer = vlHttpProbe::raw(m_site->port(), wire);
        QVERIFY2(answer.startsWith(over > 0 ? "HTTP/1.1 431 " : "HTTP/1.1 200 "),
                 answer.left(80).constData());
    }
}

// Forty sockets connect first. Each then sends the first half of its head and flushes it, and only
// then does any socket send the rest, so the site holds forty partial heads at once. Polling ends
// when every socket has exactly one complete response, or after 30 seconds.
void tst_devsiteAdmin::manyConnections()
{
    // Forty connections at once, each sending its request in two pieces.
    QList<QTcpSocket *> sockets;
    for (int i = 0; i < 40; ++i) {
        auto *s = new QTcpSocket(this);
        s->connectToHost(QHostAddress::LocalHost, m_site->port());
        sockets << s;
    }
    for (QTcpSocket *s : std::as_const(sockets)) {
        QVERIFY(s->waitForConnected(10000));
        // The cut falls inside the name "Host", so no socket's head can be complete after the
        // first write.
        s->write("GET /uploadClient/albumTag.jsp HTTP/1.1\r\nHo");
        s->flush();
    }
    for (QTcpSocket *s : std::as_const(sockets))
        s->write("st: x\r\nConnection: close\r\n\r\n");
    QList<QByteArray> answers(sockets.size());
    // Each poll appends newly read bytes to that socket's buffer and counts the sockets whose
    // buffer holds exactly one full response.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 int complete = 0;
                                 for (qsizetype i = 0; i < sockets.size(); ++i) {
                                     answers[i] += sockets[i]->readAll();
                                     complete += vlHttpProbe::countResponses(answers[i]) == 1;
                                 }
                                 return complete == sockets.size();
                             }()),
                             30000);
    for (const QByteArray &a : std::as_const(answers))
        QVERIFY(a.startsWith("HTTP/1.1 200 OK"));
    // The sockets have this object as parent, so without qDeleteAll they would live until the test
    // object is destroyed.
    qDeleteAll(sockets);
    // Exactly 40: init reset the log, and each connection carried one request.
    QCOMPARE(m_site->requestsTo(QStringLiteral("albumTag.jsp")).size(), 40);
}

QTEST_GUILESS_MAIN(tst_devsiteAdmin)
#include "tst_devsiteAdmin.moc"
