#pragma once

#include <QGraphicsScene>
#include <QImage>
#include <QPointF>

class vlBaseItem;
class vlCanvasView;
class vlCavas;
class vlImageItem;

// The editor's scene: the photo centred on the origin and the overlays above
// it. Zoom and turns change item transforms only; a crop and the final
// composition are the only things that touch pixels. Overlays stay over the
// same photo pixel through zoom changes and crops, so the composed picture is
// what the screen shows.
class vlCanvasScene : public QGraphicsScene
{
public:
    explicit vlCanvasScene(QObject *parent = nullptr);

    void setView(vlCanvasView *view) { m_view = view; }
    vlCanvasView *view() const { return m_view; }
    void setEditor(vlCavas *editor) { m_editor = editor; }

    // Removes every item and installs the photo. A null image is refused (false):
    // there is nothing to edit, and nothing is removed.
    bool setPhoto(const QImage &image);
    vlImageItem *photoItem() const { return m_photo; }
    // Whether the loading picture stands in for a photo still to come.
    void setLoadingShown(bool shown);
    bool hasPhoto() const { return m_photo != nullptr; }

    // Scale factors of the photo; overlays keep their size and place relative to it.
    void setZoom(double sx, double sy);
    // Turns the photo and every overlay to an absolute angle (each about its own centre).
    void setAngle(int angle);
    double photoScaleX() const;
    double photoScaleY() const;
    int photoAngle() const;

    // The photo at full resolution, turned as shown, with every overlay drawn in
    // stacking order; null without a photo or when memory runs out.
    QImage composeImage() const;
    // Where an overlay's local origin lies on the composed picture, in its pixels.
    QPointF composedPosition(const QGraphicsItem *item) const;

    void deleteSelected();
    // The first selected overlay, or null.
    vlBaseItem *selectedOverlay() const;

    // --- crop ---------------------------------------------------------------
    void startCrop();
    void finishCrop(bool apply);
    bool isCropping() const;
    void setCropAspect(float f);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    struct Anchor
    {
        QGraphicsItem *item;
        vlBaseItem *base;
        QPointF onPhoto; // the overlay's local origin in the photo's own pixels
        double relX, relY; // the overlay's scale relative to the photo's
    };
    QList<Anchor> anchorOverlays() const;
    void restoreOverlays(const QList<Anchor> &anchors, const QPointF &shift);
    void setSceneRectFor(double sx, double sy);

    vlCanvasView *m_view = nullptr;
    vlCavas *m_editor = nullptr;
    vlImageItem *m_photo = nullptr;
    bool m_loadingShown = true;
};
