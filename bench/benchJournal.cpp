// Benchmark of the upload journal: a 100-photo run against the stand-in on
// loopback with the journal (every registration waiting for its step synced)
// against the same run without it, in the same process (the work folder is
// made under the system's temporary folder: run it where that is a real disk,
// not tmpfs, or the syncs cost nothing):
//
//   journal-overhead-ratio   wall time with the journal / without; goal <= 1.05
//   journal-run-s            the run with the journal, in seconds (median)
//   journal-ms-per-photo     the journal's own time for one photo's steps, as
//                            the upload makes them (committed where a run
//                            commits them: before the transfer, before the
//                            registration and at the end of a turn), on the
//                            GUI thread
//   journal-sync-ms-per-photo  how long a registration waits for its step to
//                            be synced to the disk (on the syncer's thread;
//                            the GUI thread goes on meanwhile), median of the
//                            photos
//
// Photos below 1 MiB (sent as they are), so the run is as short as it gets and
// the journal's share as large as it gets. Single runs on two cores shared with
// the stand-in differ by a fifth from one another, far more than the journal
// costs, so: a first run without the journal warms the caches and is not
// counted; then each kind runs 25 times, in pairs whose order alternates
// (with, without, without, with, ...), so neither kind always comes first;
// the medians are compared (with ten pairs, whole runs of this benchmark on
// one build still differed by a tenth).

#include "app/vlSecretStore.h"
#include "photos/vlFileList.h"
#include "photos/vlImageThreads.h"
#include "site/vlSession.h"
#include "support/vlDevSite.h"
#include "support/vlTestJpeg.h"
#include "ui/vlMainWnd.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadScheduler.h"
#include "vlBenchCommon.h"
#include "vlBenchUpload.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kPhotos = 100;

double runSeconds(vlMainWnd &window, const QFileInfoList &files)
{
    window.photoList()->addFiles(files, false);
    vlBenchUpload::waitForThumbnails(window.photoList());
    QElapsedTimer clock;
    return vlBenchUpload::timedRun(window, clock);
}

// One photo's journal calls of a run, as the scheduler makes them, for every
// photo: milliseconds per photo.
double journalMsPerPhoto(const QFileInfoList &files)
{
    vlUploadJournal journal(QStringLiteral("data/steps.sqlite"));
    QStringList sources;
    for (const QFileInfo &file : files)
        sources.append(file.absoluteFilePath());
    QElapsedTimer clock;
    clock.start();
    const qint64 run = journal.beginRun({QStringLiteral("1"), QStringLiteral("2026-12-17"),
                                         QStringLiteral("Bench"), QStringLiteral("tester@example.com"), 1},
                                        sources);
    journal.flush();
    for (const QString &source : std::as_const(sources)) {
        const QString hash = QStringLiteral("%1").arg(qHash(source), 32, 16, QLatin1Char('0'));
        const QString name = source.section(QLatin1Char('/'), -1);
        journal.uploadedBefore(hash);
        journal.notePath(run, source, QStringLiteral("photos/1/") + name, QStringLiteral("1"));
        journal.flush(); // the turn that got the path ends
        vlJournalPhoto sent;
        sent.path = QStringLiteral("photos/1/") + name;
        sent.pathAlbumId = QStringLiteral("1");
        sent.md5 = hash;
        sent.photoName = name;
        sent.width = 1600;
        sent.height = 1200;
        sent.bytes = 500000;
        sent.contentHash = hash;
        journal.noteTransferring(run, source, sent);
        journal.flush(); // before the transfer leaves
        journal.noteStored(run, source, hash, name, 1600, 1200, 500000, hash);
        journal.noteRegistering(run, source);
        journal.flush(); // before the registration leaves
        journal.noteRegistered(run, source, 1000);
        journal.noteUploaded(hash, source, QStringLiteral("1"), QStringLiteral("Bench"), 1000);
        journal.flush(); // the turn that got the answer ends
    }
    journal.closeRun(run);
    return clock.nsecsElapsed() / 1e6 / double(sources.size());
}

