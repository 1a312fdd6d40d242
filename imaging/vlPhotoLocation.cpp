/*
 * Tells whether a photo file records where it was taken: a JPEG goes to vlJpegLocation with the
 * whole mapped file, and any other recognised format hands its header's EXIF block to
 * vlExifLocation.
 */
#include "imaging/vlPhotoLocation.h"

#include "imaging/vlExifLocation.h"
#include "imaging/vlImageFormat.h"
#include "imaging/vlJpegLocation.h"
#include "imaging/vlMappedFile.h"

bool vlPhotoLocation::saysWhere(const QString &path)
{
    const vlMappedFile file(path);
    if (file.isEmpty())
        return false;
    // An empty file, or bytes that orOther gives no format for (null), count as saying no place.
    const vlImageFormat *format = vlImageFormat::orOther(file.bytes());
    if (!format)
        return false;
    if (format->kind() == vlPhotoFormats::Kind::Jpeg)
        return vlJpegLocation::hasLocation(file.bytes());
    return vlExifLocation::hasLocation(format->readHeader(file.bytes()).exif);
}
