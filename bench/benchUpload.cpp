// Benchmark of a whole upload run against the stand-in site on loopback:
//
//   upload100-wall-ratio     wall time of a 100-photo run, from the upload button
//                            to the completion dialog, against the time one
//                            preparation worker alone needs to prepare the same
//                            photos; goal <= 1.25 (transfers overlap preparation)
//   upload100-pool-wall-ratio  the same run against preparation alone by the
//                            saving thread's whole pool (as many workers as
//                            cores): on two cores shared with the stand-in the
//                            run is bound by the processor, not by waiting
//   upload100-pool-wall-floor-ratio  the lowest pool-wall ratio these two
//                            cores allow: the pool's processor time alone
//                            plus the stand-in's, shared by the cores, against
//                            the pool's wall time, as if the program's own
//                            work beside preparation cost nothing
//   upload100-after-preparation-s  from the end of the last photo's
//                            preparation to the end of the run: what transfers
//                            and registrations add once every photo is ready
//   upload100-processor-bound-ratio  the run's wall time against the
//                            processor time it took (the program's and the
//                            stand-in's, shared by the cores): 1.0 when the run
//                            waits for nothing but the processor
//   upload100-run-cpu-s      processor time of the run: the program's, and
//   upload100-standin-cpu-s  the stand-in's (which a real site spends on
//                            machines of its own)
//   upload100-pool-cpu-s     processor time of the pool's preparation alone
//   upload100-photos-per-s   photos uploaded per second
//   upload100-prepare-s      the reference: preparation alone by one worker, in seconds
//   upload100-pool-prepare-s preparation alone by the pool, in seconds
//   upload100-peak-rss-mb    peak resident memory of the process from the
//                            preparations to the runs' end (the photos' making
//                            is not counted)
//
// Single runs on two cores differ by a third from one another, more than the
// goals' margins: the pool's preparation alone and the run alternate three
// times (a fresh album and journal each round) and the medians are compared.
// The photos are 12-megapixel camera-like JPEGs made here, half of them above
// 1 MiB (re-encoded before sending) and half below (sent as they are).

#include "app/vlSecretStore.h"
#include "photos/_saveImageThread.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "photos/vlWorkerCrew.h"
#include "site/vlSession.h"
#include "support/vlDevSite.h"
#include "support/vlTestJpeg.h"
#include "ui/vlMainWnd.h"
#include "upload/vlUploadComplete.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadScheduler.h"
#include "vlBenchCommon.h"
#include "vlBenchUpload.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kPhotos = 100;
constexpr int kDistinct = 10; // of each kind; the rest are copies
constexpr int kRounds = 3;

// A 12 MP JPEG below 1 MiB: the same kind of picture at a lower quality.
QByteArray smallJpeg(int seed)
{
    const QImage image = vlTestJpeg::photoImage(4000, 3000, seed);
    for (int quality : {40, 25, 15, 8, 4}) {
        const QByteArray bytes = vlTestJpeg::encode(image, quality);
        if (bytes.size() < 1024 * 1024)
            return bytes;
    }
    return {};
}

QFileInfoList makePhotos(const QString &dir)
{
    std::vector<QByteArray> big(kDistinct), small(kDistinct);
    std::vector<std::thread> threads;
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = int(w); i < kDistinct; i += int(workers)) {
                const vlTestJpeg::Exif exif {QStringLiteral("Canon"), QStringLiteral("Canon EOS 600D"),
                                             QStringLiteral("2012:07:10 10:%1:00").arg(i)};
                big[size_t(i)] = vlTestJpeg::jpegWithExif(4000, 3000, exif, 90, 300 + i);
                small[size_t(i)] = smallJpeg(400 + i);
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QFileInfoList files;
    for (int i = 0; i < kPhotos; ++i) {
        QByteArray bytes = (i % 2 == 0 ? big : small)[size_t((i / 2) % kDistinct)];
        // A comment segment of its own makes every file distinct: the same
        // content twice would rightly be asked about as uploaded before.
        const QByteArray tag = QByteArray::number(i);
        QByteArray comment("\xFF\xFE", 2);
        comment.append(char(0)).append(char(tag.size() + 2)).append(tag);
        bytes.insert(2, comment);
        const QString path = dir + QStringLiteral("/IMG_%1.JPG").arg(2000 + i);
        vlTestJpeg::write(path, bytes);
        files.append(QFileInfo(path));
    }
    return files;
}

// The saving thread alone with that many workers: every photo of a list
// prepared for upload. Its processor time goes to `cpu` when given.
double preparationSeconds(const QFileInfoList &files, int workers, double *cpu = nullptr)
{
    vlFileList list(nullptr, false);
    list.threads()->saver()->setWorkers(workers);
    list.addFiles(files, false);
    vlBenchUpload::waitForThumbnails(&list);
    QList<vlFileNode *> nodes;
    int done = 0;
    for (const QPointer<vlFileNode> &node : list.allNodes()) {
        nodes.append(node);
        QObject::connect(node, &vlFileNode::sig_preUploadComplete, node, [&done] { ++done; });
    }
    QElapsedTimer clock;
    const double cpuBefore = vlBenchCommon::cpuSeconds();
    clock.start();
    list.threads()->saver()->setNodes(nodes);
    vlBenchCommon::waitUntil([&] { return done == nodes.size(); });
    const double wall = clock.nsecsElapsed() / 1e9;
    if (cpu)
        *cpu = vlBenchCommon::cpuSeconds() - cpuBefore;
    return wall;
}

