#include "photos/_saveImageThread.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "ui/vlMainWnd.h"
#include "ui/vlToolPanel.h"
#include "upload/vlJournalFile.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadScheduler.h"
#include "vlFileSizeLimit.h"
#include "vlTestJpeg.h"
#include "vlUploadFixture.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Every path the stand-in saw registered exactly once, none twice or elsewhere.
bool registeredOnce(vlDevSite &site, int photos)
{
    const QHash<QString, int> counts = site.registrationCounts();
    if (counts.size() != photos || site.duplicateRegistrations() != 0 || site.otherAlbumRegistrations() != 0)
        return false;
    return std::all_of(counts.begin(), counts.end(), [](int n) { return n == 1; });
}

QUrlQuery params(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery q;
    for (const auto &item : items)
        q.addQueryItem(item.first, item.second);
    return q;
}

QUrlQuery queryOf(const QJsonValue &request)
{
    return QUrlQuery(request.toObject().value(u"query"_s).toString());
}

int countInState(vlMainWnd *window, vlFileNode::UploadState state)
{
    int n = 0;
    for (const QPointer<vlFileNode> &node : window->photoList()->allNodes())
        n += node && node->state() == state;
    return n;
}

} // namespace

// Runs that are cancelled, overlap, change album or start without a storage
// account, through the real window and network stack against the stand-in.
class tst_uploadHardening : public QObject
{
    Q_OBJECT
private slots:
    void registrationAnsweredAfterCancel();
    void newRunTakesOverPendingRegistration();
    void lateReportsOfPreparation();
    void preparationRunningAtCancelReportsNothing();
    void storagePathBelongsToItsAlbum();
    void storageAccountAskedAgainBeforeRun_data();
    void storageAccountAskedAgainBeforeRun();
    void pathRequestsCountAsBusy();
    void registrationWithoutAnswerIsCountedNotGuessed_data();
    void registrationWithoutAnswerIsCountedNotGuessed();
    void historyThatCannotBeWrittenStopsNewPhotos();
    void recountDecidesOnlyWhatItCounted();
    void keptAsideSentAgainOnlyWhenAsked();
};

// The registration was sent before Cancel and the site stored it: the photo is
// logged, counted and leaves the list when the answer comes.
void tst_uploadHardening::registrationAnsweredAfterCancel()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    const QString path = f.photo(u"late.jpg"_s);
    f.window()->photoList()->addFiles({QFileInfo(path)}, false);
    QVERIFY(f.site().injectFault(u"newPhoto.jsp"_s, u"delay"_s, params({{u"delay"_s, u"1500"_s}})) > 0);
    f.upload({});
    QTRY_COMPARE_WITH_TIMEOUT(countInState(f.window(), vlFileNode::Committing), 1, 10000);

    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QVERIFY(!f.window()->isUploading());
    QCOMPARE(f.window()->photoCount(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(f.window()->photoCount(), 0, 10000);
    QCOMPARE(f.sitePhotos().size(), 1);
    QVERIFY(f.dir()
                .readFile(u"data/log.dat"_s)
                .startsWith("1||tester@example.com||" + path.toUtf8() + "||Trip||"));
    QCOMPARE(f.window()->session()->currentAlbumInfo()->count, 1);
    QTRY_COMPARE_WITH_TIMEOUT(f.window()->panel()->findChild<QComboBox *>(u"comboBox"_s)->itemText(0),
                              u"Trip(1P)"_s, 10000);
    // One recount as the run began (the count later registrations are
    // weighed against), one at the cancel, one for the late photo.
    QCOMPARE(f.site().requestsTo(u"updateAlbumNum.jsp"_s).size(), 3);
    QVERIFY(registeredOnce(f.site(), 1));
}

// Upload pressed again while a registration of the cancelled run is pending:
// the photo is not sent or registered a second time.
void tst_uploadHardening::newRunTakesOverPendingRegistration()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);
    QVERIFY(f.site().injectFault(u"newPhoto.jsp"_s, u"delay"_s, params({{u"delay"_s, u"1500"_s}})) > 0);
    f.upload({});
    QTRY_COMPARE_WITH_TIMEOUT(countInState(f.window(), vlFileNode::Committing), 1, 10000);
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());

    f.upload({u"btnClose"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown.last(), u"vlUploadCompleteClass"_s);
    QCOMPARE(f.textsShown.last(),
             u"Congraturations!You have uploaded 1photographs to \"Trip\". You can select:"_s);
    QCOMPARE(f.window()->photoCount(), 0);
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 1);
    QCOMPARE(f.site().requestsTo(u"newPhoto.jsp"_s).size(), 1);
    QCOMPARE(f.sitePhotos().size(), 1);
    const QList<QByteArray> lines = f.dir().readFile(u"data/log.dat"_s).split('\n');
    QCOMPARE(lines.size(), 2); // one record, then the empty piece after its line end
    QVERIFY(registeredOnce(f.site(), 1));
}

