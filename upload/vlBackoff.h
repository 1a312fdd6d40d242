#pragma once

#include <QtGlobal>

// When a failure that may pass is tried again: try n (the first is try 1)
// waits min(60, 2^(n-2)) seconds, spread by a random factor between 0.5 and
// 1.5 so that photos failed together do not come back together; a photo has
// at most MaxTries tries in one run.
class vlBackoff
{
public:
    static constexpr int MaxTries = 8;
    static constexpr qint64 LongestStepMs = 60 * 1000;

    // `unit` is a random number in [0, 1); tryNumber is at least 2.
    static qint64 waitMs(int tryNumber, double unit);
    // The same, drawn from the program's random generator.
    static qint64 waitMs(int tryNumber);
};
