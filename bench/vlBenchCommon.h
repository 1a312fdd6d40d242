#pragma once

#include <QString>
#include <QStringList>

// Helpers shared by the benchmarks.
class vlBenchCommon
{
public:
    // Prints one figure as `name: value` and flushes.
    static void print(const char *name, double value, int decimals = 2);
    // Peak resident memory of this process in KiB (VmHWM), -1 when unknown.
    static long peakRssKb();
    // Starts the peak over from the memory held now (Linux's clear_refs), so
    // a figure counts the program's work and not the test photos the
    // benchmark made before it; false when the kernel does not allow it.
    static bool resetPeakRss();
    // `count` 12 MP camera-like JPEGs with EXIF (quality 90) in `dir`, named
    // IMG_<firstNumber + i>.JPG, content seeded from seedBase + i; made on all cores.
    static QStringList makeCameraPhotos(const QString &dir, int count, int firstNumber, int seedBase);
};
