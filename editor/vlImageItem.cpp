#include "editor/vlImageItem.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImageReader>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {
constexpr double kCatch = 5.0; // half the width of the strips that catch an edge
}

vlImageItem::vlImageItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , vlBaseItem(this)
{
    setZValue(nextZ());
}

void vlImageItem::setImage(const QImage &image)
{
    prepareGeometryChange();
    m_image = image;
    update();
}

bool vlImageItem::loadImage(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true); // a sticker is shown as its viewers show it
    setImage(reader.read());
    return !m_image.isNull();
}

bool vlImageItem::quarterTurned() const
{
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
    if (m_image.isNull())
        return QRectF(0, 0, 100, 100);
    return QRectF(0, 0, m_image.width(), m_image.height());
}

void vlImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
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
        QPen pen(QBrush(Qt::red), std::trunc(2.0 / m), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_cropRect);
    }
    painter->restore();
}

// --- crop ---------------------------------------------------------------------

QSizeF vlImageItem::fitSizeF(const QSizeF &box, const QSizeF &size)
{
    if (box.width() <= 0 || box.height() <= 0 || size.width() <= 0 || size.height() <= 0)
        return QSizeF(0, 0);
    if (size.width() < box.width() && size.height() < box.height())
        return QSizeF(std::round(size.width()), std::round(size.height()));
    const double a = size.width() / size.height();
    if (box.width() / box.height() > a)
        return QSizeF(std::trunc(box.height() * a), std::trunc(box.height()));
    return QSizeF(std::trunc(box.width()), std::trunc(box.width() / a));
}

void vlImageItem::setCropMode(bool on)
{
    m_cropMode = on;
    const QRectF b = boundingRect();
    m_cropRect = b.adjusted(b.width() / 10, b.height() / 10, -b.width() / 10, -b.height() / 10);
    m_dragging = false;
    m_leftGrabbed = m_rightGrabbed = m_topGrabbed = m_bottomGrabbed = false;
    setAcceptHoverEvents(on);
    if (!on)
        setCursor(Qt::ArrowCursor);
    update();
}

void vlImageItem::setCropAspect(double f)
{
    if (f <= 0)
        return;
    // The frame lives in the photo's unturned pixels: on a photo shown a
    // quarter turn round, the proportion seen on screen is the inverse.
    if (quarterTurned())
        f = 1.0 / f;
    const QRectF b = boundingRect();
    const double w = b.width(), h = b.height();
    const QSizeF s = fitSizeF(QSizeF(0.95 * w, 0.95 * h), QSizeF(0.95 * w, 0.95 * w / f));
    m_cropRect = QRectF((w - s.width()) / 2, (h - s.height()) / 2, s.width(), s.height());
    m_cropAspect = f;
    update();
}

QRectF vlImageItem::fitCropRect(const QRectF &r) const
{
    const QRectF b = boundingRect();
    const QSizeF s = fitSizeF(b.size(), r.size());
    return QRectF((b.width() - s.width()) / 2, (b.height() - s.height()) / 2, s.width(), s.height());
}

bool vlImageItem::applyCrop()
{
    if (!m_cropMode || m_image.isNull() || !(m_cropRect.width() > 0 && m_cropRect.height() > 0))
        return false;
    // Rounding can reach a pixel past the picture, which copy() would fill with black.
    const QRect r = m_cropRect.toRect().intersected(m_image.rect());
    if (r.isEmpty())
        return false;
    setImage(m_image.copy(r));
    m_cropMode = false;
    setAcceptHoverEvents(false);
    setCursor(Qt::ArrowCursor);
    return true;
}

