/*
 * Compares a widget's grabbed pixels down one column with a gradient interpolated linearly between
 * stops sorted by position, each channel within a tolerance.
 */
#include "vlGradientProbe.h"

#include <QImage>
#include <QTest>
#include <QWidget>

QColor vlGradientProbe::colorAt(const QList<Stop> &stops, int y, int top, int height)
{
    // t is the row centre's fraction of the height: y 4, top 0 and height 10 give 0.45, and stops
    // of black at 0 and white at 1 then give 0.45 on each channel. Rows past the last stop take
    // its colour.
    const qreal t = (y + 0.5 - top) / height;
    for (int i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const qreal f = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            const QColor a = stops[i - 1].color, b = stops[i].color;
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f,
                                    a.greenF() + (b.greenF() - a.greenF()) * f,
                                    a.blueF() + (b.blueF() - a.blueF()) * f);
        }
    }
    return stops.last().color;
}

bool vlGradientProbe::near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

void vlGradientProbe::check(QWidget *w, int x, const QList<Stop> &stops)
{
    const QImage pixels = w->grab().toImage();
    int checked = 0;
    for (int y = 0; y < w->height(); ++y) {
        if (w->childAt(x, y))
            continue;
        const QColor got = pixels.pixelColor(x, y);
        const QColor want = colorAt(stops, y, 0, w->height());
        QVERIFY2(near(got, want),
                 qPrintable(QStringLiteral("row %1: got %2 want %3").arg(y).arg(got.name(), want.name())));
        ++checked;
    }
    // Rows covered by children are skipped, so more than a third of the rows must have been
    // compared for the check to count.
    QVERIFY(checked > w->height() / 3);
}
