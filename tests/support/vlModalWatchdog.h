#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

// Closes modal widgets that nobody answers, so that a failed step cannot leave
// its test waiting in a dialog's exec() until the test program is killed. Once
// one modal widget has stayed on top for `patienceMs`, the watchdog closes
// whatever modal widget is on top (rejecting dialogs), one after the other,
// until none is left; then it waits again. It stops with its own destruction.
class vlModalWatchdog : public QObject
{
    Q_OBJECT
public:
    explicit vlModalWatchdog(int patienceMs, QObject *parent = nullptr);

    // The object names of the modal widgets it closed, in order.
    QStringList closed() const { return m_closed; }

signals:
    // Just before a modal widget left open is closed.
    void closing(QWidget *modal);

private:
    void check();

    QTimer m_timer;
    int m_patienceMs;
    QPointer<QWidget> m_top;
    QElapsedTimer m_onTop;
    bool m_firing = false;
    QStringList m_closed;
};
