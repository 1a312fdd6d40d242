#pragma once

#include <QUndoCommand>

class vlCanvasScene;

// A quarter turn of the photo, with its overlays, as an undoable step.
class vlTurnCommand : public QUndoCommand
{
public:
    // `delta`: +90 clockwise, -90 counter-clockwise.
    vlTurnCommand(vlCanvasScene *scene, int delta);

    void redo() override;
    void undo() override;

private:
    vlCanvasScene *m_scene;
    int m_delta;
};
