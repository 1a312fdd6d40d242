#pragma once

#include <QByteArrayView>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// The picture formats the program takes in: JPEG, which goes to the site as it
// is, and HEIC/HEIF, PNG, WebP and TIFF, which phones, cameras and editors
// make and which are converted to JPEG for the upload. A file counts as a
// photo by its name (suffix, any letter case) or by its first bytes, so a
// photo without a suffix or with a foreign one is taken as well.
class vlPhotoFormats
{
public:
    enum class Kind { Unknown, Jpeg, Png, WebP, Tiff, Heif };

    // Bytes enough for kindOf(): the longest signature looked at.
    static constexpr int SignatureBytes = 32;

    // The format the bytes start with; Unknown when none of ours.
    static Kind kindOf(QByteArrayView head);
    // The format of the file's first bytes; Unknown when it cannot be read.
    static Kind kindOfFile(const QString &path);

    // The format's name for messages ("HEIF", "PNG", ...).
    static QString name(Kind kind);

    // The name the viewers show for a photo of this display name: a JPEG's
    // (or a name without a suffix of ours) with ".jpg" as its extension, as
    // always; another format's file name as it is, so a HEIC is not passed
    // off as a JPEG file.
    static QString shownName(const QString &displayName);

    // Whether the name ends in a suffix of ours (".jpg", ".heic", ".TIFF", ...).
    static bool hasPhotoSuffix(const QString &name);
    // Name filters ("*.jpg", ...) for listing a folder; QDir matches them
    // without regard to letter case.
    static QStringList nameFilters();
    // A plain file that is a photo by its name or, failing that, by its
    // content; never a camera's raw file (".NEF", ".dng", ...), whatever it
    // starts with, until the program can read one.
    static bool isPhotoFile(const QFileInfo &file);

    // The error log's line for a photo whose picture cannot be decoded, by
    // what its first bytes say it is.
    static QString cannotShowLine(const QString &path);
};
