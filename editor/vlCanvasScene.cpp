/*
 * A graphics scene with one photo item centred on the origin and overlays, meaning any item with a
 * vlBaseItem part other than the photo. An overlay is described by a vlOverlayState: its position
 * in photo coordinates, its scale relative to the photo's, and its angle. Zoom, turn and crop
 * record these anchors, change the photo, then restore them, so overlays stay over the same photo
 * pixels. Edits go through push, onto the undo stack when one is set. A press records the states
 * of the selected overlays, and the release pushes one command for those that changed.
 * composeImage draws photo and overlays at photo resolution.
 */
#include "editor/vlCanvasScene.h"

#include "editor/vlBaseItem.h"
#include "editor/vlCanvasView.h"
#include "editor/vlCavas.h"
#include "editor/vlCropCommand.h"
#include "editor/vlImageItem.h"
#include "editor/vlOverlayPresenceCommand.h"
#include "editor/vlOverlayStateCommand.h"
#include "editor/vlTextItem.h"
#include "widgets/vlSkinPicture.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A part of `whole` that reads its pixels (read only: a write copies them
// first) and keeps them alive while it lives, so a crop costs no picture.
QImage sharedPart(const QImage &whole, const QRect &r)
{
    // The whole rectangle is the image itself, with its pixels shared.
    if (r == whole.rect())
        return whole;
    // At depths below 8 bits a row's start need not fall on a byte, so such parts are copied.
    if (whole.depth() % 8 != 0)
        return whole.copy(r);
    // Address of the part's top-left pixel: y rows of the full stride plus x pixels, e.g. 32-bit,
    // 24000 bytes per line and (10, 5) give 5 * 24000 + 40.
    const uchar *first = whole.constBits() + qsizetype(r.y()) * whole.bytesPerLine()
        + qsizetype(r.x()) * (whole.depth() / 8);
    // A heap copy of `whole` shares its pixels and keeps them referenced; the cleanup function
    // deletes it when the part is destroyed. Each row still advances by whole's stride.
    auto *owner = new QImage(whole);
    return QImage(
        first, r.width(), r.height(), whole.bytesPerLine(), whole.format(),
        [](void *image) { delete static_cast<QImage *>(image); }, owner);
}

} // namespace

vlCanvasScene::vlCanvasScene(QObject *parent)
    : QGraphicsScene(parent)
{
}

bool vlCanvasScene::setPhoto(const QImage &image)
{
    if (image.isNull())
        return false;
    // Removes every earlier item, the old photo and overlays included.
    clear();
    m_original = image;
    m_part = image.rect();
    m_photo = new vlImageItem;
    m_photo->setImage(image);
    const QSize s = m_photo->orientedSize();
    // Integer halving puts the centre at the origin, e.g. 6001 wide gives a left edge of -3000.
    const QRectF r(-(s.width() / 2), -(s.height() / 2), s.width(), s.height());
    setSceneRect(r);
    m_photo->setPos(r.topLeft());
    addItem(m_photo);
    return true;
}

double vlCanvasScene::photoScaleX() const
{
    return m_photo ? m_photo->itemScaleX() : 1.0;
}

double vlCanvasScene::photoScaleY() const
{
    return m_photo ? m_photo->itemScaleY() : 1.0;
}

int vlCanvasScene::photoAngle() const
{
    return m_photo ? m_photo->itemAngle() : 0;
}

void vlCanvasScene::setUndoStack(QUndoStack *stack)
{
    // Signals from the old stack into this scene are dropped before the new one is connected.
    if (m_undo)
        disconnect(m_undo, nullptr, this, nullptr);
    m_undo = stack;
    m_pressed.clear();
    // A press recorded before the history changed no longer names what it found.
    if (stack)
        connect(stack, &QUndoStack::indexChanged, this, [this] { m_pressed.clear(); });
}

void vlCanvasScene::push(QUndoCommand *command)
{
    if (m_undo) {
        m_undo->push(command);
        return;
    }
    // Without a stack the command runs once and is deleted, so it cannot be undone.
    command->redo();
    delete command;
}

