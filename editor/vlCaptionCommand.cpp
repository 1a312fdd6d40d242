#include "editor/vlCaptionCommand.h"

#include "editor/vlCanvasScene.h"
#include "editor/vlTextItem.h"

#include <QCoreApplication>

vlCaptionCommand::vlCaptionCommand(vlCanvasScene *scene, vlTextItem *item, const Caption &before,
                                   const Caption &after)
    : QUndoCommand(QCoreApplication::translate("vlCavas", "text change"))
    , m_scene(scene)
    , m_item(item)
    , m_before(before)
    , m_after(after)
{
}

vlCaptionCommand::Caption vlCaptionCommand::captionOf(const vlTextItem *item)
{
    return {item->toPlainText(), item->font(), item->defaultTextColor()};
}

void vlCaptionCommand::redo()
{
    apply(m_after);
}

void vlCaptionCommand::undo()
{
    apply(m_before);
}

void vlCaptionCommand::apply(const Caption &caption)
{
    // The text's size changes its centre, about which it is scaled and
    // turned: its place on the photo is taken first and given back after.
    const vlOverlayState state = m_scene->overlayState(m_item);
    m_item->setPlainText(caption.text);
    m_item->setFont(caption.font);
    m_item->setDefaultTextColor(caption.colour);
    m_scene->setOverlayState(m_item, state);
}
