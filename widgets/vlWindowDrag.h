#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moves a frameless window with the mouse: the press remembers where inside the
// window it happened, and every move puts the window's top-left corner at the
// pointer minus that offset. Shared by the tool panel and the dialogs' title bar.
class vlWindowDrag
{
public:
    void press(QWidget *window, QMouseEvent *event);
    void move(QWidget *window, QMouseEvent *event) const;

    QPoint pressPosition() const { return m_pressGlobal; }
    QPoint pressOffset() const { return m_pressOffset; }

private:
    QPoint m_pressGlobal;
    QPoint m_pressOffset;
    bool m_pressed = false;
};
