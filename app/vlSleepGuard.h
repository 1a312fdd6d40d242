#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QTimer>

#include <optional>

// Keeps the machine awake while photos go up, and lets a sleep the user asks
// for come cleanly. While held: logind's block inhibitor for "idle" (no sleep
// of the machine's own accord), the desktop portal's inhibition of Suspend and
// Idle where a portal answers, and logind's delay inhibitor for "sleep", which
// gives the run a moment when the lid closes: PrepareForSleep(true) becomes
// sig_sleeping, whose receiver cuts the transfers, writes the journal and
// calls letSleep() (or the lock goes after LongestDelayMs anyway);
// PrepareForSleep(false) becomes sig_awake, and the locks are taken again
// while the run holds them. Without a bus, logind or a portal the missing part does nothing.
//
// The locks are logind's file descriptors and the portal's request: released
// the moment holding ends, and by the kernel and the bus when the program
// goes, however it goes. Calls are never waited for.
class vlSleepGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *Who = "Velmora";
    // Past this a delay lock goes whatever the run is doing: logind waits at
    // most InhibitDelayMaxSec, 5 s by default.
    static constexpr int LongestDelayMs = 3000;

    explicit vlSleepGuard(const QDBusConnection &system = QDBusConnection::systemBus(),
                          const QDBusConnection &session = QDBusConnection::sessionBus(),
                          QObject *parent = nullptr);
    ~vlSleepGuard() override;

    void setHolding(bool holding);
    bool isHolding() const { return m_holding; }
    // The run is ready for the sleep: the delay lock goes, so the machine sleeps now.
    void letSleep();

signals:
    void sig_sleeping();
    void sig_awake();

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    void takeLocks(bool withIdle);
    void inhibit(const QString &what, const QString &mode, std::optional<QDBusUnixFileDescriptor> *slot);
    void inhibitPortal();
    void releasePortal();
    static QString why();

    QDBusConnection m_system;
    QDBusConnection m_session;
    bool m_holding = false;
    // A sleep came while a run held the locks: the wake-up is the run's to hear.
    bool m_sleptDuringRun = false;
    // Answers to calls made before the last release are dropped, not kept.
    quint64 m_generation = 0;
    // The same for the delay lock alone: a sleep let go drops its late answer.
    quint64 m_delayGeneration = 0;
    std::optional<QDBusUnixFileDescriptor> m_idleLock;
    std::optional<QDBusUnixFileDescriptor> m_sleepDelay;
    QString m_portalRequest;
    QTimer m_delayLimit;
};
