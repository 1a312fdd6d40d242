#pragma once

#include "editor/vlOverlayState.h"

#include <QList>
#include <QUndoCommand>

class QGraphicsItem;
class vlCanvasScene;

// Overlays moved, resized or turned, as an undoable step. Steps of one kind on
// one overlay that follow each other (a size box run up click by click) merge
// into one.
class vlOverlayStateCommand : public QUndoCommand
{
public:
    struct Change
    {
        QGraphicsItem *item;
        vlOverlayState before;
        vlOverlayState after;
    };
    // What merges: steps with the same kind and overlay.
    enum Kind { Move = -1, Resize = 1, Rotate = 2 };

    vlOverlayStateCommand(vlCanvasScene *scene, const QList<Change> &changes, Kind kind = Move);

    int id() const override { return m_kind; }
    bool mergeWith(const QUndoCommand *other) override;
    void redo() override;
    void undo() override;

private:
    vlCanvasScene *m_scene;
    QList<Change> m_changes;
    Kind m_kind;
};
