#include "widgets/vlWindowDrag.h"

#include <QMouseEvent>
#include <QWidget>

void vlWindowDrag::press(QWidget *window, QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressGlobal = event->globalPosition().toPoint();
    // Relative to the window's outer position, which is what move() sets.
    m_pressOffset = window ? m_pressGlobal - window->pos() : event->position().toPoint();
}

void vlWindowDrag::move(QWidget *window, QMouseEvent *event) const
{
    if (!window || !m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    window->move(event->globalPosition().toPoint() - m_pressOffset);
}
