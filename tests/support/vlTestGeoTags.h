#pragma once

#include "vlTestJpeg.h"

#include <QByteArray>

// Photos that say where they were taken, written byte by byte here
// (independently of the program's readers): an EXIF block with a GPS
// directory, an XMP packet and an IPTC record with place fields, and the
// pictures a phone appends behind the main one (MPF).
class vlTestGeoTags
{
public:
    struct Options
    {
        bool bigEndian = false;
        bool gps = true; // the GPS directory and IFD0's pointer to it
        bool gpsAfterThumbnail = false; // the GPS directory laid out behind the thumbnail's bytes
        bool gpsPointerNowhere = false; // the pointer aims past the block's end
        QByteArray thumbnail; // IFD1 holding this JPEG
    };

    // The latitude's seconds as the GPS directory stores them (a RATIONAL of
    // 123456789 / 1000000 in the block's byte order): no file that lost its
    // place may still hold these bytes.
    static QByteArray latitudeSecondsBytes(bool bigEndian = false);
    // The city the XMP and IPTC fields name.
    static QByteArray city() { return QByteArrayLiteral("Quillinghurst"); }

    // "Exif\0\0" and a TIFF block: IFD0 with make, model, orientation 1, date
    // and the EXIF and GPS pointers; the EXIF directory with the date taken;
    // the GPS directory with latitude, longitude and altitude.
    static QByteArray exifPayload(const vlTestJpeg::Exif &exif, const Options &options);
    static QByteArray exifPayload(const vlTestJpeg::Exif &exif) { return exifPayload(exif, Options()); }
    static QByteArray exifSegment(const vlTestJpeg::Exif &exif, const Options &options);
    static QByteArray exifSegment(const vlTestJpeg::Exif &exif) { return exifSegment(exif, Options()); }
    // An XMP packet with the date taken (xmp:CreateDate), the creator tool,
    // and, when `withPlace`, exif:GPSLatitude/GPSLongitude as attributes and
    // photoshop:City and Iptc4xmpCore:Location as elements.
    static QByteArray xmpPacket(bool withPlace);
    static QByteArray xmpSegment(bool withPlace);
    // An APP13 segment: the IPTC record with a caption (2:120) and, when
    // `withPlace`, the city (2:90) and the country (2:101).
    static QByteArray iptcSegment(bool withPlace);
    // `jpeg` with an APP2 MPF index after its start and `embedded` (a JPEG of
    // its own) appended behind its end, as phones store a preview or depth map.
    static QByteArray withMpfTrailer(const QByteArray &jpeg, const QByteArray &embedded);
};
