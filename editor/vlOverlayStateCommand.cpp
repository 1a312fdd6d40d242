/*
 * Applies and reverts overlay placements through the scene's setOverlayState. redo sets each
 * change's after state, and undo sets its before state. Successive steps of one kind on one
 * overlay fold into one.
 */
#include "editor/vlOverlayStateCommand.h"

#include "editor/vlCanvasScene.h"

#include <QCoreApplication>

vlOverlayStateCommand::vlOverlayStateCommand(vlCanvasScene *scene, const QList<Change> &changes, Kind kind)
    : QUndoCommand(kind == Move         ? QCoreApplication::translate("vlCavas", "move")
                       : kind == Resize ? QCoreApplication::translate("vlCavas", "resize")
                                        : QCoreApplication::translate("vlCavas", "turn"))
    , m_scene(scene)
    , m_changes(changes)
    , m_kind(kind)
{
}

bool vlOverlayStateCommand::mergeWith(const QUndoCommand *other)
{
    // QUndoStack calls this only for a command of the same id, and never for id -1, so Move steps
    // never merge.
    const auto *next = static_cast<const vlOverlayStateCommand *>(other);
    if (m_changes.size() != 1 || next->m_changes.size() != 1
        || next->m_changes.first().item != m_changes.first().item)
        return false;
    // The first step keeps its own before and takes the latest after. A resize from 100 to 110 and
    // then to 120 undoes straight back to 100.
    m_changes.first().after = next->m_changes.first().after;
    return true;
}

void vlOverlayStateCommand::redo()
{
    for (const Change &c : std::as_const(m_changes))
        m_scene->setOverlayState(c.item, c.after);
}

void vlOverlayStateCommand::undo()
{
    for (const Change &c : std::as_const(m_changes))
        m_scene->setOverlayState(c.item, c.before);
}
