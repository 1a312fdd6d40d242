#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "ui/vlMainWnd.h"
#include "ui/vlToolPanel.h"
#include "upload/UpYun.h"
#include "upload/vlUploadJob.h"
#include "upload/vlUploadScheduler.h"
#include "vlTestJpeg.h"
#include "vlUploadFixture.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Hex digest rather than raw bytes, so a failing QCOMPARE prints two short readable values instead
// of whole JPEG files.
QByteArray md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// An unreadable or missing file yields an empty array, so a wrong stored path shows up as a failed
// comparison instead of an error.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Items are added in the order given. QUrlQuery keeps repeated keys, so a duplicate key would be
// sent twice.
QUrlQuery params(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery q;
    for (const auto &item : items)
        q.addQueryItem(item.first, item.second);
    return q;
}

} // namespace

// Whole upload runs through the real window and network stack against the stand-in.
class tst_uploadRun : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void everythingSucceeds();
    void sameNamesFromTwoFoldersAndExifInCopies();
    void completionAnswers_data();
    void completionAnswers();
    void storageFailureThenReupload_data();
    void storageFailureThenReupload();
    void siteStepFailures_data();
    void siteStepFailures();
    void stalledRequestsTimeOut_data();
    void stalledRequestsTimeOut();
    void cancelWithTwoTransfersRunning();
    void albumRoomLimitsTheRun_data();
    void albumRoomLimitsTheRun();
    void fullAlbumStartsNothing();
    void moreThan500Photos();
    void uploadedBeforeNoAll();
    void loggedOutOpensLogin();
    void noAlbumOrNoPhotos();
};

// Runs after every test function and every data row, including ones that stop early at a failed
// QVERIFY. This keeps the 800 ms limits set by stalledRequestsTimeOut from leaking into later
// tests.
void tst_uploadRun::cleanup()
{
    vlSiteProtocol::setRequestTimeout(0);
    UpYun::setTransferTimeout(60000);
}

void tst_uploadRun::everythingSucceeds()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    struct Photo
    {
        QString path;
        int width, height;
        bool reencoded;
    };
    // The last argument of f.photo sets the file's size. A file of exactly 1048576 bytes is sent
    // unchanged (md5 equal), while one byte more, 1048577, is re-encoded, so the boundary sits
    // between them.
    const QList<Photo> photos = {
        {f.photo(u"a/small.jpg"_s, 64, 48, 1), 64, 48, false},
        {f.photo(u"a/IMG_0001.JPG"_s, 80, 60, 2), 80, 60, false},
        {f.photo(u"b/x.jpeg"_s, 60, 80, 3), 60, 80, false},
        {f.photo(u"b/exact.jpg"_s, 96, 64, 4, 1048576), 96, 64, false},
        {f.photo(u"b/large.jpg"_s, 96, 64, 5, 1048577), 96, 64, true},
    };
    QFileInfoList files;
    for (const Photo &p : photos)
        files.append(QFileInfo(p.path));
    f.window()->photoList()->addFiles(files, false);

    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadCompleteClass"_s}));
    // The dialog's text is compared verbatim, spelling included, so any change to the wording must
    // be made here too.
    QCOMPARE(f.textsShown.at(0),
             u"Congraturations!You have uploaded 5photographs to \"Trip\". You can select:"_s);
    // Photos that uploaded successfully leave the window's list.
    QCOMPARE(f.window()->photoCount(), 0);

    const QList<QJsonObject> registered = f.sitePhotos();
    QCOMPARE(registered.size(), 5);
    for (int i = 0; i < photos.size(); ++i) {
        const Photo &p = photos.at(i);
        const QString name = QFileInfo(p.path).completeBaseName();
        auto it = std::find_if(registered.begin(), registered.end(),
                               [&](const QJsonObject &o) { return o.value(u"name"_s).toString() == name; });
        QVERIFY2(it != registered.end(), qPrintable(name));
        QCOMPARE(it->value(u"width"_s).toInt(), p.width);
        QCOMPARE(it->value(u"height"_s).toInt(), p.height);
        QCOMPARE(it->value(u"source"_s).toString(), u"client"_s);
        const QByteArray stored = fileBytes(f.site().storedFile(it->value(u"path"_s).toString()));
        // The registered size is the stored byte count divided by 1024 with truncation. For
        // example, 1050000 stored bytes give 1025.
        QCOMPARE(it->value(u"sizeKiB"_s).toInt(), int(stored.size() / 1024));
        if (p.reencoded) {
            QVERIFY(stored != fileBytes(p.path));
            QImage image;
            QVERIFY(image.loadFromData(stored, "JPEG"));
            QCOMPARE(image.size(), QSize(p.width, p.height));
        } else {
            QCOMPARE(md5(stored), md5(fileBytes(p.path)));
        }
    }
    // Each photo was sent once; the album was recounted as the run began and
    // at its end, and its entry shows the count.
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 5);
    QCOMPARE(f.site().requestsTo(u"updateAlbumNum.jsp"_s).size(), 2);
    // The combo box entry is refreshed asynchronously after the final recount, so it is polled
    // until it reads the album name with the count.
    QTRY_COMPARE(f.window()->panel()->findChild<QComboBox *>(u"comboBox"_s)->itemText(0), u"Trip(5P)"_s);
    QCOMPARE(f.window()->session()->currentAlbumInfo()->count, 5);

    // The run's history is on disk already.
    const QList<QByteArray> lines = f.dir().readFile(u"data/log.dat"_s).split('\n');
    // Five entries, each ending in a newline, split into five lines plus a trailing empty element,
    // which gives 6.
    QCOMPARE(lines.size(), 6);
    const QByteArray today = QDate::currentDate().toString(u"yyyy.MM.dd"_s).toUtf8();
    for (const Photo &p : photos)
        QVERIFY(lines.contains("1||tester@example.com||" + p.path.toUtf8() + "||Trip||" + today));
}

