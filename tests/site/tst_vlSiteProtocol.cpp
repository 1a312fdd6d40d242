/*
 * Checks vlSiteProtocol's helpers without a network: percent-encoding of values, the base and page
 * URLs built from the siteHost setting in system.ini, the exact encoded form of each site URL,
 * that a QNetworkRequest keeps that encoding, and the request timeout setting. init gives each
 * test a fresh scratch directory, and cleanup sets the timeout back to 0 so a value changed by one
 * test does not carry into the next.
 */
#include "app/vlIniParser.h"
#include "site/vlSiteProtocol.h"
#include "support/vlTestWorkDir.h"

#include <QNetworkRequest>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class tst_vlSiteProtocol : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<vlTestWorkDir>(); }
    void cleanup()
    {
        m_dir.reset();
        // 0 puts the default of 60000 ms back, as the timeout test shows.
        vlSiteProtocol::setRequestTimeout(0);
    }

    void percentEncode_data();
    void percentEncode();
    void baseUrlFromSetting();
    void urls_data();
    void urls();
    void urlKeepsEncodingThroughRequest();
    void timeout();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlSiteProtocol::percentEncode_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");

    // RFC 3986 unreserved characters pass through unchanged.
    QTest::newRow("unreserved as they are") << u"AZaz09-._~"_s << QByteArray("AZaz09-._~");
    QTest::newRow("password with delimiters") << u"a&b#c+d%e f="_s << QByteArray("a%26b%23c%2Bd%25e%20f%3D");
    // Text is turned into UTF-8 first, and then each byte is encoded: "中" becomes %E4%B8%AD.
    QTest::newRow("Chinese as UTF-8") << u"中文"_s << QByteArray("%E4%B8%AD%E6%96%87");
    QTest::newRow("e-mail") << u"me@example.com"_s << QByteArray("me%40example.com");
    QTest::newRow("slash, question mark, apostrophe") << u"/?'!*()"_s << QByteArray("%2F%3F%27%21%2A%28%29");
    // The % sign itself is encoded, so text that looks encoded reaches the server literally.
    QTest::newRow("already encoded text is encoded again") << u"%41"_s << QByteArray("%2541");
    QTest::newRow("empty") << QString() << QByteArray();
}

void tst_vlSiteProtocol::percentEncode()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(vlSiteProtocol::percentEncode(value), encoded);
}

void tst_vlSiteProtocol::baseUrlFromSetting()
{
    QCOMPARE(vlSiteProtocol::siteBaseUrl(), u"http://127.0.0.1:8765/uploadClient/"_s);
    vlIniParser(vlIniParser::systemIniPath()).writeString(u"server"_s, u"siteHost"_s, u"photos.example:81"_s);
    QCOMPARE(vlSiteProtocol::siteHost(), u"photos.example:81"_s);
    QCOMPARE(vlSiteProtocol::siteBaseUrl(), u"http://photos.example:81/uploadClient/"_s);
    // A page URL hangs off the host root, outside /uploadClient/.
    QCOMPARE(vlSiteProtocol::sitePageUrl(u"/foundPassword.jsp"_s).toString(),
             u"http://photos.example:81/foundPassword.jsp"_s);
}

