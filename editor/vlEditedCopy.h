#pragma once

#include <QImage>
#include <QString>

// Writes an edited picture as the photo's new file: a JPEG of a unique name in
// "TempImages" (so same-named photos from two folders, or a.png and a.jpg,
// never share a copy), with the source's EXIF block and colour profile carried
// over, its orientation tag set to 1 and its pixel size made the copy's, and
// without the EXIF block's thumbnail of the picture before the edit. The write
// is checked whole; on any failure no file is left behind.
class vlEditedCopy
{
public:
    // Small files are kept at full quality; anything above 1 MiB at 80.
    static constexpr qint64 FullQualityUpTo = 1024 * 1024;
    static int qualityFor(qint64 currentFileSize) { return currentFileSize <= FullQualityUpTo ? 100 : 80; }

    // `image`: the upright picture. `source`: the file it was edited from (its
    // metadata is carried). `name`: the name the copy's is formed from. The
    // absolute path of the new file, or empty when it could not be written.
    static QString write(const QImage &image, const QString &source, const QString &name, int quality);
};
