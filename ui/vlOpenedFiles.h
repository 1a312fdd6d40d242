#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class vlMainWnd;

// Files the program is asked to open (its command line, or a later start's,
// handed over): added to the photo list as a drop is (the same photo check, the
// same 500-photo limit), the ones not taken named in one message. While an
// upload run or a dialog keeps the list from changing, they wait for its end.
class vlOpenedFiles : public QObject
{
    Q_OBJECT
public:
    explicit vlOpenedFiles(vlMainWnd *window);

    void open(const QStringList &paths);
    bool isWaiting() const { return !m_pending.isEmpty(); }

signals:
    // Once the files are in, before the ones not taken are named.
    void sig_added(int taken, const QStringList &notTaken);

private:
    void tryNow();

    vlMainWnd *m_window;
    QStringList m_pending;
    QTimer m_retry;
};
