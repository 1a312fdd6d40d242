// Benchmarks of the photo editor on a 24-megapixel photo made here (photo-like
// content, JPEG quality 90, about 9 MB, so it is saved at quality 80):
//
//   editor-open-ratio        from the edit request to the fitted photo painted,
//                            against TurboJPEG's full decode of the same file
//                            (read from disk too); goal <= 1.3
//   editor-save-ratio        from OK to the copy written, with one caption over
//                            the photo, against TurboJPEG decode + encode at the
//                            same quality; goal <= 1.5
//   editor-open-decoder-ms   the loader's full-size decode alone, for reading the above
//   editor-peak-rss-mb       peak resident memory of a process that opens the
//                            editor on the photo and saves it
//   editor-peak-rss-ratio    that peak over the decoded picture (4 bytes a pixel); goal <= 4
//   editor-gui-max-stall-ms  longest gap between runs of a zero-interval timer on
//                            the GUI thread while the photo loads; goal <= 50
//   editor-undo-peak-rss-ratio  on a 48-megapixel photo: the peak resident memory
//                            over 20 crops (each followed by its draft), all 20
//                            undone and redone, against the resident memory with
//                            the photo open before any edit; goal <= 1.5
//
// The editor runs in a child process of its own, so that making the photo and the
// TurboJPEG reference do not count in its memory.

