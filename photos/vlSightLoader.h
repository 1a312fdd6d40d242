#pragma once

#include "photos/vlThumbnailBudget.h"
#include "photos/vlViewMode.h"

#include <QList>
#include <QObject>
#include <QSet>

class vlFileList;
class vlFileNode;

// Decodes the thumbnails of a long photo list by what is in sight: the rows
// in the viewport first, then a margin of rows around them (the nearest
// first); rows farther away are not decoded at all. Decoded thumbnails are
// kept in a cache bounded in bytes. The list calls update() whenever what is
// in sight may have changed (scrolling, layout, rows added).
class vlSightLoader : public QObject
{
    Q_OBJECT
public:
    explicit vlSightLoader(vlFileList *list);

    vlThumbnailBudget *cache() { return &m_cache; }

    // Rows in sight, first and last; (-1, -1) when none.
    QPair<int, int> rowsInSight() const;
    // Rows on each side of those in sight that are decoded too: two screenfuls.
    int margin() const;

    // Photos the list just added: given the view mode and their name's tool
    // tip; their thumbnails report back here.
    void watch(const QList<vlFileNode *> &nodes, vlViewMode mode);
    // Asks the loader for the photos in sight and in the margin that lack a
    // thumbnail, nearest first; every other pending thumbnail request goes.
    void update();
    // Before the list lets all its photos go.
    void clear();

    // Rows between `row` and those in sight, 0 for a row in sight.
    int distanceFromSight(int row) const;

private:
    void thumbnailLoaded(vlFileNode *node);
    bool wantsThumbnail(vlFileNode *node) const;

    vlFileList *m_list;
    vlThumbnailBudget m_cache;
    // Photos whose file gave no picture: not asked for again.
    QSet<vlFileNode *> m_undecodable;
    QPair<int, int> m_sight {-1, -1};
};
