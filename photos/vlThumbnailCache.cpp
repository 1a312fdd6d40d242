#include "photos/vlThumbnailCache.h"

#include "app/vlXdgDirs.h"

#include "photos/vlCrc32.h"

#include "imaging/vlImageDecoder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>

#include <array>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kUri = "Thumb::URI";
const char *const kMTime = "Thumb::MTime";
const char *const kSize = "Thumb::Size";
const char *const kMimetype = "Thumb::Mimetype";
const char *const kWidth = "Thumb::Image::Width";
const char *const kHeight = "Thumb::Image::Height";
const char *const kSoftware = "Software";

// The largest thumbnail read at all (the standard's biggest flavour).
constexpr int kMaxEdge = 1024;

// The folder of each flavour, smallest first; the two above "large" are read
// (a viewer on a dense screen may have made them) but never written.
struct FlavourFolder
{
    const char *name;
    int edge;
};
constexpr std::array<FlavourFolder, 4> kFolders {
    {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}}};

bool acceptableInPath(uchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    static const QByteArray marks("!$&'()*+,-./:=@_~");
    return marks.contains(char(c));
}

void appendBigEndian(QByteArray *out, quint32 v)
{
    out->append(char(v >> 24));
    out->append(char(v >> 16));
    out->append(char(v >> 8));
    out->append(char(v));
}

// One tEXt chunk: Latin-1 keyword, a zero byte, Latin-1 text. The values
// written here are ASCII (an escaped URI, numbers, a MIME type).
QByteArray textChunk(const char *key, const QByteArray &value)
{
    QByteArray body("tEXt");
    body.append(key);
    body.append('\0');
    body.append(value);
    QByteArray chunk;
    appendBigEndian(&chunk, quint32(body.size() - 4));
    chunk.append(body);
    appendBigEndian(&chunk, vlCrc32(body));
    return chunk;
}

QByteArray mimeType(const QByteArray &format)
{
    static const QList<QByteArray> known {"jpeg", "png", "gif", "bmp", "tiff", "webp", "heif", "heic"};
    const QByteArray f = format.toLower();
    if (f == "jpg")
        return "image/jpeg";
    return known.contains(f) ? "image/" + f : QByteArray();
}

} // namespace

int vlThumbnailCache::edge(Flavour flavour)
{
    return flavour == Flavour::Normal ? 128 : flavour == Flavour::Large ? 256 : 1;
}

vlThumbnailCache::vlThumbnailCache(const QString &root)
    : m_root(root)
{
    if (m_root.isEmpty()) {
        const QString base = vlXdgDirs::cacheHome();
        if (!base.isEmpty())
            m_root = base + QStringLiteral("/thumbnails");
    }
    m_root = QDir::cleanPath(m_root);
}

QByteArray vlThumbnailCache::fileUri(const QString &absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = QFile::encodeName(QDir::cleanPath(absolutePath));
    QByteArray uri("file://");
    uri.reserve(uri.size() + bytes.size() * 3);
    for (char ch : bytes) {
        const auto c = uchar(ch);
        if (acceptableInPath(c)) {
            uri.append(ch);
        } else {
            uri.append('%');
            uri.append(hex[c >> 4]);
            uri.append(hex[c & 0xF]);
        }
    }
    return uri;
}

QString vlThumbnailCache::thumbnailName(const QByteArray &uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

QString vlThumbnailCache::folderPath(Flavour flavour) const
{
    if (flavour == Flavour::Failed)
        return m_root + QStringLiteral("/fail/velmora-") + QStringLiteral(VELMORA_VERSION);
    const char *folder = flavour == Flavour::Normal ? "normal" : "large";
    return m_root + QLatin1Char('/') + QLatin1String(folder);
}

QString vlThumbnailCache::thumbnailPath(const QByteArray &uri, Flavour flavour) const
{
    return folderPath(flavour) + QLatin1Char('/') + thumbnailName(uri);
}

vlThumbnailCache::Source vlThumbnailCache::source(const QString &path) const
{
    Source s;
    s.path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    s.uri = fileUri(s.path);
    // No thumbnails of the cache's own files; no cache without a home for it.
    if (m_root.isEmpty() || s.path.startsWith(m_root + QLatin1Char('/')))
        return s;
    const QByteArray name = QFile::encodeName(s.path);
    struct stat st;
    // A file the user cannot read is neither looked up nor kept: its
    // thumbnail would show what the file's permissions hide.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(name.constData(), R_OK) != 0)
        return s;
    s.mtime = qint64(st.st_mtim.tv_sec);
    s.size = qint64(st.st_size);
    return s;
}

bool vlThumbnailCache::isCurrent(const QString &thumbUri, const QString &thumbMTime, const QString &thumbSize,
                                 const Source &source)
{
    if (!source.usable() || thumbUri != QLatin1String(source.uri))
        return false;
    bool ok = false;
    const qint64 mtime = thumbMTime.trimmed().toLongLong(&ok);
    if (!ok || mtime != source.mtime)
        return false;
    if (!thumbSize.isEmpty()) {
        const qint64 size = thumbSize.trimmed().toLongLong(&ok);
        if (!ok || size != source.size)
            return false;
    }
    return true;
}

QImage vlThumbnailCache::lookUp(const Source &source, const QSize &minimum, const QSize &upright) const
{
    if (!source.usable() || minimum.isEmpty() || upright.isEmpty())
        return QImage();
    const QString name = thumbnailName(source.uri);
    for (const FlavourFolder &folder : kFolders) {
        // A flavour smaller than asked for cannot cover it.
        if (folder.edge < qMax(minimum.width(), minimum.height()))
            continue;
        const QString path = m_root + QLatin1Char('/') + QLatin1String(folder.name) + QLatin1Char('/') + name;
        QImageReader reader(path, "png");
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > kMaxEdge || size.height() > kMaxEdge)
            continue;
        if (size.width() < minimum.width() || size.height() < minimum.height())
            continue;
        // Drawn from the upright picture to within the pixel the fit cuts off:
        // not a crop, and not the stored pixels of a turned photo.
        const qint64 skew
            = qAbs(qint64(size.width()) * upright.height() - qint64(size.height()) * upright.width());
        if (skew > qMax(upright.width(), upright.height()))
            continue;
        // The attributes come with the picture: QImageReader::text() cannot
        // give keys holding "::" before it is read.
        QImage image;
        if (!reader.read(&image) || image.isNull())
            continue;
        if (!isCurrent(image.text(QLatin1String(kUri)), image.text(QLatin1String(kMTime)),
                       image.text(QLatin1String(kSize)), source))
            continue;
        if (image.format() != QImage::Format_ARGB32)
            image.convertTo(QImage::Format_ARGB32);
        return image;
    }
    return QImage();
}