// A preparation report that arrives when the photo no longer waits for one
// (it is sending, or the run is over) changes nothing, and a report for a photo
// destroyed meanwhile reaches nobody.
void tst_uploadHardening::lateReportsOfPreparation()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"a.jpg"_s, 64, 48, 1)),
                                       QFileInfo(f.photo(u"b.jpg"_s, 64, 48, 2)),
                                       QFileInfo(f.photo(u"c.jpg"_s, 64, 48, 3))},
                                      false);
    QVERIFY(f.site().injectFault(u"storage"_s, u"delay"_s,
                                 params({{u"delay"_s, u"3000"_s}, {u"count"_s, u"-1"_s}}))
            > 0);
    f.upload({});
    QTRY_COMPARE_WITH_TIMEOUT(countInState(f.window(), vlFileNode::Transferring), 2, 10000);
    vlFileNode *sending = nullptr;
    vlFileNode *waiting = nullptr;
    for (const QPointer<vlFileNode> &node : f.window()->photoList()->allNodes()) {
        if (node->state() == vlFileNode::Transferring && !sending)
            sending = node;
        else if (node->state() != vlFileNode::Transferring)
            waiting = node;
    }
    QVERIFY(sending && waiting);
    const qsizetype pathRequests = f.site().requestsTo(u"getPhotoPath.jsp"_s).size();

    emit sending->sig_preUploadComplete(sending);
    QTest::qWait(50);
    QCOMPARE(sending->state(), vlFileNode::Transferring);
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 2);

    // Reported, then destroyed before the report is delivered.
    emit waiting->sig_preUploadComplete(waiting);
    f.window()->photoList()->removeNode(waiting);
    QTest::qWait(50);

    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(countInState(f.window(), vlFileNode::Idle), 2);
    for (const QPointer<vlFileNode> &node : f.window()->photoList()->allNodes())
        emit node->sig_preUploadComplete(node);
    QTest::qWait(100);
    QCOMPARE(countInState(f.window(), vlFileNode::Idle), 2);
    QCOMPARE(f.site().requestsTo(u"getPhotoPath.jsp"_s).size(), pathRequests);
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 2);
}

// Cancel stops the preparation in progress: it does not queue its photo later.
void tst_uploadHardening::preparationRunningAtCancelReportsNothing()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    // Large enough to be re-encoded, which takes a while.
    const QString big = f.dir().filePath(u"big/large.jpg"_s);
    QVERIFY(vlTestJpeg::write(big, vlTestJpeg::jpeg(6000, 4000, 95, 7)));
    QVERIFY(QFileInfo(big).size() > 1048576);
    f.window()->photoList()->addFiles({QFileInfo(big)}, false);
    _saveImageThread *saver = f.window()->imageThreads()->saver();

    f.upload({});
    QTRY_VERIFY_WITH_TIMEOUT(saver->busyNode() != nullptr, 10000);
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QTRY_VERIFY_WITH_TIMEOUT(saver->busyNode() == nullptr, 10000);
    QTest::qWait(100); // a report posted by the worker is delivered by now
    vlFileNode *node = f.window()->photoList()->node(0);
    QCOMPARE(node->state(), vlFileNode::New);
    // The re-encode was stopped, not finished for nothing.
    QCOMPARE(node->absoluteFilePath(), big);
    QVERIFY(QDir(u"TempImages"_s).entryList(QDir::Files).isEmpty());
    QVERIFY(!f.window()->isUploading());
    QCOMPARE(f.site().requestsTo(u"getPhotoPath.jsp"_s).size(), 0);
}

