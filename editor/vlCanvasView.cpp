/*
 * Shows the editor's scene and relays between it, the print-size dialog of a crop and the editor.
 * The dialog's end finishes or drops the crop, and its aspect changes reshape the crop frame and
 * set the editor's notice. Ctrl+wheel turns are gathered into whole zoom steps about the pointer,
 * and a resize lets the editor fit the photo again.
 */
#include "editor/vlCanvasView.h"

#include "editor/vlCanvasScene.h"
#include "editor/vlCavas.h"
#include "editor/vlImageItem.h"
#include "editor/vlRazorDialog.h"
#include "widgets/vlPlacement.h"

#include <QWheelEvent>

vlCanvasView::vlCanvasView(QWidget *parent)
    : QGraphicsView(parent)
{
}

void vlCanvasView::setCanvasScene(vlCanvasScene *scene)
{
    m_scene = scene;
    setScene(scene);
}

vlRazorDialog *vlCanvasView::razorDialog() const
{
    return m_razorDialog;
}

void vlCanvasView::showRazorDialog()
{
    // Only one dialog at a time, and only over a photo. m_razorDialog is a QPointer, so it reads
    // null again once the dialog is deleted below.
    if (m_razorDialog || !m_scene || !m_scene->photoItem())
        return;
    const QSize s = m_scene->photoItem()->orientedSize();
    auto *dialog = new vlRazorDialog(s.width(), s.height(), this);
    m_razorDialog = dialog;
    connect(dialog, &vlRazorDialog::sig_terminal, this, &vlCanvasView::slot_razorTerminal);
    connect(dialog, &vlRazorDialog::sig_aspectChanged, this, &vlCanvasView::slot_aspectChanged);
    dialog->setSelection(0, true);
    vlPlacement::over(dialog, this);
    // exec blocks until the dialog ends; the dialog is then deleted here rather than left to its
    // parent, this view.
    dialog->exec();
    delete dialog;
}

void vlCanvasView::slot_razorTerminal(bool bOK, bool)
{
    if (m_scene)
        m_scene->finishCrop(bOK);
    if (m_editor)
        m_editor->setStatusText(QString());
}

void vlCanvasView::slot_aspectChanged(float f, bool enough)
{
    if (m_scene)
        m_scene->setCropAspect(f);
    if (m_editor)
        m_editor->setStatusText(enough ? QString() : tr("Can not razor!"));
}

void vlCanvasView::wheelEvent(QWheelEvent *event)
{
    // Without Ctrl, or with no editor, the wheel scrolls as usual and any partial zoom turn is
    // dropped.
    if (!(event->modifiers() & Qt::ControlModifier) || !m_editor) {
        m_wheelRest = 0;
        QGraphicsView::wheelEvent(event);
        return;
    }
    // One zoom step per notch (120); finer wheels add up to one.
    m_wheelRest += event->angleDelta().y();
    // Integer division truncates toward zero: a rest of 150 gives one step and keeps 30, and a
    // rest of -150 gives -1 and keeps -30, so both directions add up alike.
    const int steps = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRest -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        m_editor->zoomAt(steps, event->position());
    event->accept();
}

void vlCanvasView::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the viewport first, so the editor fits against its new size.
    QGraphicsView::resizeEvent(event);
    if (m_editor)
        m_editor->viewResized();
}
