// The real program ended in the middle of a run the ways a user meets it (the
// session's end, a window close: SIGTERM; a crash: SIGKILL), then started
// again: every photo ends on the site exactly once, stored once and
// registered once, and what the site may or may not have taken is looked up
// or counted, never guessed.
#include "photos/vlFileList.h"
#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"
#include "support/vlTestJpeg.h"
#include "upload/UpYun.h"
#include "upload/vlDeferredList.h"
#include "upload/vlKeptList.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadLog.h"
#include "vlProgramRunner.h"
#include "vlUploadFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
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

} // namespace

class tst_uploadClose : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { m_run.stopAll(); }
    void terminatedRunsEndWithEveryPhotoOnce_data();
    void terminatedRunsEndWithEveryPhotoOnce();
    void transferStoredWithoutAnswerIsNotSentAgain();
    void registrationTakenWithoutAnswerIsNotSentAgain();
    void albumChangedElsewhereKeepsPhotosAside();
    void photoDecidedByCountAloneIsNamed();
    void editedPhotoKeptOverRestarts();

private:
    // Photos in the kept list of the fixture's folder.
    QStringList photos(vlUploadFixture &f, int count);
    // Starts the program, which finishes the interrupted run and presses
    // Upload for what came back into the list; waits until the run ended (or
    // all `count` photos are registered without one) and ends the program
    // with SIGTERM.
    void finishRun(vlUploadFixture &f, int count);
    // Every photo once on the site: registered once in the album, stored once
    // at its path, one success record each in the upload log.
    void checkEveryPhotoOnce(vlUploadFixture &f, const QStringList &photos);
    // A photo put into the album from elsewhere (another device of the member).
    bool addPhotoFromElsewhere(vlUploadFixture &f);

    vlProgramRunner m_run;
};

QStringList tst_uploadClose::photos(vlUploadFixture &f, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(f.photo(u"p%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0')), 64, 48, i + 1));
    vlDeferredList::save(paths);
    return paths;
}

void tst_uploadClose::finishRun(vlUploadFixture &f, int count)
{
    QProcess *p = m_run.start(f.dir().path());
    // The start takes up the interrupted run; when it registers every photo
    // itself, the list stays empty and there is nothing to press Upload for.
    auto done = [&] {
        const QString out = vlProgramRunner::output(p);
        return out.contains(u"run ended"_s)
            || (!out.contains(u"run started"_s) && out.contains(u"interrupted"_s)
                && f.site().registrations().size() == count);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(done(), qPrintable(vlProgramRunner::output(p)), 60000);
    if (vlProgramRunner::output(p).contains(u"run started"_s)) {
        QTRY_VERIFY2_WITH_TIMEOUT(vlProgramRunner::output(p).contains(u"vlUploadComplete"_s),
                                  qPrintable(vlProgramRunner::output(p)), 10000);
    }
    QVERIFY(vlProgramRunner::terminate(p));
}

void tst_uploadClose::checkEveryPhotoOnce(vlUploadFixture &f, const QStringList &photos)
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
        QVERIFY2(!logged.contains(r.path), qPrintable(r.path));
        logged.insert(r.path);
    }
    QCOMPARE(logged, QSet<QString>(photos.begin(), photos.end()));
    vlUploadJournal journal;
    QVERIFY(journal.interrupted().isEmpty());
}

void tst_uploadClose::terminatedRunsEndWithEveryPhotoOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("faults"); // target, action, params as "k=v&k=v"
    QTest::addColumn<QString>("waitFor"); // "path", "stored N", "registering"
    QTest::newRow("before any path") << 8 << QStringList {u"getPhotoPath.jsp"_s, u"stall"_s, u"count=-1"_s}
                                     << u"path"_s;
    // Answers come late, so transfers and registrations are under way.
    QTest::newRow("during a transfer")
        << 16 << QStringList {u"storage"_s,      u"delay"_s, u"delay=600&count=-1&method=POST"_s,
                              u"newPhoto.jsp"_s, u"delay"_s, u"delay=1500&count=-1"_s}
        << u"stored 5"_s;
    QTest::newRow("while a registration waits")
        << 8 << QStringList {u"newPhoto.jsp"_s, u"delay"_s, u"delay=3000&count=-1"_s} << u"registering"_s;
}

