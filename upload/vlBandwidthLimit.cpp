#include "upload/vlBandwidthLimit.h"

#include <algorithm>

namespace {

// How often a waiting transfer is woken: often enough that the link never
// idles for long, seldom enough to cost nothing.
constexpr int kWakeMs = 20;
// The least a wait gathers before the transfers are woken: fewer bytes than a
// network packet would only make more reads.
constexpr qint64 kSmallestGrant = 1460;

} // namespace

vlBandwidthLimit::vlBandwidthLimit(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_wake.setInterval(kWakeMs);
    connect(&m_wake, &QTimer::timeout, this, [this] {
        refill();
        if (m_rate == 0 || m_allowance >= double(std::min(kSmallestGrant, capacity()))) {
            m_wake.stop();
            emit sig_refilled();
        }
    });
}

qint64 vlBandwidthLimit::capacity() const
{
    return std::max<qint64>(m_rate / 10, 1);
}

void vlBandwidthLimit::setBytesPerSecond(qint64 rate)
{
    rate = std::max<qint64>(rate, 0);
    if (rate == m_rate)
        return;
    m_rate = rate;
    // A new limit starts from an empty bucket: the old one's allowance is not
    // spent at the new rate's burst.
    m_allowance = 0;
    m_lastMs = m_clock.elapsed();
    // Whoever waits looks again: without a limit at once, with one soon.
    if (m_rate == 0)
        emit sig_refilled();
    else if (!m_wake.isActive())
        m_wake.start();
}

void vlBandwidthLimit::refill()
{
    const qint64 now = m_clock.elapsed();
    m_allowance
        = std::min(double(capacity()), m_allowance + double(now - m_lastMs) * double(m_rate) / 1000.0);
    m_lastMs = now;
}

qint64 vlBandwidthLimit::grant(qint64 wanted)
{
    if (m_rate == 0 || wanted <= 0)
        return std::max<qint64>(wanted, 0);
    refill();
    const qint64 given = std::min(wanted, qint64(m_allowance));
    m_allowance -= double(given);
    if (given == 0 && !m_wake.isActive())
        m_wake.start();
    return given;
}
