#include "widgets/vlClickLabel.h"

#include <QMouseEvent>

vlClickLabel::vlClickLabel(QWidget *parent)
    : QLabel(parent)
{
}

void vlClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (isEnabled() && event->button() == Qt::LeftButton) {
        emit Clicked();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
