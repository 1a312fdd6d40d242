// The real program against the stand-in at the edges of exactly once: a
// journal that cannot be written, answers that come late, restarts and a
// second program on the same folder. Each case crosses a restart where the
// fault does: the program is ended (SIGTERM) and started again, and every
// photo must end on the site exactly once.
#include "upload/vlDeferredList.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadLog.h"
#include "vlProgramRunner.h"
#include "vlUploadFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QUrlQuery params(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery q;
    for (const auto &[k, v] : items)
        q.addQueryItem(k, v);
    return q;
}

int posts(vlDevSite &site)
{
    int n = 0;
    for (const QJsonValue &v : site.requestsTo(u"storage"_s))
        n += v.toObject().value(u"method"_s).toString() == u"POST"_s;
    return n;
}

} // namespace

class tst_uploadEdges : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        m_run.stopAll();
        qunsetenv("VELMORA_LATE_ANSWER_MS");
        qunsetenv("VELMORA_PROBE_DECLINE");
    }
    void journalThatCannotBeWrittenHoldsRegistrations();
    void siteFinishingLateGetsThePhotoOnce();
    void keptAsideStaysAsideOverRestarts();
    void storagePathAfterItsFailure_data();
    void storagePathAfterItsFailure();
    void secondProgramLeavesTheFolderAlone();
    void recountFailingAtStartKeepsNothingAside();

private:
    QStringList photos(vlUploadFixture &f, int count);
    QString output(QProcess *p) const { return vlProgramRunner::output(p); }
    // Every photo once on the site: registered once, stored once at its path,
    // one success record each in the upload log, nothing left open.
    void checkEveryPhotoOnce(vlUploadFixture &f, const QStringList &photos);

    vlProgramRunner m_run;
};

QStringList tst_uploadEdges::photos(vlUploadFixture &f, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(f.photo(u"e%1.jpg"_s.arg(i), 64, 48, i + 1));
    vlDeferredList::save(paths);
    return paths;
}

void tst_uploadEdges::checkEveryPhotoOnce(vlUploadFixture &f, const QStringList &photos)
{
    vlDevSite &site = f.site();
    const QJsonObject registrations = site.registrations();
    QCOMPARE(registrations.size(), photos.size());
    for (auto it = registrations.begin(); it != registrations.end(); ++it) {
        const QJsonObject r = it.value().toObject();
        QVERIFY2(r.value(u"attempts"_s).toInt() == 1 && r.value(u"registered"_s).toInt() == 1,
                 qPrintable(it.key()));
    }
    QCOMPARE(site.duplicateRegistrations(), 0);
    QCOMPARE(f.sitePhotos().size(), photos.size());
    const QHash<QString, int> stores = vlProgramRunner::stores(site);
    QCOMPARE(stores.size(), photos.size());
    for (auto it = stores.begin(); it != stores.end(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    vlUploadLog log;
    QVERIFY(log.load());
    QSet<QString> logged;
    for (const vlUploadLogRecord &r : log.records()) {
        QVERIFY(r.ok);
        logged.insert(r.path);
    }
    QCOMPARE(logged, QSet<QString>(photos.begin(), photos.end()));
    vlUploadJournal journal;
    QVERIFY(journal.interrupted().isEmpty());
}

// The disk fills up while two transfers are out: their files are stored, but
// their registrations must not leave, since their steps cannot reach the
// disk. After SIGTERM and a start with room again, each is registered once
// (without being sent again), and the photos that never started go up.
void tst_uploadEdges::journalThatCannotBeWrittenHoldsRegistrations()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    const QStringList all = photos(f, 4);
    QVERIFY(
        site.injectFault(u"storage"_s, u"delay"_s,
                         params({{u"delay"_s, u"1500"_s}, {u"count"_s, u"2"_s}, {u"method"_s, u"POST"_s}}))
        > 0);
    QProcess *p = m_run.start(f.dir().path());
    QTRY_COMPARE_WITH_TIMEOUT(posts(site), 2, 30000);
    QFile full(f.dir().filePath(u"fill-disk"_s));
    QVERIFY(full.open(QIODevice::WriteOnly));
    full.close();
    QTRY_VERIFY2_WITH_TIMEOUT(output(p).contains(u"run ended"_s), qPrintable(output(p)), 30000);
    QVERIFY2(output(p).indexOf(u"disk full"_s) < output(p).indexOf(u"run ended"_s), qPrintable(output(p)));
    QCOMPARE(vlProgramRunner::storedCount(site), 2);
    QCOMPARE(site.requestsTo(u"newPhoto.jsp"_s).size(), 0);
    QVERIFY(vlProgramRunner::terminate(p));

    QVERIFY(QFile::remove(f.dir().filePath(u"fill-disk"_s)));
    QVERIFY(site.clearFaults());
    p = m_run.start(f.dir().path());
    QTRY_VERIFY2_WITH_TIMEOUT(output(p).contains(u"run ended"_s), qPrintable(output(p)), 30000);
    QVERIFY2(output(p).contains(u"2 stored photo(s) being registered now"_s), qPrintable(output(p)));
    QTRY_COMPARE_WITH_TIMEOUT(site.registrationCounts().size(), 4, 10000);
    QVERIFY(vlProgramRunner::terminate(p));
    checkEveryPhotoOnce(f, all);
}

// The site finishes a registration late, after the connection was cut (a
// slow site completing an aborted request). The program is ended and started
// again at once: its recount comes before the site finished, and "none taken"
// is not believed until the site's time-out (shortened here) has passed; the
// recount after it finds the photo, which is not registered again.
void tst_uploadEdges::siteFinishingLateGetsThePhotoOnce()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    const QStringList all = photos(f, 1);
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"late"_s, params({{u"delay"_s, u"1500"_s}})) > 0);
    qputenv("VELMORA_LATE_ANSWER_MS", "3000");
    QProcess *p = m_run.start(f.dir().path());
    QTRY_COMPARE_WITH_TIMEOUT(site.requestsTo(u"newPhoto.jsp"_s).size(), 1, 30000);
    QVERIFY(vlProgramRunner::terminate(p));
    QCOMPARE(site.registrationCounts().size(), 0); // not finished yet

    p = m_run.start(f.dir().path());
    QTRY_VERIFY2_WITH_TIMEOUT(output(p).contains(u"interrupted"_s), qPrintable(output(p)), 30000);
    QVERIFY2(output(p).contains(u"counted as in the album from its count alone"_s), qPrintable(output(p)));
    QVERIFY(vlProgramRunner::terminate(p));
    QCOMPARE(site.requestsTo(u"newPhoto.jsp"_s).size(), 1);
    QCOMPARE(site.registrationCounts().value(site.registrationCounts().keys().value(0)), 1);
    QCOMPARE(f.sitePhotos().size(), 1);
}

