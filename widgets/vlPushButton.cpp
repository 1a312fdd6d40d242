#include "widgets/vlPushButton.h"

#include "widgets/vlSkinPicture.h"

#include <QMouseEvent>
#include <QPainter>

vlPushButton::vlPushButton(QWidget *parent)
    : QPushButton(parent)
{
}

vlPushButton::vlPushButton(int width, int height, const QString &normal, const QString &hover,
                           QWidget *parent)
    : QPushButton(parent)
{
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
}
