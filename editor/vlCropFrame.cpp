/*
 * Holds the geometry of the crop frame: fitting sizes into boxes, placing the default frame for a
 * proportion, testing a point against 5-pixel edge strips, and turning a press, drags and a
 * release into a moved or resized rectangle. press() records the pointer and the rectangle at that
 * moment, and dragTo() always works from those two, never from the current rectangle; release()
 * clears the grip.
 */
#include "editor/vlCropFrame.h"

#include <QtGlobal>

#include <cmath>

namespace {
constexpr double kCatch = 5.0; // half the width of the strips that catch an edge
} // namespace

QSizeF vlCropFrame::fitSizeF(const QSizeF &box, const QSizeF &size)
{
    // An empty or negative size on either side gives an empty result instead of a division by
    // zero.
    if (box.width() <= 0 || box.height() <= 0 || size.width() <= 0 || size.height() <= 0)
        return QSizeF(0, 0);
    if (size.width() < box.width() && size.height() < box.height())
        return QSizeF(std::round(size.width()), std::round(size.height()));
    const double a = size.width() / size.height();
    // The box is wider than the size's proportion, so its height limits: box 200x100 and size
    // 400x400 give a = 1 and 100x100.
    if (box.width() / box.height() > a)
        return QSizeF(std::trunc(box.height() * a), std::trunc(box.height()));
    return QSizeF(std::trunc(box.width()), std::trunc(box.width() / a));
}

QRectF vlCropFrame::frameFor(const QSizeF &photo, double f)
{
    const double w = photo.width(), h = photo.height();
    // A non-positive proportion gives an empty frame.
    if (f <= 0)
        return QRectF();
    // The frame wants the full 95 % width at height w / f, then is shrunk into 95 % of the photo:
    // photo 1000x800 with f = 1 asks 950x950, fits to 760x760, placed at (120,20).
    const QSizeF s = fitSizeF(QSizeF(0.95 * w, 0.95 * h), QSizeF(0.95 * w, 0.95 * w / f));
    return QRectF((w - s.width()) / 2, (h - s.height()) / 2, s.width(), s.height());
}

void vlCropFrame::setAspect(double f)
{
    // A non-positive proportion leaves both the frame and the proportion as they were.
    if (f <= 0)
        return;
    m_rect = frameFor(m_bounds, f);
    m_aspect = f;
}

QRectF vlCropFrame::fitted(const QRectF &r) const
{
    const QSizeF s = fitSizeF(m_bounds, r.size());
    // Centred in the photo, not kept at r's own position.
    return QRectF((m_bounds.width() - s.width()) / 2, (m_bounds.height() - s.height()) / 2, s.width(),
                  s.height());
}

bool vlCropFrame::hit(const QPointF &p, Grip *grip) const
{
    const QRectF &c = m_rect;
    // Borders count as inside.
    auto holds = [&p](const QRectF &r) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
    };
    // A point outside the grown rectangle hits nothing and leaves *grip untouched.
    if (!holds(c.adjusted(-kCatch, -kCatch, kCatch, kCatch)))
        return false;
    // Each strip runs only the edge's length, so a point in the grown area's outer corners falls
    // in no strip and counts as the inside, which moves the frame.
    grip->left = holds(QRectF(c.x() - kCatch, c.y(), 2 * kCatch, c.height()));
    grip->right = holds(QRectF(c.x() + c.width() - kCatch, c.y(), 2 * kCatch, c.height()));
    grip->top = holds(QRectF(c.x(), c.y() - kCatch, c.width(), 2 * kCatch));
    grip->bottom = holds(QRectF(c.x(), c.y() + c.height() - kCatch, c.width(), 2 * kCatch));
    return true;
}

bool vlCropFrame::press(const QPointF &p)
{
    Grip grip;
    if (!hit(p, &grip))
        return false;
    // The grip caught here holds for the whole drag.
    m_grip = grip;
    m_pressPos = p;
    m_pressRect = m_rect;
    m_dragging = true;
    return true;
}