// A photo whose transfer was cut off keeps its storage path only for the
// album the path was issued for; uploaded into another album it asks for a
// new one.
void tst_uploadHardening::storagePathBelongsToItsAlbum()
{
    vlUploadFixture f;
    QVERIFY(f.startSite(u"Trip"_s));
    const qint64 other = f.addAlbum(u"Home"_s);
    QVERIFY(other > 0);
    QVERIFY(f.openWindow());
    QCOMPARE(f.window()->panel()->findChild<QComboBox *>(u"comboBox"_s)->count(), 2);
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);
    QVERIFY(f.site().injectFault(u"storage"_s, u"drop"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    f.upload({u"btnNo"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadFailedClass"_s}));
    QVERIFY(!f.window()->photoList()->node(0)->storagePath().isEmpty());

    QVERIFY(f.site().clearFaults());
    f.window()->panel()->findChild<QComboBox *>(u"comboBox"_s)->setCurrentIndex(1);
    QCOMPARE(f.window()->currentAlbumIdText(), QString::number(other));
    f.upload({u"btnClose"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown.last(), u"vlUploadCompleteClass"_s);

    const QJsonArray paths = f.site().requestsTo(u"getPhotoPath.jsp"_s);
    QCOMPARE(paths.size(), 2);
    QCOMPARE(queryOf(paths.at(1)).queryItemValue(u"albumid"_s), QString::number(other));
    const QJsonArray registrations = f.site().requestsTo(u"newPhoto.jsp"_s);
    QCOMPARE(registrations.size(), 1);
    QCOMPARE(queryOf(registrations.at(0)).queryItemValue(u"albumid"_s), QString::number(other));
    QCOMPARE(f.site().photos(other).size(), 1);
    QCOMPARE(f.sitePhotos().size(), 0);
    QVERIFY(registeredOnce(f.site(), 1));
}

void tst_uploadHardening::storageAccountAskedAgainBeforeRun_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("uploaded");
    QTest::newRow("start-up request failed") << 1 << true;
    QTest::newRow("site never gives it") << -1 << false;
}

// A storage account that failed to arrive at start-up is asked for again; a
// photo is never sent with an empty account.
void tst_uploadHardening::storageAccountAskedAgainBeforeRun()
{
    QFETCH(int, failures);
    QFETCH(bool, uploaded);
    vlUploadFixture f;
    QVERIFY(f.startSite());
    QVERIFY(f.site().injectFault(u"userAndPwd.jsp"_s, u"fail"_s,
                                 params({{u"count"_s, QString::number(failures)}}))
            > 0);
    QVERIFY(f.openWindow(true, false));
    QTRY_VERIFY_WITH_TIMEOUT(!f.window()->session()->isRequestingUploadInfo(), 10000);
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);

    if (uploaded) {
        f.upload({u"btnClose"_s});
        QVERIFY(f.waitForRunEnd());
        QCOMPARE(f.dialogsShown, QStringList({u"vlUploadCompleteClass"_s}));
        QCOMPARE(f.sitePhotos().size(), 1);
        QVERIFY(f.site().requestsTo(u"userAndPwd.jsp"_s).size() >= 2);
    } else {
        f.upload({u"btnOK"_s, u"btnNo"_s});
        QVERIFY(f.waitForRunEnd());
        QCOMPARE(f.dialogsShown, QStringList({u"vlMessageBoxClass"_s, u"vlUploadFailedClass"_s}));
        QCOMPARE(f.textsShown.at(0),
                 u"The site did not give the storage account, so no photo could be sent. "
                 "Check the network connection and upload again."_s);
        QCOMPARE(f.textsShown.at(1), u"Successed upload0 photo,has1 failed"_s);
        // Nothing was sent anywhere (an empty bucket would not even reach the storage service's paths).
        for (const QJsonValue &request : f.site().requests())
            QVERIFY(request.toObject().value(u"method"_s).toString() != u"POST"_s);
        QCOMPARE(f.window()->photoList()->node(0)->state(), vlFileNode::Failed);
        QVERIFY(f.site().requestsTo(u"userAndPwd.jsp"_s).size() >= 2);
    }
}

// A photo asking for its storage path is busy: with two path requests
// unanswered, no third photo asks and no transfer starts.
void tst_uploadHardening::pathRequestsCountAsBusy()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    QFileInfoList files;
    for (int i = 0; i < 4; ++i)
        files.append(QFileInfo(f.photo(u"b/%1.jpg"_s.arg(i), 48, 32, i + 1)));
    f.window()->photoList()->addFiles(files, false);
    QVERIFY(f.site().injectFault(u"getPhotoPath.jsp"_s, u"stall"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    f.upload({});
    QTRY_COMPARE_WITH_TIMEOUT(countInState(f.window(), vlFileNode::Queued), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(f.site().requestsTo(u"getPhotoPath.jsp"_s).size(), 2, 10000);
    QCOMPARE(countInState(f.window(), vlFileNode::RequestingPath), 2);
    f.window()->scheduler()->tick();
    QTest::qWait(200);
    QCOMPARE(f.site().requestsTo(u"getPhotoPath.jsp"_s).size(), 2);
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 0);
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
}

void tst_uploadHardening::registrationWithoutAnswerIsCountedNotGuessed_data()
{
    QTest::addColumn<bool>("taken");
    QTest::newRow("the site took it") << true;
    QTest::newRow("the site never saw it") << false;
}

// A registration's answer is cut off: whether the site took it is read off
// the album's recount, so the photo is registered exactly once either way
// and the run ends as a success.
void tst_uploadHardening::registrationWithoutAnswerIsCountedNotGuessed()
{
    QFETCH(bool, taken);
    vlUploadFixture f;
    // Over HTTPS, Qt may write the next request into the connection whose
    // answer was cut before it notices the close; that request fails without
    // an answer too, and of two unanswered registrations the recount cannot
    // tell which one the site took (both kept aside, never sent twice). This
    // test is about one cut answer: over plain HTTP.
    f.usePlainHttp();
    QVERIFY(f.start());
    QFileInfoList files;
    for (int i = 0; i < 3; ++i)
        files.append(QFileInfo(f.photo(u"r/%1.jpg"_s.arg(i), 64, 48, i + 1)));
    f.window()->photoList()->addFiles(files, false);
    QUrlQuery q = params({{u"count"_s, u"1"_s}});
    if (taken)
        q.addQueryItem(u"process"_s, u"1"_s);
    QVERIFY(f.site().injectFault(u"newPhoto.jsp"_s, u"truncate"_s, q) > 0);
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadCompleteClass"_s}));
    QVERIFY(registeredOnce(f.site(), 3));
    QCOMPARE(f.sitePhotos().size(), 3);
    // The run's start, the question, the end; "none taken" is asked once
    // more after the site's time-out, in case the site finishes it late.
    QCOMPARE(f.site().requestsTo(u"updateAlbumNum.jsp"_s).size(), taken ? 3 : 4);
    QCOMPARE(f.site().requestsTo(u"newPhoto.jsp"_s).size(), taken ? 3 : 4);
    QCOMPARE(f.window()->photoCount(), 0);
}

// The disk fills up while a run goes on: the steps can no longer be
// written, so no further photo starts and no registration leaves (its step
// could not reach the disk); the user is told. The two photos on their way
// are stored and stay so: once there is room again, the next Upload in the
// same session registers them without sending them again.
void tst_uploadHardening::historyThatCannotBeWrittenStopsNewPhotos()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    QFileInfoList files;
    for (int i = 0; i < 6; ++i)
        files.append(QFileInfo(f.photo(u"h/%1.jpg"_s.arg(i), 64, 48, i + 1)));
    f.window()->photoList()->addFiles(files, false);
    QVERIFY(f.site().injectFault(
                u"storage"_s, u"delay"_s,
                params({{u"delay"_s, u"1500"_s}, {u"count"_s, u"2"_s}, {u"method"_s, u"POST"_s}}))
            > 0);
    f.upload({u"btnOK"_s, u"btnNo"_s});
    QTRY_COMPARE_WITH_TIMEOUT(countInState(f.window(), vlFileNode::Transferring), 2, 10000);
    {
        // The disk fills up: the next step does not fit in the step log.
        const vlFileSizeLimit full(
            QFileInfo(vlJournalFile::stepLogPath(vlUploadJournal::defaultPath())).size() + 10);
        QVERIFY(full.ok());
        QVERIFY(f.waitForRunEnd(60000));
    }

    // The run may end while the history's message is still open (its answers
    // arrive in that message's event loop), so the outcome can come first.
    QStringList shown = f.dialogsShown;
    shown.sort();
    QCOMPARE(shown, QStringList({u"vlMessageBoxClass"_s, u"vlUploadFailedClass"_s}));
    const qsizetype told = f.textsShown.indexOf(QRegularExpression(u".*could not be written.*"_s));
    QVERIFY2(told >= 0, qPrintable(f.textsShown.join(u'\n')));
    QVERIFY(f.textsShown.contains(u"Successed upload0 photo,has6 failed"_s));
    // Two stored, none registered; every photo stays in the list.
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 2);
    QCOMPARE(f.site().requestsTo(u"newPhoto.jsp"_s).size(), 0);
    QCOMPARE(f.window()->photoCount(), 6);
    QCOMPARE(countInState(f.window(), vlFileNode::Idle), 6);

    // Room again: the history writes what it kept, and the run finishes them.
    f.upload({u"btnClose"_s});
    QVERIFY(f.waitForRunEnd(60000));
    QCOMPARE(f.dialogsShown.last(), u"vlUploadCompleteClass"_s);
    QVERIFY(registeredOnce(f.site(), 6));
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 6);
    QCOMPARE(f.window()->photoCount(), 0);
    vlUploadJournal *journal = f.window()->scheduler()->journal();
    QVERIFY(!journal->isBroken());
}

