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
    explicit vlTerminationSignals(QObject *parent = nullptr);
    ~vlTerminationSignals() override;

signals:
    void sig_terminate(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
