#pragma once

#include <QPointF>

// Where an overlay stands, told without the zoom: its local origin over a
// pixel of the photo's own (unturned) picture, its scale relative to the
// photo's and its angle. The scene takes it and gives it back, so an undo puts
// an overlay back exactly where it was on the photo whatever the zoom is now.
struct vlOverlayState
{
    QPointF onPhoto;
    double relX = 1.0;
    double relY = 1.0;
    int angle = 0;

    bool operator==(const vlOverlayState &) const = default;
};
