#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Helpers shared by the benchmarks.
class vlBenchCommon
{
public:
    // The middle value (the mean of the two middle ones for an even count).
    static double median(QList<double> values);
    // Prints one figure as `name: value` and flushes.
    static void print(const char *name, double value, int decimals = 2);
    // Peak resident memory of this process in KiB (VmHWM), -1 when unknown.
    static long peakRssKb();
    // Starts the peak over from the memory held now (Linux's clear_refs), so
    // a figure counts the program's work and not the test photos the
    // benchmark made before it; false when the kernel does not allow it.
    static bool resetPeakRss();
    // Processor time (user and system, all threads) a process has used so
    // far, in seconds: this one when `pid` is 0; -1 when unknown.
    static double cpuSeconds(qint64 pid = 0);
    // Runs the event loop, as the program's own does, until `done` holds.
    // QTest::qWait sleeps between its passes, so a run driven by network
    // replies would be measured with those sleeps in it.
    static void waitUntil(const std::function<bool()> &done);
    // `count` 12 MP camera-like JPEGs with EXIF (quality 90) in `dir`, named
    // IMG_<firstNumber + i>.JPG, content seeded from seedBase + i; made on all cores.
    static QStringList makeCameraPhotos(const QString &dir, int count, int firstNumber, int seedBase);
};
