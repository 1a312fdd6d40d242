#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a clean quit of the event loop, so the
// database is closed and a temporary data folder removed.
class vlTermSignal : public QObject
{
    Q_OBJECT

public:
    explicit vlTermSignal(QObject *parent = nullptr);
    ~vlTermSignal() override;

signals:
    void sig_terminate();

private:
    static void handler(int);
    static int s_fds[2];
    QSocketNotifier *m_notifier = nullptr;
};
