#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <atomic>

class QFile;

// The copy of a large photo that is uploaded instead of the photo's own file:
// the picture re-encoded at JPEG quality 80 into a new file of a unique name in
// "TempImages" (relative to the working directory), with the source's EXIF block
// and ICC profile carried over byte for byte. Widget-free; runs on the saving
// thread.
class vlUploadCopy
{
public:
    // Files above this size are re-encoded; exactly 1 MiB is sent as it is.
    static constexpr qint64 ReencodeAbove = 1024 * 1024;
    static constexpr int Quality = 80;

    enum class Outcome {
        Made, // `path` names the new copy
        Unreadable, // the source could not be read or decoded, or is a JPEG cut short: send it as it is
        NotWritten, // no copy could be encoded or written (no file is left behind)
        Cancelled, // stopped on request (no file is left behind)
        Withheld, // the photo may say where it was taken and that could not be taken out: not to be sent
    };
    // What becomes of the place a photo was taken (GPS and place names in its
    // metadata) in what the site receives: taken out unless the user shares it.
    // The date taken, the camera, the exposure and the colour profile stay.
    enum class Place {
        Removed,
        Shared,
    };
    struct Result
    {
        Outcome outcome = Outcome::Unreadable;
        QString path; // absolute path of the copy when Made
        QSize size; // the copy's pixel size when converted (see convert())
    };

    // Whether a JPEG of `size` bytes at `path` goes up as a copy: above
    // ReencodeAbove, with an orientation tag of several values, which the
    // copy holds as the one value the program reads (vlJpegMetadata::plainOrientation),
    // or saying where it was taken when the place is to be removed.
    static bool wanted(const QString &path, qint64 size, Place place = Place::Removed);

    // Re-encodes `source` (or, at most ReencodeAbove, copies it with only its
    // orientation tag made plain and its place taken out, the picture's data
    // byte for byte; so is a JPEG cut short that says a place). The file is
    // read once; the pixels are decoded from those bytes and the EXIF and ICC
    // segments are taken from them too, then spliced into the encoded bytes,
    // which are written in one go.
    static Result make(const QString &source, const std::atomic_bool *cancel = nullptr,
                       Place place = Place::Removed);

    // The JPEG copy of a photo in one of the other formats (HEIC/HEIF, PNG,
    // WebP, TIFF), whatever its size: the primary picture stood upright, alpha
    // laid over white, 8 bits per channel, at the same quality; its EXIF block
    // with the orientation set to 1 and the copy's own dimensions, and its ICC
    // profile. `size` gives the copy's pixel size.
    static Result convert(const QString &source, const std::atomic_bool *cancel = nullptr,
                          Place place = Place::Removed);

    // Creates, exclusively, a new empty file "TempImages/<stem>_<random>.jpg" and
    // opens it in `file` for writing, so that no other copy, thread or program
    // run can use the same name. The stem is `name` up to its last ".", without
    // leading dots (the start and exit clean-up skips hidden files) and cut to 96
    // bytes. For every copy of a photo made in "TempImages", edited ones
    // included. False when no file could be made.
    static bool createTempFile(const QString &name, QFile *file);

    // The MD5 of a file in hex, as the storage service is told it and the
    // history keeps it; empty when it cannot be read or on a cancel.
    static QString fileMd5(const QString &path, const std::atomic_bool *cancel = nullptr);

private:
    static Result writeCopy(const QString &source, const QByteArray &encoded, const QByteArray &segments,
                            const std::atomic_bool *cancel);
};
