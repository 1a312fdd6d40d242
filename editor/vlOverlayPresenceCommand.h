#pragma once

#include "editor/vlHeldPixels.h"
#include "editor/vlOverlayState.h"

#include <QList>
#include <QUndoCommand>

class QGraphicsItem;
class vlCanvasScene;

// Overlays put on the photo or deleted from it, as an undoable step. While
// this step has taken them out of the scene (an addition undone, a deletion
// done) it owns them; dropped from the history in that state, it deletes them.
// Their pixels then count toward the history's budget.
class vlOverlayPresenceCommand : public QUndoCommand, public vlHeldPixels
{
public:
    // `adding`: the items are new and go into the scene (set up as they are
    // to appear); otherwise they are in the scene and leave it.
    vlOverlayPresenceCommand(vlCanvasScene *scene, const QList<QGraphicsItem *> &items, bool adding);
    ~vlOverlayPresenceCommand() override;

    void redo() override;
    void undo() override;

    qint64 heldBytes() const override;
    void release() override;

private:
    bool ownsItems() const { return m_adding != m_done; }
    void put();
    void take();

    vlCanvasScene *m_scene;
    QList<QGraphicsItem *> m_items;
    QList<vlOverlayState> m_states; // where they stood when they left
    bool m_adding;
    bool m_done = false;
};
