#pragma once

#include <QColor>
#include <QList>

class QWidget;

// Checks the painted vertical gradients of the title bar and the panels.
class vlGradientProbe
{
public:
    struct Stop
    {
        qreal at;
        QColor color;
    };

    // The colour a vertical gradient over [top, top + height) gives pixel row y.
    static QColor colorAt(const QList<Stop> &stops, int y, int top, int height);
    static bool near(const QColor &a, const QColor &b, int tolerance = 3);
    // Checks the background on every row of a column where no child widget is
    // drawn (a test failure is recorded on the first wrong row).
    static void check(QWidget *w, int x, const QList<Stop> &stops);
};
