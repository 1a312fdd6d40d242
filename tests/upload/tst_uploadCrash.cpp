// The real program killed with SIGKILL in the middle of upload runs against the
// stand-in, then started again: every photo ends registered exactly once, no
// stored photo is sent again, and the history is whole.
#include "photos/vlFileList.h"
#include "ui/vlMainWnd.h"
#include "upload/vlDeferredList.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadLog.h"
#include "vlProgramRunner.h"
#include "vlUploadFixture.h"
#include "widgets/vlMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Small photos keep the four starts quick, also in the sanitizer build.
constexpr int PhotoCount = 50;

QUrlQuery params(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery q;
    for (const auto &[k, v] : items)
        q.addQueryItem(k, v);
    return q;
}

} // namespace

class tst_uploadCrash : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { m_run.stopAll(); }
    void killedRunsEndWithEveryPhotoOnce();
    void resumeRegistersStoredPhotosWithoutSending();

private:
    QProcess *startProgram(vlUploadFixture &f) { return m_run.start(f.dir().path()); }
    static void kill(QProcess *p) { vlProgramRunner::kill(p); }
    static int storedCount(vlDevSite &site) { return vlProgramRunner::storedCount(site); }
    static int albumCount(vlDevSite &site, qint64 albumId)
    {
        return vlProgramRunner::albumCount(site, albumId);
    }
    static QString output(QProcess *p) { return vlProgramRunner::output(p); }

    vlProgramRunner m_run;
};

