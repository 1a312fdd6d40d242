#pragma once

#include "editor/vlBaseItem.h"
#include "editor/vlCropFrame.h"

#include <QGraphicsItem>
#include <QImage>
#include <QObject>
#include <QRectF>

// A picture in the editor's scene: the photo itself or a sticker overlay. The
// photo's item also owns the crop frame (vlCropFrame, in its own pixels before
// any turn): it draws it, passes the mouse to it, and finally cuts its image
// to it.
class vlImageItem : public QObject, public QGraphicsItem, public vlBaseItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // The smallest frame the user can drag, in photo pixels on its short side.
    static constexpr double MinCropSide = vlCropFrame::MinSide;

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
    QRectF cropRect() const { return m_frame.rect(); }
    void setCropRect(const QRectF &rect) { m_frame.setRect(rect); }
    double cropAspect() const { return m_frame.aspect(); }
    // The largest centred frame of proportion `f` (as seen on screen) inside 95 % of the photo.
    void setCropAspect(double f);
    // `r`'s size, shrunk into the photo with its own proportion if needed, centred.
    QRectF fitCropRect(const QRectF &r) const;
    // The part of the image the frame cuts (rounded, kept inside the
    // picture); empty outside crop mode or for an empty frame.
    QRect cropCut() const;
    // Cuts the image to cropCut() and leaves crop mode. False, changing
    // nothing, when that is empty.
    bool applyCrop();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static QSizeF fitSizeF(const QSizeF &box, const QSizeF &size) { return vlCropFrame::fitSizeF(box, size); }

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool quarterTurned() const;

    QImage m_image;
    bool m_cropMode = false;
    vlCropFrame m_frame;
};