vlOverlayState vlCanvasScene::overlayState(const QGraphicsItem *item) const
{
    vlOverlayState state;
    // The cast only satisfies asBaseItem's signature; the item is only read.
    const vlBaseItem *base = asBaseItem(const_cast<QGraphicsItem *>(item));
    if (!m_photo || !base)
        return state;
    state.onPhoto = m_photo->mapFromScene(item->scenePos());
    // Relative to the photo's factors, e.g. an overlay at 0.5 over a photo at 0.25 gives 2.0.
    state.relX = base->itemScaleX() / m_photo->itemScaleX();
    state.relY = base->itemScaleY() / m_photo->itemScaleY();
    state.angle = base->itemAngle();
    return state;
}

void vlCanvasScene::setOverlayState(QGraphicsItem *item, const vlOverlayState &state)
{
    vlBaseItem *base = asBaseItem(item);
    if (!m_photo || !base)
        return;
    base->setItemAngle(state.angle);
    base->setItemScale(state.relX * m_photo->itemScaleX(), state.relY * m_photo->itemScaleY());
    const QPointF wanted = m_photo->mapToScene(state.onPhoto);
    // The position moves by the scene distance between where the item is and where it should be.
    item->setPos(item->pos() + wanted - item->scenePos());
}

QList<QGraphicsItem *> vlCanvasScene::overlays() const
{
    QList<QGraphicsItem *> found;
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        // The photo and items of other kinds are left out.
        if (item != m_photo && asBaseItem(item))
            found.append(item);
    }
    return found;
}

vlCanvasScene::Anchors vlCanvasScene::anchorOverlays() const
{
    Anchors anchors;
    const QList<QGraphicsItem *> all = overlays();
    for (QGraphicsItem *item : all)
        anchors.append({item, overlayState(item)});
    return anchors;
}

void vlCanvasScene::restoreOverlays(const Anchors &anchors, const QPointF &shift)
{
    for (const auto &[item, state] : anchors) {
        vlOverlayState moved = state;
        // The shift is in photo pixels: cropping 100 pixels off the left moves each anchor 100
        // pixels left in the new picture.
        moved.onPhoto -= shift;
        setOverlayState(item, moved);
    }
}

void vlCanvasScene::setSceneRectFor(double sx, double sy)
{
    const QSize s = m_photo->orientedSize();
    // Truncated, e.g. 1000 * 0.333 gives 333, then halved by integer division to centre the
    // rectangle.
    const int w = int(std::trunc(s.width() * sx));
    const int h = int(std::trunc(s.height() * sy));
    setSceneRect(-(w / 2), -(h / 2), w, h);
}

void vlCanvasScene::setZoom(double sx, double sy)
{
    if (!m_photo)
        return;
    // Each overlay is held over the photo pixel it covers and keeps its size
    // relative to the photo, whatever the previous factors were.
    const Anchors anchors = anchorOverlays();
    // Anchors are taken before the photo is scaled and restored after, so they are measured
    // against the old factors and placed with the new ones.
    m_photo->setItemScale(sx, sy);
    restoreOverlays(anchors, QPointF());
    setSceneRectFor(sx, sy);
    invalidate(QRectF(), QGraphicsScene::AllLayers);
}

void vlCanvasScene::setAngle(int angle)
{
    if (!m_photo)
        return;
    // The overlays turn with the photo as one picture: each stays over the
    // photo pixel it covers and turns by as much as the photo.
    const int delta = angle - m_photo->itemAngle();
    Anchors anchors = anchorOverlays();
    m_photo->setItemAngle(angle);
    // E.g. an overlay at 30 degrees and the photo turned from 0 to 90: delta 90, so the overlay
    // goes to 120.
    for (auto &anchor : anchors)
        anchor.second.angle = (anchor.second.angle + delta) % 360;
    restoreOverlays(anchors, QPointF());
    invalidate(QRectF(), QGraphicsScene::AllLayers);
}