void tst_vlSiteProtocol::urls_data()
{
    const QString b = u"http://h:1/uploadClient/"_s;
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("login") << vlSiteProtocol::loginUrl(b, u"a+b@x.cn"_s, u"p&w#d+1%2 中"_s)
                           << QByteArray("http://h:1/uploadClient/login.jsp?username=a%2Bb%40x.cn"
                                         "&password=p%26w%23d%2B1%252%20%E4%B8%AD");
    // A negative user id is passed through as it is.
    QTest::newRow("album list") << vlSiteProtocol::albumListUrl(b, -7)
                                << QByteArray("http://h:1/uploadClient/albumlist.jsp?userid=-7");
    QTest::newRow("storage account") << vlSiteProtocol::storageAccountUrl(b)
                                     << QByteArray("http://h:1/uploadClient/userAndPwd.jsp");
    QTest::newRow("photo path") << vlSiteProtocol::photoPathUrl(b, u"12"_s, u"2011-05-02 10:00"_s)
                                << QByteArray("http://h:1/uploadClient/getPhotoPath.jsp?albumid=12"
                                              "&albumDateStr=2011-05-02%2010%3A00");
    // Empty values still produce their keys, with nothing after the =.
    QTest::newRow("photo path, no album")
        << vlSiteProtocol::photoPathUrl(b, QString(), QString())
        << QByteArray("http://h:1/uploadClient/getPhotoPath.jsp?albumid=&albumDateStr=");
    QTest::newRow("new photo")
        << vlSiteProtocol::newPhotoUrl(b, u"/2011/05/02/x.jpg"_s, u"My photo"_s, 4000, 3000, 2047, u"12"_s,
                                       1234)
        << QByteArray("http://h:1/uploadClient/newPhoto.jsp?photopath=%2F2011%2F05%2F02%2Fx.jpg"
                      "&photoname=My%20photo&photowidth=4000&photoheight=3000&photosize=1"
                      "&source=client&albumid=12&userid=1234");
    // photosize is the byte count divided by 1024 and rounded down: 2047 gives 1, and 3 GiB gives
    // 3145728, with no 32-bit overflow.
    QTest::newRow("new photo, size above 2 GiB")
        << vlSiteProtocol::newPhotoUrl(b, u"/p"_s, u"n"_s, 1, 1, 3LL * 1024 * 1024 * 1024, u"1"_s, 1)
        << QByteArray("http://h:1/uploadClient/newPhoto.jsp?photopath=%2Fp&photoname=n&photowidth=1"
                      "&photoheight=1&photosize=3145728&source=client&albumid=1&userid=1");
    QTest::newRow("update album count")
        << vlSiteProtocol::updateAlbumNumUrl(b, u"12"_s)
        << QByteArray("http://h:1/uploadClient/updateAlbumNum.jsp?albumid=12");
    QTest::newRow("categories") << vlSiteProtocol::albumTagUrl(b)
                                << QByteArray("http://h:1/uploadClient/albumTag.jsp");
    // A public album sends permitType=1 and a private one sends 2. The newline in the note becomes
    // %0A, and the page name is creatAlbum.jsp as spelled.
    QTest::newRow("create public album")
        << vlSiteProtocol::createAlbumUrl(b, u"Trip 中"_s, u"a&b\nc"_s, true, 1234, 3)
        << QByteArray("http://h:1/uploadClient/creatAlbum.jsp?albumname=Trip%20%E4%B8%AD"
                      "&note=a%26b%0Ac&permitType=1&userid=1234&tagType=3");
    QTest::newRow("create private album, no category")
        << vlSiteProtocol::createAlbumUrl(b, u"x"_s, QString(), false, 5, 0)
        << QByteArray(
               "http://h:1/uploadClient/creatAlbum.jsp?albumname=x&note=&permitType=2&userid=5&tagType=0");
}

void tst_vlSiteProtocol::urls()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, expected);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    // Compared byte for byte with toEncoded, so no part may be left decoded or encoded
    // differently.
    QCOMPARE(url.toEncoded(), expected);
}

// The HTTP layer asks the URL for its path and query in the fully encoded
// form; nothing may be decoded on the way.
void tst_vlSiteProtocol::urlKeepsEncodingThroughRequest()
{
    const QUrl url = vlSiteProtocol::loginUrl(u"http://h:1/uploadClient/"_s, u"a@b"_s, u"%2B+&=#?/ 中"_s);
    const QNetworkRequest req = vlSiteProtocol::request(url);
    // The %2B typed in the password travels as %252B, so the server decodes it back to the literal
    // text.
    QCOMPARE(req.url().query(QUrl::FullyEncoded).toLatin1(),
             QByteArray("username=a%40b&password=%252B%2B%26%3D%23%3F%2F%20%E4%B8%AD"));
    QCOMPARE(req.url().path(QUrl::FullyEncoded), u"/uploadClient/login.jsp"_s);
    QCOMPARE(req.url().host(), u"h"_s);
    QCOMPARE(req.url().port(), 1);
}

void tst_vlSiteProtocol::timeout()
{
    const QUrl url = vlSiteProtocol::albumTagUrl(vlSiteProtocol::siteBaseUrl());
    // 60000 ms is the default.
    QCOMPARE(vlSiteProtocol::requestTimeout(), 60000);
    QCOMPARE(vlSiteProtocol::request(url).transferTimeout(), 60000);
    vlSiteProtocol::setRequestTimeout(250);
    QCOMPARE(vlSiteProtocol::request(url).transferTimeout(), 250);
    vlSiteProtocol::setRequestTimeout(0);
    QCOMPARE(vlSiteProtocol::request(url).transferTimeout(), 60000);
}

// No widgets are needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_vlSiteProtocol)
#include "tst_vlSiteProtocol.moc"