// Two pictures with the same file name from different folders, both over 1 MiB, so both are
// re-encoded into copies. The test checks that the copies do not collide and that the site gets
// the user's name.
void tst_uploadRun::sameNamesFromTwoFoldersAndExifInCopies()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    // Two different pictures named alike, both large enough to be re-encoded.
    const vlTestJpeg::Exif exif {u"Canon"_s, u"Canon EOS 600D"_s, u"2012:07:10 10:20:30"_s};
    const QString one = f.dir().filePath(u"day1/IMG_0001.JPG"_s),
                  two = f.dir().filePath(u"day2/IMG_0001.JPG"_s);
    QVERIFY(vlTestJpeg::write(one, vlTestJpeg::jpegWithExif(1600, 1100, exif, 100, 11)));
    QVERIFY(vlTestJpeg::write(two, vlTestJpeg::jpegWithExif(1100, 1600, exif, 100, 12)));
    // Guards the premise: if either file were 1 MiB or less it would be sent as is, and the EXIF
    // checks below would prove nothing about re-encoding.
    QVERIFY(QFileInfo(one).size() > 1048576 && QFileInfo(two).size() > 1048576);
    f.window()->photoList()->addFiles({QFileInfo(one), QFileInfo(two)}, false);

    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    const QList<QJsonObject> registered = f.sitePhotos();
    QCOMPARE(registered.size(), 2);
    QSet<QSize> sizes;
    QSet<QByteArray> sums;
    for (const QJsonObject &photo : registered) {
        // The name the user knows, not the copy's.
        QCOMPARE(photo.value(u"name"_s).toString(), u"IMG_0001"_s);
        const QByteArray stored = fileBytes(f.site().storedFile(photo.value(u"path"_s).toString()));
        // Two distinct digests together with two distinct sizes show that neither copy replaced
        // the other.
        sums.insert(md5(stored));
        QImage image;
        QVERIFY(image.loadFromData(stored, "JPEG"));
        sizes.insert(image.size());
        QCOMPARE(QSize(photo.value(u"width"_s).toInt(), photo.value(u"height"_s).toInt()), image.size());
        // The camera's EXIF block travels with the re-encoded copy.
        QVERIFY(stored.mid(0, 64).contains("Exif"));
        QVERIFY(stored.contains("Canon EOS 600D"));
        QVERIFY(stored.contains("2012:07:10 10:20:30"));
    }
    QCOMPARE(sums.size(), 2);
    QCOMPARE(sizes, QSet<QSize>({QSize(1600, 1100), QSize(1100, 1600)}));
}

