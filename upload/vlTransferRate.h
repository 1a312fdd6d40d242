#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Speed and time left of a run, from the bytes the transfers move as they go
// (each transfer's progress), so a large photo on a slow line shows the
// line's speed all along instead of nothing between answers: the speed is
// the bytes moved over the last few seconds, the time left the bytes still
// to send at that speed. Times are milliseconds of one clock.
class vlTransferRate
{
public:
    static constexpr qint64 DefaultWindowMs = 5000;

    explicit vlTransferRate(qint64 windowMs = DefaultWindowMs);

    void start(qint64 nowMs);
    void add(qint64 bytes, qint64 nowMs);
    qint64 total() const { return m_total; }
    // Bytes per second over the window (or since the start when that is
    // shorter); nothing before the first bytes.
    std::optional<double> bytesPerSecond(qint64 nowMs) const;
    std::optional<qint64> secondsLeft(qint64 remainingBytes, qint64 nowMs) const;

    // "1.2 MB/s", "350 KB/s", "900 B/s" (1 KB = 1000 B, as network speeds are told).
    static QString formatSpeed(double bytesPerSecond);
    // "0:42", "12:05", "1:02:03".
    static QString formatDuration(qint64 seconds);

private:
    qint64 m_windowMs;
    qint64 m_startMs = 0;
    qint64 m_total = 0;
    QList<QPair<qint64, qint64>> m_samples; // (time, bytes)
};
