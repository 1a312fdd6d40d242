#include "photos/vlThumbnailLoader.h"

#include "app/vlTempImages.h"
#include "imaging/vlCancelFlag.h"
#include "imaging/vlImageDecoder.h"
#include "imaging/vlOrientation.h"
#include "photos/vlThumbnailCache.h"

#include <QDir>
#include <QImageReader>

namespace {

QImage fitted(const QImage &picture, const QSize &target)
{
    if (picture.isNull() || picture.size() == target)
        return picture;
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The program's own temporary copies (edited and re-encoded photos) go when it
// ends; a thumbnail of them would only be left behind in the cache.
bool isTemporaryCopy(const QString &path)
{
    const QString temp = QDir::cleanPath(QDir::current().absoluteFilePath(vlTempImages::folderName()));
    return path.startsWith(temp + QLatin1Char('/'));
}

bool decoderAvailable(const QByteArray &format)
{
    const QByteArray f = format.toLower();
    // HEIC/HEIF go through libheif, which the program links.
    return f == "heic" || f == "heif" || QImageReader::supportedImageFormats().contains(f);
}

} // namespace

QImage vlThumbnailLoader::load(const QString &path, int box, QSize *size, QString *make, QString *model,
                               QString *dateTime, const std::atomic_bool *cancel, Origin *origin)
{
    const vlThumbnailCache cache;
    const vlThumbnailCache::Source source = cache.source(path);
    QString mk = make ? *make : QString();
    QString md = model ? *model : QString();
    QString dt = dateTime ? *dateTime : QString();
    const vlImageHeader header = source.usable() ? readImageHeader(path, &mk, &md, &dt) : vlImageHeader();
    if (header.size.isEmpty()) {
        // Not for the cache (unreadable, no header to go by): as it always was.
        const QImage image = decodeImage(path, box, box, size, make, model, dateTime, cancel);
        if (origin)
            *origin = image.isNull() ? Origin::Failed : Origin::Decoded;
        return image;
    }
    auto publish = [&](const QSize &stored) {
        if (size)
            *size = stored;
        if (make)
            *make = mk;
        if (model)
            *model = md;
        if (dateTime)
            *dateTime = dt;
    };

    const QSize upright = vlOrientation::uprightSize(header.size, header.orientation);
    const QSize target = fitSize(box, box, upright.width(), upright.height());
    const QImage cached = cache.lookUp(source, target, upright);
    if (!cached.isNull()) {
        publish(header.size);
        if (origin)
            *origin = Origin::Cache;
        return fitted(cached, target);
    }

    // A file found broken before is not decoded again while it stays as it was.
    if (cache.hasFailed(source)) {
        if (origin)
            *origin = Origin::Failed;
        return QImage();
    }

    // Decoded once at the size of the cache's large thumbnail (or the box, when
    // that is bigger), which serves both the list and the cache.
    const int large = vlThumbnailCache::edge(vlThumbnailCache::Flavour::Large);
    const int edge = qMax(box, large);
    QSize stored;
    mk = make ? *make : QString();
    md = model ? *model : QString();
    dt = dateTime ? *dateTime : QString();
    const QImage decoded = decodeImage(path, edge, edge, &stored, &mk, &md, &dt, cancel);
    if (decoded.isNull() || isCancelled(cancel)) {
        // Recorded only when the decode ran to its end and found the file
        // broken: not after a cancel, nor when no decoder for it is there.
        if (decoded.isNull() && !isCancelled(cancel) && decoderAvailable(header.format)
            && !isTemporaryCopy(source.path))
            cache.storeFailure(source);
        if (size)
            *size = stored;
        if (origin)
            *origin = Origin::Failed;
        return QImage();
    }
    publish(stored);
    if (origin)
        *origin = Origin::Decoded;
    // A file that changed between its header and its decode is shown as
    // decoded and kept for the next look to decide.
    const bool sameFile = stored == header.size;
    if (sameFile && !isTemporaryCopy(source.path)) {
        const QSize forCache = fitSize(large, large, decoded.width(), decoded.height());
        cache.store(source, fitted(decoded, forCache), stored, header.format);
    }
    return fitted(decoded, sameFile ? target : fitSize(box, box, decoded.width(), decoded.height()));
}
