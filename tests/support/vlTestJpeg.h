#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// Makes real JPEG files for tests and benchmarks: photo-like content encoded by
// Qt's JPEG writer, optionally with an EXIF segment written byte by byte here
// (independently of the program's EXIF reader), truncated files and files whose
// header claims a huge size.
class vlTestJpeg
{
public:
    // Camera texts for the EXIF segment; a null text leaves its tag out.
    struct Exif
    {
        QString make;
        QString model;
        QString dateTime;
    };

    // Photo-like content: smooth colour fields, fine texture and sensor noise, so
    // that the encoded size and decoding cost resemble a camera picture. `seed`
    // varies the content.
    static QImage photoImage(int width, int height, int seed = 1);

    // JPEG bytes of an image at the given quality.
    static QByteArray encode(const QImage &image, int quality = 90);

    // A JPEG of width x height with photo-like content.
    static QByteArray jpeg(int width, int height, int quality = 90, int seed = 1);

    // The APP1 segment (marker, length, "Exif\0\0", TIFF with one IFD holding
    // the given ASCII tags 271, 272 and 306 and the SHORT tag 274), little-endian
    // or big-endian ("MM"). An orientation of 0 leaves tag 274 out. Empty when
    // no tag is set.
    static QByteArray exifSegment(const Exif &exif, int orientation = 0, bool bigEndian = false);
    // The same with an IFD1 holding `thumbnail` (a JPEG) as the embedded
    // thumbnail, its bytes at the end of the block as cameras put them.
    static QByteArray exifSegmentWithThumbnail(const Exif &exif, int orientation, const QByteArray &thumbnail,
                                               bool bigEndian = false);

    // A picture of four flat quarters, so that its turn and mirror can be read
    // off any rendering: top left red, top right green, bottom left blue, bottom
    // right yellow (quarterColours(), in that order).
    static QImage quarters(int width, int height);
    static QList<QColor> quarterColours();
    // Whether `image` shows the four quarters upright inside `rect` (the colour
    // at the middle of each quarter within `tolerance` per channel).
    static bool showsQuartersUpright(const QImage &image, const QRect &rect, int tolerance = 40);

    // The stored pixels a camera writes for a picture that shows as `upright`
    // when turned by EXIF orientation 1 to 8 (the tag's own definition of where
    // the stored rows and columns lie, pixel by pixel).
    static QImage storedForOrientation(const QImage &upright, int orientation);

    // A JPEG whose stored pixels show as `upright` under the orientation tag.
    static QByteArray jpegWithOrientation(const QImage &upright, int orientation, bool bigEndian = false,
                                          int quality = 95);

    // An APP1 EXIF segment whose offsets point outside itself: IFD0 holds a
    // make text and a sub-IFD pointer far past the end, and its next-IFD link
    // points back at itself.
    static QByteArray exifSegmentPointingOutside();

    // An ICC profile as APP2 "ICC_PROFILE" segments, split into `pieces`.
    static QByteArray iccSegments(const QByteArray &profile, int pieces);

    // `jpeg` with `segment` inserted right after its start-of-image marker.
    static QByteArray withSegment(const QByteArray &jpeg, const QByteArray &segment);

    // A JPEG of width x height with the EXIF tags.
    static QByteArray jpegWithExif(int width, int height, const Exif &exif, int quality = 90, int seed = 1);

    // A small JPEG whose frame header is rewritten to claim width x height; its
    // scan data is cut off after the scan header.
    static QByteArray headerClaiming(int width, int height);

    // Writes bytes to a file (creating folders); false on failure.
    static bool write(const QString &path, const QByteArray &bytes);
};
