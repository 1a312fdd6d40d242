#include "widgets/vlPushButton.h"

#include "widgets/vlSkinPicture.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

vlPushButton::vlPushButton(QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &vlPushButton::keyboardClicked);
}

vlPushButton::vlPushButton(int width, int height, const QString &normal, const QString &hover,
                           QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &vlPushButton::keyboardClicked);
    setImages(normal, hover);
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
}

void vlPushButton::setImages(const QString &normal, const QString &hover)
{
    normalPath = normal;
    hoverPath = hover.isEmpty() ? normal : hover;
    loadedRatio = 0;
    hovered = false;
    update();
}

const QPixmap &vlPushButton::picture()
{
    // Read again when the button moves to a screen of another ratio.
    const qreal ratio = devicePixelRatioF();
    if (ratio != loadedRatio) {
        normalImage = vlSkinPicture::pixmap(normalPath, ratio);
        hoverImage = hoverPath == normalPath ? normalImage : vlSkinPicture::pixmap(hoverPath, ratio);
        loadedRatio = ratio;
    }
    return hovered ? hoverImage : normalImage;
}

void vlPushButton::keyboardClicked()
{
    // The mouse never comes here (its release is taken below); one receiver
    // is this connection itself.
    if (isEnabled() && receivers(SIGNAL(clicked(bool))) <= 1)
        emit Clicked();
}

void vlPushButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class would emit clicked() only for a release inside the button;
    // this button reports every release of a press it took, wherever it ends.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setDown(false);
    if (isEnabled())
        emit Clicked();
    event->accept();
}

void vlPushButton::enterEvent(QEnterEvent *event)
{
    if (isEnabled()) {
        hovered = true;
        update();
    }
    QPushButton::enterEvent(event);
}

void vlPushButton::leaveEvent(QEvent *event)
{
    if (isEnabled()) {
        hovered = false;
        update();
    }
    QPushButton::leaveEvent(event);
}

void vlPushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap &image = picture();
    if (!image.isNull())
        painter.drawPixmap(QRect(0, 0, width(), height()), image);
    if (hasFocus() && keyboardFocus)
        vlSkinPicture::paintFocusFrame(painter, rect());
}

// The frame is for whoever works with the keyboard: a click or a window
// coming up puts the focus somewhere without showing it.
void vlPushButton::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    QPushButton::focusInEvent(event);
}

void vlPushButton::focusOutEvent(QFocusEvent *event)
{
    keyboardFocus = false;
    QPushButton::focusOutEvent(event);
}

void vlPushButton::keyPressEvent(QKeyEvent *event)
{
    if (!keyboardFocus) {
        keyboardFocus = true;
        update();
    }
    QPushButton::keyPressEvent(event);
}
