/*
 * Passes each path and each paint to its vlFittedPicture, which decodes and draws the fitted
 * photo; the widget itself only sets a starting size of 400 by 300.
 */
#include "viewer/vlPaintWnd.h"

#include "viewer/vlFittedPicture.h"

#include <QPainter>

vlPaintWnd::vlPaintWnd(QWidget *parent)
    : QWidget(parent)
    , m_picture(new vlFittedPicture(this))
{
    resize(400, 300);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void vlPaintWnd::setImagePath(const QString &path)
{
    m_imagePath = path;
    m_picture->setPath(path);
}

void vlPaintWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_picture->paint(painter);
}
