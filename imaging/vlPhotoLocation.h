#pragma once

#include <QString>

// Whether a photo file says where it was taken: GPS in its EXIF block, in any
// format, and for a JPEG also place fields in its XMP packet and IPTC record,
// or in the pictures a phone stores behind the main one. Only the header is
// read, and for a JPEG the file up to its picture's end.
class vlPhotoLocation
{
public:
    static bool saysWhere(const QString &path);
};
