#include "imaging/vlHeifDecoder.h"
#include "imaging/vlCancelFlag.h"

#include "imaging/vlHeifLayout.h"
#include "imaging/vlImageDecoder.h"
#include "imaging/vlMappedFile.h"
#include "imaging/vlPhotoFormats.h"

#include <libheif/heif.h>

#include <cmath>
#include <memory>

namespace {

// A thumbnail item whose width-to-height ratio differs more than this from the
// photo's is not the same picture (a crop, or a stale one): not used.
constexpr double kThumbnailRatioSlack = 0.02;
// libheif's name for its HEVC decoder plugin.
constexpr const char *kHevcDecoder = "libde265";

struct ContextDeleter
{
    void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
using HeifContext = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;

QString errorText(const heif_error &e)
{
    return QString::fromUtf8(e.message ? e.message : "unknown error");
}

bool tooLarge(int w, int h)
{
    return !vlFitsDecodeLimits(QSize(w, h));
}

// The Exif item in the form a JPEG's APP1 segment carries it: "Exif\0\0" and
// the TIFF block. The item starts with the offset of the TIFF header.
QByteArray readExif(const heif_image_handle *handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1)
        return {};
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    // An EXIF block must fit one JPEG segment; a larger one is not carried.
    if (size < 4 + 8 || size > 65000)
        return {};
    QByteArray raw(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, raw.data()).code != heif_error_Ok)
        return {};
    const quint32 offset = (quint32(quint8(raw[0])) << 24) | (quint32(quint8(raw[1])) << 16)
        | (quint32(quint8(raw[2])) << 8) | quint32(quint8(raw[3]));
    if (offset > quint32(raw.size() - 4 - 8))
        return {};
    QByteArray tiff = raw.mid(4 + qsizetype(offset));
    if (tiff.startsWith(QByteArrayView("Exif\0\0", 6)))
        tiff.remove(0, 6);
    if (!tiff.startsWith("II*") && !tiff.startsWith(QByteArrayView("MM\0*", 4)))
        return {};
    return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray readIcc(const heif_image_handle *handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > 16 * 1024 * 1024)
        return {};
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
        return {};
    return icc;
}

// Decodes one image item into an 8-bit interleaved QImage that holds the
// decoded planes without a copy (released with the QImage).
QImage decodeHandle(const heif_image_handle *handle, QString *error)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_decoding_options *options = heif_decoding_options_alloc();
    options->convert_hdr_to_8bit = 1;
    // HEIC/HEIF photos are HEVC. Debian's libheif does not hold to this
    // choice for an item of another codec, so files naming an AV1 brand are
    // refused before they get here (vlPhotoFormats).
    options->decoder_id = kHevcDecoder;
    heif_image *img = nullptr;
    const heif_error e
        = heif_decode_image(handle, &img, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options);
    heif_decoding_options_free(options);
    if (e.code != heif_error_Ok || !img) {
        *error = errorText(e);
        return {};
    }
    const int w = heif_image_get_width(img, heif_channel_interleaved);
    const int h = heif_image_get_height(img, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *data = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
    if (!data || w <= 0 || h <= 0 || tooLarge(w, h)
        || heif_image_get_bits_per_pixel_range(img, heif_channel_interleaved) != 8) {
        heif_image_release(img);
        *error = QStringLiteral("no 8-bit picture decoded");
        return {};
    }
    QImage image(
        data, w, h, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
        [](void *p) { heif_image_release(static_cast<heif_image *>(p)); }, img);
    return image;
}