// An answer such as "radioButton_3+btnOK" selects a choice and then presses the button. An empty
// page means no URL may be opened.
void tst_uploadRun::completionAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("page");
    QTest::newRow("visit") << u"btnOK"_s << u"/"_s;
    QTest::newRow("print photograph") << u"radioButton_3+btnOK"_s << u"/photo/photo_note.jsp"_s;
    QTest::newRow("continue to upload") << u"radioButton_2+btnOK"_s << QString();
    QTest::newRow("closed") << u"btnClose"_s << QString();
}

void tst_uploadRun::completionAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QString, page);
    vlUploadFixture f;
    QVERIFY(f.start());
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);
    f.upload({answer});
    QVERIFY(f.waitForRunEnd());
    if (page.isEmpty()) {
        QVERIFY(f.openedUrls.isEmpty());
    } else {
        QCOMPARE(f.openedUrls.size(), 1);
        QCOMPARE(f.openedUrls.at(0).path(), page);
        // The opened page must be on the site's own host, not just have the right path.
        QCOMPARE(f.openedUrls.at(0).authority(), f.site().tlsHost());
    }
}

// Every row keeps its fault in force for each storage request (count -1), so the first run's only
// photo always fails. The "clear-faults" step in the first answer is what lets the re-upload
// through.
void tst_uploadRun::storageFailureThenReupload_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QUrlQuery>("faultParams");
    QTest::newRow("401") << u"fail"_s << params({{u"status"_s, u"401"_s}, {u"count"_s, u"-1"_s}});
    QTest::newRow("500") << u"fail"_s << params({{u"count"_s, u"-1"_s}});
    QTest::newRow("200 with a body") << u"body"_s
                                     << params({{u"body"_s, u"refused"_s}, {u"count"_s, u"-1"_s}});
    QTest::newRow("dropped connection") << u"drop"_s << params({{u"count"_s, u"-1"_s}});
}

