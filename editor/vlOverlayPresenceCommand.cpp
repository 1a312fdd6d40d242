#include "editor/vlOverlayPresenceCommand.h"

#include "editor/vlCanvasScene.h"
#include "editor/vlImageItem.h"

#include <QCoreApplication>
#include <QGraphicsItem>

vlOverlayPresenceCommand::vlOverlayPresenceCommand(vlCanvasScene *scene, const QList<QGraphicsItem *> &items,
                                                   bool adding)
    : QUndoCommand(adding ? QCoreApplication::translate("vlCavas", "add")
                          : QCoreApplication::translate("vlCavas", "delete"))
    , m_scene(scene)
    , m_items(items)
    , m_adding(adding)
{
}

vlOverlayPresenceCommand::~vlOverlayPresenceCommand()
{
    // The items are this step's while its last run took them out: an added
    // one undone, a deleted one not. Otherwise they are the scene's, or
    // another step's, and not touched.
    release();
}

qint64 vlOverlayPresenceCommand::heldBytes() const
{
    if (!ownsItems())
        return 0;
    qint64 bytes = 0;
    for (const QGraphicsItem *item : std::as_const(m_items)) {
        if (const auto *picture = dynamic_cast<const vlImageItem *>(item))
            bytes += picture->imageRef().sizeInBytes();
    }
    return bytes;
}

void vlOverlayPresenceCommand::release()
{
    if (ownsItems()) {
        for (QGraphicsItem *item : std::as_const(m_items)) {
            if (!item->scene())
                delete item;
        }
    }
    m_items.clear();
    m_states.clear();
}

void vlOverlayPresenceCommand::redo()
{
    if (m_adding)
        put();
    else
        take();
    m_done = true;
}

void vlOverlayPresenceCommand::undo()
{
    if (m_adding)
        take();
    else
        put();
    m_done = false;
}

void vlOverlayPresenceCommand::take()
{
    m_states.clear();
    for (QGraphicsItem *item : std::as_const(m_items)) {
        m_states.append(m_scene->overlayState(item));
        m_scene->removeItem(item);
    }
}

void vlOverlayPresenceCommand::put()
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_scene->addItem(m_items.at(i));
        // Back where it stood on the photo, at the zoom of now.
        if (i < m_states.size())
            m_scene->setOverlayState(m_items.at(i), m_states.at(i));
    }
}
