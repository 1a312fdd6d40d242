// Opening a folder of thousands of 12-megapixel photos in the selection dialog
// (hard links to a few camera-like photos made here), for 1,000 and for 10,000
// photos, each in a child process of its own:
//
//   folder<N>-first-rows-ms   from the press on the folder to the first paint
//                             that shows every photo in sight with its
//                             thumbnail; goal <= 1500 for 10k
//   folder<N>-peak-rss-mb     peak resident memory while the folder is opened,
//                             scrolled page by page over its first 30 pages
//                             (waiting for each), dragged to the bottom and back
//                             to the top; goal <= 300 for 10k
//   folder<N>-gui-max-stall-ms  longest gap between runs of a zero-interval
//                             timer on the GUI thread over all of it; goal <= 50
//   folder-10k-vs-1k-first-rows-ratio, ...-rss-ratio: what ten times the
//                             photos cost against the reference folder of 1,000
//                             measured in the same run (goal: near 1)

#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlSelectFiles.h"
#include "photos/vlSightLoader.h"
#include "photos/vlTreeView.h"
#include "vlBenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int kDistinctPhotos = 4;
constexpr int kFillPages = 30;

bool sightDecoded(vlFileList *list)
{
    const auto [first, last] = list->sightLoader()->rowsInSight();
    if (first < 0)
        return false;
    for (int row = first; row <= last; ++row) {
        if (list->node(row)->thumbnail().isNull())
            return false;
    }
    return true;
}

// Runs the event loop until `done` holds (checked at every turn).
void runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

// Sets the scroll bar and lets a frame's worth of events run.
void scrollTo(QScrollBar *bar, int value)
{
    bar->setValue(value);
    QElapsedTimer frame;
    frame.start();
    runUntil([&] { return frame.elapsed() >= 16; });
}

class FirstPaint : public QObject
{
public:
    vlFileList *list = nullptr;
    qint64 at = -1;
    QElapsedTimer *clock = nullptr;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (at < 0 && event->type() == QEvent::Paint && list->count() > 0 && sightDecoded(list))
            at = clock->elapsed();
        return false;
    }
};

int runFolder(const QString &folder, const QString &label)
{
    vlSelectFiles dialog;
    dialog.show();
    QCoreApplication::processEvents();
    auto *list = dialog.findChild<vlFileList *>(QStringLiteral("fileList"));
    auto *tree = dialog.findChild<vlTreeView *>(QStringLiteral("treeView"));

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
    FirstPaint first;
    first.list = list;
    first.clock = &clock;
    list->viewport()->installEventFilter(&first);

    QElapsedTimer open;
    open.start();
    first.clock = &open;
    last = clock.nsecsElapsed();
    tick.start();
    emit tree->sig_selectFolder(folder); // as a press on the folder does
    runUntil([&] { return first.at >= 0 && !dialog.isListing(); });
    const qint64 firstRows = first.at;

    QScrollBar *bar = list->verticalScrollBar();
    for (int page = 1; page <= kFillPages; ++page) {
        scrollTo(bar, std::min(bar->maximum(), page * bar->pageStep()));
        runUntil([&] { return sightDecoded(list); });
    }
    // A drag of the bar to the bottom and back, a page a frame.
    for (int at = bar->value(); at < bar->maximum(); at += bar->pageStep())
        scrollTo(bar, at);
    scrollTo(bar, bar->maximum());
    runUntil([&] { return sightDecoded(list); });
    for (int at = bar->maximum(); at > 0; at -= bar->pageStep())
        scrollTo(bar, at);
    scrollTo(bar, 0);
    runUntil([&] { return sightDecoded(list); });
    tick.stop();

    const QByteArray name = label.toLatin1();
    vlBenchCommon::print(("folder" + name + "-first-rows-ms").constData(), double(firstRows), 0);
    vlBenchCommon::print(("folder" + name + "-peak-rss-mb").constData(),
                         double(vlBenchCommon::peakRssKb()) / 1024.0, 1);
    vlBenchCommon::print(("folder" + name + "-gui-max-stall-ms").constData(), double(maxGap) / 1e6, 1);
    vlBenchCommon::print(("folder" + name + "-thumbnail-cache-mb").constData(),
                         double(list->sightLoader()->cache()->bytes()) / 1048576.0, 1);
    return 0;
}

bool makeFolder(const QStringList &photos, const QString &folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        const QByteArray source = QFile::encodeName(photos.at(i % photos.size()));
        const QByteArray target
            = QFile::encodeName(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
        if (::link(source.constData(), target.constData()) != 0)
            return false;
    }
    return true;
}

// Runs one folder in a child process; its figures go to standard output and
// are returned by name.
QHash<QString, double> runChild(const QString &folder, const QString &label)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--folder"), folder, label});
    QHash<QString, double> figures;
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0)
        return figures;
    const QByteArray out = child.readAllStandardOutput();
    std::fputs(out.constData(), stdout);
    std::fflush(stdout);
    for (const QByteArray &line : out.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            figures.insert(QString::fromLatin1(line.left(colon)), line.mid(colon + 1).trimmed().toDouble());
    }
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--folder"))
        return runFolder(args.at(2), args.at(3));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QStringList photos = vlBenchCommon::makeCameraPhotos(dir.path(), kDistinctPhotos, 1, 300);
    const QString k1 = dir.filePath(QStringLiteral("k1")), k10 = dir.filePath(QStringLiteral("k10"));
    if (!makeFolder(photos, k1, 1000) || !makeFolder(photos, k10, 10000))
        return 2;
    const QHash<QString, double> small = runChild(k1, QStringLiteral("1k"));
    const QHash<QString, double> big = runChild(k10, QStringLiteral("10k"));
    if (small.isEmpty() || big.isEmpty())
        return 3;
    vlBenchCommon::print("folder-10k-vs-1k-first-rows-ratio",
                         big.value(QStringLiteral("folder10k-first-rows-ms"))
                             / std::max(1.0, small.value(QStringLiteral("folder1k-first-rows-ms"))));
    vlBenchCommon::print("folder-10k-vs-1k-rss-ratio",
                         big.value(QStringLiteral("folder10k-peak-rss-mb"))
                             / std::max(1.0, small.value(QStringLiteral("folder1k-peak-rss-mb"))));
    return 0;
}