// pixels false: size, EXIF and profile only.
vlHeifDecoder::Picture decodeContext(heif_context *ctx, QSize box, const std::atomic_bool *cancel,
                                     bool pixels = true)
{
    vlHeifDecoder::Picture out;
    heif_image_handle *raw = nullptr;
    heif_error e = heif_context_get_primary_image_handle(ctx, &raw);
    if (e.code != heif_error_Ok || !raw) {
        out.error = errorText(e);
        return out;
    }
    const Handle primary(raw);
    const int w = heif_image_handle_get_width(primary.get());
    const int h = heif_image_handle_get_height(primary.get());
    if (tooLarge(w, h)) {
        out.error = QStringLiteral("picture of %1 x %2 pixels refused").arg(w).arg(h);
        return out;
    }
    out.exif = readExif(primary.get());
    out.icc = readIcc(primary.get());
    if (!pixels) {
        out.size = QSize(w, h);
        return out;
    }
    if (isCancelled(cancel))
        return out;

    QSize target(w, h);
    QImage image;
    if (box.isValid()) {
        target = fitSize(box.width(), box.height(), w, h);
        if (target.isEmpty())
            return out;
        // The thumbnail item, when it is at least as large as what is shown:
        // a phone's 12-megapixel photo then costs a 320-pixel decode.
        heif_item_id thumbId = 0;
        if (heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), &thumbId, 1) == 1) {
            heif_image_handle *rawThumb = nullptr;
            if (heif_image_handle_get_thumbnail(primary.get(), thumbId, &rawThumb).code == heif_error_Ok
                && rawThumb) {
                const Handle thumb(rawThumb);
                const int tw = heif_image_handle_get_width(thumb.get());
                const int th = heif_image_handle_get_height(thumb.get());
                const bool sameShape = th > 0 && h > 0
                    && std::abs(double(tw) / th - double(w) / h) <= kThumbnailRatioSlack * double(w) / h;
                if (sameShape && tw >= target.width() && th >= target.height() && !tooLarge(tw, th)) {
                    QString ignored;
                    image = decodeHandle(thumb.get(), &ignored);
                }
            }
        }
    }
    if (image.isNull()) {
        image = decodeHandle(primary.get(), &out.error);
        if (image.isNull())
            return out;
    }
    if (isCancelled(cancel))
        return out;
    if (image.size() != target) {
        // Qt's smooth scaling works on 32-bit pixels; handed 24-bit ones it
        // takes several times as long as the conversion it would do first.
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    out.image = std::move(image);
    out.size = QSize(w, h);
    out.error.clear();
    return out;
}

// A file that libheif might read otherwise than the program, or that would
// make it allocate for more than the program decodes, is refused before
// libheif sees it (vlHeifLayout).
bool layoutRefused(QByteArrayView bytes, QString *error)
{
    *error = vlHeifLayout::refusal(bytes);
    return !error->isEmpty();
}

HeifContext newContext()
{
    HeifContext ctx(heif_context_alloc());
    if (ctx)
        heif_context_set_maximum_image_size_limit(ctx.get(), vlMaxDecodeSide);
    return ctx;
}

// Only what the program takes for HEIF, and what passes its reading of the
// boxes, goes to libheif, whoever calls. `bytes` outlives the context: it is
// read in place.
vlHeifDecoder::Picture decodeView(QByteArrayView bytes, QSize box, const std::atomic_bool *cancel,
                                  bool pixels)
{
    vlHeifDecoder::Picture out;
    if (vlPhotoFormats::kindOf(bytes) != vlPhotoFormats::Kind::Heif) {
        out.error = QStringLiteral("not a HEIF file of ours");
        return out;
    }
    const HeifContext ctx = newContext();
    if (!ctx || layoutRefused(bytes, &out.error))
        return out;
    const heif_error e = heif_context_read_from_memory_without_copy(ctx.get(), bytes.constData(),
                                                                    size_t(bytes.size()), nullptr);
    if (e.code != heif_error_Ok) {
        out.error = errorText(e);
        return out;
    }
    return decodeContext(ctx.get(), box, cancel, pixels);
}

} // namespace

vlHeifDecoder::Picture vlHeifDecoder::decodeFile(const QString &path, QSize box,
                                                 const std::atomic_bool *cancel)
{
    Picture out;
    const vlMappedFile file(path); // checked and decoded from the same bytes
    if (file.bytes().isEmpty()) {
        out.error = QStringLiteral("the file cannot be read");
        return out;
    }
    return decodeView(file.bytes(), box, cancel, true);
}

vlHeifDecoder::Picture vlHeifDecoder::decodeData(const QByteArray &bytes, QSize box,
                                                 const std::atomic_bool *cancel)
{
    return decodeView(bytes, box, cancel, true);
}

vlHeifDecoder::Picture vlHeifDecoder::readMetadata(const QByteArray &bytes)
{
    return decodeView(bytes, QSize(), nullptr, false);
}

QSize vlHeifDecoder::readSize(const QString &path)
{
    const vlMappedFile file(path); // checked and decoded from the same bytes
    const Picture picture = decodeView(file.bytes(), QSize(), nullptr, false);
    return picture.error.isEmpty() ? picture.size : QSize(0, 0);
}
