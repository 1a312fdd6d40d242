// Benchmark of photos in HEIC, the format phones save by default, on a
// 12-megapixel file made here (photo-like content, an Exif item and a
// thumbnail item, as a phone writes them):
//
//   heic-prepare-ratio     vlFileNode::prepareUpload of the HEIC (read, hash,
//                          decode, convert to a JPEG at quality 80 with the
//                          EXIF block and profile, write, hash the copy)
//                          against libheif's decode plus TurboJPEG's encode at
//                          quality 80 (4:2:0) of the same file, read from and
//                          written to disk, in the same run; goal <= 1.2
//   heic-thumbnail-ratio   a list thumbnail (decodeImage into 244 x 244 with
//                          the camera texts) against reading the file and
//                          decoding its thumbnail item with libheif alone;
//                          goal <= 1.3
//
// Each side is measured several times, alternating which goes first, and the
// best time of each side counts.

#include "imaging/vlImageDecoder.h"
#include "photos/vlFileNode.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestPhotoFormats.h"
#include "vlBenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <libheif/heif.h>
#include <turbojpeg.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kPrepareRounds = 3;
constexpr int kThumbnailRounds = 15;

QString prepareOurs(const QString &path)
{
    vlFileNode node;
    node.setFile(QFileInfo(path));
    node.prepareUpload();
    const QString copy = node.absoluteFilePath();
    return copy == path ? QString() : copy;
}

// libheif's decode of the primary image into 8-bit RGB, then TurboJPEG.
bool prepareReference(tjhandle encoder, const QString &path, const QString &out)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    heif_context *ctx = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    heif_image *img = nullptr;
    bool ok
        = heif_context_read_from_memory_without_copy(ctx, bytes.constData(), size_t(bytes.size()), nullptr)
                .code
            == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok
        && heif_decode_image(handle, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code
            == heif_error_Ok;
    if (ok) {
        int stride = 0;
        const uint8_t *pixels = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
        const int w = heif_image_get_width(img, heif_channel_interleaved);
        const int h = heif_image_get_height(img, heif_channel_interleaved);
        unsigned char *jpeg = nullptr;
        unsigned long jpegSize = 0;
        ok = tjCompress2(encoder, pixels, w, stride, h, TJPF_RGB, &jpeg, &jpegSize, TJSAMP_420, 80, 0) == 0;
        if (ok) {
            QFile file(out);
            ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && file.write(reinterpret_cast<const char *>(jpeg), qint64(jpegSize)) == qint64(jpegSize);
        }
        tjFree(jpeg);
    }
    if (img)
        heif_image_release(img);
    if (handle)
        heif_image_handle_release(handle);
    heif_context_free(ctx);
    return ok;
}

// Reading the file and decoding its thumbnail item, with libheif alone.
bool thumbnailReference(const QString &path)
{
    heif_context *ctx = heif_context_alloc();
    heif_image_handle *primary = nullptr, *thumb = nullptr;
    heif_image *img = nullptr;
    heif_item_id id = 0;
    const bool ok
        = heif_context_read_from_file(ctx, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &primary).code == heif_error_Ok
        && heif_image_handle_get_list_of_thumbnail_IDs(primary, &id, 1) == 1
        && heif_image_handle_get_thumbnail(primary, id, &thumb).code == heif_error_Ok
        && heif_decode_image(thumb, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code
            == heif_error_Ok;
    if (img)
        heif_image_release(img);
    if (thumb)
        heif_image_handle_release(thumb);
    if (primary)
        heif_image_handle_release(primary);
    heif_context_free(ctx);
    return ok;
}

// Best times of two sides, alternating which goes first; false when a side failed.
bool measure(int rounds, const std::function<bool()> &ours, const std::function<bool()> &reference,
             double *bestOurs, double *bestReference)
{
    *bestOurs = *bestReference = 1e18;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const bool oursNow = (k == 0) == (round % 2 == 0);
            clock.start();
            if (!(oursNow ? ours() : reference()))
                return false;
            const double t = double(clock.nsecsElapsed());
            double &best = oursNow ? *bestOurs : *bestReference;
            best = std::min(best, t);
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    QDir().mkpath(QStringLiteral("TempImages"));

    const QImage picture = vlTestJpeg::photoImage(4032, 3024, 7);
    vlTestPhotoFormats::Heic options;
    options.quality = 50;
    options.thumbnail = picture;
    options.exifPayload = vlTestPhotoFormats::exifPayload(
        {QStringLiteral("Apple"), QStringLiteral("iPhone 13"), QStringLiteral("2024:05:06 07:08:09")}, 6);
    const QString path = dir.filePath(QStringLiteral("IMG_0001.HEIC"));
    if (!vlTestJpeg::write(path, vlTestPhotoFormats::heic(picture, options)))
        return 1;

    tjhandle encoder = tjInitCompress();
    if (!encoder)
        return 1;
    const QString referenceOut = dir.filePath(QStringLiteral("reference.jpg"));
    double ours = 0, reference = 0;
    const bool prepared = measure(
        kPrepareRounds,
        [&path] {
            const QString copy = prepareOurs(path);
            return !copy.isEmpty() && QFile::remove(copy);
        },
        [&] { return prepareReference(encoder, path, referenceOut); }, &ours, &reference);
    tjDestroy(encoder);
    if (!prepared)
        return 2;
    vlBenchCommon::print("heic-prepare-ms", ours / 1e6);
    vlBenchCommon::print("heic-libheif-turbojpeg-ms", reference / 1e6);
    vlBenchCommon::print("heic-prepare-ratio", ours / reference, 3);

    const bool thumbnails = measure(
        kThumbnailRounds,
        [&path] {
            QSize size;
            QString make, model, dateTime;
            return !decodeImage(path, 244, 244, &size, &make, &model, &dateTime).isNull();
        },
        [&path] { return thumbnailReference(path); }, &ours, &reference);
    if (!thumbnails)
        return 3;
    vlBenchCommon::print("heic-thumbnail-ms", ours / 1e6);
    vlBenchCommon::print("heic-libheif-thumbnail-ms", reference / 1e6);
    vlBenchCommon::print("heic-thumbnail-ratio", ours / reference, 3);
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