void tst_uploadRun::storageFailureThenReupload()
{
    QFETCH(QString, action);
    QFETCH(QUrlQuery, faultParams);
    vlUploadFixture f;
    QVERIFY(f.start());
    const QString path = f.photo(u"p/only.jpg"_s);
    f.window()->photoList()->addFiles({QFileInfo(path)}, false);
    QVERIFY(f.site().injectFault(u"storage"_s, action, faultParams) > 0);

    // The failure dialog's re-upload starts a new run, which succeeds without the fault.
    f.upload({u"clear-faults+btnYes"_s, u"btnClose"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadFailedClass"_s, u"vlUploadCompleteClass"_s}));
    // Zero uploaded and one failed describes the first run only. The second run's success is
    // reflected by the complete dialog and the site's photo.
    QCOMPARE(f.textsShown.at(0), u"Successed upload0 photo,has1 failed"_s);
    QCOMPARE(f.window()->photoCount(), 0);
    QCOMPARE(f.sitePhotos().size(), 1);
    // Both outcomes are in the log.
    const QByteArray log = f.dir().readFile(u"data/log.dat"_s);
    // The failure is written first (0) and the re-upload's success is appended (1), so the history
    // keeps both outcomes for the same path.
    QVERIFY(log.startsWith("0||tester@example.com||" + path.toUtf8()));
    QVERIFY(log.contains("\n1||tester@example.com||" + path.toUtf8()));
}

// storageRequests counts extra storage requests caused by the faulted photo. A fault at the path
// step stops it before storage (0), while a registration fault comes after its transfer (1).
void tst_uploadRun::siteStepFailures_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QUrlQuery>("faultParams");
    QTest::addColumn<int>("storageRequests");
    QTest::newRow("empty path reply") << u"getPhotoPath.jsp"_s << u"empty"_s << QUrlQuery() << 0;
    QTest::newRow("path request refused") << u"getPhotoPath.jsp"_s << u"fail"_s << QUrlQuery() << 0;
    QTest::newRow("negative registration")
        << u"newPhoto.jsp"_s << u"value"_s << params({{u"value"_s, u"-1"_s}}) << 1;
    QTest::newRow("registration without value")
        << u"newPhoto.jsp"_s << u"body"_s << params({{u"body"_s, u"oops"_s}}) << 1;
    QTest::newRow("registration value not a number")
        << u"newPhoto.jsp"_s << u"body"_s << params({{u"body"_s, u"</\\/>pending</\\/>"_s}}) << 1;
}

void tst_uploadRun::siteStepFailures()
{
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(QUrlQuery, faultParams);
    QFETCH(int, storageRequests);
    vlUploadFixture f;
    QVERIFY(f.start());
    f.window()->photoList()->addFiles(
        {QFileInfo(f.photo(u"one.jpg"_s)), QFileInfo(f.photo(u"two.jpg"_s, 64, 48, 2))}, false);
    QVERIFY(f.site().injectFault(target, action, faultParams) > 0);
    // btnNo declines the re-upload offered by the failure dialog, so the run ends with the failed
    // photo still listed.
    f.upload({u"btnNo"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadFailedClass"_s}));
    QCOMPARE(f.textsShown.at(0), u"Successed upload1 photo,has1 failed"_s);
    QCOMPARE(f.window()->photoCount(), 1);
    QCOMPARE(f.window()->photoList()->node(0)->state(), vlFileNode::Failed);
    // The good photo always makes one storage request, and the faulted one adds storageRequests.
    // For example, a registration fault gives 1 + 1 = 2.
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 1 + storageRequests);
}

void tst_uploadRun::stalledRequestsTimeOut_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("storage path") << u"getPhotoPath.jsp"_s;
    QTest::newRow("transfer") << u"storage"_s;
    QTest::newRow("registration") << u"newPhoto.jsp"_s;
}

void tst_uploadRun::stalledRequestsTimeOut()
{
    QFETCH(QString, target);
    // Both limits are lowered to 800 ms so that a request stalled for good ends the run well
    // within the test's wait. cleanup puts them back.
    vlSiteProtocol::setRequestTimeout(800);
    UpYun::setTransferTimeout(800);
    vlUploadFixture f;
    QVERIFY(f.start());
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);
    QVERIFY(f.site().injectFault(target, u"stall"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    f.upload({u"btnNo"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadFailedClass"_s}));
    QCOMPARE(f.textsShown.at(0), u"Successed upload0 photo,has1 failed"_s);
}

void tst_uploadRun::cancelWithTwoTransfersRunning()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    QFileInfoList files;
    for (int i = 0; i < 5; ++i)
        files.append(QFileInfo(f.photo(u"c/%1.jpg"_s.arg(i), 64, 48, i + 1)));
    f.window()->photoList()->addFiles(files, false);
    // Every storage request is held for 5000 ms, which keeps transfers in flight long enough to
    // count them and cancel.
    QVERIFY(f.site().injectFault(u"storage"_s, u"delay"_s,
                                 params({{u"delay"_s, u"5000"_s}, {u"count"_s, u"-1"_s}}))
            > 0);
    f.upload({});
    // Nodes are held through QPointer and may already be gone, so null entries count as zero.
    auto transferring = [&] {
        int n = 0;
        for (const QPointer<vlFileNode> &node : f.window()->photoList()->allNodes())
            n += node && node->state() == vlFileNode::Transferring;
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(transferring(), 2, 10000);
    // A short wait and a recount check that no third transfer starts once two are running.
    QTest::qWait(100);
    QCOMPARE(transferring(), 2); // never more than two at once

    // A second upload call while running asks for cancellation, and btnOK confirms it in the
    // question checked below.
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.textsShown.last(), u"It's uploading image.Do you want cancel uploading?"_s);
    QVERIFY(!f.window()->isUploading());
    const QList<QPointer<vlFileNode>> nodes = f.window()->photoList()->allNodes();
    QCOMPARE(nodes.size(), 5);
    int idle = 0;
    for (const QPointer<vlFileNode> &node : nodes) {
        idle += node->state() == vlFileNode::Idle;
        auto *job = qobject_cast<vlUploadJob *>(node->job());
        // After cancelling, every node still has a job, but no job keeps a transport.
        QVERIFY(job && !job->transport());
    }
    QCOMPARE(idle, 2);
    // Recounted as the run began and when it was cancelled.
    QTRY_COMPARE_WITH_TIMEOUT(f.site().requestsTo(u"updateAlbumNum.jsp"_s).size(), 2, 10000);
    // The file selection button is usable again once the run is over.
    QVERIFY(f.window()->panel()->findChild<QWidget *>(u"btnSelectFile"_s)->isEnabled());
}

void tst_uploadRun::albumRoomLimitsTheRun_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("dialogs");
    // With 490 already in the album, 10 fill it to exactly 500 with no question. An 11th photo
    // triggers the offer of the first 10.
    QTest::newRow("10 photos fill the album exactly")
        << 10 << QStringList({u"btnClose"_s}) << QStringList({u"vlUploadCompleteClass"_s});
    QTest::newRow("11 photos, one too many")
        << 11 << QStringList({u"btnOK"_s, u"btnNo"_s})
        << QStringList({u"vlMessageBoxClass"_s, u"vlUploadFailedClass"_s});
}

// An album holds at most 500 photos: into one holding 490, 10 go without a
// question; of 11, the user is offered the first 10.
void tst_uploadRun::albumRoomLimitsTheRun()
{
    QFETCH(int, selected);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, dialogs);
    vlUploadFixture f;
    QVERIFY(f.startSite());
    // The site says the album holds 490 photos.
    const QString list
        = u"[/begin/]%1/\\/Trip/\\/490/\\/%2<br/>[/end/]"_s.arg(f.albumId()).arg(f.albumDateStr());
    QVERIFY(f.site().injectFault(u"albumlist.jsp"_s, u"body"_s, params({{u"body"_s, list}})) > 0);
    QVERIFY(f.openWindow());
    QCOMPARE(f.window()->session()->currentAlbumInfo()->count, 490);
    QFileInfoList files;
    for (int i = 0; i < selected; ++i)
        files.append(QFileInfo(f.photo(u"r/%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0')), 48, 32, i + 1)));
    f.window()->photoList()->addFiles(files, false);
    f.upload(answers);
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, dialogs);
    QCOMPARE(f.sitePhotos().size(), 10);
    // Uploaded photos leave the list, so 11 selected leave 1 and 10 selected leave 0.
    QCOMPARE(f.window()->photoCount(), selected - 10);
    if (selected > 10) {
        QCOMPARE(f.textsShown.at(0), u"You can upload 10 photos.Do you want upload front photo?"_s);
        // The photo left out is reported as failed in the summary, yet it stays in the list Idle,
        // never tried.
        QCOMPARE(f.textsShown.at(1), u"Successed upload10 photo,has1 failed"_s);
        // The last one of the list stayed behind, untouched.
        QCOMPARE(f.window()->photoList()->node(0)->photoName(), u"10"_s);
        QCOMPARE(f.window()->photoList()->node(0)->state(), vlFileNode::Idle);
    }
}

void tst_uploadRun::fullAlbumStartsNothing()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    const QString list
        = u"[/begin/]%1/\\/Trip/\\/500/\\/%2<br/>[/end/]"_s.arg(f.albumId()).arg(f.albumDateStr());
    QVERIFY(f.site().injectFault(u"albumlist.jsp"_s, u"body"_s, params({{u"body"_s, list}})) > 0);
    QVERIFY(f.openWindow());
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.textsShown, QStringList({u"You can upload500photos."_s}));
    QVERIFY(!f.window()->isUploading());
    // A full album is refused before any photo asks for a storage path.
    QCOMPARE(f.site().requestsTo(u"getPhotoPath.jsp"_s).size(), 0);
}

void tst_uploadRun::moreThan500Photos()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    const QByteArray bytes = vlTestJpeg::jpeg(16, 16);
    QFileInfoList files;
    for (int i = 0; i < 501; ++i) {
        const QString path = f.dir().filePath(u"many/%1.jpg"_s.arg(i));
        QVERIFY(vlTestJpeg::write(path, bytes));
        files.append(QFileInfo(path));
    }
    f.window()->photoList()->addFiles(files, false);
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    // With 501 photos the run is refused outright: nothing starts and all 501 stay in the list.
    QCOMPARE(f.textsShown, QStringList({u"Cann't upload more than 500 images"_s}));
    QVERIFY(!f.window()->isUploading());
    QCOMPARE(f.window()->photoCount(), 501);
}

