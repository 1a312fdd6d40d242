/*
 * Sorts files into the photo formats by name or by first bytes, names the formats for messages and
 * builds the error line for a photo that will not decode. Recognition by content rests on
 * vlImageFormat::recognised: kindOfFile reads at most SignatureBytes from the file and hands them
 * to kindOf. isPhotoFile tries the raw suffixes first, then the photo suffixes, then the content.
 * The suffix tests share the lowercased text after the last dot.
 */
#include "imaging/vlPhotoFormats.h"

#include "imaging/vlImageDecoder.h"
#include "imaging/vlImageFormat.h"

#include <QDir>
#include <QFile>

namespace {

// One list serves both hasPhotoSuffix and nameFilters, so the two always agree; entries stay
// lowercase because suffixes are lowercased before comparing.
const char *const kSuffixes[] = {"jpg", "jpeg", "heic", "heif", "hif", "png", "webp", "tif", "tiff"};
// Cameras' raw files. Many start like a TIFF and hold a small preview as their
// first picture: read as a TIFF, a raw file would go up as that preview,
// under the name of the camera's own JPEG beside it.
const char *const kRawSuffixes[]
    = {"3fr", "ari", "arw", "bay", "braw", "cr2", "cr3", "crw", "dcr", "dcs", "dng", "erf",
       "fff", "gpr", "iiq", "k25", "kdc",  "mdc", "mef", "mos", "mrw", "nef", "nrw", "orf",
       "pef", "ptx", "raf", "raw", "rw2",  "rwl", "rwz", "sr2", "srf", "srw", "x3f"};

// Only the text after the last dot counts: "a.b.NEF" gives "nef" and matches, while a name without
// a dot never does.
bool hasRawSuffix(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString suffix = name.mid(dot + 1).toLower();
    for (const char *s : kRawSuffixes) {
        if (suffix == QLatin1String(s))
            return true;
    }
    return false;
}

} // namespace

vlPhotoFormats::Kind vlPhotoFormats::kindOf(QByteArrayView head)
{
    const vlImageFormat *format = vlImageFormat::recognised(head);
    return format ? format->kind() : Kind::Unknown;
}

vlPhotoFormats::Kind vlPhotoFormats::kindOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Unknown;
    // A file shorter than SignatureBytes gives fewer bytes and an unreadable one gives none;
    // kindOf then judges what there is.
    return kindOf(file.read(SignatureBytes));
}

QString vlPhotoFormats::name(Kind kind)
{
    switch (kind) {
    case Kind::Jpeg:
        return QStringLiteral("JPEG");
    case Kind::Png:
        return QStringLiteral("PNG");
    case Kind::WebP:
        return QStringLiteral("WebP");
    case Kind::Tiff:
        return QStringLiteral("TIFF");
    case Kind::Heif:
        return QStringLiteral("HEIF");
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString vlPhotoFormats::shownName(const QString &displayName)
{
    const qsizetype dot = displayName.lastIndexOf(QLatin1Char('.'));
    // "IMG.HEIC" keeps its name, "IMG.JPEG" becomes "IMG.jpg", and "scan.bmp" and "notes" become
    // "scan.jpg" and "notes.jpg".
    const QString suffix = dot < 0 ? QString() : displayName.mid(dot + 1).toLower();
    if (hasPhotoSuffix(displayName) && suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
        return displayName;
    return (dot < 0 ? displayName : displayName.left(dot)) + QStringLiteral(".jpg");
}

bool vlPhotoFormats::hasPhotoSuffix(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString suffix = name.mid(dot + 1).toLower();
    for (const char *s : kSuffixes) {
        if (suffix == QLatin1String(s))
            return true;
    }
    return false;
}

QStringList vlPhotoFormats::nameFilters()
{
    QStringList filters;
    for (const char *s : kSuffixes)
        filters.append(QStringLiteral("*.") + QLatin1String(s));
    return filters;
}

bool vlPhotoFormats::isPhotoFile(const QFileInfo &file)
{
    // The raw test comes before the content test, so a raw file that starts like a TIFF is
    // refused.
    if (!file.isFile() || hasRawSuffix(file.fileName()))
        return false;
    if (hasPhotoSuffix(file.fileName()))
        return true;
    // Only a non-empty regular file is opened: a pipe would block the reader.
    return file.size() > 0 && kindOfFile(file.absoluteFilePath()) != Kind::Unknown;
}

QString vlPhotoFormats::cannotShowLine(const QString &path)
{
    const Kind kind = kindOfFile(path);
    if (kind == Kind::Unknown)
        return QStringLiteral("Photo \"%1\" cannot be shown: not a picture of a known format")
            .arg(QDir::toNativeSeparators(path));
    // The two-string arg fills %1 and %2, and the next arg fills %3; the integer division drops
    // the remainder, so a limit of 120,500,000 pixels reads as 120.
    return QStringLiteral("Photo \"%1\" cannot be shown: a damaged %2 file, or one above %3 megapixels")
        .arg(QDir::toNativeSeparators(path), name(kind))
        .arg(vlMaxDecodePixels / 1000000);
}
