#pragma once

#include <QCollator>

class QListWidget;

// The order of the selection dialog's rows: by name, ignoring letter case and
// following the locale, as a sorted folder listing gives them. Rows that come
// in batches, in the folder's own order, are inserted where their names go.
class vlNameOrder
{
public:
    vlNameOrder();

    // The row a photo named `name` goes to among the list's photos (after
    // those of an equal name).
    int rowFor(const QListWidget *list, const QString &name) const;

private:
    QCollator m_collator;
};
