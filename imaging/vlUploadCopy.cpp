#include "imaging/vlUploadCopy.h"
#include "imaging/vlCancelFlag.h"

#include "imaging/vlExifLocation.h"
#include "imaging/vlImageDecoder.h"
#include "imaging/vlJpegLocation.h"
#include "imaging/vlJpegMetadata.h"
#include "imaging/vlJpegTranscoder.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlPhotoMetadata.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

namespace {

// No photo the decoder accepts comes near this; a larger file is not read.
constexpr qint64 kMaxSourceBytes = 512 * 1024 * 1024;
// Copy names keep at most this many bytes (UTF-8) of the photo's name, well
// inside the file system's limit on a name.
constexpr qsizetype kMaxStemBytes = 96;

// The whole file, in pieces so that a cancel is noticed; false on failure.
bool readWhole(const QString &path, QByteArray *bytes, const std::atomic_bool *cancel)
{
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return false;
    const qint64 size = file.size();
    if (size <= 0 || size > kMaxSourceBytes)
        return false;
    bytes->resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        if (isCancelled(cancel))
            return false;
        const qint64 n = file.read(bytes->data() + done, qMin(kPiece, size - done));
        if (n < 0)
            return false;
        if (n == 0)
            break; // the file became shorter since its size was taken
        done += n;
    }
    bytes->resize(qsizetype(done));
    return done > 0;
}

// The JPEG bytes of `image` at the copy quality; empty on failure.
QByteArray encodeJpeg(const QImage &image, qsizetype expectedSize)
{
    QByteArray encoded;
    encoded.reserve(expectedSize);
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(vlUploadCopy::Quality);
    if (!writer.write(image))
        return {};
    return encoded;
}

