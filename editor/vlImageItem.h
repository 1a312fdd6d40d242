#pragma once

#include "editor/vlBaseItem.h"

#include <QGraphicsItem>
#include <QImage>
#include <QObject>
#include <QRectF>

// A picture in the editor's scene: the photo itself or a sticker overlay. The
// photo's item also owns the crop frame (in its own pixels, before any turn):
// it draws it, lets the user move it and drag its edges with the chosen
// proportion kept, and finally cuts its image to it.
class vlImageItem : public QObject, public QGraphicsItem, public vlBaseItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // The smallest frame the user can drag, in photo pixels on its short side:
    // a frame dragged across itself would otherwise cut an empty picture.
    static constexpr double MinCropSide = 16.0;

    explicit vlImageItem(QGraphicsItem *parent = nullptr);

    void setImage(const QImage &image);
    // Loads a picture file (format from its content); an unreadable file leaves a null image.
    bool loadImage(const QString &path);
    QImage image() const { return m_image; }
    const QImage &imageRef() const { return m_image; }
    // The image size as shown: width and height swapped at a quarter or three-quarter turn.
    QSize orientedSize() const;

    // --- crop ---------------------------------------------------------------
    bool cropMode() const { return m_cropMode; }
    void setCropMode(bool on);
    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF &rect) { m_cropRect = rect; }
    double cropAspect() const { return m_cropAspect; }
    // The largest centred frame of proportion `f` (as seen on screen) inside 95 % of the photo.
    void setCropAspect(double f);
    // `r`'s size, shrunk into the photo with its own proportion if needed, centred.
    QRectF fitCropRect(const QRectF &r) const;
    // Cuts the image to the frame (rounded, kept inside the picture). False,
    // changing nothing, outside crop mode or for an empty frame.
    bool applyCrop();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Real-valued fitting of `size` into `box` (kept when strictly smaller in
    // both directions, else shrunk with its proportion, the dependent side
    // truncated; whole pixels).
    static QSizeF fitSizeF(const QSizeF &box, const QSizeF &size);

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool quarterTurned() const;
    // Which strips of the frame's catch area hold `p`; false outside it.
    bool hitFrame(const QPointF &p, bool *left, bool *right, bool *top, bool *bottom) const;
    // One mouse move of a drag; false when an edge would leave the photo or
    // the frame would become too small (the rest of the move is dropped).
    bool dragBy(double dx, double dy);

    QImage m_image;
    QRectF m_cropRect;
    bool m_cropMode = false;
    QPointF m_lastPos;
    bool m_dragging = false;
    bool m_leftGrabbed = false, m_rightGrabbed = false, m_topGrabbed = false, m_bottomGrabbed = false;
    double m_cropAspect = 1.0;
};