// Two registrations cut off, one of them taken: the count cannot tell which,
// so both are kept aside ("check the album"). Ended with SIGTERM, they come
// back marked: Upload asks before sending any of them, and declined, sends
// nothing (so no photo goes into the album twice).
void tst_uploadEdges::keptAsideStaysAsideOverRestarts()
{
    vlUploadFixture f;
    // One cut answer per connection (see tst_uploadHardening's registration test).
    f.usePlainHttp();
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    photos(f, 2);
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"truncate"_s, params({{u"process"_s, u"1"_s}})) > 0);
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"truncate"_s) > 0);
    QProcess *p = m_run.start(f.dir().path());
    // The outcome dialog comes after the run's end.
    QTRY_VERIFY2_WITH_TIMEOUT(
        output(p).contains(u"check the album on the site before uploading them again"_s),
        qPrintable(output(p)), 30000);
    QVERIFY(vlProgramRunner::terminate(p));
    QCOMPARE(site.registrationCounts().size(), 1);
    const qsizetype registrations = site.requestsTo(u"newPhoto.jsp"_s).size();
    const int stored = vlProgramRunner::storedCount(site);

    qputenv("VELMORA_PROBE_DECLINE", "1");
    p = m_run.start(f.dir().path());
    QTRY_VERIFY2_WITH_TIMEOUT(output(p).contains(u"2 photo(s) may already be in the album"_s),
                              qPrintable(output(p)), 30000);
    QVERIFY(vlProgramRunner::terminate(p));
    QCOMPARE(site.requestsTo(u"newPhoto.jsp"_s).size(), registrations);
    QCOMPARE(vlProgramRunner::storedCount(site), stored);
    QCOMPARE(site.requestsTo(u"getPhotoPath.jsp"_s).size(), 2);
}

void tst_uploadEdges::storagePathAfterItsFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stored"); // the service stored the file before failing
    QTest::addColumn<int>("paths"); // storage paths asked for in all
    QTest::newRow("404: the place is refused, a new one is asked for") << 404 << false << 3;
    QTest::newRow("503 after storing: the same place, no file left behind") << 503 << true << 2;
}