void vlCanvasScene::reapplyZoom()
{
    // With an editor attached, the editor recomputes the zoom; otherwise the photo's current
    // factors are applied again.
    if (m_editor)
        m_editor->reapplyZoom();
    else if (m_photo)
        setZoom(m_photo->itemScaleX(), m_photo->itemScaleY());
}

void vlCanvasScene::turnBy(int delta)
{
    if (!m_photo)
        return;
    setAngle(m_photo->itemAngle() + delta);
    // A turn can change the photo's oriented size, so the zoom is applied again.
    reapplyZoom();
}

void vlCanvasScene::replacePhotoImage(const QImage &image, const QPoint &shift)
{
    if (!m_photo || image.isNull())
        return;
    const Anchors anchors = anchorOverlays();
    m_photo->setImage(image);
    // The centre of the new picture on the origin, then the zoom text again.
    const QSize s = image.size();
    m_photo->setPos(-(s.width() / 2), -(s.height() / 2));
    reapplyZoom();
    restoreOverlays(anchors, shift);
}

void vlCanvasScene::showOriginalPart(const QRect &part, const QPoint &shift)
{
    // The part is clipped to the original; a part outside it changes nothing.
    const QRect r = part & m_original.rect();
    if (!m_photo || r.isEmpty())
        return;
    m_part = r;
    // m_part records which part of the original is shown; finishCrop hands it to the crop command.
    replacePhotoImage(sharedPart(m_original, r), shift);
}

QPointF vlCanvasScene::composedPosition(const QGraphicsItem *item) const
{
    if (!m_photo)
        return QPointF();
    // The photo as shown: its on-screen rectangle and, for a quarter turn, its
    // own x factor running down the screen.
    const QRectF shown = m_photo->sceneBoundingRect();
    const QSize s = m_photo->orientedSize();
    // Screen units per photo pixel, e.g. a 3000-pixel-wide photo shown 750 wide gives 0.25; a zero
    // size falls back to 1 instead of dividing by zero.
    const double kx = s.width() > 0 ? shown.width() / s.width() : 1.0;
    const double ky = s.height() > 0 ? shown.height() / s.height() : 1.0;
    const QPointF d = item->scenePos() - shown.topLeft();
    // The offset from the shown photo's corner in photo pixels: 100 scene units at 0.25 give 400.
    return QPointF(d.x() / kx, d.y() / ky);
}

QImage vlCanvasScene::composeImage() const
{
    if (!m_photo || m_photo->imageRef().isNull())
        return QImage();
    // JPEG has no alpha; an opaque format also paints fastest.
    QImage out = m_photo->imageRef().convertToFormat(QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    const int angle = m_photo->itemAngle();
    // Nothing to turn or draw: the picture as it is, sharing its pixels (a
    // draft after every crop of a big photo must not copy it each time).
    if (angle % 360 == 0 && overlays().isEmpty())
        return out;
    if (angle != 0) {
        const QSize s = m_photo->orientedSize();
        QTransform t;
        t.translate(s.width() / 2, s.height() / 2);
        t.rotate(angle);
        t.translate(-(s.width() / 2), -(s.height() / 2));
        // Nearest-pixel sampling, about the centre of the oriented size.
        out = out.transformed(t, Qt::FastTransformation);
        if (out.isNull())
            return QImage();
    }
    QList<QGraphicsItem *> all = items();
    // Sorted by z, so later overlays are drawn over earlier ones as in the scene.
    std::sort(all.begin(), all.end(),
              [](const QGraphicsItem *a, const QGraphicsItem *b) { return a->zValue() < b->zValue(); });
    QPainter painter(&out);
    if (!painter.isActive())
        return QImage();
    const QRectF shown = m_photo->sceneBoundingRect();
    const QSize s = m_photo->orientedSize();
    // The same factors as in composedPosition; the early return above has ruled out a null image.
    const double kx = shown.width() / s.width();
    const double ky = shown.height() / s.height();
    for (QGraphicsItem *item : std::as_const(all)) {
        vlBaseItem *base = asBaseItem(item);
        if (!base || item == m_photo)
            continue;
        painter.save();
        const QPointF at = composedPosition(item);
        painter.translate(at);
        painter.rotate(base->itemAngle());
        // Screen pixels per photo pixel: the photo's own factors, along the screen's axes.
        painter.scale(base->itemScaleX() / kx, base->itemScaleY() / ky);
        if (auto *picture = dynamic_cast<vlImageItem *>(item)) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QPointF(0, 0), picture->imageRef());
        } else if (auto *text = dynamic_cast<vlTextItem *>(item)) {
            // The item's own layout: its lines, margins and colours, as on screen.
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, text->defaultTextColor());
            // The document is drawn at the painter's origin, already moved, turned and scaled to
            // the overlay's place.
            text->document()->documentLayout()->draw(&painter, context);
        }
        painter.restore();
    }
    painter.end();
    return out;
}

