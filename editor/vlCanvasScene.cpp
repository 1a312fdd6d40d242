#include "editor/vlCanvasScene.h"

#include "editor/vlBaseItem.h"
#include "editor/vlCanvasView.h"
#include "editor/vlCavas.h"
#include "editor/vlImageItem.h"
#include "editor/vlTextItem.h"
#include "widgets/vlSkinPicture.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

vlCanvasScene::vlCanvasScene(QObject *parent)
    : QGraphicsScene(parent)
{
}

bool vlCanvasScene::setPhoto(const QImage &image)
{
    if (image.isNull())
        return false;
    clear();
    m_photo = new vlImageItem;
    m_photo->setImage(image);
    const QSize s = m_photo->orientedSize();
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

QList<vlCanvasScene::Anchor> vlCanvasScene::anchorOverlays() const
{
    QList<Anchor> anchors;
    if (!m_photo)
        return anchors;
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        vlBaseItem *base = asBaseItem(item);
        if (!base || item == m_photo)
            continue;
        anchors.append({item, base, m_photo->mapFromScene(item->scenePos()),
                        base->itemScaleX() / m_photo->itemScaleX(),
                        base->itemScaleY() / m_photo->itemScaleY()});
    }
    return anchors;
}

void vlCanvasScene::restoreOverlays(const QList<Anchor> &anchors, const QPointF &shift)
{
    for (const Anchor &a : anchors) {
        a.base->setItemScale(a.relX * m_photo->itemScaleX(), a.relY * m_photo->itemScaleY());
        const QPointF wanted = m_photo->mapToScene(a.onPhoto - shift);
        a.item->setPos(a.item->pos() + wanted - a.item->scenePos());
    }
}

void vlCanvasScene::setSceneRectFor(double sx, double sy)
{
    const QSize s = m_photo->orientedSize();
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
    const QList<Anchor> anchors = anchorOverlays();
    m_photo->setItemScale(sx, sy);
    restoreOverlays(anchors, QPointF());
    setSceneRectFor(sx, sy);
    invalidate(QRectF(), QGraphicsScene::AllLayers);
}

void vlCanvasScene::setAngle(int angle)
{
    if (!m_photo)
        return;
    m_photo->setItemAngle(angle);
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        vlBaseItem *base = asBaseItem(item);
        if (base && item != m_photo)
            base->setItemAngle(angle);
    }
    invalidate(QRectF(), QGraphicsScene::AllLayers);
}

QPointF vlCanvasScene::composedPosition(const QGraphicsItem *item) const
{
    if (!m_photo)
        return QPointF();
    // The photo as shown: its on-screen rectangle and, for a quarter turn, its
    // own x factor running down the screen.
    const QRectF shown = m_photo->sceneBoundingRect();
    const QSize s = m_photo->orientedSize();
    const double kx = s.width() > 0 ? shown.width() / s.width() : 1.0;
    const double ky = s.height() > 0 ? shown.height() / s.height() : 1.0;
    const QPointF d = item->scenePos() - shown.topLeft();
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
    if (angle != 0) {
        const QSize s = m_photo->orientedSize();
        QTransform t;
        t.translate(s.width() / 2, s.height() / 2);
        t.rotate(angle);
        t.translate(-(s.width() / 2), -(s.height() / 2));
        out = out.transformed(t, Qt::FastTransformation);
        if (out.isNull())
            return QImage();
    }
    QList<QGraphicsItem *> all = items();
    std::sort(all.begin(), all.end(),
              [](const QGraphicsItem *a, const QGraphicsItem *b) { return a->zValue() < b->zValue(); });
    QPainter painter(&out);
    if (!painter.isActive())
        return QImage();
    const QRectF shown = m_photo->sceneBoundingRect();
    const QSize s = m_photo->orientedSize();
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
            text->document()->documentLayout()->draw(&painter, context);
        }
        painter.restore();
    }
    painter.end();
    return out;
}

void vlCanvasScene::deleteSelected()
{
    const QList<QGraphicsItem *> chosen = selectedItems();
    for (QGraphicsItem *item : chosen) {
        if (item == m_photo)
            continue;
        removeItem(item);
        delete item;
    }
}

vlBaseItem *vlCanvasScene::selectedOverlay() const
{
    const QList<QGraphicsItem *> chosen = selectedItems();
    for (QGraphicsItem *item : chosen) {
        if (item == m_photo)
            continue;
        if (vlBaseItem *base = asBaseItem(item))
            return base;
    }
    return nullptr;
}

// --- crop -------------------------------------------------------------------------

void vlCanvasScene::startCrop()
{
    if (!m_photo)
        return;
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
        const QList<Anchor> anchors = anchorOverlays();
        const QPointF cut = m_photo->cropRect().toRect().intersected(m_photo->imageRef().rect()).topLeft();
        if (m_photo->applyCrop()) {
            // The centre of the cut picture on the origin, then the zoom text again.
            const QSize s = m_photo->imageRef().size();
            m_photo->setPos(-(s.width() / 2), -(s.height() / 2));
            if (m_editor)
                m_editor->reapplyZoom();
            else
                setZoom(m_photo->itemScaleX(), m_photo->itemScaleY());
            restoreOverlays(anchors, cut);
        }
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
    if (!m_photo && m_loadingShown) {
        const QImage loading = vlSkinPicture::image(QStringLiteral(":/Resources/loading.png"),
                                                    painter->device()->devicePixelRatioF());
        const QSizeF size = loading.deviceIndependentSize();
        painter->drawImage(QPointF(-int(size.width() / 2), -int(size.height() / 2)), loading);
    }
}
