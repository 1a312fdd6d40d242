// Failed photos grouped by cause in the failure dialog and named, one line per
// photo, in the error log: one fault of the stand-in per cause.
#include "app/vlErrorLog.h"
#include "photos/vlFileList.h"
#include "site/vlSiteProtocol.h"
#include "ui/vlMainWnd.h"
#include "upload/UpYun.h"
#include "upload/vlFailureCause.h"
#include "upload/vlFailureText.h"
#include "vlUploadFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(vlFailureCause)

class tst_uploadFailures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void groupedByCause_data();
    void groupedByCause();
    void twoCausesThenReuploadRetriesAll();
    void reuploadAsksForANewPathUnlessTheTransferWasCut_data();
    void reuploadAsksForANewPathUnlessTheTransferWasCut();
    void sixtyPhotosWithFaultsAtRandomEndUpOnceEach();

private:
    QStringList newErrorLines();

    QTemporaryDir m_logDir;
    qint64 m_logRead = 0;
};

void tst_uploadFailures::initTestCase()
{
    // The process-wide error log lives beside the tests' own folders.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_logDir.path());
    QVERIFY(vlErrorLog::instance().isOpen());
    QDir::setCurrent(previous);
}

void tst_uploadFailures::init()
{
    vlSiteProtocol::setRequestTimeout(1500);
    UpYun::setTransferTimeout(1500);
    m_logRead = QFileInfo(m_logDir.filePath(u"error.txt"_s)).size();
}

void tst_uploadFailures::cleanup()
{
    vlSiteProtocol::setRequestTimeout(0);
    UpYun::setTransferTimeout(60000);
}

QStringList tst_uploadFailures::newErrorLines()
{
    QFile file(m_logDir.filePath(u"error.txt"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(m_logRead);
    const QString text = QString::fromUtf8(file.readAll());
    return text.split(u"\r\n"_s, Qt::SkipEmptyParts);
}

void tst_uploadFailures::groupedByCause_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("extra"); // a query: name=value&...
    // The sentence the user reads is pinned by a word it must hold (and the
    // log's name by its text), not rebuilt from the code that writes it.
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("detail"); // what the error log must quote, if anything
    QTest::newRow("no path") << u"getPhotoPath.jsp"_s << u"empty"_s << QString() << u"place"_s
                             << u"path refused"_s << QString();
    QTest::newRow("path reply that is no path") << u"getPhotoPath.jsp"_s << u"body"_s << u"body=busy"_s
                                                << u"place"_s << u"path refused"_s << u"busy"_s;
    QTest::newRow("signature or date")
        << u"storage"_s << u"fail"_s
        << u"status=401&body={\"msg\":\"signature error\",\"code\":40100005,\"id\":\"x\"}"_s << u"clock"_s
        << u"storage refused signature or date"_s << u"signature error"_s;
    QTest::newRow("checksum")
        << u"storage"_s << u"fail"_s
        << u"status=400&body={\"msg\":\"wrong content-md5\",\"code\":40001001,\"id\":\"x\"}"_s << u"damaged"_s
        << u"storage refused checksum"_s << u"wrong content-md5"_s;
    QTest::newRow("400 for another reason")
        << u"storage"_s << u"fail"_s
        << u"status=400&body={\"msg\":\"wrong uri\",\"code\":40001000,\"id\":\"x\"}"_s
        << u"refused these photos"_s << u"storage refused"_s << u"wrong uri (40001000)"_s;
    QTest::newRow("400 without a body it explains")
        << u"storage"_s << u"fail"_s << u"status=400&body=oops"_s << u"refused these photos"_s
        << u"storage refused"_s << u"400 Bad Request"_s;
    QTest::newRow("connection cut") << u"storage"_s << u"truncate"_s << QString() << u"network"_s
                                    << u"no answer"_s << QString();
    QTest::newRow("no answer") << u"storage"_s << u"stall"_s << QString() << u"network"_s << u"no answer"_s
                               << QString();
    QTest::newRow("registration refused") << u"newPhoto.jsp"_s << u"value"_s << u"value=-1"_s << u"album"_s
                                          << u"registration refused"_s << QString();
    QTest::newRow("file vanished") << QString() << QString() << QString() << u"moved"_s
                                   << u"file unreadable"_s << QString();
}

void tst_uploadFailures::groupedByCause()
{
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(QString, extra);
    QFETCH(QString, word);
    QFETCH(QString, name);
    QFETCH(QString, detail);
    vlUploadFixture f;
    QVERIFY(f.startSite());
    const QString a = f.photo(u"a.jpg"_s, 64, 48, 1);
    const QString b = f.photo(u"b.jpg"_s, 64, 48, 2);
    QFile(f.dir().filePath(u"data/nextload.dat"_s)).remove();
    QVERIFY(f.dir().writeFile(u"data/nextload.dat"_s, (a + u'\n' + b + u'\n').toUtf8()));
    QVERIFY(f.openWindow());
    if (target.isEmpty()) {
        QVERIFY(QFile::remove(a));
        QVERIFY(QFile::remove(b));
    } else {
        QUrlQuery q(extra);
        q.addQueryItem(u"count"_s, u"-1"_s);
        QVERIFY(f.site().injectFault(target, action, q) > 0);
    }
    f.upload({u"btnNo"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList {u"vlUploadFailedClass"_s});
    const QString causes = f.textsShown.last();
    QVERIFY2(causes.startsWith(u"2 photo(s): "_s) && !causes.contains(u'\n'), qPrintable(causes));
    QVERIFY2(causes.contains(word), qPrintable(causes));

    const QStringList lines = newErrorLines();
    QCOMPARE(lines.size(), 2);
    for (const QString &photo : {a, b}) {
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString &line) {
                                 return line.contains(u"upload failed: "_s + photo + u": "_s + name + u": "_s)
                                     && line.contains(detail);
                             }),
                 qPrintable(lines.join(u'\n')));
    }
}

