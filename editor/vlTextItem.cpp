/*
 * Turns a left-button double click on a caption into sig_editRequested; other buttons keep
 * QGraphicsTextItem's default handling.
 */
#include "editor/vlTextItem.h"

#include <QGraphicsSceneMouseEvent>

vlTextItem::vlTextItem(const QString &text, QGraphicsItem *parent)
    : QGraphicsTextItem(text, parent)
    , vlBaseItem(this)
{
}

void vlTextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsTextItem::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    emit sig_editRequested(this);
}
