// Benchmarks of the slideshow, on 24-megapixel photos made here (6000 x 4000,
// photo-like content with EXIF, JPEG quality 90) shown on a 1280 x 900 area:
//
//   slideshow-step-ms           from a step (next) to the fitted picture painted,
//                               per photo (best of the rounds)
//   turbojpeg-scaled-ms         TurboJPEG's scaled decode of the same file (read
//                               from disk like ours) at the smallest scale that
//                               covers the fitted size (1/4: 1500 x 1000 for
//                               1280 x 853), per photo
//   slideshow-step-ratio        the two above; goal <= 1.3
//   slideshow-gui-max-stall-ms  longest gap between runs of a zero-interval timer
//                               on the GUI thread while stepping through 20
//                               photos; goal <= 30
//   idle-gui-max-stall-ms       the same probe as long with nothing to do: the
//                               machine's own share (other processes)
//   slideshow-gui-max-busy-ms   the GUI thread's own CPU time within its longest
//                               busy stretch while stepping (its work alone)
//   viewer-close-during-decode-ms     closing a slideshow (and destroying it)
//                               while a 100-megapixel photo is being decoded
//   viewer-decode-100mp-ms      that photo's whole decode for the area
//   viewer-close-during-decode-ratio  the two above; goal: far below 0.1 (the
//                               decode is abandoned, not waited for)

#include "imaging/vlImageDecoder.h"
#include "photos/vlFileNode.h"
#include "support/vlTestJpeg.h"
#include "viewer/vlFittedDecoder.h"
#include "viewer/vlFittedPicture.h"
#include "viewer/vlPaintWnd.h"
#include "viewer/vlPlayer.h"
#include "vlBenchCommon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kDistinctPhotos = 5;
constexpr int kShownPhotos = 20;
constexpr int kRounds = 3;
const QSize kArea(1280, 900);

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// 24 MP photos on all cores, then hard links so that 20 paths show them.
QStringList makePhotos(const QString &dir)
{
    QStringList distinct;
    for (int i = 0; i < kDistinctPhotos; ++i)
        distinct.append(dir + QStringLiteral("/D%1.JPG").arg(i));
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = int(w); i < kDistinctPhotos; i += int(workers)) {
                const vlTestJpeg::Exif exif {QStringLiteral("Canon"), QStringLiteral("Canon EOS 5D Mark IV"),
                                             QStringLiteral("2019:05:%1 10:00:00").arg(10 + i)};
                vlTestJpeg::write(distinct.at(i), vlTestJpeg::jpegWithExif(6000, 4000, exif, 90, 300 + i));
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QStringList shown;
    for (int i = 0; i < kShownPhotos; ++i) {
        const QString path = dir + QStringLiteral("/IMG_%1.JPG").arg(2000 + i);
        const QString source = distinct.at(i % kDistinctPhotos);
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()) != 0
            && !QFile::copy(source, path))
            return {};
        shown.append(path);
    }
    return shown;
}

