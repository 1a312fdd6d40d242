/*
 * Keeps thumbnail decoding on the rows the user can see. update() finds the rows in sight and
 * replaces the loader's pending requests with the thumbnails they need. The rows in sight come
 * first, then the margin rows, below before above at each distance. Each finished thumbnail
 * reports to thumbnailLoaded, which marks photos that gave no picture, charges the byte cache and
 * trims it by distance from the rows found at the last update().
 */
#include "photos/vlSightLoader.h"

#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"

#include <algorithm>
#include <climits>

vlSightLoader::vlSightLoader(vlFileList *list)
    : QObject(list)
    , m_list(list)
{
}

QPair<int, int> vlSightLoader::rowsInSight() const
{
    const int n = m_list->count();
    const int height = m_list->viewport()->height();
    if (n == 0 || height <= 0)
        return {-1, -1};
    auto rect = [this](int row) { return m_list->visualItemRect(m_list->item(row)); };
    // Rows are laid out top to bottom in row order: two binary searches find
    // the first row ending below the top edge and the first row starting
    // below the bottom edge.
    int lo = 0, hi = n;
    // Finds the first row whose bottom is at or below the viewport's top edge. With rows 100
    // pixels tall and row 3 spanning -20 to 79, first is 3.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (rect(mid).bottom() < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int first = lo;
    // This search starts from first, since the rows before it all end above the viewport.
    hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (rect(mid).top() < height)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The last row that starts above the bottom edge. With a height of 300 and rows 3 to 6
    // starting at -20, 80, 180 and 280, row 7 starts at 380, so last is 6.
    const int last = lo - 1;
    if (first >= n || last < first)
        return {-1, -1};
    return {first, last};
}

int vlSightLoader::margin() const
{
    const int inSight = m_sight.first < 0 ? 0 : m_sight.second - m_sight.first + 1;
    // At least 12 rows count as a screenful, so 5 rows in sight still give a margin of 24, and 30
    // rows give 60.
    return 2 * std::max(inSight, 12);
}

int vlSightLoader::distanceFromSight(int row) const
{
    // Before any sight is known, or for a negative row, the distance counts as far, so such
    // thumbnails are trimmed first.
    if (m_sight.first < 0 || row < 0)
        return INT_MAX / 2;
    if (row < m_sight.first)
        return m_sight.first - row;
    if (row > m_sight.second)
        return row - m_sight.second;
    return 0;
}

void vlSightLoader::watch(const QList<vlFileNode *> &nodes, vlViewMode mode)
{
    for (vlFileNode *node : nodes) {
        node->setViewMode(mode);
        // A name is text from the disk, never markup: escaped into a tool tip
        // that keeps it as it is, spaces included (as the item widgets do).
        if (const QString name = node->photoName(); !name.isEmpty())
            node->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(name.toHtmlEscaped()));
        connect(node, &vlFileNode::sig_thumbnailLoaded, this, &vlSightLoader::thumbnailLoaded);
    }
}

bool vlSightLoader::wantsThumbnail(vlFileNode *node) const
{
    // Skips photos already marked undecodable, still loading or already holding a thumbnail, so
    // none is requested twice.
    return node && !m_undecodable.contains(node) && !node->isLoading() && node->thumbnail().isNull();
}

void vlSightLoader::update()
{
    m_sight = rowsInSight();
    QList<vlFileNode *> wanted;
    if (m_sight.first >= 0) {
        for (int row = m_sight.first; row <= m_sight.second; ++row) {
            if (vlFileNode *node = m_list->node(row); wantsThumbnail(node))
                wanted.append(node);
        }
        // Below first: the way a user usually scrolls.
        const int n = m_list->count();
        // At distance d the row below is asked for before the row above, which keeps the list
        // ordered nearest first.
        for (int d = 1; d <= margin(); ++d) {
            if (const int below = m_sight.second + d; below < n) {
                if (vlFileNode *node = m_list->node(below); wantsThumbnail(node))
                    wanted.append(node);
            }
            if (const int above = m_sight.first - d; above >= 0) {
                if (vlFileNode *node = m_list->node(above); wantsThumbnail(node))
                    wanted.append(node);
            }
        }
    }
    m_list->threads()->loader()->replaceThumbnailRequests(wanted);
}

void vlSightLoader::clear()
{
    m_list->threads()->loader()->clearQueue();
    m_cache.clear();
    m_undecodable.clear();
    m_sight = {-1, -1};
}

void vlSightLoader::thumbnailLoaded(vlFileNode *node)
{
    const QImage thumbnail = node->thumbnail();
    // A null picture while the node is still loading is no final answer, so only a finished empty
    // result marks the photo.
    if (thumbnail.isNull()) {
        if (!node->isLoading())
            m_undecodable.insert(node);
        return;
    }
    m_cache.add(node, thumbnail.sizeInBytes());
    // Distances are measured from the sight saved by the last update(), so rows in sight, at
    // distance 0, are always kept.
    m_cache.trim([this](vlFileNode *held) { return distanceFromSight(m_list->row(held)); });
    // Repaints only this photo's item, not the whole viewport.
    m_list->viewport()->update(m_list->visualItemRect(node));
}
