/*
 * Finds where a photo goes in a list kept sorted by name, ignoring case and following the locale,
 * so rows arriving in batches can be inserted in place.
 */
#include "photos/vlNameOrder.h"

#include "photos/vlFileNode.h"

#include <QListWidget>

vlNameOrder::vlNameOrder()
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int vlNameOrder::rowFor(const QListWidget *list, const QString &name) const
{
    int low = 0;
    int high = list->count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const auto *photo = static_cast<const vlFileNode *>(list->item(mid));
        // Ties move right (<=), an upper-bound binary search, so photos with equal names keep
        // their arrival order.
        if (m_collator.compare(photo->displayName(), name) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}