bool vlThumbnailCache::store(const Source &source, const QImage &picture, const QSize &storedSize,
                             const QByteArray &format) const
{
    if (!source.usable() || picture.isNull() || picture.width() > 256 || picture.height() > 256)
        return false;
    bool wrote = write(source, Flavour::Large, picture, storedSize, format);
    const QSize normal = fitSize(128, 128, picture.width(), picture.height());
    const QImage small = normal == picture.size()
        ? picture
        : picture.scaled(normal, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    wrote = write(source, Flavour::Normal, small, storedSize, format) || wrote;
    return wrote;
}

bool vlThumbnailCache::hasFailed(const Source &source) const
{
    if (!source.usable())
        return false;
    QImage record;
    if (!QImageReader(thumbnailPath(source.uri, Flavour::Failed), "png").read(&record))
        return false;
    return isCurrent(record.text(QLatin1String(kUri)), record.text(QLatin1String(kMTime)),
                     record.text(QLatin1String(kSize)), source);
}

bool vlThumbnailCache::storeFailure(const Source &source) const
{
    if (!source.usable())
        return false;
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    return write(source, Flavour::Failed, dot, QSize(), QByteArray());
}

bool vlThumbnailCache::makeFolder(Flavour flavour) const
{
    // Every folder of the cache is the user's alone.
    const QString parent = QFileInfo(m_root).absolutePath();
    if (!QFileInfo::exists(parent) && !QDir().mkpath(parent))
        return false;
    for (const QString &dir : {m_root, m_root + QStringLiteral("/fail"), folderPath(flavour)}) {
        if (flavour != Flavour::Failed && dir.endsWith(QLatin1String("/fail")))
            continue;
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool vlThumbnailCache::write(const Source &source, Flavour flavour, const QImage &picture,
                             const QSize &storedSize, const QByteArray &format) const
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // 8 bits a channel with alpha, as the standard asks.
        const QImage argb = picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_ARGB32);
        if (!writer.write(argb))
            return false;
    }
    // The attributes go right after the header chunk, before the picture data,
    // so a reader finds them without decoding the pixels.
    constexpr int kAfterHeader = 8 + 4 + 4 + 13 + 4;
    if (png.size() < kAfterHeader || png.mid(12, 4) != "IHDR")
        return false;
    QByteArray text;
    text += textChunk(kUri, source.uri);
    text += textChunk(kMTime, QByteArray::number(source.mtime));
    text += textChunk(kSize, QByteArray::number(source.size));
    const QByteArray mime = mimeType(format);
    if (!mime.isEmpty())
        text += textChunk(kMimetype, mime);
    if (storedSize.isValid() && !storedSize.isEmpty()) {
        text += textChunk(kWidth, QByteArray::number(storedSize.width()));
        text += textChunk(kHeight, QByteArray::number(storedSize.height()));
    }
    text += textChunk(kSoftware, "Velmora");
    png.insert(kAfterHeader, text);

    if (!makeFolder(flavour))
        return false;
    const QString target = thumbnailPath(source.uri, flavour);
    // Written whole under a name of its own (mode 0600, as QTemporaryFile
    // makes it) and renamed over the old one: another program reading the
    // cache meanwhile sees the old thumbnail or the new one, never a part.
    // Not synced: a thumbnail lost in a crash is only decoded again.
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    if (file.write(png) != png.size() || !file.flush())
        return false;
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}
