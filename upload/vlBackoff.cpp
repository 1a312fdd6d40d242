/*
 * Computes retry waits from the try number and a random unit.
 */
#include "upload/vlBackoff.h"

#include <QRandomGenerator>

#include <algorithm>

qint64 vlBackoff::waitMs(int tryNumber, double unit)
{
    const int doublings = std::clamp(tryNumber - 2, 0, 16);
    // Try 4 gives 1000 << 2 = 4000 ms, and a unit of 0.25 makes it 3000 ms; from try 8 the 60 s
    // cap holds.
    const qint64 step = std::min<qint64>(LongestStepMs, qint64(1000) << doublings);
    const double factor = 0.5 + std::clamp(unit, 0.0, 1.0);
    return qint64(double(step) * factor);
}

qint64 vlBackoff::waitMs(int tryNumber)
{
    return waitMs(tryNumber, QRandomGenerator::global()->generateDouble());
}