void tst_uploadClose::terminatedRunsEndWithEveryPhotoOnce()
{
    QFETCH(int, count);
    QFETCH(QStringList, faults);
    QFETCH(QString, waitFor);
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    const QStringList all = photos(f, count);
    for (qsizetype i = 0; i + 2 < faults.size(); i += 3)
        QVERIFY(site.injectFault(faults.at(i), faults.at(i + 1), QUrlQuery(faults.at(i + 2))) > 0);

    QProcess *p = m_run.start(f.dir().path());
    if (waitFor == u"path"_s)
        QTRY_VERIFY_WITH_TIMEOUT(!site.requestsTo(u"getPhotoPath.jsp"_s).isEmpty(), 30000);
    else if (waitFor == u"registering"_s)
        QTRY_VERIFY_WITH_TIMEOUT(!site.requestsTo(u"newPhoto.jsp"_s).isEmpty(), 30000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(vlProgramRunner::storedCount(site) >= waitFor.section(u' ', 1).toInt(),
                                 30000);
    // The session ends: the window closes the orderly way, at once.
    QVERIFY(vlProgramRunner::terminate(p));
    QVERIFY(site.clearFaults());
    {
        // The close let the registrations on their way be answered: none is
        // left for the album's count to decide.
        vlUploadJournal journal;
        const QList<vlJournalPhoto> left = journal.interrupted();
        QVERIFY(!left.isEmpty());
        for (const vlJournalPhoto &photo : left)
            QVERIFY2(photo.step != vlJournalPhoto::Step::Registering, qPrintable(photo.source));
    }
    finishRun(f, int(all.size()));
    checkEveryPhotoOnce(f, all);
}

// The storage service stored the file but its answer never came: the next
// start finds it there with the size that was sent and registers it.
void tst_uploadClose::transferStoredWithoutAnswerIsNotSentAgain()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    const QStringList all = photos(f, 4);
    QVERIFY(
        site.injectFault(u"storage"_s, u"stall"_s,
                         params({{u"count"_s, u"-1"_s}, {u"process"_s, u"1"_s}, {u"method"_s, u"POST"_s}}))
        > 0);
    QProcess *p = m_run.start(f.dir().path());
    QTRY_VERIFY_WITH_TIMEOUT(vlProgramRunner::storedCount(site) == 2, 30000);
    vlProgramRunner::kill(p);
    QVERIFY(site.clearFaults());
    const QHash<QString, int> storedBefore = vlProgramRunner::stores(site);

    finishRun(f, int(all.size()));
    checkEveryPhotoOnce(f, all);
    // Both were looked up, neither sent again.
    int probes = 0;
    for (const QJsonValue &v : site.requestsTo(u"storage"_s)) {
        const QJsonObject r = v.toObject();
        if (r.value(u"method"_s).toString() == u"HEAD"_s) {
            ++probes;
            QVERIFY(storedBefore.contains(r.value(u"path"_s).toString()));
            QCOMPARE(r.value(u"status"_s).toInt(), 200);
        }
    }
    QCOMPARE(probes, 2);
}

// The site took the registration but its answer never came: the album's
// recount at the next start shows it, so it is not registered again.
void tst_uploadClose::registrationTakenWithoutAnswerIsNotSentAgain()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    const QStringList all = photos(f, 4);
    // The first two answers are lost, the other two come.
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"stall"_s,
                             params({{u"count"_s, u"2"_s}, {u"process"_s, u"1"_s}}))
            > 0);
    QProcess *p = m_run.start(f.dir().path());
    QTRY_VERIFY_WITH_TIMEOUT(site.registrationCounts().size() == 4, 30000);
    vlProgramRunner::kill(p);
    QVERIFY(site.clearFaults());

    // Nothing is left to send: the start finishes all four, the two without
    // an answer by the album's count, and says so.
    QProcess *again = m_run.start(f.dir().path());
    QTRY_VERIFY_WITH_TIMEOUT(vlProgramRunner::output(again).contains(u"interrupted"_s), 30000);
    QVERIFY2(vlProgramRunner::output(again).contains(u"2 photo(s) finished, 0 stored"_s),
             qPrintable(vlProgramRunner::output(again)));
    QVERIFY2(
        vlProgramRunner::output(again).contains(u"2 photo(s) were counted as in the album from its count"_s),
        qPrintable(vlProgramRunner::output(again)));
    QVERIFY(vlProgramRunner::terminate(again));
    checkEveryPhotoOnce(f, all);
}

