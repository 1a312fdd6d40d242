// Benchmarks of the photo collection, on 12-megapixel photos made here (photo-like
// content with EXIF, JPEG quality 90), so that they run anywhere:
//
//   thumbnail-ratio      decodeImage into 244 x 244 against TurboJPEG's own
//                        1/8-scaled decode of the same files in the same run
//                        (both read the file first); goal <= 1.15
//   list500-peak-rss-mb  peak resident memory of a process holding a photo list
//                        of 500 such photos with every thumbnail painted; goal <= 180
//   gui-max-stall-ms     longest gap between runs of a zero-interval timer on the
//                        GUI thread while those 500 thumbnails load; goal <= 50
//   list500-second-load-ratio
//                        time until every thumbnail of the 500-photo list is
//                        there when the same folder is listed a second time
//                        (the desktop's thumbnail cache filled by the first),
//                        against the first time; goal <= 0.1
//
// The lists are measured in child processes of their own, so that making the
// photos and the TurboJPEG run do not count in their memory; each starts with
// an empty thumbnail cache of its own.

#include "imaging/vlImageDecoder.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "support/vlTestJpeg.h"
#include "vlBenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kDistinctPhotos = 24;
constexpr int kListPhotos = 500;
constexpr int kRounds = 5;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// TurboJPEG's 1/8-scaled decode of a file, read from disk like ours is.
bool turboEighth(tjhandle tj, const QString &path)
{
    const QByteArray bytes = readFile(path);
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (tjDecompressHeader3(tj, data, (unsigned long)bytes.size(), &w, &h, &subsamp, &colorspace) != 0)
        return false;
    const tjscalingfactor eighth {1, 8};
    const int sw = TJSCALED(w, eighth), sh = TJSCALED(h, eighth);
    std::vector<unsigned char> out(size_t(sw) * size_t(sh) * 4);
    return tjDecompress2(tj, data, (unsigned long)bytes.size(), out.data(), sw, 0, sh, TJPF_BGRX, 0) == 0;
}

int runThumbnailRatio(const QStringList &photos)
{
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return 1;
    const int n = int(photos.size());
    std::vector<double> ours(n, 1e18), reference(n, 1e18);
    QElapsedTimer clock;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < n; ++i) {
            // Alternate which goes first, so neither always meets a warm cache.
            for (int k = 0; k < 2; ++k) {
                const bool oursNow = (k == 0) == (round % 2 == 0);
                clock.start();
                if (oursNow) {
                    QSize size;
                    QString make, model, date;
                    const QImage thumb = decodeImage(photos.at(i), 244, 244, &size, &make, &model, &date);
                    const double t = double(clock.nsecsElapsed());
                    if (thumb.size() != QSize(244, 183) || model.isEmpty())
                        return 2;
                    ours[i] = std::min(ours[i], t);
                } else {
                    if (!turboEighth(tj, photos.at(i)))
                        return 3;
                    reference[i] = std::min(reference[i], double(clock.nsecsElapsed()));
                }
            }
        }
    }
    tjDestroy(tj);
    double sumOurs = 0, sumRef = 0;
    for (int i = 0; i < n; ++i) {
        sumOurs += ours[i];
        sumRef += reference[i];
    }
    vlBenchCommon::print("thumbnail-ms-per-photo", sumOurs / n / 1e6);
    vlBenchCommon::print("turbojpeg-eighth-ms-per-photo", sumRef / n / 1e6);
    vlBenchCommon::print("thumbnail-ratio", sumOurs / sumRef, 3);
    return 0;
}

// Counts, per photo, a paint of its item widget that showed its thumbnail.
class PaintWatcher : public QObject
{
public:
    QSet<vlFileNode *> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *face = static_cast<vlFileNodeUI *>(watched);
            if (face->node() && !face->node()->thumbnail().isNull())
                painted.insert(face->node());
        }
        return false;
    }
};

// The 500 photos of the list: hard links to the distinct ones, so the disk
// holds each file once (each has a path and so a thumbnail of its own).
QFileInfoList listFiles(const QString &dir)
{
    QStringList distinct = QDir(dir).entryList({QStringLiteral("IMG_*.jpg")}, QDir::Files, QDir::Name);
    if (distinct.isEmpty())
        return {};
    const QString linkDir = dir + QStringLiteral("/list");
    QDir().mkpath(linkDir);
    QFileInfoList files;
    for (int i = 0; i < kListPhotos; ++i) {
        const QString source = dir + QLatin1Char('/') + distinct.at(i % distinct.size());
        const QString target = linkDir + QStringLiteral("/P%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::exists(target)
            && ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0
            && !QFile::copy(source, target))
            return {};
        files.append(QFileInfo(target));
    }
    return files;
}