void emptyTempImages()
{
    QDir temp(QStringLiteral("TempImages"));
    for (const QString &name : temp.entryList(QDir::Files))
        temp.remove(name);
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

    const QFileInfoList files = makePhotos(work.filePath(QStringLiteral("photos")));
    // Making the test photos holds a decoded 12 MP picture per core: not the
    // program's memory.
    if (!vlBenchCommon::resetPeakRss())
        std::fprintf(stderr, "the peak memory could not be started over: it counts the photos' making\n");

    const double prepare = preparationSeconds(files, 1);
    emptyTempImages();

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
    vlBenchUpload::createAlbums(site.siteBaseUrl(), kRounds);

    vlMainWnd window;
    g_mainWnd = &window;
    window.show();
    if (!QTest::qWaitFor(
            [&] { return window.session()->hasCurrentAlbum() && !window.uploadInfo().isEmpty(); }, 10000)) {
        std::fprintf(stderr, "the window did not log in\n");
        return 1;
    }

    QList<double> pools, poolCpus, walls, afters, runCpus, siteCpus;
    for (int round = 0; round < kRounds; ++round) {
        double poolCpu = 0;
        pools.append(preparationSeconds(files, vlWorkerCrew::defaultSize(), &poolCpu));
        poolCpus.append(poolCpu);
        emptyTempImages();

        const AlbumList &albums = window.session()->albums();
        for (qsizetype i = 0; i < albums.size(); ++i) {
            if (albums.at(i).name == QStringLiteral("Bench%1").arg(round))
                window.session()->chooseAlbum(int(i));
        }
        // A journal of its own: the photos went up in the round before.
        window.scheduler()->setJournal(
            std::make_unique<vlUploadJournal>(QStringLiteral("data/round-%1.sqlite").arg(round)));
        window.photoList()->addFiles(files, false);
        vlBenchUpload::waitForThumbnails(window.photoList());

        QElapsedTimer clock;
        double lastPrepared = 0;
        for (const QPointer<vlFileNode> &node : window.photoList()->allNodes())
            QObject::connect(node, &vlFileNode::sig_preUploadComplete, node,
                             [&] { lastPrepared = clock.nsecsElapsed() / 1e9; });
        const double cpuBefore = vlBenchCommon::cpuSeconds();
        const double siteBefore = vlBenchCommon::cpuSeconds(site.processId());
        const double wall = vlBenchUpload::timedRun(window, clock);
        runCpus.append(vlBenchCommon::cpuSeconds() - cpuBefore);
        siteCpus.append(vlBenchCommon::cpuSeconds(site.processId()) - siteBefore);
        walls.append(wall);
        afters.append(wall - lastPrepared);
        emptyTempImages();
        const int stored = int(site.photos().size());
        if (stored != (round + 1) * kPhotos) {
            std::fprintf(stderr, "only %d of %d photos reached the site\n", stored, (round + 1) * kPhotos);
            return 1;
        }
    }

    const double wall = vlBenchCommon::median(walls);
    const double runCpu = vlBenchCommon::median(runCpus);
    const double siteCpu = vlBenchCommon::median(siteCpus);
    vlBenchCommon::print("upload100-wall-ratio", wall / prepare, 3);
    vlBenchCommon::print("upload100-pool-wall-ratio", wall / vlBenchCommon::median(pools), 3);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    vlBenchCommon::print("upload100-pool-wall-floor-ratio",
                         (vlBenchCommon::median(poolCpus) + siteCpu) / cores / vlBenchCommon::median(pools),
                         3);
    vlBenchCommon::print("upload100-after-preparation-s", vlBenchCommon::median(afters), 2);
    vlBenchCommon::print("upload100-processor-bound-ratio", wall / ((runCpu + siteCpu) / cores), 3);
    vlBenchCommon::print("upload100-run-cpu-s", runCpu, 2);
    vlBenchCommon::print("upload100-standin-cpu-s", siteCpu, 2);
    vlBenchCommon::print("upload100-pool-cpu-s", vlBenchCommon::median(poolCpus), 2);
    vlBenchCommon::print("upload100-photos-per-s", kPhotos / wall, 1);
    vlBenchCommon::print("upload100-prepare-s", prepare, 2);
    vlBenchCommon::print("upload100-pool-prepare-s", vlBenchCommon::median(pools), 2);
    vlBenchCommon::print("upload100-peak-rss-mb", vlBenchCommon::peakRssKb() / 1024.0, 1);
    g_mainWnd = nullptr;
    return 0;
}
