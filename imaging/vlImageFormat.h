#pragma once

#include "imaging/vlPhotoFormats.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <atomic>

// One picture format as the program reads it: whether bytes are of it, its
// header (size and camera data, and anything that makes the file unsafe to
// hand to a decoder), its decode to a size, and its camera data. One class
// per format (vlJpegFormat, vlPngFormat, vlWebpFormat, vlTiffFormat,
// vlHeifFormat); vlImageDecoder runs them.
//
// A header is read from a view of the file mapped into memory: only the
// bytes a format's reader touches are read from the disk, so a header costs
// its own bytes, whatever the size of the file.
class vlImageFormat
{
public:
    struct Header
    {
        QSize size; // stored pixels; invalid when unreadable or refused
        QByteArray exif; // "Exif\0\0" and the TIFF block; empty when none
        qint64 end = -1; // the bytes of the file the picture is in; -1: all of them
        QString refusal; // why the file is not decoded; empty when it is
        QByteArray readerFormat; // the image reader's name for it ("png", ...)
    };

    virtual ~vlImageFormat() = default;

    virtual vlPhotoFormats::Kind kind() const = 0;
    // Whether `head` (at least vlPhotoFormats::SignatureBytes when the file
    // has them) starts a file of this format.
    virtual bool recognises(QByteArrayView head) const = 0;
    // The header of a file of this format; `file` is the whole file.
    virtual Header readHeader(QByteArrayView file) const = 0;
    // The picture of `bytes` (the file up to its header's end) in its stored
    // order, scaled to `stored` (invalid: its own size), in the reader's own
    // format. Null when it does not decode or the decode is cancelled.
    virtual QImage decode(const QByteArray &bytes, const Header &header, QSize stored,
                          const std::atomic_bool *cancel) const;
    // The camera data of a file of this format held in memory.
    virtual QByteArray readMetadata(QByteArrayView bytes) const = 0;
    // The name of Qt's image reader it decodes with; empty when none.
    virtual QByteArray qtFormat() const { return {}; }

    // The format that recognises `head`; null when none does.
    static const vlImageFormat *recognised(QByteArrayView head);
    static const vlImageFormat *of(vlPhotoFormats::Kind kind);
    // Qt's image readers the photo formats are decoded with ("jpeg", "webp",
    // ...): the image format plugins the program loads.
    static QList<QByteArray> qtFormats();
    // The recognised format, or the reader of other formats Qt reads
    // (vlOtherFormat); never null.
    static const vlImageFormat *orOther(QByteArrayView head);

    // The header, refused too when the picture is larger than the program
    // decodes or the file far larger than such a picture can be.
    static Header checkedHeader(const vlImageFormat &format, QByteArrayView file);

protected:
    // The size Qt's reader for `format` gives for the file, read in place.
    static QSize probe(QByteArrayView file, const QByteArray &format);
    // Decodes through Qt's image reader for `format`, from memory.
    static QImage decodeWithReader(const QByteArray &bytes, const QByteArray &format, QSize full,
                                   QSize stored, const std::atomic_bool *cancel);
};
