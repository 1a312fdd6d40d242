/*
 * Holds logind and desktop-portal inhibitors over D-Bus while a run uploads, and turns logind's
 * PrepareForSleep into sig_sleeping and sig_awake. setHolding() starts asynchronous Inhibit calls
 * and releases whatever is held. The replies arrive later in lambdas, which keep a result only if
 * the generation counters still match. A run that gets sig_sleeping calls letSleep(), or
 * m_delayLimit calls it after LongestDelayMs. On wake-up the delay lock is taken again. Nothing
 * here blocks on the bus.
 */
#include "app/vlSleepGuard.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString k_logind = QStringLiteral("org.freedesktop.login1");
const QString k_logindPath = QStringLiteral("/org/freedesktop/login1");
const QString k_logindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString k_portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString k_portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// The portal's flags: Suspend (4) and Idle (8).
constexpr uint kPortalSuspendAndIdle = 4 | 8;

} // namespace

vlSleepGuard::vlSleepGuard(const QDBusConnection &system, const QDBusConnection &session, QObject *parent)
    : QObject(parent)
    , m_system(system)
    , m_session(session)
{
    // The timer runs once per sleep. If the run never calls letSleep(), the timeout drops the
    // delay lock so the sleep is not held past logind's limit.
    m_delayLimit.setSingleShot(true);
    m_delayLimit.setInterval(LongestDelayMs);
    connect(&m_delayLimit, &QTimer::timeout, this, &vlSleepGuard::letSleep);
    // Without a system bus there is no subscription, so sig_sleeping and sig_awake are never
    // emitted.
    if (m_system.isConnected())
        m_system.connect(k_logind, k_logindPath, k_logindManager, QStringLiteral("PrepareForSleep"), this,
                         SLOT(onPrepareForSleep(bool)));
}

vlSleepGuard::~vlSleepGuard()
{
    // The locks are released when the guard is destroyed, even if the caller never set holding to
    // false.
    setHolding(false);
}

QString vlSleepGuard::why()
{
    return QCoreApplication::translate("vlSleepGuard", "Uploading photos");
}

void vlSleepGuard::setHolding(bool holding)
{
    if (holding == m_holding)
        return;
    m_holding = holding;
    // Bumping the counter makes every reply still in flight stale. For example, setHolding(true)
    // sends its calls with generation 1, then setHolding(false) raises it to 2, so those replies
    // are dropped when they arrive.
    ++m_generation;
    if (holding) {
        takeLocks(true);
        inhibitPortal();
        return;
    }
    // The timer is stopped first, so a late timeout cannot run letSleep() on locks that are
    // already gone.
    m_delayLimit.stop();
    m_idleLock.reset();
    m_sleepDelay.reset();
    releasePortal();
}

void vlSleepGuard::takeLocks(bool withIdle)
{
    if (withIdle)
        inhibit(QStringLiteral("idle"), QStringLiteral("block"), &m_idleLock);
    inhibit(QStringLiteral("sleep"), QStringLiteral("delay"), &m_sleepDelay);
}

void vlSleepGuard::inhibit(const QString &what, const QString &mode,
                           std::optional<QDBusUnixFileDescriptor> *slot)
{
    if (!m_system.isConnected())
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(k_logind, k_logindPath, k_logindManager, QStringLiteral("Inhibit"));
    // These are logind's Inhibit arguments in order: what, who, why and mode. The reply is a file
    // descriptor, and the lock lasts as long as that descriptor stays open.
    call << what << QString::fromLatin1(Who) << why() << mode;
    // The watcher is a child of this object and deletes itself after its reply. If the guard goes
    // first, the pending callback goes with it.
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, slot, generation = m_generation, delays = m_delayGeneration](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
                // Dropped (and so closed) when holding ended meanwhile, or, for
                // the delay lock, when the run let the machine sleep before
                // logind's answer came: a lock taken then would hold the sleep up.
                if (!reply.isValid() || generation != m_generation || !m_holding)
                    return;
                // The pointer to the slot tells which lock this reply is for, so only the delay
                // lock is checked against m_delayGeneration.
                if (slot == &m_sleepDelay && delays != m_delayGeneration)
                    return;
                *slot = reply.value();
            });
}

void vlSleepGuard::inhibitPortal()
{
    if (!m_session.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        k_portal, k_portalPath, QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    // The portal arguments are an empty parent-window handle, the flags and an options map that
    // carries the reason text.
    call << QString() << kPortalSuspendAndIdle << QVariantMap {{QStringLiteral("reason"), why()}};
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation = m_generation](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (!reply.isValid())
                    return;
                // The path is stored before the staleness check so that releasePortal() can close
                // this request.
                m_portalRequest = reply.value().path();
                // Holding ended before the answer came: the inhibition goes at once.
                if (generation != m_generation || !m_holding)
                    releasePortal();
            });
}

void vlSleepGuard::releasePortal()
{
    if (m_portalRequest.isEmpty() || !m_session.isConnected())
        return;
    // The exchange empties m_portalRequest before the Close call, so a second release sends
    // nothing.
    m_session.asyncCall(QDBusMessage::createMethodCall(k_portal, std::exchange(m_portalRequest, QString()),
                                                       QStringLiteral("org.freedesktop.portal.Request"),
                                                       QStringLiteral("Close")));
}

void vlSleepGuard::onPrepareForSleep(bool sleeping)
{
    if (sleeping) {
        if (!m_holding)
            return;
        // This records that the run heard of the sleep, so the matching wake-up is passed on to
        // it.
        m_sleptDuringRun = true;
        m_delayLimit.start();
        emit sig_sleeping();
        return;
    }
    // Awake. The run may have let its locks go for the sleep (a pause does):
    // it is told all the same, so it can go on.
    m_delayLimit.stop();
    // A wake-up from a sleep that began while nothing was held is swallowed.
    if (!std::exchange(m_sleptDuringRun, false))
        return;
    // Only the delay lock is taken again, because the idle lock is never released for a sleep.
    // After a letSleep() the delay lock is gone, and this restores it.
    if (m_holding && !m_sleepDelay)
        takeLocks(false);
    emit sig_awake();
}

void vlSleepGuard::letSleep()
{
    m_delayLimit.stop();
    // A delay Inhibit reply still in flight now has an older delay generation and is dropped, so
    // it cannot hold up the sleep that was just allowed.
    ++m_delayGeneration;
    m_sleepDelay.reset();
}