void vlCropFrame::release()
{
    m_dragging = false;
    m_grip = Grip();
}

void vlCropFrame::dragTo(const QPointF &p)
{
    if (!m_dragging)
        return;
    // Measured from the press, so a pointer that went past a limit and comes
    // back takes the frame along only once it is over it again.
    const double dx = p.x() - m_pressPos.x();
    const double dy = p.y() - m_pressPos.y();
    if (m_grip.edge()) {
        resizeTo(dx, dy);
        return;
    }
    const QRectF &r = m_pressRect;
    // A move keeps the size and clamps the corner inside the photo; the qMax keeps the limit at 0
    // when the frame is larger than the photo.
    const double x = qBound(0.0, r.x() + dx, qMax(0.0, m_bounds.width() - r.width()));
    const double y = qBound(0.0, r.y() + dy, qMax(0.0, m_bounds.height() - r.height()));
    m_rect = QRectF(x, y, r.width(), r.height());
}

void vlCropFrame::resizeTo(double dx, double dy)
{
    const QRectF &r = m_pressRect;
    // A proportion of zero or below is treated as square.
    const double a = m_aspect > 0 ? m_aspect : 1.0;
    const bool horizontal = m_grip.left || m_grip.right;
    const bool vertical = m_grip.top || m_grip.bottom;
    // byHeight turns the vertical pull into a width through the proportion, so both pulls compare
    // in one unit.
    const double byWidth = m_grip.left ? r.width() - dx : r.width() + dx;
    const double byHeight = (m_grip.top ? r.height() - dy : r.height() + dy) * a;
    double w = r.width();
    // A square frame 100 wide pulled by its bottom-right corner with dx = 30, dy = 10: byWidth
    // 130, byHeight 110; 30 >= 10, so width 130.
    if (horizontal && vertical) // a corner follows the stronger pull
        w = std::abs(byWidth - r.width()) >= std::abs(byHeight - r.width()) ? byWidth : byHeight;
    else
        w = horizontal ? byWidth : byHeight;
    double h = w / a;

    // Not below the minimum on the short side...
    if (a >= 1 && h < MinSide) {
        // The short side is the height when a >= 1 and the width otherwise; the long side follows
        // from the proportion.
        h = MinSide;
        w = h * a;
    } else if (a < 1 && w < MinSide) {
        w = MinSide;
        h = w / a;
    }
    // ...and never past the photo: the edges held fixed stay, the others stop at the border.
    const double maxW = m_grip.left ? r.right()
        : m_grip.right              ? m_bounds.width() - r.left()
                                    : m_bounds.width();
    // A caught left or top edge may reach the photo's border while the opposite edge stays, so its
    // room ends at that edge; with neither side of a direction caught the frame grows about its
    // centre and may use the whole extent.
    const double maxH = m_grip.top ? r.bottom()
        : m_grip.bottom            ? m_bounds.height() - r.top()
                                   : m_bounds.height();
    // Width is capped first, then height; the height cap can shrink the width again, so both caps
    // hold at the end.
    if (w > maxW) {
        w = maxW;
        h = w / a;
    }
    if (h > maxH) {
        h = maxH;
        w = h * a;
    }

    // A left grip keeps the right edge where it was, any other keeps the left; with no horizontal
    // grip the frame stays centred on its old centre, clamped inside the photo.
    double x = m_grip.left ? r.right() - w : r.left();
    if (!horizontal)
        x = qBound(0.0, r.center().x() - w / 2, qMax(0.0, m_bounds.width() - w));
    double y = m_grip.top ? r.bottom() - h : r.top();
    if (!vertical)
        y = qBound(0.0, r.center().y() - h / 2, qMax(0.0, m_bounds.height() - h));
    m_rect = QRectF(x, y, w, h);
}