// What a JPEG can hold: 8-bit RGB (or grey), no alpha. Transparent parts are
// laid over white, as a browser shows them on a white page; deeper channels
// are cut to 8 bits.
QImage jpegReady(QImage image)
{
    switch (image.format()) {
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_Grayscale8:
        return image;
    default:
        break;
    }
    if (!image.hasAlphaChannel())
        return image.convertToFormat(image.isGrayscale() ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return {};
    flat.setColorSpace(image.colorSpace());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

} // namespace

vlUploadCopy::Result vlUploadCopy::convert(const QString &source, const std::atomic_bool *cancel, Place place)
{
    const auto ended = [cancel](Outcome otherwise) {
        return Result {isCancelled(cancel) ? Outcome::Cancelled : otherwise, {}, {}};
    };
    QByteArray bytes;
    if (!readWhole(source, &bytes, cancel))
        return ended(Outcome::Unreadable);
    QByteArray exif, icc;
    QImage image = decodeImageUpright(bytes, &exif, &icc, cancel);
    const qsizetype sourceSize = bytes.size();
    bytes = QByteArray();
    if (image.isNull())
        return ended(Outcome::Unreadable);
    // A block that cannot be read cannot be told free of a place: it stays out.
    if (place == Place::Removed)
        exif = vlExifLocation::withoutLocation(exif).value_or(QByteArray());
    // The picture is upright now: its EXIF block says so (orientation 1) and
    // gives the copy's own size.
    if (icc.isEmpty() && image.colorSpace().isValid())
        icc = image.colorSpace().iccProfile();
    image = jpegReady(std::move(image));
    if (image.isNull())
        return ended(Outcome::NotWritten);
    // The profile goes in byte for byte; the writer must not add a second one.
    image.setColorSpace(QColorSpace());
    const QSize size = image.size();
    const QByteArray segments = vlJpegMetadata::uprightSegments(vlPhotoMetadata::jpegSegments(exif, icc),
                                                                size.width(), size.height());
    const QByteArray encoded = encodeJpeg(image, sourceSize);
    image = QImage();
    if (isCancelled(cancel) || encoded.isEmpty())
        return ended(Outcome::NotWritten);
    Result written = writeCopy(source, encoded, segments, cancel);
    written.size = size;
    return written;
}

vlUploadCopy::Result vlUploadCopy::writeCopy(const QString &source, const QByteArray &encoded,
                                             const QByteArray &segments, const std::atomic_bool *cancel)
{
    const auto ended = [cancel](Outcome otherwise) {
        return Result {isCancelled(cancel) ? Outcome::Cancelled : otherwise, {}, {}};
    };
    QFile out;
    if (!createTempFile(QFileInfo(source).fileName(), &out))
        return ended(Outcome::NotWritten);
    const bool written = vlJpegMetadata::writeWithSegments(&out, encoded, segments) && out.flush();
    out.close();
    if (!written || out.error() != QFileDevice::NoError || isCancelled(cancel)) {
        out.remove();
        return ended(Outcome::NotWritten);
    }
    return {Outcome::Made, QFileInfo(out.fileName()).absoluteFilePath(), {}};
}

vlUploadCopy::Result vlUploadCopy::make(const QString &source, const std::atomic_bool *cancel, Place place)
{
    const auto ended = [cancel](Outcome otherwise) {
        return Result {isCancelled(cancel) ? Outcome::Cancelled : otherwise, {}, {}};
    };
    QByteArray bytes;
    if (!readWhole(source, &bytes, cancel))
        return ended(Outcome::Unreadable);
    // A JPEG cut short decodes with its missing part grey: re-encoding that
    // would pass the damage off as the photo, so it goes up as it is (its
    // place taken out). So does a photo small enough, but for an orientation
    // tag of several values, which is made the one value the program read.
    const bool jpeg = bytes.startsWith("\xFF\xD8");
    const bool whole = !jpeg || vlJpegMetadata::isWhole(bytes);
    if (jpeg && (!whole || bytes.size() <= ReencodeAbove)) {
        bool changed = whole && vlJpegMetadata::plainOrientation(&bytes);
        bool placed = false;
        if (place == Place::Removed) {
            std::optional<QByteArray> stripped = vlJpegLocation::withoutLocation(bytes, &placed);
            if (!stripped)
                return ended(Outcome::Withheld);
            if (placed)
                bytes = std::move(*stripped);
        }
        if (changed || placed)
            return writeCopy(source, bytes, {}, cancel);
        if (!whole)
            return ended(Outcome::Unreadable);
    }
    bool hasIcc = false;
    QByteArray segments = vlJpegMetadata::carriedSegments(bytes, &hasIcc);
    vlJpegMetadata::plainOrientation(&segments);
    if (place == Place::Removed)
        segments = vlJpegLocation::segmentsWithoutLocation(segments);
    // Straight from the decoder to the encoder, a band of lines at a time: the
    // decoded picture is never held whole. CMYK files go the longer way.
    QByteArray encoded;
    const vlJpegTranscoder::Result streamed = vlJpegTranscoder::reencode(bytes, Quality, cancel, &encoded);
    if (streamed == vlJpegTranscoder::Result::Cancelled)
        return ended(Outcome::Cancelled);
    if (streamed != vlJpegTranscoder::Result::Done) {
        QImage image = decodeImageData(bytes, cancel);
        if (image.isNull())
            return ended(Outcome::Unreadable);
        // The source's own profile goes into the copy byte for byte; the
        // writer must not add a second one rebuilt from the decoded colour space.
        if (hasIcc)
            image.setColorSpace(QColorSpace());
        const qsizetype sourceSize = bytes.size();
        bytes = QByteArray(); // keep at most one file's bytes alive at a time
        encoded = encodeJpeg(image, sourceSize);
    }
    bytes = QByteArray();
    if (isCancelled(cancel) || encoded.isEmpty())
        return ended(Outcome::NotWritten);
    return writeCopy(source, encoded, segments, cancel);
}

bool vlUploadCopy::wanted(const QString &path, qint64 size, Place place)
{
    if (size > ReencodeAbove)
        return true;
    // Read whole: the pictures a phone stores behind the main one may say a
    // place too. A photo whose header does not parse cannot be told free of one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.read(ReencodeAbove + 1);
    if (place == Place::Removed && bytes.startsWith("\xFF\xD8")) {
        bool placed = false;
        if (!vlJpegLocation::withoutLocation(bytes, &placed) || placed)
            return true;
    }
    return vlJpegMetadata::plainOrientation(&bytes);
}

QString vlUploadCopy::fileMd5(const QString &path, const std::atomic_bool *cancel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
        if (isCancelled(cancel))
            return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool vlUploadCopy::createTempFile(const QString &name, QFile *file)
{
    // The stem: up to the last ".", without leading dots (a hidden file would
    // escape the start and exit clean-up), cut to whole characters.
    QString stem = name;
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        stem.truncate(dot);
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    stem.replace(QLatin1Char('/'), QLatin1Char('_'));
    while (stem.toUtf8().size() > kMaxStemBytes)
        stem.chop(stem.size() > 1 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    if (stem.isEmpty())
        stem = QStringLiteral("photo");

    const QString folder = QStringLiteral("TempImages");
    QDir().mkpath(folder);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + stem + QLatin1Char('_')
            + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'))
            + QStringLiteral(".jpg");
        file->setFileName(candidate);
        // NewOnly fails when the name exists, whoever made it in the meantime.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!QFileInfo::exists(candidate))
            return false; // not a name clash: the folder cannot be written
    }
    return false;
}
