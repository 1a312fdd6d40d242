#include "ui/vlStatusBar.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

vlStatusBar::vlStatusBar(QWidget *parent)
    : QWidget(parent)
{
    ui.setupUi(this);
    ui.label->setPixmap(QPixmap(QStringLiteral(":/Resources/uploadfailed.png")));
    ui.label_2->setPixmap(QPixmap(QStringLiteral(":/Resources/uploadfailed.png")));
}

void vlStatusBar::paintEvent(QPaintEvent *event)
{
    // The gradient spans the whole band; only the repainted part is filled, so a
    // partial repaint (a hovered link) matches the rest of the band.
    const QRect r = event->rect();
    QLinearGradient gradient(0, 0, 0, height() - 1);
    gradient.setColorAt(0, QColor(148, 214, 246));
    gradient.setColorAt(0.5, QColor(85, 190, 235));
    gradient.setColorAt(1, QColor(29, 165, 223));
    QPainter painter(this);
    painter.fillRect(r, gradient);
}
