#pragma once

#include "editor/vlBaseItem.h"

#include <QGraphicsTextItem>

// A caption or date stamp over the photo; shown, selected and moved as a plain
// graphics text item, not editable in place.
class vlTextItem : public QGraphicsTextItem, public vlBaseItem
{
    Q_OBJECT
public:
    explicit vlTextItem(const QString &text, QGraphicsItem *parent = nullptr);
};