void tst_uploadFailures::twoCausesThenReuploadRetriesAll()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    const QString a = f.photo(u"a.jpg"_s, 64, 48, 1);
    const QString b = f.photo(u"b.jpg"_s, 64, 48, 2);
    const QString c = f.photo(u"c.jpg"_s, 64, 48, 3);
    QVERIFY(f.dir().writeFile(u"data/nextload.dat"_s, (a + u'\n' + b + u'\n' + c + u'\n').toUtf8()));
    QVERIFY(f.openWindow());
    QUrlQuery one;
    one.addQueryItem(u"count"_s, u"1"_s);
    QUrlQuery two = one;
    two.addQueryItem(u"status"_s, u"401"_s);
    QVERIFY(f.site().injectFault(u"getPhotoPath.jsp"_s, u"empty"_s, one) > 0);
    QVERIFY(f.site().injectFault(u"storage"_s, u"fail"_s, two) > 0);
    f.upload({u"btnYes"_s, u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, (QStringList {u"vlUploadFailedClass"_s, u"vlUploadCompleteClass"_s}));
    const QString expected = u"1 photo(s): "_s + vlFailureText::sentence(vlFailureCause::PathRefused) + u'\n'
        + u"1 photo(s): "_s + vlFailureText::sentence(vlFailureCause::StorageSignature);
    QVERIFY2(f.textsShown.contains(expected), qPrintable(f.textsShown.join(u" | "_s)));
    QCOMPARE(f.sitePhotos().size(), 3);
    QCOMPARE(newErrorLines().size(), 2);
}

void tst_uploadFailures::reuploadAsksForANewPathUnlessTheTransferWasCut_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("pathRequests");
    QTest::newRow("path reply that is no path") << u"getPhotoPath.jsp"_s << u"body"_s << u"body=busy"_s << 2;
    QTest::newRow("path refused by the storage service")
        << u"storage"_s << u"fail"_s
        << u"status=404&body={\"msg\":\"file or directory not found\",\"code\":40400001,\"id\":\"x\"}"_s << 2;
    QTest::newRow("transfer cut off") << u"storage"_s << u"truncate"_s << QString() << 1;
}

