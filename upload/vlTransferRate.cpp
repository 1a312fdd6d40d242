/*
 * Keeps a running byte total and timestamped samples, dropping those older than the window, and
 * derives speed and time left from the samples still inside it.
 */
#include "upload/vlTransferRate.h"

#include <cmath>

vlTransferRate::vlTransferRate(qint64 windowMs)
    : m_windowMs(windowMs)
{
}

void vlTransferRate::start(qint64 nowMs)
{
    m_startMs = nowMs;
    m_total = 0;
    m_samples.clear();
}

void vlTransferRate::add(qint64 bytes, qint64 nowMs)
{
    m_total += bytes;
    m_samples.append({nowMs, bytes});
    while (!m_samples.isEmpty() && m_samples.constFirst().first <= nowMs - m_windowMs)
        m_samples.removeFirst();
}

std::optional<double> vlTransferRate::bytesPerSecond(qint64 nowMs) const
{
    if (m_total == 0)
        return std::nullopt;
    // E.g. window 5000, start 0, now 2000, samples (500, 1000) and (1500, 3000): from is 0, bytes
    // 4000, span 2000, so 2000 B/s.
    const qint64 from = std::max(m_startMs, nowMs - m_windowMs);
    qint64 bytes = 0;
    for (const auto &[time, count] : m_samples) {
        if (time > from)
            bytes += count;
    }
    // At least 1 ms, so a reading taken when now equals from cannot divide by zero.
    const qint64 span = std::max<qint64>(nowMs - from, 1);
    return double(bytes) * 1000.0 / double(span);
}

std::optional<qint64> vlTransferRate::secondsLeft(qint64 remainingBytes, qint64 nowMs) const
{
    const std::optional<double> rate = bytesPerSecond(nowMs);
    if (!rate || *rate <= 0.0)
        return std::nullopt;
    // Rounded up: 4500 bytes left at 2000 B/s gives 3 s.
    return qint64(std::ceil(double(remainingBytes) / *rate));
}

QString vlTransferRate::formatSpeed(double bytesPerSecond)
{
    if (bytesPerSecond >= 1e6)
        return QString::number(bytesPerSecond / 1e6, 'f', 1) + QStringLiteral(" MB/s");
    if (bytesPerSecond >= 1e3)
        return QString::number(qRound64(bytesPerSecond / 1e3)) + QStringLiteral(" KB/s");
    return QString::number(qRound64(bytesPerSecond)) + QStringLiteral(" B/s");
}

QString vlTransferRate::formatDuration(qint64 seconds)
{
    // E.g. 3723 s gives h 1, m 2, s 3, so "1:02:03".
    const qint64 h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(ss);
    return QStringLiteral("%1:%2").arg(m).arg(ss);
}