void tst_uploadRun::uploadedBeforeNoAll()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    QStringList before;
    QFileInfoList files;
    for (int i = 0; i < 5; ++i) {
        const QString path = f.photo(u"u/%1.jpg"_s.arg(i), 48, 32, i + 1);
        files.append(QFileInfo(path));
        // Photos 1, 2 and 4 are written to the history as already uploaded, so each of them would
        // raise the upload-again question.
        if (i == 1 || i == 2 || i == 4)
            before.append(path);
    }
    QByteArray log;
    for (const QString &p : before)
        log += "1||tester@example.com||" + p.toUtf8() + "||Trip||2026.01.01\n";
    QVERIFY(f.dir().writeFile(u"data/log.dat"_s, log));
    QVERIFY(f.openWindow());
    f.window()->photoList()->addFiles(files, false);

    // btnNoAll answers the first question, "1", for every previously uploaded photo, so only
    // photos 0 and 3 are sent. That gives the 2 site photos, and the declined ones still leave the
    // list.
    f.upload({u"btnNoAll"_s, u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadAgainBoxClass"_s, u"vlUploadCompleteClass"_s}));
    QCOMPARE(f.textsShown.at(0), u"1\nThis photo has been upload.Do you want upload again?"_s);
    QCOMPARE(f.sitePhotos().size(), 2);
    QCOMPARE(f.window()->photoCount(), 0);
}

void tst_uploadRun::loggedOutOpensLogin()
{
    vlUploadFixture f;
    // The site is started with the user logged out, so the run has to open the login dialog.
    // Cancelling it ends the run with no path request.
    QVERIFY(f.startSite(u"Trip"_s, false));
    QVERIFY(f.openWindow(false));
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);
    f.upload({u"btnCancel"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlLoginClass"_s}));
    QVERIFY(!f.window()->isUploading());
    QCOMPARE(f.site().requestsTo(u"getPhotoPath.jsp"_s).size(), 0);
}

void tst_uploadRun::noAlbumOrNoPhotos()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    QVERIFY(f.site().injectFault(u"albumlist.jsp"_s, u"body"_s, params({{u"body"_s, u"[/begin/][/end/]"_s}}))
            > 0);
    QVERIFY(f.openWindow(false));
    QTRY_VERIFY(f.window()->isLoggedIn());
    // The test waits for the empty album-list reply to arrive and settle before trying to upload,
    // so the upload sees a session with no album.
    QTRY_COMPARE(f.site().requestsTo(u"albumlist.jsp"_s).size(), 1);
    QTest::qWait(100);
    // No album, even with an empty list.
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.textsShown, QStringList({u"Please select a photo list!"_s}));

    // An album but no photos.
    f.window()->session()->requestAlbumList();
    QTRY_VERIFY(f.window()->session()->hasCurrentAlbum());
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.textsShown.last(), u"Please select image to upload"_s);
}

// Creates the application object and runs each private slot in turn, with each data row counted as
// its own run.
QTEST_MAIN(tst_uploadRun)
#include "tst_uploadRun.moc"
