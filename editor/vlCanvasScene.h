#pragma once

#include "editor/vlOverlayState.h"

#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointF>

class QUndoCommand;
class QUndoStack;
class vlBaseItem;
class vlCanvasView;
class vlCavas;
class vlImageItem;

// The editor's scene: the photo centred on the origin and the overlays above
// it. Zoom and turns change item transforms only; a crop and the final
// composition are the only things that touch pixels. Overlays stay over the
// same photo pixel through zoom changes, turns and crops, so the composed
// picture is what the screen shows. Every change the user makes (a turn, a
// crop, an overlay added, moved, resized, turned or deleted) goes through the
// undo stack when one is set.
class vlCanvasScene : public QGraphicsScene
{
public:
    explicit vlCanvasScene(QObject *parent = nullptr);

    void setView(vlCanvasView *view) { m_view = view; }
    vlCanvasView *view() const { return m_view; }
    void setEditor(vlCavas *editor) { m_editor = editor; }
    void setUndoStack(QUndoStack *stack);
    // Runs the change: through the undo stack, or at once without one.
    void push(QUndoCommand *command);

    // Removes every item and installs the photo. A null image is refused (false):
    // there is nothing to edit, and nothing is removed.
    bool setPhoto(const QImage &image);
    vlImageItem *photoItem() const { return m_photo; }
    // Whether the loading picture stands in for a photo still to come.
    void setLoadingShown(bool shown);
    bool hasPhoto() const { return m_photo != nullptr; }

    // Scale factors of the photo; overlays keep their size and place relative to it.
    void setZoom(double sx, double sy);
    // Turns the photo to an absolute angle; the overlays turn with it, about
    // the photo's centre, keeping their place on the photo.
    void setAngle(int angle);
    // A turn by `delta` degrees, then the editor's zoom text again.
    void turnBy(int delta);
    double photoScaleX() const;
    double photoScaleY() const;
    int photoAngle() const;

    // Replaces the photo's picture (a crop, or its undo): `shift` is where the
    // new picture's top-left pixel lay in the old one, so overlays keep their
    // place on what they cover. The zoom text is applied again.
    void replacePhotoImage(const QImage &image, const QPoint &shift);
    // Shows `part` of the picture the photo was installed with, sharing its
    // pixels (a crop, or its undo: nothing is copied); `shift` as above.
    void showOriginalPart(const QRect &part, const QPoint &shift);
    // The part of the installed picture the photo shows now.
    QRect shownPart() const { return m_part; }

    // The photo at full resolution, turned as shown, with every overlay drawn in
    // stacking order; null without a photo or when memory runs out.
    QImage composeImage() const;
    // Where an overlay's local origin lies on the composed picture, in its pixels.
    QPointF composedPosition(const QGraphicsItem *item) const;

    // An overlay's place on the photo, and putting it back there.
    vlOverlayState overlayState(const QGraphicsItem *item) const;
    void setOverlayState(QGraphicsItem *item, const vlOverlayState &state);
    // The overlays in the scene (every vlBaseItem but the photo).
    QList<QGraphicsItem *> overlays() const;

    void deleteSelected();
    // The first selected overlay, or null.
    vlBaseItem *selectedOverlay() const;
    QGraphicsItem *selectedOverlayItem() const;

    // --- crop ---------------------------------------------------------------
    void startCrop();
    void finishCrop(bool apply);
    bool isCropping() const;
    void setCropAspect(float f);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    // A drag of overlays becomes one undoable move.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    using Anchors = QList<QPair<QGraphicsItem *, vlOverlayState>>;
    Anchors anchorOverlays() const;
    void restoreOverlays(const Anchors &anchors, const QPointF &shift);
    void setSceneRectFor(double sx, double sy);
    void reapplyZoom();

    vlCanvasView *m_view = nullptr;
    vlCavas *m_editor = nullptr;
    vlImageItem *m_photo = nullptr;
    QImage m_original; // as installed; crops show parts of it
    QRect m_part; // the part of m_original shown
    QUndoStack *m_undo = nullptr;
    bool m_loadingShown = true;
    Anchors m_pressed; // the selected overlays where a press found them
};
