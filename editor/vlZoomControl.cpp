/*
 * Drives the photo's zoom from the editable zoom box, wheel steps and the Fit command. Each path
 * ends in the scene's setZoom, with x and y factors worked out from the photo's size as shown. The
 * box holds "Fit" at index 0 and the built-in percentages after it. reapply() reads whatever text
 * the box shows, a typed one included, and applies it.
 */
#include "editor/vlZoomControl.h"

#include "editor/vlCanvasScene.h"
#include "editor/vlImageItem.h"
#include "imaging/vlImageDecoder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QScrollBar>

#include <cmath>

namespace {

// The built-in zoom entries after "Fit", with their factors.
struct ZoomEntry
{
    const char *text;
    double factor;
};
const ZoomEntry kZoomEntries[] = {
    {"10%", 0.10000000149011612},
    {"25%", 0.25},
    {"50%", 0.5},
    {"75%", 0.75},
    {"100%", 1.0},
    {"150%", 1.5},
    {"200%", 2.0},
};

} // namespace

vlZoomControl::vlZoomControl(vlCanvasScene *scene, QGraphicsView *view, QComboBox *zoomText)
    : m_scene(scene)
    , m_view(view)
    , m_text(zoomText)
{
    m_text->addItem(QCoreApplication::translate("vlCavas", "Fit"));
    for (const ZoomEntry &entry : kZoomEntries)
        m_text->addItem(QString::fromLatin1(entry.text));
    // Editable, so a percentage can be typed; reapply() reads it.
    m_text->setEditable(true);
}

QString vlZoomControl::percentText(double factor)
{
    // Adding 5 percentage points and truncating to tens rounds to the nearest ten: 1.234 gives
    // int(128.4) = 128, then 120, so "120%".
    return QString::number(int((factor + 0.05) * 100) / 10 * 10) + QLatin1Char('%');
}

bool vlZoomControl::isFit() const
{
    // Compared with item 0's text, so the translated "Fit" is what counts.
    return m_text->currentText() == m_text->itemText(0);
}

void vlZoomControl::zoomTo(int zoomedW, int zoomedH)
{
    const QSize s = m_scene->photoItem()->orientedSize();
    if (s.isEmpty() || zoomedW <= 0 || zoomedH <= 0)
        return;
    // Each axis gets its own factor so the photo lands exactly on the asked size: 1000 x 800
    // zoomed to 500 x 400 gives 0.5 and 0.5.
    m_scene->setZoom(double(zoomedW) / s.width(), double(zoomedH) / s.height());
}

void vlZoomControl::fitToView()
{
    const QSize s = m_scene->photoItem()->orientedSize();
    const QSize box = m_view->viewport()->size();
    const QSize fitted = fitSize(box.width(), box.height(), s.width(), s.height());
    zoomTo(fitted.width(), fitted.height());
}

void vlZoomControl::reapply()
{
    if (!m_scene->hasPhoto())
        return;
    const QString text = m_text->currentText();
    const QSize s = m_scene->photoItem()->orientedSize();
    double f = -1;
    for (const ZoomEntry &entry : kZoomEntries) {
        if (text == QLatin1String(entry.text))
            f = entry.factor;
    }
    // A built-in entry wins over Fit, and Fit over a typed number.
    if (f < 0 && isFit()) {
        fitToView();
    } else {
        if (f < 0) {
            QString number = text;
            number.remove(QLatin1Char('%'));
            // "120%" gives 1.2. Text that is no number reads as 0 and is raised to Min.
            f = qBound(Min, number.toDouble() / 100.0, Max);
        }
        // Truncated: 75 % of 1001 pixels gives 750.
        zoomTo(int(std::trunc(f * s.width())), int(std::trunc(f * s.height())));
    }
    // At most one entry typed by the user stays.
    if (m_text->count() > 9)
        m_text->removeItem(m_text->count() - 2);
}

void vlZoomControl::stepBy(int steps)
{
    if (!m_scene->hasPhoto() || steps == 0)
        return;
    double sx = m_scene->photoScaleX();
    double sy = m_scene->photoScaleY();
    for (int i = 0; i < std::abs(steps); ++i) {
        // Each axis steps on its own and is clamped to Min and Max at every step.
        sx = steps > 0 ? qMin(sx + Step, Max) : qMax(sx - Step, Min);
        sy = steps > 0 ? qMin(sy + Step, Max) : qMax(sy - Step, Min);
    }
    m_scene->setZoom(sx, sy);
    // The box shows the x factor rounded to tens, as text only; no item is added.
    m_text->setEditText(percentText(sx));
}

void vlZoomControl::stepAt(int steps, const QPointF &at)
{
    if (!m_scene->hasPhoto())
        return;
    const vlImageItem *photo = m_scene->photoItem();
    // Finds the photo pixel under the pointer before the zoom changes: from viewport to scene,
    // then into the photo's own pixels.
    const QPointF pixel = photo->mapFromScene(m_view->viewportTransform().inverted().map(at));
    stepBy(steps);
    // Scroll so that the same pixel is under the pointer again.
    const QPointF now = m_view->viewportTransform().map(photo->mapToScene(pixel));
    QScrollBar *h = m_view->horizontalScrollBar();
    QScrollBar *v = m_view->verticalScrollBar();
    // If that pixel now lies 30 viewport pixels right of the pointer, the horizontal bar moves on
    // by 30.
    h->setValue(h->value() + qRound(now.x() - at.x()));
    v->setValue(v->value() + qRound(now.y() - at.y()));
}

void vlZoomControl::fit()
{
    if (!m_scene->hasPhoto())
        return;
    // The box shows "Fit", so isFit() holds and a later reapply() fits again.
    m_text->setEditText(m_text->itemText(0));
    fitToView();
}