// An empty thumbnail cache for this process alone.
bool freshThumbnailCache(const QString &dir, const char *name)
{
    const QString cache = dir + QStringLiteral("/cache-") + QLatin1String(name);
    QDir(cache).removeRecursively();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    return QDir().mkpath(cache);
}

// Seconds from adding the files to a shown list until every photo has its
// thumbnail.
double secondsUntilAllShown(const QFileInfoList &files)
{
    vlFileList list(nullptr, true);
    list.resize(798, 420);
    list.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    list.addFiles(files, false);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (int i = list.count() - 1; i >= 0; --i) {
            if (list.node(i)->thumbnail().isNull())
                return;
        }
        loop.quit();
    });
    poll.start(5);
    loop.exec();
    return double(clock.nsecsElapsed()) / 1e9;
}

// The child process of the second look: the same folder listed twice, the
// cache empty before the first.
int runSecondLoad(const QString &dir)
{
    const QFileInfoList files = listFiles(dir);
    if (files.size() != kListPhotos || !freshThumbnailCache(dir, "second-load"))
        return 1;
    const double first = secondsUntilAllShown(files);
    const double second = secondsUntilAllShown(files);
    vlBenchCommon::print("list500-first-load-s", first, 3);
    vlBenchCommon::print("list500-second-load-s", second, 3);
    vlBenchCommon::print("list500-second-load-ratio", second / first, 3);
    return 0;
}

// The child process: a photo list of 500 photos in a window of the main
// window's size, every thumbnail decoded (the cache empty).
int runList500(const QString &dir)
{
    const QFileInfoList files = listFiles(dir);
    if (files.size() != kListPhotos || !freshThumbnailCache(dir, "list500"))
        return 2;

    vlFileList list(nullptr, true);
    list.resize(798, 420);
    list.show();
    QCoreApplication::processEvents();

    // A zero-interval timer runs whenever the event loop gets control; the
    // longest gap between its runs is the longest stall of the GUI thread.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 maxGap = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        maxGap = std::max(maxGap, now - last);
        last = now;
    });

    QElapsedTimer addClock;
    addClock.start();
    list.addFiles(files, false);
    const double addMs = double(addClock.nsecsElapsed()) / 1e6;

    PaintWatcher watcher;
    for (int i = 0; i < list.count(); ++i)
        list.node(i)->widget()->installEventFilter(&watcher);

    last = clock.nsecsElapsed();
    tick.start();
    QElapsedTimer loadClock;
    loadClock.start();
    auto allLoaded = [&list] {
        for (int i = list.count() - 1; i >= 0; --i) {
            if (list.node(i)->thumbnail().isNull())
                return false;
        }
        return true;
    };
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (allLoaded())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    poll.stop();
    const double loadMs = double(loadClock.nsecsElapsed()) / 1e6;
    const qint64 loadStall = maxGap;

    // Scroll through the whole list so that every thumbnail gets painted.
    QScrollBar *bar = list.verticalScrollBar();
    for (int pos = bar->minimum();; pos += std::max(1, bar->pageStep() / 2)) {
        bar->setValue(std::min(pos, bar->maximum()));
        list.viewport()->repaint();
        QCoreApplication::processEvents();
        if (pos >= bar->maximum())
            break;
    }
    tick.stop();
    if (watcher.painted.size() != kListPhotos) {
        std::fprintf(stderr, "only %d of %d thumbnails painted\n", int(watcher.painted.size()), kListPhotos);
        return 3;
    }

    vlBenchCommon::print("list500-add-ms", addMs, 1);
    vlBenchCommon::print("list500-load-s", loadMs / 1000.0);
    vlBenchCommon::print("list500-peak-rss-mb", double(vlBenchCommon::peakRssKb()) / 1024.0, 1);
    vlBenchCommon::print("gui-max-stall-ms", double(loadStall) / 1e6, 1);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();

    if (args.size() == 3 && args.at(1) == QLatin1String("--list500"))
        return runList500(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--second-load"))
        return runSecondLoad(args.at(2));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QStringList photos = vlBenchCommon::makeCameraPhotos(dir.path(), kDistinctPhotos, 1000, 100);
    if (const int rc = runThumbnailRatio(photos))
        return rc;

    for (const char *mode : {"--list500", "--second-load"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(mode), dir.path()});
        if (!child.waitForFinished(30 * 60 * 1000))
            return 4;
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
        if (child.exitCode() != 0)
            return child.exitCode();
    }
    return 0;
}
