#pragma once

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

class vlFileNode;

// Which photos of a long list hold a decoded thumbnail, and how many bytes
// they take together. Past its budget it drops the thumbnails of the photos
// farthest from sight; a dropped one is decoded again when it comes near.
class vlThumbnailBudget
{
public:
    static constexpr qint64 DefaultBudget = 64 * 1024 * 1024;

    explicit vlThumbnailBudget(qint64 budgetBytes = DefaultBudget);

    void setBudget(qint64 bytes) { m_budget = bytes; }
    qint64 budget() const { return m_budget; }
    qint64 bytes() const { return m_bytes; }
    int size() const { return int(m_entries.size()); }
    bool contains(vlFileNode *node) const { return m_entries.contains(node); }

    // The photo now holds a thumbnail of `bytes` (counted once per photo).
    void add(vlFileNode *node, qint64 bytes);
    // Forgets every photo without touching them (they are about to go).
    void clear();
    // While over budget, drops the thumbnails farthest by `distance` (rows
    // from sight); photos at distance 0 are in sight and always kept.
    // Returns how many were dropped.
    int trim(const std::function<int(vlFileNode *)> &distance);

private:
    struct Entry
    {
        QPointer<vlFileNode> node;
        qint64 bytes = 0;
    };
    QHash<vlFileNode *, Entry> m_entries;
    qint64 m_bytes = 0;
    qint64 m_budget;
};
