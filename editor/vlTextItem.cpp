#include "editor/vlTextItem.h"

vlTextItem::vlTextItem(const QString &text, QGraphicsItem *parent)
    : QGraphicsTextItem(text, parent)
    , vlBaseItem(this)
{
}
