/*
 * Redo turns the photo through the scene's turnBy by the step's delta, and undo turns it back by
 * the negative.
 */
#include "editor/vlTurnCommand.h"

#include "editor/vlCanvasScene.h"

#include <QCoreApplication>

vlTurnCommand::vlTurnCommand(vlCanvasScene *scene, int delta)
    : QUndoCommand(QCoreApplication::translate("vlCavas", "turn"))
    , m_scene(scene)
    , m_delta(delta)
{
}

void vlTurnCommand::redo()
{
    m_scene->turnBy(m_delta);
}

void vlTurnCommand::undo()
{
    m_scene->turnBy(-m_delta);
}
