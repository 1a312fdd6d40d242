/*
 * Turns left-button releases and unmodified Space, Return or Enter presses into Clicked while the
 * label is enabled. It draws a focus frame over the label only while the focus came from the
 * keyboard.
 */
#include "widgets/vlClickLabel.h"

#include "widgets/vlSkinPicture.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

vlClickLabel::vlClickLabel(QWidget *parent)
    : QLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void vlClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Other buttons, and any release while disabled, go to QLabel.
    if (isEnabled() && event->button() == Qt::LeftButton) {
        emit Clicked();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void vlClickLabel::keyPressEvent(QKeyEvent *event)
{
    // Any key press while focused shows the frame, even when the focus first came by a click.
    if (!keyboardFocus) {
        keyboardFocus = true;
        update();
    }
    const int key = event->key();
    // Any modifier, Shift included, lets the key pass to QLabel.
    if (isEnabled() && event->modifiers() == Qt::NoModifier
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit Clicked();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void vlClickLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (hasFocus() && keyboardFocus) {
        QPainter painter(this);
        // Painted after the label's own content, so the frame lies on top of it.
        vlSkinPicture::paintFocusFrame(painter, rect());
    }
}

// The frame is for whoever works with the keyboard: a click or a window
// coming up puts the focus somewhere without showing it.
void vlClickLabel::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    QLabel::focusInEvent(event);
}

void vlClickLabel::focusOutEvent(QFocusEvent *event)
{
    // Cleared so that a later click-given focus shows no frame.
    keyboardFocus = false;
    QLabel::focusOutEvent(event);
}
