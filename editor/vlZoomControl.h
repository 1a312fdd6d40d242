#pragma once

#include <QPointF>
#include <QString>

class QComboBox;
class QGraphicsView;
class vlCanvasScene;

// The editor's zoom. The hidden zoom text box holds the state: "Fit" or a
// percentage, applied again after every turn, crop or resize of the view. The
// zoom buttons and Ctrl+wheel step by 10 % between 10 % and 200 %; a wheel
// step keeps the photo pixel under the pointer where it is.
class vlZoomControl
{
public:
    // The zoom step (the single-precision 0.1) and its limits.
    static constexpr double Step = 0.10000000149011612;
    static constexpr double Min = 0.10000000149011612;
    static constexpr double Max = 2.0;

    vlZoomControl(vlCanvasScene *scene, QGraphicsView *view, QComboBox *zoomText);

    // Applies the zoom text again; nothing without a photo.
    void reapply();
    // `steps` zoom steps (in when positive) and their percentage as the zoom text.
    void stepBy(int steps);
    // The same about the viewport point `at`: the photo pixel under it stays there
    // as far as the view can scroll (a photo smaller than the view stays centred).
    void stepAt(int steps, const QPointF &at);
    // Fits the photo into the view; "Fit" becomes the zoom text, so a turn or
    // a resize fits again.
    void fit();
    bool isFit() const;

    // The zoom text written by the zoom steps for a factor: 1.1 gives "110%".
    static QString percentText(double factor);

private:
    void fitToView();
    void zoomTo(int zoomedW, int zoomedH);

    vlCanvasScene *m_scene;
    QGraphicsView *m_view;
    QComboBox *m_text;
};
