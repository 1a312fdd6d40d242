#pragma once

#include <QByteArrayView>
#include <QSize>

// The derived images of a HEIF file ("grid" tilings and "iovl" overlays),
// read from its boxes. libheif allocates a derived image's canvas from the
// size its item data declares, checking each side against 65,535 but not the
// area, and not against the image's "ispe" size: a file of a few hundred
// bytes can make it allocate and fill gigabytes. Reading the canvases first
// lets the decoder refuse such a file as it refuses any picture too large.
class vlHeifLayout
{
public:
    // The largest canvas (by area) of any grid or overlay item in `file`;
    // 0 x 0 when the file has none. `ok` is false when a grid or overlay item
    // is there but its data cannot be found or read (libheif could not
    // compose it either).
    static QSize largestCanvas(QByteArrayView file, bool *ok);
};