// The storage service fails one transfer while another is on its way; the
// program is ended then (SIGTERM, the run left open) and started again, and
// Upload sends the photo. A refused place is never used again, across the
// restart too; a place whose failure (5xx) may have stored the file is used
// again, so no file is left behind at a place no photo names.
void tst_uploadEdges::storagePathAfterItsFailure()
{
    QFETCH(int, status);
    QFETCH(bool, stored);
    QFETCH(int, paths);
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    photos(f, 2);
    QUrlQuery fault = params({{u"status"_s, QString::number(status)}, {u"method"_s, u"POST"_s}});
    if (stored)
        fault.addQueryItem(u"process"_s, u"1"_s);
    QVERIFY(site.injectFault(u"storage"_s, u"fail"_s, fault) > 0);
    QVERIFY(site.injectFault(u"storage"_s, u"stall"_s, params({{u"method"_s, u"POST"_s}})) > 0);
    QProcess *p = m_run.start(f.dir().path());
    QTRY_COMPARE_WITH_TIMEOUT(posts(site), 2, 30000);
    QVERIFY(vlProgramRunner::terminate(p));

    p = m_run.start(f.dir().path());
    QTRY_VERIFY2_WITH_TIMEOUT(output(p).contains(u"vlUploadComplete"_s), qPrintable(output(p)), 30000);
    QVERIFY(vlProgramRunner::terminate(p));
    QCOMPARE(site.requestsTo(u"getPhotoPath.jsp"_s).size(), paths);
    QCOMPARE(site.registrationCounts().size(), 2);
    QCOMPARE(site.duplicateRegistrations(), 0);
    // Every file stored is at a registered photo's place.
    const QHash<QString, int> stores = vlProgramRunner::stores(site);
    for (auto it = stores.begin(); it != stores.end(); ++it)
        QVERIFY2(site.registrationCounts().contains(it.key().mid(it.key().indexOf(u'/', 1))),
                 qPrintable(it.key()));
}

// A second program on the same work folder (its own runtime folder, so the
// single-instance lock does not stop it) while the first has a registration
// on its way: it says so, resumes nothing and sends nothing. Ended, and the
// first ended too, a start finishes the photo exactly once.
void tst_uploadEdges::secondProgramLeavesTheFolderAlone()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    const QStringList all = photos(f, 1);
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"stall"_s) > 0);
    QProcess *first = m_run.start(f.dir().path());
    QTRY_COMPARE_WITH_TIMEOUT(site.requestsTo(u"newPhoto.jsp"_s).size(), 1, 30000);
    const qsizetype requests = site.requests().size();

    vlProgramRunner elsewhere;
    QProcess *second = elsewhere.start(f.dir().path());
    QTRY_VERIFY2_WITH_TIMEOUT(
        output(second).contains(u"Another copy of the program is working in this folder"_s),
        qPrintable(output(second)), 30000);
    QVERIFY(vlProgramRunner::terminate(second));
    // Its log-in is all it asked the site for.
    const QJsonArray seen = site.requests();
    for (qsizetype i = requests; i < seen.size(); ++i) {
        const QString target = seen.at(i).toObject().value(u"target"_s).toString();
        QVERIFY2(target != u"newPhoto.jsp"_s && target != u"getPhotoPath.jsp"_s && target != u"storage"_s,
                 qPrintable(target));
    }
    vlProgramRunner::kill(first);

    QVERIFY(site.clearFaults());
    QProcess *p = m_run.start(f.dir().path());
    QTRY_COMPARE_WITH_TIMEOUT(site.registrationCounts().size(), 1, 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(output(p).contains(u"interrupted"_s), qPrintable(output(p)), 30000);
    QVERIFY(vlProgramRunner::terminate(p));
    checkEveryPhotoOnce(f, all);
}

// Killed with a registration the site never saw; the next start cannot have
// the album recounted. The photo is not called kept aside (it is not: the
// start after that decides it), and that start registers it once.
void tst_uploadEdges::recountFailingAtStartKeepsNothingAside()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    const QStringList all = photos(f, 1);
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"stall"_s) > 0);
    QProcess *p = m_run.start(f.dir().path());
    QTRY_COMPARE_WITH_TIMEOUT(site.requestsTo(u"newPhoto.jsp"_s).size(), 1, 30000);
    vlProgramRunner::kill(p);
    QVERIFY(site.clearFaults());

    QVERIFY(site.injectFault(u"updateAlbumNum.jsp"_s, u"fail"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    p = m_run.start(f.dir().path());
    QTRY_VERIFY2_WITH_TIMEOUT(output(p).contains(u"interrupted"_s), qPrintable(output(p)), 30000);
    QVERIFY2(output(p).contains(u"could not be checked against the album"_s), qPrintable(output(p)));
    QVERIFY2(!output(p).contains(u"kept aside"_s), qPrintable(output(p)));
    QVERIFY(vlProgramRunner::terminate(p));
    QVERIFY(!f.dir().readFile(u"error.txt"_s).contains("kept aside"));

    QVERIFY(site.clearFaults());
    p = m_run.start(f.dir().path());
    QTRY_COMPARE_WITH_TIMEOUT(site.registrationCounts().size(), 1, 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(output(p).contains(u"interrupted"_s), qPrintable(output(p)), 30000);
    QVERIFY(vlProgramRunner::terminate(p));
    checkEveryPhotoOnce(f, all);
}

QTEST_MAIN(tst_uploadEdges)
#include "tst_uploadEdges.moc"