// TurboJPEG's decode of a file at the smallest scale that still covers the
// picture fitted into the area.
double turboScaledMs(tjhandle tj, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray bytes = readFile(path);
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (tjDecompressHeader3(tj, data, (unsigned long)bytes.size(), &w, &h, &subsamp, &colorspace) != 0)
        return -1;
    const QSize fit = fitSize(kArea.width(), kArea.height(), w, h);
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    int sw = w, sh = h;
    for (int i = 0; i < count; ++i) {
        const int fw = TJSCALED(w, factors[i]), fh = TJSCALED(h, factors[i]);
        if (fw >= fit.width() && fh >= fit.height() && fw * fh < sw * sh) {
            sw = fw;
            sh = fh;
        }
    }
    std::vector<unsigned char> out(size_t(sw) * size_t(sh) * 4);
    if (tjDecompress2(tj, data, (unsigned long)bytes.size(), out.data(), sw, 0, sh, TJPF_BGRX, 0) != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QStringList photos = makePhotos(dir.path());
    if (photos.size() != kShownPhotos)
        return 2;

    // The slideshow itself, its picture area sized to 1280 x 900.
    std::vector<std::unique_ptr<vlFileNode>> owned;
    QList<QPointer<vlFileNode>> nodes;
    for (const QString &path : photos) {
        owned.push_back(std::make_unique<vlFileNode>());
        owned.back()->setFile(QFileInfo(path));
        nodes.append(owned.back().get());
    }
    vlPlayer player(nullptr, nodes);
    player.slideTimer()->stop(); // steps come from here only
    auto *area = player.findChild<vlPaintWnd *>(QStringLiteral("paintWnd"));
    player.showNormal();
    QCoreApplication::processEvents();
    player.resize(kArea.width(), kArea.height() + player.height() - area->height());
    QElapsedTimer waitClock;
    waitClock.start();
    while (area->size() != kArea && waitClock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (area->size() != kArea) {
        std::fprintf(stderr, "picture area is %dx%d\n", area->width(), area->height());
        return 3;
    }

    // A zero-interval timer runs whenever the event loop gets control; the
    // longest gap between its runs is the longest stall of the GUI thread.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 maxGap = 0;
    // The GUI thread's own CPU time within a gap: its work, as opposed to the
    // time other processes of a busy machine take from it.
    auto threadCpuNs = [] {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    };
    qint64 lastCpu = threadCpuNs();
    qint64 maxBusy = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        maxGap = std::max(maxGap, now - last);
        maxBusy = std::max(maxBusy, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });

    // One step: next, then wait until the picture area has painted the
    // fitted picture. Milliseconds.
    auto step = [&](int expected) -> double {
        QEventLoop loop;
        const auto done
            = QObject::connect(area->picture(), &vlFittedPicture::sig_settled, &loop, &QEventLoop::quit);
        QElapsedTimer stepClock;
        stepClock.start();
        player.on_btnNext_clicked();
        if (!area->picture()->isSettled())
            loop.exec();
        QObject::disconnect(done);
        return player.currentIndex() == expected ? double(stepClock.nsecsElapsed()) / 1e6 : -1;
    };

    // Step times against the reference, without the stall probe (its busy
    // timer would take a core from the decoder).
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return 4;
    std::vector<double> ours(kShownPhotos, 1e18), reference(kShownPhotos, 1e18);
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kShownPhotos; ++i) {
            // Alternate which goes first, so neither always meets a warm cache.
            const bool refFirst = round % 2 == 0;
            double ref = refFirst ? turboScaledMs(tj, photos.at(i)) : 0;
            const double ms = step(i);
            if (!refFirst)
                ref = turboScaledMs(tj, photos.at(i));
            if (ref < 0 || ms < 0)
                return 5;
            reference[i] = std::min(reference[i], ref);
            ours[i] = std::min(ours[i], ms);
        }
    }
    tjDestroy(tj);

    // The GUI thread's longest stall while stepping through the 20 photos.
    last = clock.nsecsElapsed();
    lastCpu = threadCpuNs();
    maxGap = 0;
    maxBusy = 0;
    const qint64 stallStart = last;
    tick.start();
    for (int i = 0; i < kShownPhotos; ++i) {
        if (step(i) < 0)
            return 6;
    }
    tick.stop();
    const qint64 stall = maxGap;
    const qint64 busy = maxBusy;
    const qint64 steppingNs = clock.nsecsElapsed() - stallStart;

    // The same probe for as long with nothing to do: what the machine itself
    // (other processes, the scheduler) costs the GUI thread.
    last = clock.nsecsElapsed();
    maxGap = 0;
    tick.start();
    QEventLoop idle;
    QTimer::singleShot(int(steppingNs / 1000000), &idle, &QEventLoop::quit);
    idle.exec();
    tick.stop();
    const qint64 idleStall = maxGap;

    double sumOurs = 0, sumRef = 0;
    for (int i = 0; i < kShownPhotos; ++i) {
        sumOurs += ours[i];
        sumRef += reference[i];
    }
    vlBenchCommon::print("slideshow-step-ms", sumOurs / kShownPhotos, 1);
    vlBenchCommon::print("turbojpeg-scaled-ms", sumRef / kShownPhotos, 1);
    vlBenchCommon::print("slideshow-step-ratio", sumOurs / sumRef, 3);
    vlBenchCommon::print("slideshow-gui-max-stall-ms", double(stall) / 1e6, 1);
    vlBenchCommon::print("idle-gui-max-stall-ms", double(idleStall) / 1e6, 1);
    vlBenchCommon::print("slideshow-gui-max-busy-ms", double(busy) / 1e6, 1);

    // Closing on a 100-megapixel photo still being decoded, against that
    // photo's whole decode for the same area.
    const QString huge = dir.path() + QStringLiteral("/huge.jpg");
    if (!vlTestJpeg::write(huge, vlTestJpeg::jpeg(10000, 10000, 90, 77)))
        return 7;
    QElapsedTimer decodeClock;
    decodeClock.start();
    const std::atomic_bool never {false};
    if (decodeImageForView(huge, kArea.width(), kArea.height(), &never).isNull())
        return 8;
    const double decodeMs = double(decodeClock.nsecsElapsed()) / 1e6;
    auto hugeNode = std::make_unique<vlFileNode>();
    hugeNode->setFile(QFileInfo(huge));
    auto *closing = new vlPlayer(nullptr, {hugeNode.get()});
    closing->slideTimer()->stop();
    closing->showNormal();
    closing->resize(player.size());
    auto *decoder = closing->findChild<vlFittedDecoder *>();
    closing->on_btnNext_clicked();
    QElapsedTimer startClock;
    startClock.start();
    while (!decoder->isDecoding() && startClock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!decoder->isDecoding())
        return 9;
    QElapsedTimer closeClock;
    closeClock.start();
    closing->close();
    delete closing;
    const double closeMs = double(closeClock.nsecsElapsed()) / 1e6;
    vlBenchCommon::print("viewer-close-during-decode-ms", closeMs, 2);
    vlBenchCommon::print("viewer-decode-100mp-ms", decodeMs, 1);
    vlBenchCommon::print("viewer-close-during-decode-ratio", closeMs / decodeMs, 4);
    return 0;
}
