/*
 * Drags a window by a handle widget: press records where in the window the grab happened, and move
 * keeps that point under the cursor.
 */
#include "ui/vlWindowDrag.h"

#include <QMouseEvent>
#include <QWidget>

void vlWindowDrag::press(QWidget *handle, QWidget *window, QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressGlobal = event->globalPosition().toPoint();
    const QPoint local = event->position().toPoint();
    // The offset is in window coordinates when the handle is inside the window: a press at (10,5)
    // on a handle placed at (0,30) gives (10,35).
    m_pressOffset = (window && window != handle && window->isAncestorOf(handle))
                        ? handle->mapTo(window, local)
                        : local;
}

void vlWindowDrag::move(QWidget *window, QMouseEvent *event) const
{
    if (!window || !m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    window->move(event->globalPosition().toPoint() - m_pressOffset);
}
