// Failed photos grouped by cause in the failure dialog and named, one line per
// photo, in the error log: one fault of the stand-in per cause.
#include "app/vlErrorLog.h"
#include "site/vlSiteProtocol.h"
#include "ui/vlMainWnd.h"
#include "upload/UpYun.h"
#include "upload/vlFailureCause.h"
#include "upload/vlFailureText.h"
#include "vlUploadFixture.h"

#include <QDir>
#include <QFile>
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
    QTest::addColumn<QString>("extra"); // name=value
    QTest::addColumn<vlFailureCause>("cause");
    QTest::newRow("path refused") << u"getPhotoPath.jsp"_s << u"empty"_s << QString()
                                  << vlFailureCause::PathRefused;
    QTest::newRow("signature or date")
        << u"storage"_s << u"fail"_s << u"status=401"_s << vlFailureCause::StorageSignature;
    QTest::newRow("checksum") << u"storage"_s << u"fail"_s << u"status=400"_s
                              << vlFailureCause::StorageChecksum;
    QTest::newRow("no answer") << u"storage"_s << u"stall"_s << QString() << vlFailureCause::NoAnswer;
    QTest::newRow("registration refused")
        << u"newPhoto.jsp"_s << u"value"_s << u"value=-1"_s << vlFailureCause::RegistrationRefused;
    QTest::newRow("file vanished") << QString() << QString() << QString() << vlFailureCause::FileUnreadable;
}

void tst_uploadFailures::groupedByCause()
{
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(QString, extra);
    QFETCH(vlFailureCause, cause);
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
        QUrlQuery q;
        q.addQueryItem(u"count"_s, u"-1"_s);
        if (!extra.isEmpty())
            q.addQueryItem(extra.section(u'=', 0, 0), extra.section(u'=', 1));
        QVERIFY(f.site().injectFault(target, action, q) > 0);
    }
    f.upload({u"btnNo"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList {u"vlUploadFailedClass"_s});
    const QString expected = u"2 photo(s): "_s + vlFailureText::sentence(cause);
    QVERIFY2(f.textsShown.contains(expected), qPrintable(f.textsShown.join(u" | "_s)));

    const QStringList lines = newErrorLines();
    QCOMPARE(lines.size(), 2);
    for (const QString &photo : {a, b}) {
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString &line) {
                                 return line.contains(u"upload failed: "_s + photo + u": "_s
                                                      + vlFailureText::name(cause));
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

QTEST_MAIN(tst_uploadFailures)
#include "tst_uploadFailures.moc"
