#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The most bytes per second the storage transfers may send, shared by all of
// them: a bucket of send allowance that fills at the limit and holds a tenth
// of a second's worth, so that no burst goes past the limit by more than that.
// A transfer that finds it empty waits for sig_refilled, which comes from one
// timer on the thread the limit lives on: no transfer sleeps.
class vlBandwidthLimit : public QObject
{
    Q_OBJECT
public:
    explicit vlBandwidthLimit(QObject *parent = nullptr);

    // 0: no limit. A change takes effect on the next read of any transfer.
    void setBytesPerSecond(qint64 rate);
    qint64 bytesPerSecond() const { return m_rate; }

    // How many of `wanted` bytes may be sent now (all of them without a limit);
    // 0 means wait for sig_refilled.
    qint64 grant(qint64 wanted);

signals:
    // Allowance is there again for whoever found none.
    void sig_refilled();

private:
    void refill();
    qint64 capacity() const;

    qint64 m_rate = 0;
    double m_allowance = 0;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    QTimer m_wake;
};
