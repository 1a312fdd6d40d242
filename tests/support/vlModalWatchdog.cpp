#include "vlModalWatchdog.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

vlModalWatchdog::vlModalWatchdog(int patienceMs, QObject *parent)
    : QObject(parent)
    , m_patienceMs(patienceMs)
{
    connect(&m_timer, &QTimer::timeout, this, &vlModalWatchdog::check);
    m_timer.start(20);
}

void vlModalWatchdog::check()
{
    QWidget *top = QApplication::activeModalWidget();
    if (!top || !top->isVisible()) {
        m_firing = false;
        m_top = nullptr;
        return;
    }
    if (top != m_top) {
        m_top = top;
        m_onTop.start();
    }
    if (!m_firing && m_onTop.elapsed() < m_patienceMs)
        return;
    // From here on every modal widget goes, down to the last: one left open
    // over another (a message box over its dialog) would keep the one below
    // from ever returning from exec().
    m_firing = true;
    qWarning("vlModalWatchdog: closing \"%s\", left open", qPrintable(top->objectName()));
    m_closed.append(top->objectName());
    QPointer<QWidget> guard(top);
    emit closing(top);
    if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
        dialog->reject();
    else if (guard)
        guard->close();
    // One that refuses to close is hidden, which ends its exec() all the same.
    if (guard && guard->isVisible())
        guard->hide();
}
