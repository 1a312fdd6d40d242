/*
 * Formats milliseconds since 1970 as UTC text with millisecond precision, without QDateTime's
 * formatter, keeping each thread's date text until the day changes.
 */
#include "upload/vlUtcStamp.h"

#include <QDate>
#include <QDateTime>

#include <cstdio>
#include <limits>

QString vlUtcStamp::now()
{
    return of(QDateTime::currentMSecsSinceEpoch());
}

QString vlUtcStamp::of(qint64 msecsSinceEpoch)
{
    constexpr qint64 msPerDay = 24 * 3600 * 1000;
    qint64 day = msecsSinceEpoch / msPerDay;
    qint64 inDay = msecsSinceEpoch % msPerDay;
    // Rounds toward earlier days for times before 1970: -1 ms gives day -1 and inDay 86399999,
    // that is 1969-12-31T23:59:59.999Z.
    if (inDay < 0) {
        --day;
        inDay += msPerDay;
    }
    // The date changes once a day: its text is made once.
    thread_local qint64 cachedDay = std::numeric_limits<qint64>::min();
    // Per thread, so threads stamping at once never overwrite each other's cached date.
    thread_local char datePart[32];
    if (day != cachedDay) {
        const QDate date = QDate(1970, 1, 1).addDays(day);
        std::snprintf(datePart, sizeof datePart, "%04d-%02d-%02dT", date.year(), date.month(), date.day());
        cachedDay = day;
    }
    char text[64];
    // inDay 45296789 gives 12:34:56.789.
    const int n = std::snprintf(text, sizeof text, "%s%02d:%02d:%02d.%03dZ", datePart, int(inDay / 3600000),
                                int(inDay / 60000 % 60), int(inDay / 1000 % 60), int(inDay % 1000));
    return QString::fromLatin1(text, n);
}
