// Upload runs over TLS: the whole run (site and storage service) over HTTPS,
// and a storage certificate that fails the check refused before the signed
// request (and the photo) leaves, told once in plain words with one line in
// the error log. No failing run, over either channel, leaves the operator's
// password, its digest or a signature in the error log, the debug output or
// a notice.

#include "app/vlErrorLog.h"
#include "app/vlIniParser.h"
#include "app/vlTlsProblem.h"
#include "support/vlModalDriver.h"
#include "support/vlSecretWatch.h"
#include "upload/UpYun.h"
#include "vlUploadFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using Kind = vlTlsProblem::Kind;
Q_DECLARE_METATYPE(vlTlsProblem::Kind)

class tst_uploadTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void runOverTls();
    void storageRefusedBeforeSignatureLeaves_data();
    void storageRefusedBeforeSignatureLeaves();
    void storageRefusalLeaksNothing_data();
    void storageRefusalLeaksNothing();

private:
    // Presses Upload and answers every notice with OK and the failure dialog
    // with No, recording the texts they showed.
    void uploadAnswering(vlUploadFixture &f, vlSecretWatch &watch, QStringList *notices);
    // Two photos kept for the run, the window opened.
    static bool prepare(vlUploadFixture &f);
    QString errorLogPath() const { return m_logDir.filePath(u"error.txt"_s); }

    QTemporaryDir m_logDir;
};

void tst_uploadTls::initTestCase()
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_logDir.path());
    QVERIFY(vlErrorLog::instance().isOpen());
    QDir::setCurrent(previous);
    UpYun::setTransferTimeout(10000);
}

bool tst_uploadTls::prepare(vlUploadFixture &f)
{
    const QString a = f.photo(u"a.jpg"_s, 64, 48, 1);
    const QString b = f.photo(u"b.jpg"_s, 64, 48, 2);
    return f.dir().writeFile(u"data/nextload.dat"_s, (a + u'\n' + b + u'\n').toUtf8()) && f.openWindow();
}

void tst_uploadTls::uploadAnswering(vlUploadFixture &f, vlSecretWatch &watch, QStringList *notices)
{
    auto driver = std::make_shared<vlModalDriver>();
    std::function<void(QWidget *)> answer = [&, driver](QWidget *modal) {
        if (modal->objectName() == u"vlUploadFailedClass"_s) {
            if (auto *causes = modal->findChild<QLabel *>(u"lblCauses"_s))
                watch.addShown(causes->text());
            driver->whenModal(answer, 20000, modal);
            vlModalDriver::clickButton(modal, u"btnNo"_s);
            return;
        }
        const QString text = modal->findChild<QLabel *>(u"label"_s)->text();
        notices->append(text);
        watch.addShown(text);
        driver->whenModal(answer, 20000, modal);
        vlModalDriver::clickButton(modal, u"btnOK"_s);
    };
    driver->whenModal(answer, 20000);
    f.upload({});
    QVERIFY(f.waitForRunEnd(30000));
    driver->cancel();
}

void tst_uploadTls::runOverTls()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    QVERIFY(f.site().resetRequests()); // the album the test made
    QVERIFY(prepare(f));
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList {u"vlUploadCompleteClass"_s});
    QCOMPARE(f.sitePhotos().size(), 2);
    const QJsonArray requests = f.site().requests();
    QVERIFY(requests.size() >= 6); // login, albums, account, two paths, two transfers, ...
    int transfers = 0;
    for (const QJsonValue &v : requests) {
        const QJsonObject r = v.toObject();
        QCOMPARE(r.value(u"scheme"_s).toString(), u"https"_s);
        transfers += r.value(u"target"_s).toString() == u"storage"_s;
    }
    QCOMPARE(transfers, 2);
}

void tst_uploadTls::storageRefusedBeforeSignatureLeaves_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("expired") << u"expired"_s << Kind::Expired;
    QTest::newRow("wrong host name") << u"wrong-host"_s << Kind::WrongName;
    QTest::newRow("another authority") << u"other-ca"_s << Kind::Untrusted;
}

void tst_uploadTls::storageRefusedBeforeSignatureLeaves()
{
    QFETCH(QString, fault);
    QFETCH(Kind, kind);
    vlUploadFixture f;
    vlDevSite::Options options = f.site().options();
    options.tlsFault = fault;
    f.site().setOptions(options);
    QVERIFY(f.startSite());
    // The site over its plain port; only the storage service is refused.
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.writeString(u"server"_s, u"siteHost"_s, f.site().host());
    ini.writeString(u"user.info"_s, u"plainSiteAgreed"_s, f.site().host()); // agreed once to plain HTTP
    QVERIFY(prepare(f));

    vlSecretWatch watch(errorLogPath());
    QStringList notices;
    uploadAnswering(f, watch, &notices);
    QCOMPARE(f.sitePhotos().size(), 0);
    // Both transfers were refused before their request left: nothing arrived.
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 0);
    QCOMPARE(f.site().requestsTo(u"getPhotoPath.jsp"_s).size(), 2);
    QCOMPARE(notices, QStringList {vlTlsProblem::userText(f.site().tlsHost(), kind)});
    QCOMPARE(watch.newErrorLines().filter(u"secure connection"_s),
             QStringList {vlTlsProblem::logLine(f.site().tlsHost(), kind)});
    const QString secret = options.operatorPassword;
    QCOMPARE(watch.leaks({secret, UpYun::md5Hex(secret), u"UpYun "_s + options.operatorName + u":"_s}),
             QStringList());
}

void tst_uploadTls::storageRefusalLeaksNothing_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain HTTP") << false;
    QTest::newRow("HTTPS") << true;
}

void tst_uploadTls::storageRefusalLeaksNothing()
{
    QFETCH(bool, tls);
    vlUploadFixture f;
    QVERIFY(f.startSite());
    if (!tls)
        vlIniParser(vlIniParser::systemIniPath())
            .writeString(u"server"_s, u"storageApiHost"_s, u"http://"_s + f.site().host());
    QVERIFY(prepare(f));
    QUrlQuery q;
    q.addQueryItem(u"count"_s, u"-1"_s);
    q.addQueryItem(u"status"_s, u"401"_s);
    QVERIFY(f.site().injectFault(u"storage"_s, u"fail"_s, q) > 0);

    vlSecretWatch watch(errorLogPath());
    QStringList notices;
    uploadAnswering(f, watch, &notices);
    QCOMPARE(notices, QStringList());
    const QJsonArray storage = f.site().requestsTo(u"storage"_s);
    QCOMPARE(storage.size(), 2);
    QStringList secrets {f.site().options().operatorPassword,
                         UpYun::md5Hex(f.site().options().operatorPassword)};
    for (const QJsonValue &v : storage) {
        const QJsonObject r = v.toObject();
        QCOMPARE(r.value(u"scheme"_s).toString(), tls ? u"https"_s : u"http"_s);
        for (const QJsonValue &h : r.value(u"headers"_s).toArray()) {
            if (h.toArray().at(0).toString().compare(u"Authorization"_s, Qt::CaseInsensitive) == 0)
                secrets.append(h.toArray().at(1).toString().section(u':', 1)); // the signature
        }
    }
    QCOMPARE(secrets.size(), 4);
    QVERIFY(!watch.newErrorLines().isEmpty()); // the failed photos are logged
    QCOMPARE(watch.leaks(secrets), QStringList());
}

QTEST_MAIN(tst_uploadTls)
#include "tst_uploadTls.moc"
