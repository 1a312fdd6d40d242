#include "imaging/vlPhotoFormats.h"

#include "imaging/vlImageDecoder.h"

#include <QDir>
#include <QFile>

namespace {

const char *const kSuffixes[] = {"jpg", "jpeg", "heic", "heif", "hif", "png", "webp", "tif", "tiff"};

bool startsWith(QByteArrayView head, QByteArrayView sig, qsizetype at = 0)
{
    return head.size() >= at + sig.size() && head.sliced(at, sig.size()) == sig;
}

// HEIF files are ISO base media files whose "ftyp" box names an image brand of
// the HEVC family; AVIF and video brands are not ours.
bool isHeifBrand(QByteArrayView brand)
{
    static const char *const brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    for (const char *b : brands) {
        if (brand == QByteArrayView(b, 4))
            return true;
    }
    return false;
}

bool isHeif(QByteArrayView head)
{
    if (head.size() < 16 || !startsWith(head, "ftyp", 4))
        return false;
    const quint32 boxSize = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16)
        | (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
    if (boxSize < 16)
        return false;
    // Compatible brands follow the minor version. A file that names an AV1
    // image brand anywhere (as AVIF files must) is not one of ours, whatever
    // else it lists: libheif would hand its pictures to an AV1 decoder.
    const qsizetype end = qMin<qsizetype>(head.size(), boxSize);
    bool ours = false;
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const QByteArrayView brand = head.sliced(at, 4);
        if (brand == "avif" || brand == "avis")
            return false;
        ours = ours || isHeifBrand(brand);
    }
    return ours;
}

} // namespace

vlPhotoFormats::Kind vlPhotoFormats::kindOf(QByteArrayView head)
{
    if (startsWith(head, "\xFF\xD8\xFF"))
        return Kind::Jpeg;
    if (startsWith(head, "\x89PNG\r\n\x1A\n"))
        return Kind::Png;
    if (startsWith(head, "RIFF") && startsWith(head, "WEBP", 8))
        return Kind::WebP;
    if (startsWith(head, QByteArrayView("II*\0", 4)) || startsWith(head, QByteArrayView("MM\0*", 4)))
        return Kind::Tiff;
    if (isHeif(head))
        return Kind::Heif;
    return Kind::Unknown;
}

vlPhotoFormats::Kind vlPhotoFormats::kindOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Unknown;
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
    if (!file.isFile())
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
    return QStringLiteral("Photo \"%1\" cannot be shown: a damaged %2 file, or one above %3 megapixels")
        .arg(QDir::toNativeSeparators(path), name(kind))
        .arg(vlMaxDecodePixels / 1000000);
}
