#include "editor/vlCropCommand.h"

#include "editor/vlCanvasScene.h"

#include <QCoreApplication>

vlCropCommand::vlCropCommand(vlCanvasScene *scene, const QImage &before, const QRect &cut)
    : QUndoCommand(QCoreApplication::translate("vlCavas", "crop"))
    , m_scene(scene)
    , m_before(before)
    , m_cut(cut)
{
}

void vlCropCommand::redo()
{
    m_scene->replacePhotoImage(m_before.copy(m_cut), m_cut.topLeft());
}

void vlCropCommand::undo()
{
    m_scene->replacePhotoImage(m_before, -m_cut.topLeft());
}
