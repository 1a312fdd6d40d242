/*
 * Reads Retry-After as plain digits or as an HTTP date and returns the wait in milliseconds, never
 * more than k_longestSeconds.
 */
#include "upload/vlRetryAfter.h"

#include "upload/vlHttpDate.h"

#include <algorithm>

namespace {

// Longer than any wait the run would sit out; keeps the sums from overflowing.
constexpr qint64 k_longestSeconds = qint64(10) * 365 * 24 * 3600;

} // namespace

std::optional<qint64> vlRetryAfter::waitMs(QByteArrayView retryAfter, QByteArrayView replyDate,
                                           const QDateTime &now)
{
    retryAfter = retryAfter.trimmed();
    if (retryAfter.isEmpty())
        return std::nullopt;
    if (std::all_of(retryAfter.begin(), retryAfter.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        qint64 seconds = 0;
        for (char c : retryAfter) {
            // Capping after each digit keeps seconds * 10 in range however long the string is;
            // "120" gives 120 seconds, returned as 120000.
            seconds = std::min(k_longestSeconds, seconds * 10 + (c - '0'));
        }
        return seconds * 1000;
    }
    const std::optional<QDateTime> until = vlHttpDate::parse(retryAfter, now);
    if (!until)
        return std::nullopt;
    const std::optional<QDateTime> sent = vlHttpDate::parse(replyDate, now);
    const qint64 ms = (sent ? *sent : now).msecsTo(*until);
    // A Date 30 seconds before the Retry-After moment gives 30000; a moment earlier than the Date
    // gives 0.
    return std::clamp<qint64>(ms, 0, k_longestSeconds * 1000);
}