// Each photo's Registering step written and waited for until it is on the
// disk, as a registration waits before it leaves: the median wait.
double syncMsPerPhoto(const QFileInfoList &files)
{
    vlUploadJournal journal(QStringLiteral("data/sync.sqlite"));
    QStringList sources;
    for (const QFileInfo &file : files)
        sources.append(file.absoluteFilePath());
    const qint64 run = journal.beginRun({QStringLiteral("1"), QStringLiteral("2026-12-17"),
                                         QStringLiteral("Bench"), QStringLiteral("tester@example.com"), 1},
                                        sources);
    QObject context;
    QList<double> waits;
    for (const QString &source : std::as_const(sources)) {
        journal.noteStored(run, source, QString(), source, 1600, 1200, 500000);
        journal.noteRegistering(run, source);
        QElapsedTimer clock;
        clock.start();
        bool synced = false;
        journal.whenOnDisk(&context, [&synced](bool) { synced = true; });
        QTest::qWaitFor([&synced] { return synced; }, 10000);
        waits.append(clock.nsecsElapsed() / 1e6);
        journal.noteRegistered(run, source, 1000);
    }
    return vlBenchCommon::median(waits);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QDir().mkpath(QStringLiteral("data"));
    QDir().mkpath(QStringLiteral("TempImages"));
    QDir().mkpath(QStringLiteral("photos"));
    vlSecretStore::setSecretServiceEnabled(false);
    vlSecretStore::setKeyFilePath(work.filePath(QStringLiteral("secret.key")));
    qputenv("VELMORA_DEVSITE", VELMORA_DEVSITE_PATH);

    QFileInfoList files;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = work.filePath(QStringLiteral("photos/IMG_%1.JPG").arg(3000 + i));
        vlTestJpeg::write(path, vlTestJpeg::jpeg(1600, 1200, 85, 900 + i));
        files.append(QFileInfo(path));
    }

    vlDevSite site;
    if (!site.start()) {
        std::fprintf(stderr, "stand-in site: %s\n", qPrintable(site.errorString()));
        return 1;
    }
    QFile ini(QStringLiteral("system.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[server]\nsiteHost=" + site.host().toUtf8() + "\nstorageApiHost=http://" + site.host().toUtf8()
              + "\nsiteCodec=UTF-8\n[user.info]\nusername=tester@example.com\npassword=tester-password\n"
                "autologin=1\n");
    ini.close();
    // An album per run: one album takes at most 500 photos.
    constexpr int kPairs = 25;
    constexpr int kRuns = 1 + 2 * kPairs;
    vlBenchUpload::createAlbums(site.siteBaseUrl(), kRuns);

    vlMainWnd window;
    g_mainWnd = &window;
    window.show();
    if (!QTest::qWaitFor(
            [&] { return window.session()->hasCurrentAlbum() && !window.uploadInfo().isEmpty(); }, 10000)) {
        std::fprintf(stderr, "the window did not log in\n");
        return 1;
    }
    const auto run = [&](bool journal, int round) {
        const AlbumList &albums = window.session()->albums();
        for (qsizetype i = 0; i < albums.size(); ++i) {
            if (albums.at(i).name == QStringLiteral("Bench%1").arg(round))
                window.session()->chooseAlbum(int(i));
        }
        // A fresh journal each time: no history, so no photo is asked about.
        window.scheduler()->setJournal(std::make_unique<vlUploadJournal>(
            journal ? QStringLiteral("data/bench-%1.sqlite").arg(round) : QString()));
        return runSeconds(window, files);
    };
    run(false, 0);
    QList<double> with, without;
    for (int pair = 0; pair < kPairs; ++pair) {
        const bool journalFirst = pair % 2 == 0;
        (journalFirst ? with : without).append(run(journalFirst, 1 + 2 * pair));
        (journalFirst ? without : with).append(run(!journalFirst, 2 + 2 * pair));
    }
    const int stored = int(site.photos().size());
    if (stored != kRuns * kPhotos) {
        std::fprintf(stderr, "only %d of %d photos reached the site\n", stored, kRuns * kPhotos);
        return 1;
    }
    vlBenchCommon::print("journal-overhead-ratio",
                         vlBenchCommon::median(with) / vlBenchCommon::median(without), 3);
    vlBenchCommon::print("journal-run-s", vlBenchCommon::median(with), 2);
    vlBenchCommon::print("journal-ms-per-photo", journalMsPerPhoto(files), 3);
    vlBenchCommon::print("journal-sync-ms-per-photo", syncMsPerPhoto(files), 3);
    g_mainWnd = nullptr;
    return 0;
}
