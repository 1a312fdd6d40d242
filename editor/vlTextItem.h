#pragma once

#include "editor/vlBaseItem.h"

#include <QGraphicsTextItem>

// A caption or date stamp over the photo; shown, selected and moved as a plain
// graphics text item, not editable in place. A double click asks for the
// add-text dialog to change it.
class vlTextItem : public QGraphicsTextItem, public vlBaseItem
{
    Q_OBJECT
public:
    explicit vlTextItem(const QString &text, QGraphicsItem *parent = nullptr);

signals:
    void sig_editRequested(vlTextItem *item);

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
};
