/*
 * Redo and undo each ask the scene to show a part of the original picture again.
 */
#include "editor/vlCropCommand.h"

#include "editor/vlCanvasScene.h"

#include <QCoreApplication>

vlCropCommand::vlCropCommand(vlCanvasScene *scene, const QRect &before, const QRect &cut)
    : QUndoCommand(QCoreApplication::translate("vlCavas", "crop"))
    , m_scene(scene)
    , m_before(before)
    , m_cut(cut)
{
}

void vlCropCommand::redo()
{
    // The cut is in the before-part's pixels, so it is moved by that part's corner: before at
    // (100,50) with a cut at (10,20) shows the original from (110,70).
    m_scene->showOriginalPart(m_cut.translated(m_before.topLeft()), m_cut.topLeft());
}

void vlCropCommand::undo()
{
    m_scene->showOriginalPart(m_before, -m_cut.topLeft());
}
