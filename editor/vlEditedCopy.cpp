/*
 * Encodes the picture as JPEG in memory, attaches the metadata segments carried over from the
 * source file, and writes both to a new temporary file, giving back its absolute path, or an empty
 * string when any step fails.
 */
#include "editor/vlEditedCopy.h"

#include "imaging/vlJpegMetadata.h"
#include "imaging/vlPhotoMetadata.h"
#include "imaging/vlUploadCopy.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

QString vlEditedCopy::write(const QImage &image, const QString &source, const QString &name, int quality)
{
    if (image.isNull())
        return QString();
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(quality);
        if (!writer.write(image))
            return QString();
    }
    QByteArray segments;
    {
        QFile in(source);
        // An unreadable source still gives a copy, only without metadata; the segments are made
        // upright for the new picture's width and height.
        if (in.open(QIODevice::ReadOnly))
            segments = vlJpegMetadata::withoutThumbnail(vlJpegMetadata::uprightSegments(
                vlPhotoMetadata::carriedSegments(in.readAll()), image.width(), image.height()));
    }
    QFile out;
    if (!vlUploadCopy::createTempFile(name, &out))
        return QString();
    const qint64 expected = encoded.size() + segments.size();
    bool written = vlJpegMetadata::writeWithSegments(&out, encoded, segments) && out.flush();
    out.close();
    // The size check catches a short write the calls before did not report; a failed copy is
    // removed so no partial file stays behind.
    written = written && out.error() == QFileDevice::NoError && QFileInfo(out.fileName()).size() == expected;
    if (!written) {
        out.remove();
        return QString();
    }
    return QFileInfo(out.fileName()).absoluteFilePath();
}