#include "editor/vlCanvasScene.h"
#include "editor/vlCavas.h"
#include "editor/vlEditHistory.h"
#include "editor/vlImageItem.h"
#include "imaging/vlImageDecoder.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "support/vlTestJpeg.h"
#include "vlBenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRounds = 3;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// TurboJPEG: read and decode the whole file; with `quality` > 0 encode it again.
double turboMs(const QString &path, int quality)
{
    tjhandle dec = tjInitDecompress();
    tjhandle enc = tjInitCompress();
    QElapsedTimer clock;
    clock.start();
    const QByteArray bytes = readFile(path);
    auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    tjDecompressHeader3(dec, data, (unsigned long)bytes.size(), &w, &h, &subsamp, &colorspace);
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    tjDecompress2(dec, data, (unsigned long)bytes.size(), pixels.data(), w, 0, h, TJPF_BGRX, 0);
    if (quality > 0) {
        unsigned char *out = nullptr;
        unsigned long outSize = 0;
        tjCompress2(enc, pixels.data(), w, 0, h, TJPF_BGRX, &out, &outSize, TJSAMP_420, quality, 0);
        QFile copy(path + QStringLiteral(".turbo.jpg"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(reinterpret_cast<const char *>(out), qint64(outSize));
        copy.close();
        tjFree(out);
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    tjDestroy(dec);
    tjDestroy(enc);
    return ms;
}

// The child: opens the editor on the photo, adds a caption and saves.
// With `watchStalls` a zero-interval timer measures the GUI thread's gaps; it keeps
// the GUI thread busy, so the timed rounds run without it.
int runEditor(const QString &dir, const QString &photo, bool watchStalls)
{
    QDir::setCurrent(dir);
    vlFileList list;
    list.addFiles({QFileInfo(photo)}, false);
    vlFileNode *node = list.node(0);
    // The list's own thumbnail is not the editor's work.
    while (node->thumbnail().isNull())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

    qint64 maxStallNs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        maxStallNs = std::max(maxStallNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    QElapsedTimer clock;
    clock.start();
    auto *editor = new vlCavas(node, nullptr);
    editor->resize(1000, 600);
    editor->show();
    sinceTick.start();
    if (watchStalls)
        ticker.start();
    // Waiting in an event loop, not polling: a polling GUI thread would take
    // the processor from the loader.
    QEventLoop wait;
    QObject::connect(node, &vlFileNode::sig_loadBigImageComplete, &wait,
                     [&] { QTimer::singleShot(0, &wait, &QEventLoop::quit); });
    if (!editor->hasPhoto() && !editor->photoUnusable())
        wait.exec();
    editor->findChild<QGraphicsView *>(QStringLiteral("view"))->viewport()->repaint();
    const double openMs = clock.nsecsElapsed() / 1e6;
    ticker.stop();
    if (!editor->hasPhoto())
        return 2;

    QFont font;
    font.setPointSize(48);
    editor->slot_addText(QStringLiteral("Summer 2026"), font, Qt::yellow);
    clock.restart();
    editor->on_btnOk_clicked();
    const double saveMs = clock.nsecsElapsed() / 1e6;
    if (editor->savedPath().isEmpty())
        return 3;
    delete editor;
    std::printf("open-ms %.3f\nsave-ms %.3f\nstall-ms %.3f\npeak-kb %ld\n", openMs, saveMs, maxStallNs / 1e6,
                vlBenchCommon::peakRssKb());
    return 0;
}

// The child for the undo figure: opens the editor on the photo, then crops it
// 20 times (the frame as it opens, a tenth in from each side), letting each
// draft be written, undoes all and redoes all. Prints the resident memory with
// the photo open and the peak after.
int runUndo(const QString &dir, const QString &photo)
{
    QDir::setCurrent(dir);
    vlFileList list;
    list.addFiles({QFileInfo(photo)}, false);
    vlFileNode *node = list.node(0);
    vlBenchCommon::waitUntil([node] { return !node->thumbnail().isNull(); });
    auto *editor = new vlCavas(node, nullptr);
    editor->resize(1000, 600);
    editor->show();
    vlBenchCommon::waitUntil([editor] { return editor->hasPhoto() || editor->photoUnusable(); });
    if (!editor->hasPhoto())
        return 2;
    QCoreApplication::processEvents();
    if (!vlBenchCommon::resetPeakRss())
        return 6;
    const long openKb = vlBenchCommon::peakRssKb();
    vlCanvasScene *scene = editor->scene();
    for (int i = 0; i < 20; ++i) {
        const QString draftBefore = editor->draftPath();
        // The crop dialog only picks a print size; the frame as it opens is cut.
        scene->photoItem()->setCropMode(true);
        editor->on_btnOk_clicked();
        vlBenchCommon::waitUntil([&] { return editor->draftPath() != draftBefore; });
    }
    for (int i = 0; i < 20; ++i)
        editor->history()->undo();
    for (int i = 0; i < 20; ++i)
        editor->history()->redo();
    QCoreApplication::processEvents();
    const long peakKb = vlBenchCommon::peakRssKb();
    delete editor;
    std::printf("open-kb %ld\npeak-kb %ld\n", openKb, peakKb);
    return 0;
}

// The undo figure, with a 48-megapixel photo of its own.
double undoPeakRatio()
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("IMG_4800.JPG"));
    if (!dir.isValid() || !vlTestJpeg::write(photo, vlTestJpeg::jpeg(8000, 6000, 90, 48)))
        return -1;
    QTemporaryDir work;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--undo"), work.path(), photo});
    if (!child.waitForFinished(10 * 60 * 1000) || child.exitCode() != 0)
        return -1;
    double openKb = 0, peakKb = 0;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> kv = line.split(' ');
        if (kv.size() == 2 && kv.at(0) == "open-kb")
            openKb = kv.at(1).toDouble();
        else if (kv.size() == 2 && kv.at(0) == "peak-kb")
            peakKb = kv.at(1).toDouble();
    }
    vlBenchCommon::print("editor-undo-open-rss-mb", openKb / 1024.0, 1);
    vlBenchCommon::print("editor-undo-peak-rss-mb", peakKb / 1024.0, 1);
    return openKb > 0 ? peakKb / openKb : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--editor"))
        return runEditor(args.at(2), args.at(3), args.at(4) == QLatin1String("stalls"));
    if (args.size() == 4 && args.at(1) == QLatin1String("--undo"))
        return runUndo(args.at(2), args.at(3));
    if (args.size() == 2 && args.at(1) == QLatin1String("--undo-only")) {
        vlBenchCommon::print("editor-undo-peak-rss-ratio", undoPeakRatio());
        return 0;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString photo = dir.filePath(QStringLiteral("IMG_2400.JPG"));
    if (!vlTestJpeg::write(photo, vlTestJpeg::jpeg(kWidth, kHeight, 90, 24)))
        return 1;

    double open = 1e18, save = 1e18, stall = 0, refOpen = 1e18, refSave = 1e18, decoder = 1e18;
    long peakKb = 0;
    // The last round watches the GUI thread instead of timing.
    for (int round = 0; round <= kRounds; ++round) {
        const bool watch = round == kRounds;
        refOpen = std::min(refOpen, turboMs(photo, 0));
        refSave = std::min(refSave, turboMs(photo, 80));
        // The loader's own share of opening: the full-size decode alone.
        QElapsedTimer clock;
        clock.start();
        const QImage decoded = decodeImageFullSize(photo);
        decoder = std::min(decoder, clock.nsecsElapsed() / 1e6);
        if (decoded.isNull())
            return 5;
        QTemporaryDir work;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--editor"), work.path(), photo,
                     watch ? QStringLiteral("stalls") : QStringLiteral("timed")});
        if (!child.waitForFinished(10 * 60 * 1000) || child.exitCode() != 0)
            return 4;
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> kv = line.split(' ');
            if (kv.size() != 2)
                continue;
            if (kv.at(0) == "open-ms" && !watch)
                open = std::min(open, kv.at(1).toDouble());
            else if (kv.at(0) == "save-ms" && !watch)
                save = std::min(save, kv.at(1).toDouble());
            else if (kv.at(0) == "stall-ms" && watch)
                stall = std::max(stall, kv.at(1).toDouble());
            else if (kv.at(0) == "peak-kb")
                peakKb = std::max(peakKb, kv.at(1).toLong());
        }
    }
    const double decodedMb = double(kWidth) * kHeight * 4 / (1024.0 * 1024.0);
    vlBenchCommon::print("editor-open-ms", open);
    vlBenchCommon::print("editor-open-turbo-ms", refOpen);
    vlBenchCommon::print("editor-open-ratio", open / refOpen);
    vlBenchCommon::print("editor-open-decoder-ms", decoder);
    vlBenchCommon::print("editor-save-ms", save);
    vlBenchCommon::print("editor-save-turbo-ms", refSave);
    vlBenchCommon::print("editor-save-ratio", save / refSave);
    vlBenchCommon::print("editor-peak-rss-mb", peakKb / 1024.0, 1);
    vlBenchCommon::print("editor-peak-rss-ratio", peakKb / 1024.0 / decodedMb);
    vlBenchCommon::print("editor-gui-max-stall-ms", stall);
    vlBenchCommon::print("editor-undo-peak-rss-ratio", undoPeakRatio());
    return 0;
}
