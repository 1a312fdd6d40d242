#pragma once

#include <QRect>
#include <QUndoCommand>

class vlCanvasScene;

// A crop as an undoable step, recorded as what it did: the part of the
// photo's original picture shown before it and the part of that kept. Redo
// and undo show parts of the original again (without copying its pixels),
// so a step holds no picture of its own and undo gives back every pixel;
// overlays keep their place on what they cover.
class vlCropCommand : public QUndoCommand
{
public:
    // `before`: the part of the original shown before the crop; `cut`: the
    // part kept, in the pixels of that part.
    vlCropCommand(vlCanvasScene *scene, const QRect &before, const QRect &cut);

    void redo() override;
    void undo() override;

private:
    vlCanvasScene *m_scene;
    QRect m_before;
    QRect m_cut;
};