void vlCanvasScene::deleteSelected()
{
    QList<QGraphicsItem *> chosen;
    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *item : selected) {
        if (item != m_photo && asBaseItem(item))
            chosen.append(item);
    }
    // One command for all chosen overlays, so a single undo brings them all back.
    if (!chosen.isEmpty())
        push(new vlOverlayPresenceCommand(this, chosen, false));
}

QGraphicsItem *vlCanvasScene::selectedOverlayItem() const
{
    const QList<QGraphicsItem *> chosen = selectedItems();
    for (QGraphicsItem *item : chosen) {
        // The first overlay in selectedItems order.
        if (item != m_photo && asBaseItem(item))
            return item;
    }
    return nullptr;
}

vlBaseItem *vlCanvasScene::selectedOverlay() const
{
    return asBaseItem(selectedOverlayItem());
}

void vlCanvasScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class handles selection first, so selectedItems reflects this click.
    QGraphicsScene::mousePressEvent(event);
    m_pressed.clear();
    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *item : selected) {
        if (item != m_photo && asBaseItem(item))
            m_pressed.append({item, overlayState(item)});
    }
}

void vlCanvasScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    QList<vlOverlayStateCommand::Change> moved;
    for (const auto &[item, before] : std::as_const(m_pressed)) {
        // Items that have left the scene since the press are skipped.
        if (item->scene() != this)
            continue;
        const vlOverlayState after = overlayState(item);
        // Only changed states count; a click without a move pushes nothing.
        if (!(after == before))
            moved.append({item, before, after});
    }
    m_pressed.clear();
    if (!moved.isEmpty())
        push(new vlOverlayStateCommand(this, moved));
}

// --- crop -------------------------------------------------------------------------

void vlCanvasScene::startCrop()
{
    if (!m_photo)
        return;
    // The photo item enters crop mode; the view, if one is set, shows the crop dialog.
    m_photo->setCropMode(true);
    if (m_view)
        m_view->showRazorDialog();
}

bool vlCanvasScene::isCropping() const
{
    return m_photo && m_photo->cropMode();
}

void vlCanvasScene::setCropAspect(float f)
{
    if (m_photo)
        m_photo->setCropAspect(f);
}

void vlCanvasScene::finishCrop(bool apply)
{
    if (!m_photo)
        return;
    if (apply) {
        // An empty cut pushes nothing, but crop mode ends either way.
        const QRect cut = m_photo->cropCut();
        if (!cut.isEmpty())
            push(new vlCropCommand(this, m_part, cut));
    }
    m_photo->setCropMode(false);
}

void vlCanvasScene::setLoadingShown(bool shown)
{
    m_loadingShown = shown;
    invalidate(QRectF(), QGraphicsScene::BackgroundLayer);
}

void vlCanvasScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(235, 240, 247));
    // The loading picture shows only while there is no photo.
    if (!m_photo && m_loadingShown) {
        const QImage loading = vlSkinPicture::image(QStringLiteral(":/Resources/loading.png"),
                                                    painter->device()->devicePixelRatioF());
        const QSizeF size = loading.deviceIndependentSize();
        // Centred on the origin at whole-pixel offsets.
        painter->drawImage(QPointF(-int(size.width() / 2), -int(size.height() / 2)), loading);
    }
}
