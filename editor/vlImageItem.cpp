/*
 * Shows a picture as a scene item and, for the photo, runs the crop. setCropMode resets a
 * vlCropFrame to the picture's bounds, inset by a tenth on each side. Hover and mouse events pass
 * to the frame, which picks a grip and drags it. paint draws the frame over the image, and
 * applyCrop cuts the image to cropCut() and leaves crop mode. The frame works in the image's
 * unturned pixels, so quarterTurned() lets the proportion and the cursors follow what the screen
 * shows. The angle and scale it reads come from vlBaseItem.
 */
#include "editor/vlImageItem.h"

#include "imaging/vlImageDecoder.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

vlImageItem::vlImageItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , vlBaseItem(this)
{
    setZValue(nextZ());
}

void vlImageItem::setImage(const QImage &image)
{
    // boundingRect() follows the image's size, so the scene must hear of the change before the
    // image is swapped, or it keeps the old bounds.
    prepareGeometryChange();
    m_image = image;
    update();
}

bool vlImageItem::loadImage(const QString &path)
{
    // Read with the same checks as photos, standing upright by its EXIF
    // orientation as its viewers show it.
    setImage(decodeImageFullSize(path));
    // A failed read still replaces the old image with a null one.
    return !m_image.isNull();
}

bool vlImageItem::quarterTurned() const
{
    // Only these four angles count as a quarter turn; 0, 180 and -180 keep width and height as
    // they are.
    const int a = itemAngle();
    return a == 90 || a == -90 || a == 270 || a == -270;
}

QSize vlImageItem::orientedSize() const
{
    const QSize s = m_image.size();
    return quarterTurned() ? s.transposed() : s;
}

QRectF vlImageItem::boundingRect() const
{
    // Without an image the item still has a 100 by 100 area to select and draw into.
    if (m_image.isNull())
        return QRectF(0, 0, 100, 100);
    return QRectF(0, 0, m_image.width(), m_image.height());
}

void vlImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    // The cosmetic pen keeps the selection outline one screen pixel wide whatever the item's
    // scale.
    if (isSelected()) {
        QPen pen(Qt::red);
        pen.setCosmetic(true);
        pen.setWidth(1);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect());
    }
    if (!m_image.isNull())
        painter->drawImage(QPointF(0, 0), m_image);
    if (m_cropMode) {
        // About two screen pixels wide at any zoom and any turn.
        const double m = qMax(itemScaleX(), itemScaleY());
        // At scale 0.5 the width is trunc(4) = 4 item pixels, two on screen; at scale 1.5 it is
        // trunc(1.33) = 1. Above scale 2 it truncates to 0, which QPainter draws as a one-pixel
        // cosmetic line.
        QPen pen(QBrush(Qt::red), std::trunc(2.0 / m), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_frame.rect());
    }
    painter->restore();
}

// --- crop ---------------------------------------------------------------------

void vlImageItem::setCropMode(bool on)
{
    // Turning crop mode on or off both rebuild the frame: any drag is dropped, and the frame is
    // inset a tenth. A 1000 x 800 picture gets the frame (100, 80, 800, 640).
    m_cropMode = on;
    const QRectF b = boundingRect();
    m_frame.release();
    m_frame.setBounds(b.size());
    m_frame.setRect(b.adjusted(b.width() / 10, b.height() / 10, -b.width() / 10, -b.height() / 10));
    // Hover events, and so the grip cursors, come only in crop mode.
    setAcceptHoverEvents(on);
    if (!on)
        setCursor(Qt::ArrowCursor);
    update();
}

void vlImageItem::setCropAspect(double f)
{
    // A zero or negative proportion changes nothing. On a quarter-turned photo, 1.5 asked for
    // becomes 0.667 in unturned pixels.
    if (f <= 0)
        return;
    // The frame lives in the photo's unturned pixels: on a photo shown a
    // quarter turn round, the proportion seen on screen is the inverse.
    if (quarterTurned())
        f = 1.0 / f;
    // setAspect works against these bounds, so they are taken from the image as it is now.
    m_frame.setBounds(boundingRect().size());
    m_frame.setAspect(f);
    update();
}

QRectF vlImageItem::fitCropRect(const QRectF &r) const
{
    // A separate frame, so fitting leaves m_frame as it is.
    vlCropFrame frame;
    frame.setBounds(boundingRect().size());
    return frame.fitted(r);
}

QRect vlImageItem::cropCut() const
{
    const QRectF c = m_frame.rect();
    if (!m_cropMode || m_image.isNull() || !(c.width() > 0 && c.height() > 0))
        return QRect();
    // Rounding can reach a pixel past the picture, which copy() would fill with black.
    return c.toRect().intersected(m_image.rect());
}

bool vlImageItem::applyCrop()
{
    const QRect r = cropCut();
    if (r.isEmpty())
        return false;
    // After the cut, the item's origin holds what stood at the cut's top left, and boundingRect()
    // shrinks to the cut's size.
    setImage(m_image.copy(r));
    // Leaves crop mode without setCropMode(false), which would rebuild a frame over the cropped
    // picture.
    m_cropMode = false;
    setAcceptHoverEvents(false);
    setCursor(Qt::ArrowCursor);
    return true;
}

void vlImageItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    vlCropFrame::Grip grip;
    if (!m_frame.hit(event->pos(), &grip)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    // The strips are in unturned pixels; the cursor follows what the screen shows.
    const bool turned = quarterTurned();
    // On a photo turned 90 degrees, a left or right strip lies across the screen, so it gets the
    // up-down cursor.
    if (grip.left || grip.right)
        setCursor(turned ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    else if (grip.top || grip.bottom)
        setCursor(turned ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    else
        setCursor(Qt::SizeAllCursor);
}

void vlImageItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Outside crop mode, or off the frame, the press goes to the default handling of selection and
    // moving.
    if (!m_cropMode || !m_frame.press(event->pos())) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    // Accepting the press makes this item the mouse grabber, so the moves and the release that
    // follow come here.
    event->accept();
}

void vlImageItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_cropMode || !m_frame.isDragging()) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    const QRectF before = m_frame.rect();
    m_frame.dragTo(event->pos());
    // The pad is five units plus two screen pixels in item units, for the frame's pen. At scale
    // 0.5 that is 5 + 4 = 9. The 0.01 floor keeps a near-zero scale from blowing it up.
    const double pad = 5.0 + 2.0 / qMax(0.01, qMin(itemScaleX(), itemScaleY()));
    update(before.united(m_frame.rect()).adjusted(-pad, -pad, pad, pad));
}

void vlImageItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_cropMode)
        m_frame.release();
    QGraphicsItem::mouseReleaseEvent(event);
}
