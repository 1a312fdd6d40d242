#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The EXIF orientation tag (274) of a photo and how to stand its pixels upright.
// Cameras and phones store the sensor's pixels as they came and note in this tag
// how the picture is to be turned for viewing: 1 upright, 2 mirrored left to
// right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored along the
// main diagonal, 6 to be turned a quarter clockwise, 7 mirrored along the other
// diagonal, 8 to be turned a quarter anticlockwise. Only what is shown is turned;
// files, uploads and the sizes told to the site keep the stored pixels.
class vlOrientation
{
public:
    static constexpr int Upright = 1;

    // The tag from an EXIF segment's payload ("Exif\0\0" and the TIFF block, as
    // found in the JPEG's APP1 segment); Upright when it is missing, not one
    // value (count 1) or not one of the eight values.
    static int fromExif(const QByteArray &exifPayload);

    // Values 5 to 8 turn the picture a quarter: its width and height swap.
    static bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

    // The size of the upright picture for stored pixels of `stored`.
    static QSize uprightSize(const QSize &stored, int orientation);

    // The stored pixels turned and mirrored upright.
    static QImage upright(QImage stored, int orientation);
};
