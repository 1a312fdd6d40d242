/*
 * Static helpers for the benchmarks: they sort timings for a median, print one figure per line,
 * read this process's peak memory and processor time from Linux's /proc files, spin the Qt event
 * loop until a condition holds, and write camera-like test JPEGs on every core. The helpers share
 * no state, except that a peakRssKb reading taken after resetPeakRss counts from the reset.
 */
#include "vlBenchCommon.h"

#include "support/vlTestJpeg.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

// The list is taken by value, so sorting leaves the caller's copy as it was: {3, 1, 2} gives 2,
// and {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
double vlBenchCommon::median(QList<double> values)
{
    // With no values it returns 0 instead of reading from an empty list.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

void vlBenchCommon::print(const char *name, double value, int decimals)
{
    // The precision comes from `decimals`, so print("x", 3.14159, 2) writes "x: 3.14"; the flush
    // puts each figure out at once, before any later step can stop the run.
    std::printf("%s: %.*f\n", name, decimals, value);
    std::fflush(stdout);
}

long vlBenchCommon::peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The line reads like "VmHWM:   123456 kB": once the 6-character label is dropped and the
        // rest trimmed, the first space-separated piece is the number.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool vlBenchCommon::resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs is Linux's request to reset the peak; it counts as success only if
    // the file opens and the one byte is written.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

double vlBenchCommon::cpuSeconds(qint64 pid)
{
    QFile stat(pid == 0 ? QStringLiteral("/proc/self/stat") : QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command name, which may hold spaces, in brackets:
    // user and system time are the 12th and 13th of them.
    const QByteArray line = stat.readAll();
    // The last ')' is used, so a bracket inside the command name cannot end the name early; the 2
    // skipped characters are that bracket and the space after it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // The times are in clock ticks, e.g. 250 ticks at 100 ticks per second give 2.5 s.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

void vlBenchCommon::waitUntil(const std::function<bool()> &done)
{
    // If the condition already holds, no loop is started at all.
    if (done())
        return;
    QEventLoop loop;
    QTimer check;
    // The 1 ms timer checks the condition on each pass of the loop and quits it as soon as the
    // condition holds.
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start();
    loop.exec();
}

QStringList vlBenchCommon::makeCameraPhotos(const QString &dir, int count, int firstNumber, int seedBase)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(dir + QStringLiteral("/IMG_%1.JPG").arg(firstNumber + i));
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // Worker w makes photos w, w + workers, and so on; e.g. with 4 workers and 10 photos,
            // worker 1 makes 1, 5 and 9, so each file has exactly one writer.
            for (int i = int(w); i < count; i += int(workers)) {
                const vlTestJpeg::Exif exif {
                    QStringLiteral("Canon"), QStringLiteral("Canon EOS 600D"),
                    QStringLiteral("2012:07:%1 10:%2:00").arg(10 + i % 18).arg(i % 60)};
                vlTestJpeg::write(paths.at(i), vlTestJpeg::jpegWithExif(4000, 3000, exif, 90, seedBase + i));
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    return paths;
}
