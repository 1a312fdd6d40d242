#pragma once

#include <QByteArrayView>
#include <QDateTime>

#include <optional>

// How long a reply's "Retry-After" asks the client to wait: delta-seconds or
// an HTTP date. A date is counted from the reply's own "Date" (the server's
// clock against the server's clock), so a client whose clock is off still
// waits what was asked; without a readable "Date" it is counted from `now`.
class vlRetryAfter
{
public:
    // Milliseconds from the reply's arrival; none when the header is absent or
    // unreadable. A moment already past asks for no wait.
    static std::optional<qint64> waitMs(QByteArrayView retryAfter, QByteArrayView replyDate,
                                        const QDateTime &now);
};
