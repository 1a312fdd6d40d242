// Benchmarks of the decode and preparation pool, each against one worker in the
// same run, on 12-megapixel camera-like photos made here:
//
//   list500-load-ratio   time until all 500 thumbnails of a list are in, the
//                        pool against one worker; goal <= 0.6 on 2 cores
//   prepare-pool-ratio   100 photos prepared for upload (all above 1 MiB, so
//                        re-encoded), the pool against one worker; goal <= 0.6
//   pool-workers         how many workers the pool has on this machine
//
// The list's photos are copies of a few distinct files, as a folder of a trip is.

#include "photos/_loadThread.h"
#include "photos/_saveImageThread.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "photos/vlWorkerCrew.h"
#include "vlBenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kDistinct = 12;
constexpr int kListPhotos = 500;
constexpr int kPrepared = 100;

QFileInfoList copies(const QStringList &originals, const QString &dir, int count)
{
    QFileInfoList files;
    for (int i = 0; i < count; ++i) {
        const QString path = dir + QStringLiteral("/P_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        QFile::copy(originals.at(i % originals.size()), path);
        files.append(QFileInfo(path));
    }
    return files;
}

double loadSeconds(const QFileInfoList &files, int workers)
{
    // Every load decodes: a thumbnail cache of its own, empty.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    vlFileList list(nullptr, false);
    list.threads()->loader()->setWorkers(workers);
    QElapsedTimer clock;
    clock.start();
    list.addFiles(files, false);
    for (;;) {
        bool all = true;
        for (const QPointer<vlFileNode> &node : list.allNodes()) {
            if (node && node->thumbnail().isNull()) {
                all = false;
                break;
            }
        }
        if (all)
            break;
        QTest::qWait(2);
    }
    return clock.nsecsElapsed() / 1e9;
}

double prepareSeconds(const QFileInfoList &files, int workers)
{
    vlFileList list(nullptr, false);
    list.threads()->loader()->setWorkers(1);
    list.threads()->saver()->setWorkers(workers);
    list.threads()->loader()->clearQueue();
    list.addFiles(files, false);
    list.threads()->loader()->clearQueue();
    QList<vlFileNode *> nodes;
    int done = 0;
    for (const QPointer<vlFileNode> &node : list.allNodes()) {
        nodes.append(node);
        QObject::connect(node, &vlFileNode::sig_preUploadComplete, node, [&done] { ++done; });
    }
    QElapsedTimer clock;
    clock.start();
    list.threads()->saver()->setNodes(nodes);
    while (done < nodes.size())
        QTest::qWait(2);
    const double seconds = clock.nsecsElapsed() / 1e9;
    QDir temp(QStringLiteral("TempImages"));
    for (const QString &name : temp.entryList(QDir::Files))
        temp.remove(name);
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QDir().mkpath(QStringLiteral("TempImages"));
    QDir().mkpath(QStringLiteral("originals"));
    QDir().mkpath(QStringLiteral("list"));
    QDir().mkpath(QStringLiteral("prepare"));
    const QStringList originals
        = vlBenchCommon::makeCameraPhotos(work.filePath(QStringLiteral("originals")), kDistinct, 100, 700);
    const QFileInfoList listFiles = copies(originals, work.filePath(QStringLiteral("list")), kListPhotos);
    const QFileInfoList prepareFiles = copies(originals, work.filePath(QStringLiteral("prepare")), kPrepared);
    const int pool = vlWorkerCrew::defaultSize();

    // Each measured twice, alternating, the better of each kept.
    double loadOne = 1e18, loadPool = 1e18, prepOne = 1e18, prepPool = 1e18;
    for (int round = 0; round < 2; ++round) {
        loadOne = std::min(loadOne, loadSeconds(listFiles, 1));
        loadPool = std::min(loadPool, loadSeconds(listFiles, pool));
    }
    for (int round = 0; round < 2; ++round) {
        prepOne = std::min(prepOne, prepareSeconds(prepareFiles, 1));
        prepPool = std::min(prepPool, prepareSeconds(prepareFiles, pool));
    }
    vlBenchCommon::print("list500-load-ratio", loadPool / loadOne, 3);
    vlBenchCommon::print("prepare-pool-ratio", prepPool / prepOne, 3);
    vlBenchCommon::print("pool-workers", pool, 0);
    return 0;
}
