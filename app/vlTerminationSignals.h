#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread, so that a
// session logout or a kill closes the window the orderly way (the upload log is
// saved) instead of ending the process on the spot.
class vlTerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Call first thing in main(), before any thread starts: the three signals
    // are held (blocked) until a vlTerminationSignals exists, so one that comes
    // while the program starts waits for it instead of ending the process.
    static void holdUntilHandled();

    // Installs the handlers, then lets held signals through; they reach the
    // event loop as sig_terminate.
    explicit vlTerminationSignals(QObject *parent = nullptr);
    ~vlTerminationSignals() override;

signals:
    void sig_terminate(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