// Two registrations went unanswered, and meanwhile a photo reached the album
// from elsewhere: the count cannot tell which were taken, so both are kept
// aside (named in the error log) instead of risking them twice.
void tst_uploadClose::albumChangedElsewhereKeepsPhotosAside()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    photos(f, 2);
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"stall"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    QProcess *p = m_run.start(f.dir().path());
    QTRY_VERIFY_WITH_TIMEOUT(site.requestsTo(u"newPhoto.jsp"_s).size() == 2, 30000);
    vlProgramRunner::kill(p);
    QVERIFY(site.clearFaults());
    QVERIFY(addPhotoFromElsewhere(f));

    QProcess *again = m_run.start(f.dir().path());
    QTRY_VERIFY_WITH_TIMEOUT(vlProgramRunner::output(again).contains(u"kept aside"_s), 30000);
    QVERIFY2(vlProgramRunner::output(again).contains(u"2 photo(s) may already be in the album"_s),
             qPrintable(vlProgramRunner::output(again)));
    QVERIFY(vlProgramRunner::terminate(again));
    // Not registered, not back in the list, named in the error log.
    QCOMPARE(f.sitePhotos().size(), 1);
    QVERIFY(site.registrationCounts().size() == 1);
    QVERIFY(!f.dir().readFile(u"data/nextload.dat"_s).contains("p00.jpg"));
    QCOMPARE(f.dir().readFile(u"error.txt"_s).count("kept aside"), 2);
    vlUploadJournal journal;
    QVERIFY(journal.interrupted().isEmpty());
}

