#pragma once

#include <QImage>
#include <QRect>
#include <QUndoCommand>

class vlCanvasScene;

// A crop as an undoable step: the picture before it is kept, so undo gives
// back every pixel; overlays keep their place on what they cover.
class vlCropCommand : public QUndoCommand
{
public:
    // `before`: the photo's picture; `cut`: the part kept, in its pixels.
    vlCropCommand(vlCanvasScene *scene, const QImage &before, const QRect &cut);

    void redo() override;
    void undo() override;

private:
    vlCanvasScene *m_scene;
    QImage m_before;
    QRect m_cut;
};
