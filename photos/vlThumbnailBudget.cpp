/*
 * Counts the thumbnail bytes held per photo in a hash keyed by node and, when the total passes the
 * budget, drops the thumbnails farthest from sight first.
 */
#include "photos/vlThumbnailBudget.h"

#include "photos/vlFileNode.h"

#include <algorithm>
#include <climits>

vlThumbnailBudget::vlThumbnailBudget(qint64 budgetBytes)
    : m_budget(budgetBytes)
{
}

void vlThumbnailBudget::add(vlFileNode *node, qint64 bytes)
{
    Entry &entry = m_entries[node];
    // A second add for the same photo replaces its count. Adding 300 bytes and then 500 raises the
    // total by 300 and then by 200, leaving 500.
    m_bytes += bytes - entry.bytes;
    entry.node = node;
    entry.bytes = bytes;
}

void vlThumbnailBudget::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

int vlThumbnailBudget::trim(const std::function<int(vlFileNode *)> &distance)
{
    if (m_bytes <= m_budget)
        return 0;
    struct Far
    {
        int distance;
        vlFileNode *key;
    };
    QList<Far> order;
    order.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        order.append({it->node ? distance(it->node) : INT_MAX, it.key()});
    std::sort(order.begin(), order.end(), [](const Far &a, const Far &b) { return a.distance > b.distance; });
    int dropped = 0;
    for (const Far &far : std::as_const(order)) {
        // The loop stops once the total is back under budget or it reaches photos in sight.
        if (m_bytes <= m_budget || far.distance <= 0)
            break;
        const Entry entry = m_entries.take(far.key);
        m_bytes -= entry.bytes;
        if (entry.node)
            entry.node->dropThumbnail();
        ++dropped;
    }
    return dropped;
}