// A's registration is cut off before the site sees it and the album's
// recount is asked for; B is stored meanwhile. B's registration waits for the
// recount (it would make the count ambiguous), and the recount's verdict is
// A's alone: B then registers (its answer cut off as well, after the site
// took it) and is decided by a recount of its own. Each photo once.
void tst_uploadHardening::recountDecidesOnlyWhatItCounted()
{
    vlUploadFixture f;
    f.usePlainHttp();
    QVERIFY(f.start());
    f.window()->photoList()->addFiles(
        {QFileInfo(f.photo(u"r/a.jpg"_s, 64, 48, 1)), QFileInfo(f.photo(u"r/b.jpg"_s, 64, 48, 2))}, false);
    vlDevSite &site = f.site();
    for (const auto &[target, action, query] :
         {std::tuple {u"storage"_s, u"delay"_s, params({{u"delay"_s, u"1"_s}, {u"method"_s, u"POST"_s}})},
          std::tuple {u"storage"_s, u"delay"_s, params({{u"delay"_s, u"1200"_s}, {u"method"_s, u"POST"_s}})},
          std::tuple {u"newPhoto.jsp"_s, u"truncate"_s, QUrlQuery()},
          std::tuple {u"newPhoto.jsp"_s, u"truncate"_s, params({{u"process"_s, u"1"_s}})},
          std::tuple {u"updateAlbumNum.jsp"_s, u"delay"_s, params({{u"delay"_s, u"1"_s}})},
          std::tuple {u"updateAlbumNum.jsp"_s, u"delay"_s, params({{u"delay"_s, u"2000"_s}})}})
        QVERIFY(site.injectFault(target, action, query) > 0);
    f.upload({u"btnClose"_s});
    QVERIFY(f.waitForRunEnd(60000));
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadCompleteClass"_s}));
    QVERIFY(registeredOnce(site, 2));
    QCOMPARE(f.sitePhotos().size(), 2);
    QCOMPARE(f.window()->photoCount(), 0);
}