// Killed with one registration the site never saw, while another device
// added a photo to the album: the count says "taken", and cannot tell the
// other photo from ours. The photo is not sent again, but it is named as
// decided by the album's count, in the sentence and in error.txt, never simply
// as finished.
void tst_uploadClose::photoDecidedByCountAloneIsNamed()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    const QStringList all = photos(f, 1);
    QVERIFY(site.injectFault(u"newPhoto.jsp"_s, u"stall"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    QProcess *p = m_run.start(f.dir().path());
    QTRY_VERIFY_WITH_TIMEOUT(site.requestsTo(u"newPhoto.jsp"_s).size() == 1, 30000);
    vlProgramRunner::kill(p);
    QVERIFY(site.clearFaults());
    QVERIFY(addPhotoFromElsewhere(f));

    QProcess *again = m_run.start(f.dir().path());
    QTRY_VERIFY_WITH_TIMEOUT(vlProgramRunner::output(again).contains(u"interrupted"_s), 30000);
    const QString out = vlProgramRunner::output(again);
    QVERIFY2(out.contains(u"0 photo(s) finished"_s), qPrintable(out));
    QVERIFY2(out.contains(u"1 photo(s) were counted as in the album from its count alone"_s),
             qPrintable(out));
    QVERIFY(vlProgramRunner::terminate(again));
    QCOMPARE(site.requestsTo(u"newPhoto.jsp"_s).size(), 2); // ours (never seen) and the other device's
    const QByteArray errors = f.dir().readFile(u"error.txt"_s);
    QVERIFY2(errors.contains("decided by the album's count: " + all.at(0).toUtf8()), errors.constData());
}

bool tst_uploadClose::addPhotoFromElsewhere(vlUploadFixture &f)
{
    QNetworkAccessManager network;
    const QString base = f.site().siteBaseUrl().toString();
    auto fetch = [&network](const QUrl &url) {
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        reply->deleteLater();
        return vlSiteReply::replyText(reply);
    };
    QString path = fetch(vlSiteProtocol::photoPathUrl(base, QString::number(f.albumId()), f.albumDateStr()));
    path.remove(u"</\\/>"_s).remove(u'\r').remove(u'\n');
    const QByteArray jpeg = vlTestJpeg::jpeg(32, 24);
    UpYun storage(u"velmora-photos"_s, u"velmora"_s, u"operator-secret"_s, &network);
    storage.setContentMd5(UpYun::md5Hex(jpeg));
    QSignalSpy stored(&storage, &UpYun::sig_done);
    storage.upload(path, jpeg, true);
    if (!stored.wait(10000) || !stored.at(0).at(0).toBool())
        return false;
    const QString answer = fetch(vlSiteProtocol::newPhotoUrl(base, path, u"elsewhere"_s, 32, 24, jpeg.size(),
                                                             QString::number(f.albumId()), 1));
    return vlSiteReply::registeredPhotoId(answer).value_or(-1) > 0;
}

// Photos edited, then kept for the next start (the upload failed and the
// session ended): the edited copies outlive the exit's and the next start's
// clearing of the temporary folder, and the next upload sends the edited
// pictures under the photos' own names. A copy that is gone brings back its
// original, told once in the error log. Uploaded, the copies go at exit.
void tst_uploadClose::editedPhotoKeptOverRestarts()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    vlDevSite &site = f.site();
    const QString beach = f.photo(u"beach.jpg"_s, 64, 48, 1);
    const QString lost = f.photo(u"lost.jpg"_s, 64, 48, 2);
    // Turned in the editor: copies in the temporary folder, the photos switched to them.
    QVERIFY(QDir().mkpath(u"TempImages"_s));
    const QString beachCopy = QFileInfo(u"TempImages/beach_1.jpg"_s).absoluteFilePath();
    const QString lostCopy = QFileInfo(u"TempImages/lost_1.jpg"_s).absoluteFilePath();
    QImage turned(48, 64, QImage::Format_RGB32);
    turned.fill(Qt::darkGreen);
    QVERIFY(vlTestJpeg::write(beachCopy, vlTestJpeg::encode(turned, 90)));
    QVERIFY(vlTestJpeg::write(lostCopy, vlTestJpeg::encode(turned, 90)));
    {
        vlFileList list;
        list.addFiles({QFileInfo(beach), QFileInfo(lost)}, false);
        list.node(0)->setFile(QFileInfo(beachCopy));
        list.node(1)->setFile(QFileInfo(lostCopy));
        vlKeptList::save(&list);
    }
    QVERIFY(f.dir().readFile(u"data/nextload.dat"_s).contains((beachCopy + u'\t' + beach).toUtf8()));
    QVERIFY(QFile::remove(lostCopy));

    // The upload fails; the session's end keeps both photos.
    QVERIFY(site.injectFault(u"storage"_s, u"fail"_s, params({{u"count"_s, u"-1"_s}})) > 0);
    QProcess *p = m_run.start(f.dir().path());
    QTRY_VERIFY2_WITH_TIMEOUT(vlProgramRunner::output(p).contains(u"run ended"_s),
                              qPrintable(vlProgramRunner::output(p)), 60000);
    QVERIFY(vlProgramRunner::terminate(p));
    QVERIFY(site.clearFaults());
    QVERIFY(site.registrations().isEmpty());
    QVERIFY(QFileInfo::exists(beachCopy));
    QCOMPARE(vlDeferredList::readEntries(),
             QList<vlDeferredList::Entry>({{beachCopy, beach}, {lost, QString()}}));

    // Started again: both go up, the turned one turned.
    finishRun(f, 2);
    QHash<QString, QSize> sizes;
    for (const QJsonObject &photo : f.sitePhotos())
        sizes.insert(photo.value(u"name"_s).toString(),
                     QSize(photo.value(u"width"_s).toInt(), photo.value(u"height"_s).toInt()));
    QCOMPARE(sizes, (QHash<QString, QSize>({{u"beach"_s, QSize(48, 64)}, {u"lost"_s, QSize(64, 48)}})));
    QCOMPARE(f.dir().readFile(u"error.txt"_s).count(lostCopy.toUtf8()), 1);
    QVERIFY(!QFileInfo::exists(beachCopy));
}

QTEST_MAIN(tst_uploadClose)
#include "tst_uploadClose.moc"