bool vlImageItem::hitFrame(const QPointF &p, bool *left, bool *right, bool *top, bool *bottom) const
{
    const QRectF &c = m_cropRect;
    const QRectF catchArea = c.adjusted(-kCatch, -kCatch, kCatch, kCatch);
    // Borders count as inside.
    auto holds = [&p](const QRectF &r) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
    };
    if (!holds(catchArea))
        return false;
    *left = holds(QRectF(c.x() - kCatch, c.y(), 2 * kCatch, c.height()));
    *right = holds(QRectF(c.x() + c.width() - kCatch, c.y(), 2 * kCatch, c.height()));
    *top = holds(QRectF(c.x(), c.y() - kCatch, c.width(), 2 * kCatch));
    *bottom = holds(QRectF(c.x(), c.y() + c.height() - kCatch, c.width(), 2 * kCatch));
    return true;
}

void vlImageItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    bool l = false, r = false, t = false, b = false;
    if (!hitFrame(event->pos(), &l, &r, &t, &b)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    // The strips are in unturned pixels; the cursor follows what the screen shows.
    const bool turned = quarterTurned();
    if (l || r)
        setCursor(turned ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    else if (t || b)
        setCursor(turned ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    else
        setCursor(Qt::SizeAllCursor);
}

void vlImageItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    bool l = false, r = false, t = false, b = false;
    if (!m_cropMode || !hitFrame(event->pos(), &l, &r, &t, &b)) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    m_lastPos = event->pos();
    m_dragging = true;
    m_leftGrabbed = l;
    m_rightGrabbed = r;
    m_topGrabbed = t;
    m_bottomGrabbed = b;
    event->accept();
}

bool vlImageItem::dragBy(double dx, double dy)
{
    const QRectF b = boundingRect();
    const double a = m_cropAspect > 0 ? m_cropAspect : 1.0;
    // A frame narrower than the minimum on its short side is refused like an edge leaving the photo.
    auto resize = [this](double x, double y, double w, double h) {
        if (!(qMin(w, h) >= MinCropSide))
            return false;
        m_cropRect = fitCropRect(QRectF(x, y, w, h));
        return true;
    };
    QRectF &c = m_cropRect;
    bool edgeChanged = false;
    if (m_leftGrabbed) {
        if (c.x() + dx < 0)
            return false;
        const double w = c.width() - dx;
        if (!resize(c.x() + dx, c.y(), w, w / a))
            return false;
        edgeChanged = true;
    }
    if (m_rightGrabbed) {
        if (c.x() + c.width() + dx > b.right())
            return false;
        const double w = c.width() + dx;
        if (!resize(c.x(), c.y(), w, w / a))
            return false;
        edgeChanged = true;
    }
    if (m_topGrabbed) {
        if (c.y() + dy < 0)
            return false;
        const double h = c.height() - dy;
        if (!resize(c.x(), c.y() + dy, a * h, h))
            return false;
        edgeChanged = true;
    }
    if (m_bottomGrabbed) {
        if (c.y() + c.height() + dy > b.bottom())
            return false;
        const double h = c.height() + dy;
        if (!resize(c.x(), c.y(), a * h, h))
            return false;
        edgeChanged = true;
    }
    if (!edgeChanged) {
        // Moving the whole frame: never onto the photo's border.
        if (c.x() + dx > 0 && c.x() + c.width() + dx < b.right())
            c.moveLeft(c.x() + dx);
        if (c.y() + dy > 0 && c.y() + c.height() + dy < b.bottom())
            c.moveTop(c.y() + dy);
    }
    return true;
}

void vlImageItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_cropMode || !m_dragging) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    const QPointF pos = event->pos();
    const QRectF before = m_cropRect;
    // A refused move keeps the last position, so the next move measures from it.
    if (dragBy(pos.x() - m_lastPos.x(), pos.y() - m_lastPos.y()))
        m_lastPos = pos;
    const double pad = kCatch + 2.0 / qMax(0.01, qMin(itemScaleX(), itemScaleY()));
    update(before.united(m_cropRect).adjusted(-pad, -pad, pad, pad));
}

void vlImageItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_cropMode) {
        m_dragging = false;
        m_leftGrabbed = m_rightGrabbed = m_topGrabbed = m_bottomGrabbed = false;
    }
    QGraphicsItem::mouseReleaseEvent(event);
}
