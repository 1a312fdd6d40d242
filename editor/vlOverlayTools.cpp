/*
 * Creates captions and stickers, opens the add-text dialog on a caption's double click, and turns
 * the size and angle boxes into undoable steps. place() makes each new overlay movable and
 * selectable and records the zoom it was placed at. It then pushes a presence step, whose put()
 * brings the item into the scene. Size and angle changes read the overlay's state before and after
 * and push a state step. showSelected() fills the boxes back from the overlay without their
 * signals firing.
 */
#include "editor/vlOverlayTools.h"

#include "editor/vlAddText.h"
#include "editor/vlBaseItem.h"
#include "editor/vlCanvasScene.h"
#include "editor/vlCaptionCommand.h"
#include "editor/vlImageItem.h"
#include "editor/vlOverlayPresenceCommand.h"
#include "editor/vlOverlayStateCommand.h"
#include "editor/vlTextItem.h"

#include <QCursor>
#include <QLabel>
#include <QSpinBox>

vlOverlayTools::vlOverlayTools(vlCanvasScene *scene, QWidget *dialogParent, QLabel *scaleLabel,
                               QSpinBox *scaleBox, QLabel *angleLabel, QSpinBox *angleBox, QObject *parent)
    : QObject(parent)
    , m_scene(scene)
    , m_dialogParent(dialogParent)
    , m_scaleLabel(scaleLabel)
    , m_scaleBox(scaleBox)
    , m_angleLabel(angleLabel)
    , m_angleBox(angleBox)
{
}

void vlOverlayTools::place(QGraphicsItem *item)
{
    item->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    item->setCursor(Qt::SizeAllCursor);
    // It starts at its own size on screen, whatever the zoom: a caption of 16
    // points reads as 16 points, and the saved picture keeps that proportion.
    vlBaseItem *base = asBaseItem(item);
    // placedScale stores the inverse of the photo's zoom at placement; at zoom 0.5 it is 2. Later
    // size percentages count from it.
    base->setItemScale(1.0, 1.0);
    base->setPlacedScale(1.0 / m_scene->photoScaleX());
    // Nothing here adds the item to the scene; the presence step does that in put().
    m_scene->push(new vlOverlayPresenceCommand(m_scene, {item}, true));
    m_scene->clearSelection();
    item->setSelected(true);
}

void vlOverlayTools::addText(const QString &text, const QFont &font, const QColor &colour)
{
    auto *item = new vlTextItem(text);
    item->setFont(font);
    item->setDefaultTextColor(colour);
    // Its top left sits at the scene origin.
    item->setPos(0, 0);
    item->setZValue(vlBaseItem::nextZ());
    // A double click on this caption opens the dialog on it.
    connect(item, &vlTextItem::sig_editRequested, this, &vlOverlayTools::editCaption);
    place(item);
}

bool vlOverlayTools::addSticker(const QString &path)
{
    auto *item = new vlImageItem;
    // An unreadable file never reaches the scene; the item is deleted here, and nothing is pushed.
    if (!item->loadImage(path)) {
        delete item;
        return false;
    }
    const QSize s = item->orientedSize();
    // For a 401 x 300 sticker the position is (-200, -150): integer halves put its middle on the
    // scene origin.
    item->setPos(-(s.width() / 2), -(s.height() / 2));
    place(item);
    return true;
}

void vlOverlayTools::editCaption(vlTextItem *caption)
{
    // Nothing happens for a caption that is no longer in this scene, or while a crop is under way.
    if (!caption || caption->scene() != m_scene || m_scene->isCropping())
        return;
    // The lambda keeps a copy of the caption as it was when the dialog opened, and each step it
    // pushes starts from that.
    const vlCaptionCommand::Caption before = vlCaptionCommand::captionOf(caption);
    vlAddText dialog(m_dialogParent);
    dialog.setCaption(before.text, before.font, before.colour);
    connect(&dialog, &vlAddText::sig_addText, this,
            [this, caption, before](const QString &text, const QFont &f, const QColor &color) {
                m_scene->push(new vlCaptionCommand(m_scene, caption, before, {text, f, color}));
            });
    // exec() returns when the dialog closes. The dialog is local, so it and its connection end
    // with this call.
    dialog.exec();
}

void vlOverlayTools::setSelectedAngle(int degrees)
{
    QGraphicsItem *item = m_scene->selectedOverlayItem();
    if (!item)
        return;
    // Turned about its own centre; the step records where that left it.
    const vlOverlayState before = m_scene->overlayState(item);
    asBaseItem(item)->setItemAngle(degrees);
    const vlOverlayState after = m_scene->overlayState(item);
    // Rotate steps on the same overlay merge, so a run of turns undoes in one.
    m_scene->push(new vlOverlayStateCommand(m_scene, {{item, before, after}}, vlOverlayStateCommand::Rotate));
}

void vlOverlayTools::setSelectedSize(int percent)
{
    // Sizes count against the size the overlay was placed at.
    QGraphicsItem *item = m_scene->selectedOverlayItem();
    if (!item)
        return;
    // Scaled about its own centre; the step records where that left it.
    vlBaseItem *base = asBaseItem(item);
    const vlOverlayState before = m_scene->overlayState(item);
    // At 150 % of an overlay placed at zoom 0.5 (placedScale 2), s is 1.5 x 2 = 3. Under a photo
    // zoom still at 0.5, the item's scale is 1.5.
    const double s = percent / 100.0 * base->placedScale();
    base->setItemScale(s * m_scene->photoScaleX(), s * m_scene->photoScaleY());
    const vlOverlayState after = m_scene->overlayState(item);
    m_scene->push(new vlOverlayStateCommand(m_scene, {{item, before, after}}, vlOverlayStateCommand::Resize));
}

void vlOverlayTools::showSelected()
{
    vlBaseItem *overlay = m_scene->selectedOverlay();
    for (QWidget *w : {static_cast<QWidget *>(m_scaleLabel), static_cast<QWidget *>(m_scaleBox),
                       static_cast<QWidget *>(m_angleLabel), static_cast<QWidget *>(m_angleBox)})
        w->setVisible(overlay != nullptr);
    if (!overlay)
        return;
    // Setting the boxes then emits no valueChanged, so filling them starts no change of its own.
    const QSignalBlocker blockScale(m_scaleBox);
    const QSignalBlocker blockAngle(m_angleBox);
    // This reverses setSelectedSize: an item scale of 1.5 at zoom 0.5 gives 3, and divided by
    // placedScale 2 gives 150 %.
    const double relative = overlay->itemScaleX() / m_scene->photoScaleX();
    m_scaleBox->setValue(qRound(relative / overlay->placedScale() * 100.0));
    int angle = overlay->itemAngle();
    // Angles fold into -180 to 180: 270 shows as -90, and -200 as 160.
    if (angle > 180)
        angle -= 360;
    else if (angle < -180)
        angle += 360;
    m_angleBox->setValue(angle);
}