// Two registrations cut off, one of them taken: both are kept aside. Upload
// again asks first ("check the album"); answered yes, they are registered
// (stored already: not sent again), in the same session.
void tst_uploadHardening::keptAsideSentAgainOnlyWhenAsked()
{
    vlUploadFixture f;
    f.usePlainHttp();
    QVERIFY(f.start());
    f.window()->photoList()->addFiles(
        {QFileInfo(f.photo(u"k/a.jpg"_s, 64, 48, 1)), QFileInfo(f.photo(u"k/b.jpg"_s, 64, 48, 2))}, false);
    vlDevSite &site = f.site();
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"truncate"_s, params({{u"process"_s, u"1"_s}})) > 0);
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"truncate"_s) > 0);
    f.upload({u"btnNo"_s});
    QVERIFY(f.waitForRunEnd(60000));
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadFailedClass"_s}));
    QCOMPARE(countInState(f.window(), vlFileNode::Failed), 2);
    QCOMPARE(site.requestsTo(u"newPhoto.jsp"_s).size(), 2);

    f.upload({u"btnOK"_s, u"btnNo"_s});
    QVERIFY(f.waitForRunEnd(60000));
    QCOMPARE(f.dialogsShown.mid(1), QStringList({u"vlMessageBoxClass"_s, u"vlUploadFailedClass"_s}));
    QVERIFY2(f.textsShown.at(2).startsWith(u"2 photo(s) may already be in the album"_s),
             qPrintable(f.textsShown.join(u'\n')));
    // Both are registered again without a transfer: the one the site never had is
    // in the album now; the stand-in refuses the other's path a second time
    // (a real site might take it twice, which is why the user is asked).
    QCOMPARE(site.requestsTo(u"newPhoto.jsp"_s).size(), 4);
    QCOMPARE(site.requestsTo(u"storage"_s).size(), 2);
    QCOMPARE(site.registrationCounts().size(), 2);
    QVERIFY(f.textsShown.contains(u"Successed upload1 photo,has1 failed"_s));
}

QTEST_MAIN(tst_uploadHardening)
#include "tst_uploadHardening.moc"