// "Re-upload" after a failure: a path that the site did not really give or
// that the storage service refused is asked for anew; a path whose transfer
// was only cut off may still be good and is sent to again.
void tst_uploadFailures::reuploadAsksForANewPathUnlessTheTransferWasCut()
{
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(QString, extra);
    QFETCH(int, pathRequests);
    vlUploadFixture f;
    QVERIFY(f.startSite());
    const QString a = f.photo(u"a.jpg"_s, 64, 48, 1);
    QVERIFY(f.dir().writeFile(u"data/nextload.dat"_s, (a + u'\n').toUtf8()));
    QVERIFY(f.openWindow());
    QUrlQuery q(extra);
    q.addQueryItem(u"count"_s, u"1"_s);
    QVERIFY(f.site().injectFault(target, action, q) > 0);
    f.upload({u"btnYes"_s, u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, (QStringList {u"vlUploadFailedClass"_s, u"vlUploadCompleteClass"_s}));
    QCOMPARE(f.site().requestsTo(u"getPhotoPath.jsp"_s).size(), pathRequests);
    QCOMPARE(f.sitePhotos().size(), 1);
    QCOMPARE(f.site().registrationCounts().size(), 1);
    // Nothing went to a place the site did not hand out.
    for (const QJsonValue &v : f.site().requestsTo(u"storage"_s))
        QVERIFY(!v.toObject().value(u"path"_s).toString().contains(u"busy"_s));
}

// Faults at random of every kind a busy site and a flaky line bring: after
// at most three "Re-upload" rounds every photo is on the site exactly once.
void tst_uploadFailures::sixtyPhotosWithFaultsAtRandomEndUpOnceEach()
{
    constexpr int Photos = 60;
    vlUploadFixture f;
    QVERIFY(f.startSite());
    QStringList paths;
    for (int i = 0; i < Photos; ++i)
        paths.append(f.photo(u"r%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0')), 48, 32, i + 1));
    QVERIFY(f.dir().writeFile(u"data/nextload.dat"_s, (paths.join(u'\n') + u'\n').toUtf8()));
    QVERIFY(f.openWindow());
    const auto fault = [&f](const QString &target, const QString &action, const QString &extra) {
        return f.site().injectFault(target, action, QUrlQuery(extra)) > 0;
    };
    // A tenth of the paths answered with a word, a fifth of the uploads cut
    // off, a few refused as a place, a tenth of the registrations answered
    // after the time-out (the site took them). Each kind hits a bounded
    // number of requests, as a bad spell does, so the rounds can end.
    QVERIFY(fault(u"getPhotoPath.jsp"_s, u"body"_s, u"body=busy&chance=0.1&seed=3&count=6"_s));
    QVERIFY(fault(u"storage"_s, u"truncate"_s, u"chance=0.2&seed=5&method=POST&count=12"_s));
    QVERIFY(fault(
        u"storage"_s, u"fail"_s,
        u"status=404&chance=0.05&seed=7&method=POST&count=3&body={\"msg\":\"file or directory not found\",\"code\":40400001,\"id\":\"x\"}"_s));
    QVERIFY(fault(u"newPhoto.jsp"_s, u"delay"_s, u"delay=2500&chance=0.1&seed=11&count=6"_s));
    int rounds = 0;
    for (; rounds < 4; ++rounds) {
        f.dialogsShown.clear();
        f.upload({u"btnNo"_s});
        QVERIFY(f.waitForRunEnd(120000));
        if (f.dialogsShown.contains(u"vlUploadCompleteClass"_s))
            break;
    }
    QVERIFY2(rounds <= 3, "more than three rounds of Re-upload");
    QCOMPARE(f.window()->photoList()->count(), 0);
    QCOMPARE(f.sitePhotos().size(), Photos);
    const QJsonObject registrations = f.site().registrations();
    QCOMPARE(registrations.size(), Photos);
    for (auto it = registrations.begin(); it != registrations.end(); ++it)
        QVERIFY2(it.value().toObject().value(u"registered"_s).toInt() == 1
                     && it.value().toObject().value(u"attempts"_s).toInt() == 1,
                 qPrintable(it.key()));
    QCOMPARE(f.site().duplicateRegistrations(), 0);
}

QTEST_MAIN(tst_uploadFailures)
#include "tst_uploadFailures.moc"
