#pragma once

#include <QString>

// A moment as the journal stores it: "2026-12-17T23:56:51.123Z", what
// QDateTime's ISO format with milliseconds gives in UTC, made without it:
// every step carries one, and the general formatter costs a step's time
// several times over.
class vlUtcStamp
{
public:
    static QString now();
    // Milliseconds since 1970-01-01T00:00:00Z.
    static QString of(qint64 msecsSinceEpoch);
};
