#pragma once

#include <QPoint>

#include <functional>

class QMouseEvent;
class QWidget;

// Moves a frameless window with the mouse. Once the pointer has gone past the
// drag distance (so a click stays a click), the window system is asked to move
// the window (QWindow::startSystemMove: the only way on Wayland, where a window
// cannot place itself); when it declines (no window manager, no pointer, the
// offscreen platform) every move puts the window's top-left corner at the
// pointer minus the offset the press had inside it. Shared by the tool panel
// and the dialogs' title bar.
class vlWindowDrag
{
public:
    void press(QWidget *window, QMouseEvent *event);
    void move(QWidget *window, QMouseEvent *event);

    QPoint pressPosition() const { return m_pressGlobal; }
    QPoint pressOffset() const { return m_pressOffset; }

    // Told of every request to the window system, with whether it took the
    // move over (for tests: a drag asks the window system first).
    using SystemMoveObserver = std::function<void(QWidget *window, bool granted)>;
    static void setSystemMoveObserver(SystemMoveObserver observer);

private:
    enum class State { Idle, Pressed, OwnMove };

    QPoint m_pressGlobal;
    QPoint m_pressOffset;
    State m_state = State::Idle;
};
