#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The crop frame over a photo, in the photo's own pixels (before any turn):
// its rectangle, the proportion kept while it is resized, and the drags that
// move it or pull its edges. The frame always stays inside the photo and never
// gets below MinSide on its short side; a drag that would take it further stops
// it there, so it can be brought flush with the photo's border. Edge drags keep
// the opposite edge where it is.
class vlCropFrame
{
public:
    // The smallest frame, in photo pixels on its short side: a frame dragged
    // across itself would otherwise cut an empty picture.
    static constexpr double MinSide = 16.0;

    // What a point of the frame's catch area holds: its edges (a corner holds
    // two) or, with no edge, the inside.
    struct Grip
    {
        bool left = false, right = false, top = false, bottom = false;
        bool edge() const { return left || right || top || bottom; }
    };

    void setBounds(const QSizeF &photo) { m_bounds = photo; }
    QSizeF bounds() const { return m_bounds; }

    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect) { m_rect = rect; }
    double aspect() const { return m_aspect; }

    // The largest centred frame of proportion `f` (width / height) inside 95 %
    // of `photo`, in whole pixels.
    static QRectF frameFor(const QSizeF &photo, double f);
    // Sets the proportion and the frame frameFor() gives for it.
    void setAspect(double f);
    // `r`'s size, shrunk into the photo with its own proportion if needed,
    // centred in the photo.
    QRectF fitted(const QRectF &r) const;

    // Whether `p` is in the frame's catch area (the frame grown by 5 pixels),
    // and which edges it holds.
    bool hit(const QPointF &p, Grip *grip) const;

    // A press at `p`: false outside the catch area. Otherwise the drag starts:
    // later moves are measured from here.
    bool press(const QPointF &p);
    // The pointer is at `p` now: the grabbed edges follow it (the proportion
    // kept), or the whole frame does when no edge was caught.
    void dragTo(const QPointF &p);
    void release();
    bool isDragging() const { return m_dragging; }
    Grip grip() const { return m_grip; }

    // Real-valued fitting of `size` into `box` (kept when strictly smaller in
    // both directions, else shrunk with its proportion, the dependent side
    // truncated; whole pixels).
    static QSizeF fitSizeF(const QSizeF &box, const QSizeF &size);

private:
    void resizeTo(double dx, double dy);

    QSizeF m_bounds;
    QRectF m_rect;
    double m_aspect = 1.0;
    bool m_dragging = false;
    Grip m_grip;
    QPointF m_pressPos;
    QRectF m_pressRect;
};
