/*
 * Keeps each editor item's angle and scale and rebuilds the QGraphicsItem transform from them
 * about the centre of its bounding rectangle; a file-wide counter hands out rising stacking
 * values.
 */
#include "editor/vlBaseItem.h"

#include <QGraphicsItem>
#include <QTransform>

#include <cmath>

namespace {
int g_zCounter = 0;
}

vlBaseItem::vlBaseItem(QGraphicsItem *self)
    : m_self(self)
{
}

int vlBaseItem::nextZ()
{
    // Starts at 0 and is never reset, so the first call returns 1.
    return ++g_zCounter;
}

void vlBaseItem::setItemAngle(int angle)
{
    const QRectF r = m_self->boundingRect();
    const int hw = qRound(r.width()) / 2;
    const int hh = qRound(r.height()) / 2;
    // Only the difference is rotated and combined with the existing transform, e.g. going from 90
    // to 180 adds 90 degrees.
    const int d = angle - m_angle;
    // % keeps the sign: -450 becomes -90.
    m_angle = angle % 360;
    QTransform t;
    t.translate(hw, hh);
    t.rotate(d);
    t.translate(-hw, -hh);
    m_self->setTransform(t, true);
}

void vlBaseItem::setItemScale(double sx, double sy)
{
    const QRectF r = m_self->boundingRect();
    const double w2 = std::trunc(r.width() * 0.5);
    const double h2 = std::trunc(r.height() * 0.5);
    QTransform t;
    t.translate(w2, h2);
    // The transform is replaced: the stored angle, then the scale, both about the same centre, so
    // an earlier scale is not compounded.
    t.rotate(m_angle);
    t.translate(-w2, -h2);
    t.translate(w2, h2);
    t.scale(sx, sy);
    t.translate(-w2, -h2);
    m_self->setTransform(t, false);
    m_scaleX = sx;
    m_scaleY = sy;
}

vlBaseItem *asBaseItem(QGraphicsItem *item)
{
    return dynamic_cast<vlBaseItem *>(item);
}