void tst_uploadCrash::killedRunsEndWithEveryPhotoOnce()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    QStringList photos;
    for (int i = 0; i < PhotoCount; ++i)
        photos.append(f.photo(u"p%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0')), 64, 48, i + 1));
    QVERIFY(vlDeferredList::save(photos));

    // 1. Killed before any storage path is handed out: the run is recorded, the
    //    photos prepared and waiting for their paths.
    QVERIFY(site.injectFault(u"getPhotoPath.jsp"_s, u"stall"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    QProcess *p = startProgram(f);
    QTRY_VERIFY_WITH_TIMEOUT(site.requestsTo(u"getPhotoPath.jsp"_s).size() >= 1, 30000);
    kill(p);
    {
        vlUploadJournal journal;
        QCOMPARE(journal.interrupted().size(), PhotoCount);
    }
    QVERIFY(site.clearFaults());

    // 2. Killed during a transfer: ten photos are stored (and registered), the
    //    storage service then keeps the next transfers hanging.
    QVERIFY(site.injectFault(u"storage"_s, u"delay"_s, params({{u"delay"_s, u"1"_s}, {u"count"_s, u"10"_s}}))
            > 0);
    QVERIFY(site.injectFault(u"storage"_s, u"stall"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    p = startProgram(f);
    QTRY_VERIFY_WITH_TIMEOUT(output(p).contains(u"The last upload was interrupted"_s), 30000);
    QVERIFY2(output(p).contains(u"0 photo(s) finished, 0 stored"_s), qPrintable(output(p)));
    QTRY_VERIFY_WITH_TIMEOUT(site.registrationCounts().size() == 10, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(site.requestsTo(u"storage"_s).size() >= 11, 30000);
    kill(p);
    QVERIFY(site.clearFaults());

    // 3. Killed between storing and registering: four more are stored, the site
    //    never sees their registrations. (Site and storage share the stand-in's
    //    host here, and Qt opens at most six connections to one host: four
    //    hanging registrations and two hanging transfers fill them.)
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"stall"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    // Uploads only: the photos whose transfer the last kill cut off are looked
    // up on the storage service first, and those requests go through.
    QVERIFY(site.injectFault(u"storage"_s, u"delay"_s,
                             params({{u"delay"_s, u"1"_s}, {u"count"_s, u"4"_s}, {u"method"_s, u"POST"_s}}))
            > 0);
    QVERIFY(
        site.injectFault(u"storage"_s, u"stall"_s, params({{u"count"_s, u"-1"_s}, {u"method"_s, u"POST"_s}}))
        > 0);
    p = startProgram(f);
    QTRY_VERIFY_WITH_TIMEOUT(storedCount(site) == 14, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(site.requestsTo(u"newPhoto.jsp"_s).size() == 14, 30000);
    QVERIFY2(output(p).contains(u"10 photo(s) finished, 0 stored"_s), qPrintable(output(p)));
    // The two transfers the kill cut off were looked up: not stored, so sent again.
    int probes = 0;
    for (const QJsonValue &v : site.requestsTo(u"storage"_s))
        probes += v.toObject().value(u"method"_s).toString() == u"HEAD"_s;
    QCOMPARE(probes, 2);
    // The killed run never recounted its album: the start did, so the album
    // counts the ten photos it finished.
    QTRY_COMPARE_WITH_TIMEOUT(albumCount(site, f.albumId()), 10, 10000);
    kill(p);
    QVERIFY(site.clearFaults());
    {
        vlUploadJournal journal;
        int stored = 0;
        for (const vlJournalPhoto &photo : journal.interrupted()) {
            if (photo.step == vlJournalPhoto::Step::Stored || photo.step == vlJournalPhoto::Step::Registering)
                ++stored;
        }
        QCOMPARE(stored, 4);
    }

    // 4. Started again: the stored photos are registered without being sent, the
    //    others come back and the upload finishes them.
    p = startProgram(f);
    QTRY_VERIFY_WITH_TIMEOUT(output(p).contains(u"run ended"_s), 60000);
    QVERIFY2(output(p).contains(u"0 photo(s) finished, 4 stored photo(s) being registered now"_s),
             qPrintable(output(p)));
    QVERIFY2(!output(p).contains(u"vlUploadAgainBox"_s), qPrintable(output(p)));
    QTRY_VERIFY2_WITH_TIMEOUT(output(p).contains(u"vlUploadComplete"_s), qPrintable(output(p)), 10000);
    QVERIFY(vlProgramRunner::terminate(p));

    // Every photo registered exactly once, each in the album.
    const QJsonObject registrations = site.registrations();
    QCOMPARE(registrations.size(), PhotoCount);
    for (auto it = registrations.begin(); it != registrations.end(); ++it) {
        const QJsonObject r = it.value().toObject();
        QVERIFY2(r.value(u"attempts"_s).toInt() == 1 && r.value(u"registered"_s).toInt() == 1,
                 qPrintable(it.key()));
    }
    QCOMPARE(site.duplicateRegistrations(), 0);
    QSet<QString> names;
    for (const QJsonObject &photo : f.sitePhotos())
        names.insert(photo.value(u"name"_s).toString());
    QCOMPARE(names.size(), PhotoCount);

    // Nothing stored twice: each registered path was stored once, no other path was.
    const QHash<QString, int> stores = vlProgramRunner::stores(site);
    QCOMPARE(stores.size(), PhotoCount);
    for (auto it = stores.begin(); it != stores.end(); ++it) {
        QCOMPARE(it.value(), 1);
        QVERIFY2(registrations.contains(it.key().mid(it.key().indexOf(u'/', 1))), qPrintable(it.key()));
    }

    // The history is whole: one successful record per photo.
    vlUploadLog log;
    QVERIFY(log.load());
    QSet<QString> logged;
    for (const vlUploadLogRecord &r : log.records()) {
        QVERIFY(r.ok);
        QVERIFY2(!logged.contains(r.path), qPrintable(r.path));
        logged.insert(r.path);
    }
    QCOMPARE(logged, QSet<QString>(photos.begin(), photos.end()));
    vlUploadJournal journal;
    QVERIFY(journal.interrupted().isEmpty());
}

// A photo stored before a crash is registered at the next start on its own,
// without pressing Upload and without a byte sent to the storage service.
void tst_uploadCrash::resumeRegistersStoredPhotosWithoutSending()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    // Neither square nor the size of the other photos: a width and a height
    // read from the wrong place show.
    const QString photo = f.photo(u"alone.jpg"_s, 72, 40, 9);
    QVERIFY(vlDeferredList::save({photo}));
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"stall"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    QProcess *p = startProgram(f);
    QTRY_VERIFY_WITH_TIMEOUT(site.requestsTo(u"newPhoto.jsp"_s).size() == 1, 30000);
    kill(p);
    QVERIFY(site.clearFaults());
    const qsizetype storageRequests = site.requestsTo(u"storage"_s).size();
    QCOMPARE(storageRequests, 1);

    // Without the journal's record the photo would come back from the kept list
    // and wait for Upload; with it, it is registered at once and leaves the list.
    QStringList told;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&told] {
        if (auto *box = qobject_cast<vlMessageBox *>(QApplication::activeModalWidget())) {
            for (const QLabel *label : box->findChildren<QLabel *>())
                told.append(label->text());
            box->on_btnOK_clicked();
        }
    });
    answer.start(20);
    QVERIFY(f.openWindow());
    QTRY_COMPARE_WITH_TIMEOUT(site.registrationCounts().size(), 1, 20000);
    QCOMPARE(site.registrationCounts().begin().value(), 1);
    QCOMPARE(site.requestsTo(u"storage"_s).size(), storageRequests);
    QCOMPARE(f.sitePhotos().size(), 1);
    // Registered with the size the journal kept from the transfer.
    const QJsonObject registered = f.sitePhotos().constFirst();
    QCOMPARE(registered.value(u"width"_s).toInt(), 72);
    QCOMPARE(registered.value(u"height"_s).toInt(), 40);
    QCOMPARE(registered.value(u"sizeKiB"_s).toInt(), int(QFileInfo(photo).size() / 1024));
    QCOMPARE(registered.value(u"name"_s).toString(), u"alone"_s);
    QTRY_VERIFY(f.window()->log().records().size() == 1);
    QCOMPARE(f.window()->log().records().constFirst().path, photo);
    QCOMPARE(f.window()->photoList()->count(), 0);
    QVERIFY2(told.join(u' ').contains(u"0 photo(s) finished, 1 stored photo(s) being registered now"_s),
             qPrintable(told.join(u' ')));
}

QTEST_MAIN(tst_uploadCrash)
#include "tst_uploadCrash.moc"
