/*
 * Tracks a single drag from press to moves. Past the drag distance it asks the window system to
 * move the window once, and if that is declined it moves the window itself on each later move. The
 * observer is one static shared by every instance and is told of each request.
 */
#include "widgets/vlWindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

vlWindowDrag::SystemMoveObserver &observer()
{
    // Empty by default, and checked before each call.
    static vlWindowDrag::SystemMoveObserver o;
    return o;
}

} // namespace

void vlWindowDrag::setSystemMoveObserver(SystemMoveObserver o)
{
    observer() = std::move(o);
}

void vlWindowDrag::press(QWidget *window, QMouseEvent *event)
{
    // A press with any other button resets to Idle, so the moves after it do nothing.
    m_state = event->button() == Qt::LeftButton ? State::Pressed : State::Idle;
    m_pressGlobal = event->globalPosition().toPoint();
    // Relative to the window's outer position, which is what move() sets.
    m_pressOffset = window ? m_pressGlobal - window->pos() : event->position().toPoint();
}

void vlWindowDrag::move(QWidget *window, QMouseEvent *event)
{
    if (!window || m_state == State::Idle || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (m_state == State::Pressed) {
        if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        QWindow *handle = window->windowHandle();
        const bool granted = handle && handle->startSystemMove();
        if (observer())
            observer()(window, granted);
        if (granted) {
            // The window system follows the pointer until the button is released.
            m_state = State::Idle;
            return;
        }
        // In OwnMove, later moves skip both the distance check and the request.
        m_state = State::OwnMove;
    }
    window->move(global - m_pressOffset);
}
