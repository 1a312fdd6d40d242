/*
 * Builds HEIC, PNG, WebP and TIFF test files as byte arrays. Small helpers write big- or
 * little-endian integers, wrap ISO boxes and CRC-checked PNG chunks, run Qt's image writer into
 * memory, and copy QImage rows into libheif images. HEIC comes from a libheif context whose output
 * is gathered through `collect`; PNG and WebP start as Qt output and get their EXIF chunk spliced
 * in at fixed offsets; TIFF is laid out entirely here. The remaining functions rewrite or rewrap
 * such output so that headers, brands or chunk lengths disagree with the actual content. EXIF
 * payloads are vlTestJpeg's APP1 segment without its 4-byte marker and length.
 */
#include "support/vlTestPhotoFormats.h"

#include "photos/vlCrc32.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>

#include <array>
#include <cstring>

#include <libheif/heif.h>

namespace {

// Most significant byte first: 0x11223344 gives 11 22 33 44.
void appendBe32(QByteArray *b, quint32 v)
{
    for (int i = 3; i >= 0; --i)
        b->append(char(v >> (8 * i) & 0xFF));
}
// Least significant byte first, keeping only `bytes` bytes: 0x012345 with 3 gives 45 23 01, with 2
// gives 45 23.
void appendLe(QByteArray *b, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b->append(char(v >> (8 * i) & 0xFF));
}

// Only the low 16 bits are kept, so 70000 is written as 4464.
void appendBe16(QByteArray *b, quint32 v)
{
    b->append(char(v >> 8 & 0xFF));
    b->append(char(v & 0xFF));
}

// The size counts the 8-byte header, 4 more for a full box's version and zero flags, and the body:
// "pitm" with a 2-byte body and version 0 gets size 14. A negative version makes a plain box.
QByteArray isoBox(QByteArrayView type, QByteArrayView body, int fullBoxVersion = -1)
{
    QByteArray box;
    appendBe32(&box, quint32(8 + (fullBoxVersion >= 0 ? 4 : 0) + body.size()));
    box.append(type.toByteArray());
    if (fullBoxVersion >= 0)
        appendBe32(&box, quint32(fullBoxVersion) << 24);
    box.append(body.toByteArray());
    return box;
}

// The body of the first box of `type` found anywhere in `bytes`.
QByteArray isoBoxBody(const QByteArray &bytes, QByteArrayView type)
{
    // The type text is searched for and the size read from the 4 bytes before it; `at < 4` covers
    // both no match (-1) and a match with no room for a size.
    const qsizetype at = bytes.indexOf(type);
    if (at < 4)
        return {};
    const quint32 size = qFromBigEndian<quint32>(bytes.constData() + at - 4);
    return bytes.mid(at + 4, qsizetype(size) - 8);
}

// The length counts only the data; the CRC covers the type and the data but not the length, as PNG
// defines.
QByteArray pngChunk(QByteArrayView type, QByteArrayView data)
{
    QByteArray chunk;
    appendBe32(&chunk, quint32(data.size()));
    QByteArray body = type.toByteArray() + data.toByteArray();
    chunk.append(body);
    appendBe32(&chunk, vlCrc32(body));
    return chunk;
}

// An empty result means the writer failed, which callers test with isEmpty(); a negative quality
// leaves the writer's default.
QByteArray written(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// Rows are copied one at a time because libheif's stride and QImage's padded scan lines can both
// be wider than `rowBytes`. The caller releases the returned image.
heif_image *heifImage(const QImage &source)
{
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_image *img = nullptr;
    heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &img);
    heif_image_add_plane(img, heif_channel_interleaved, image.width(), image.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    const int rowBytes = image.width() * (alpha ? 4 : 3);
    for (int y = 0; y < image.height(); ++y)
        memcpy(plane + qsizetype(y) * stride, image.constScanLine(y), size_t(rowBytes));
    return img;
}

// libheif's write callback: each piece is appended to the QByteArray passed as userdata, and
// success is always reported.
heif_error collect(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

QByteArray vlTestPhotoFormats::exifPayload(const vlTestJpeg::Exif &exif, int orientation)
{
    // mid(4) drops the 2-byte marker and the 2-byte length, leaving "Exif\0\0" and the TIFF block.
    const QByteArray segment = vlTestJpeg::exifSegment(exif, orientation);
    return segment.isEmpty() ? QByteArray() : segment.mid(4);
}

QByteArray vlTestPhotoFormats::heic(const QImage &stored, const Heic &options)
{
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, options.quality);
    heif_encoder_set_logging_level(encoder, 0);
    heif_encoding_options *enc = heif_encoding_options_alloc();
    // One options object serves every encode call below, so the first image, the primary and the
    // thumbnail all carry the same turn/mirror.
    enc->image_orientation = heif_orientation(options.transform);

    if (!options.first.isNull()) {
        heif_image *img = heifImage(options.first);
        // The optional first image is encoded before the primary and its handle is not kept, so it
        // becomes the first top-level item while the primary is chosen explicitly below.
        heif_context_encode_image(ctx, img, encoder, enc, nullptr);
        heif_image_release(img);
    }
    heif_image *img = heifImage(stored);
    if (!options.icc.isEmpty())
        heif_image_set_raw_color_profile(img, "prof", options.icc.constData(), size_t(options.icc.size()));
    heif_image_handle *handle = nullptr;
    // The primary's handle is kept so that it can be made primary and have the thumbnail and the
    // Exif item attached to it.
    heif_context_encode_image(ctx, img, encoder, enc, &handle);
    heif_image_release(img);
    heif_context_set_primary_image(ctx, handle);
    if (!options.thumbnail.isNull()) {
        heif_image *thumb = heifImage(options.thumbnail);
        heif_context_encode_thumbnail(ctx, thumb, handle, encoder, enc, 320, nullptr);
        heif_image_release(thumb);
    }
    if (!options.exifPayload.isEmpty())
        heif_context_add_exif_metadata(ctx, handle, options.exifPayload.constData(),
                                       int(options.exifPayload.size()));
    // The encoded items live in the context, so the handle, options and encoder are released
    // before the file is written.
    heif_image_handle_release(handle);
    heif_encoding_options_free(enc);
    heif_encoder_release(encoder);

    QByteArray bytes;
    // Writer API version 1; heif_context_write hands every piece of the file to `collect`, which
    // fills `bytes`.
    heif_writer writer {1, &collect};
    heif_context_write(ctx, &writer, &bytes);
    heif_context_free(ctx);
    return bytes;
}

QByteArray vlTestPhotoFormats::png(const QImage &image, const QByteArray &exifPayload)
{
    QByteArray bytes = written(image, "png");
    if (bytes.isEmpty() || exifPayload.isEmpty())
        return bytes;
    // After the signature (8) and the header chunk (8 + 13 + 4); the payload's
    // "Exif\0\0" is not part of the chunk.
    const qsizetype afterHeader = 8 + 25;
    bytes.insert(afterHeader, pngChunk("eXIf", exifPayload.mid(6)));
    return bytes;
}

// Converting to RGB32 drops alpha, leaving Qt the simple lossy form described below.
QByteArray vlTestPhotoFormats::webp(const QImage &image, const QByteArray &exifPayload, int quality)
{
    const QByteArray simple = written(image.convertToFormat(QImage::Format_RGB32), "webp", quality);
    if (simple.isEmpty() || exifPayload.isEmpty())
        return simple;
    // The simple form holds one "VP8 " chunk; the extended form announces
    // its extras in a "VP8X" chunk first.
    QByteArray chunks;
    chunks.append("VP8X");
    // VP8X payload of 10 bytes: 4 flag bytes, then width and height minus one in 3 bytes each.
    appendLe(&chunks, 10, 4);
    appendLe(&chunks, 0x08, 4); // EXIF present
    // A 640-wide image stores 639 = 0x00027F as 7F 02 00.
    appendLe(&chunks, quint32(image.width() - 1), 3);
    appendLe(&chunks, quint32(image.height() - 1), 3);
    // mid(12) skips "RIFF", its size and "WEBP", keeping the VP8 chunk itself.
    chunks.append(simple.mid(12));
    const QByteArray tiff = exifPayload.mid(6);
    chunks.append("EXIF");
    appendLe(&chunks, quint32(tiff.size()), 4);
    chunks.append(tiff);
    // RIFF chunks are padded to an even length; the pad byte is not counted in the chunk's size.
    if (tiff.size() & 1)
        chunks.append('\0');
    QByteArray out("RIFF");
    // The RIFF size counts "WEBP" and the chunks but not the first 8 bytes.
    appendLe(&out, quint32(chunks.size() + 4), 4);
    out.append("WEBP");
    return out + chunks;
}

// Layout: 8-byte header, packed pixels from offset 8 as a single strip, a pad byte if odd, IFD0
// with its long values, then the Exif IFD. Entries are appended in ascending tag order, as TIFF
// directories require.
QByteArray vlTestPhotoFormats::tiff(const QImage &source, const vlTestJpeg::Exif &exif, int orientation)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const quint32 w = quint32(image.width()), h = quint32(image.height());
    // Types used: 2 ASCII, 3 SHORT, 4 LONG; `count` is in units of the type.
    struct Entry
    {
        quint16 tag, type;
        quint32 count;
        QByteArray value; // raw little-endian value bytes
    };
    auto shortEntry = [](quint16 tag, quint16 v) {
        QByteArray b;
        appendLe(&b, v, 2);
        return Entry {tag, 3, 1, b};
    };
    auto longEntry = [](quint16 tag, quint32 v) {
        QByteArray b;
        appendLe(&b, v, 4);
        return Entry {tag, 4, 1, b};
    };
    auto asciiEntry = [](quint16 tag, const QString &text) {
        QByteArray b = text.toLatin1() + '\0';
        return Entry {tag, 2, quint32(b.size()), b};
    };
    // Pixels right after the header; the directories after them.
    const quint32 pixelBytes = w * h * 3;
    QList<Entry> ifd0 {longEntry(256, w), longEntry(257, h)};
    QByteArray bits;
    for (int i = 0; i < 3; ++i)
        appendLe(&bits, 8, 2);
    // BitsPerSample holds three SHORTs, 6 bytes, so its value goes after the directory.
    ifd0.append({258, 3, 3, bits});
    ifd0.append(shortEntry(259, 1));
    ifd0.append(shortEntry(262, 2));
    if (!exif.make.isNull())
        ifd0.append(asciiEntry(271, exif.make));
    if (!exif.model.isNull())
        ifd0.append(asciiEntry(272, exif.model));
    ifd0.append(longEntry(273, 8));
    if (orientation != 0)
        ifd0.append(shortEntry(274, quint16(orientation)));
    ifd0.append(shortEntry(277, 3));
    ifd0.append(longEntry(278, h));
    ifd0.append(longEntry(279, pixelBytes));
    ifd0.append(shortEntry(284, 1));
    if (!exif.dateTime.isNull())
        ifd0.append(asciiEntry(306, exif.dateTime));
    // The Exif sub-IFD is written only when a date is set; its pointer starts at 0 because its
    // offset depends on IFD0's size.
    const bool sub = !exif.dateTime.isNull();
    if (sub)
        ifd0.append(longEntry(34665, 0)); // filled in below

    QByteArray out("II*\0", 4);
    const quint32 ifd0Offset = 8 + pixelBytes + (pixelBytes & 1);
    appendLe(&out, ifd0Offset, 4);
    // Only w * 3 bytes of each scan line are copied, leaving out QImage's row padding.
    for (quint32 y = 0; y < h; ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(int(y))), qsizetype(w) * 3);
    if (pixelBytes & 1)
        out.append('\0');

    // A count, 12 bytes per entry and a zero next-IFD link, then each value longer than 4 bytes at
    // an even offset; shorter values sit in the entry, zero-padded. 15 entries at 54 put their
    // first value at 54 + 2 + 180 + 4 = 240.
    auto directory = [](QList<Entry> list, quint32 at) {
        QByteArray dir, data;
        const quint32 dataAt = at + 2 + 12 * quint32(list.size()) + 4;
        appendLe(&dir, quint32(list.size()), 2);
        for (const Entry &e : list) {
            appendLe(&dir, e.tag, 2);
            appendLe(&dir, e.type, 2);
            appendLe(&dir, e.count, 4);
            if (e.value.size() <= 4) {
                dir.append(e.value.leftJustified(4, '\0'));
            } else {
                appendLe(&dir, dataAt + quint32(data.size()), 4);
                data.append(e.value);
                if (data.size() & 1)
                    data.append('\0');
            }
        }
        appendLe(&dir, 0, 4);
        return dir + data;
    };
    // The directory is built once only to measure it; the real pointer is a LONG of the same width
    // as the placeholder, so the rebuilt directory keeps that size.
    const quint32 subOffset = ifd0Offset + quint32(directory(ifd0, ifd0Offset).size());
    if (sub)
        ifd0.last() = longEntry(34665, subOffset);
    out.append(directory(ifd0, ifd0Offset));
    if (sub)
        out.append(directory({asciiEntry(36867, exif.dateTime)}, subOffset));
    return out;
}

QByteArray vlTestPhotoFormats::claiming(const QByteArray &bytes, int width, int height)
{
    QByteArray out = bytes;
    if (out.startsWith("\x89PNG")) {
        // The header chunk's data starts at 16 (signature 8, length 4, type 4): width at 16,
        // height at 20; its CRC covers type and 13 data bytes, 17 bytes from 12, stored at 29.
        qToBigEndian<quint32>(quint32(width), out.data() + 16);
        qToBigEndian<quint32>(quint32(height), out.data() + 20);
        qToBigEndian<quint32>(vlCrc32(QByteArrayView(out).sliced(12, 17)), out.data() + 29);
        return out;
    }
    if (out.startsWith("RIFF")) {
        const qsizetype vp8 = out.indexOf("VP8 ");
        if (vp8 < 0)
            return out;
        // Chunk header (8), frame tag (3), start code (3), then 14-bit sides.
        qToLittleEndian<quint16>(quint16(width & 0x3FFF), out.data() + vp8 + 14);
        qToLittleEndian<quint16>(quint16(height & 0x3FFF), out.data() + vp8 + 16);
        return out;
    }
    // HEIF: every "ispe" box: version and flags (4), width, height.
    for (qsizetype at = out.indexOf("ispe"); at >= 0; at = out.indexOf("ispe", at + 4)) {
        qToBigEndian<quint32>(quint32(width), out.data() + at + 8);
        qToBigEndian<quint32>(quint32(height), out.data() + at + 12);
    }
    return out;
}

// Builds a fresh file: item 1 is the derived image, item 2 an "hvc1" tile reusing `heic`'s coded
// data, decoder configuration and tile size.
QByteArray vlTestPhotoFormats::derived(const QByteArray &heic, QByteArrayView type, QSize canvas,
                                       Hiding hiding, QSize hidden)
{
    const QByteArray tile = isoBoxBody(heic, "mdat");
    const QByteArray hvcC = isoBox("hvcC", isoBoxBody(heic, "hvcC"));
    const QByteArray tileIspe = isoBoxBody(heic, "ispe");

    // The grid's or overlay's own description, 16-bit fields.
    const auto description = [type](QSize size) {
        QByteArray d;
        d.append(2, '\0'); // version, flags
        if (type == "grid") {
            d.append(2, '\0'); // one row, one column
        } else {
            for (int i = 0; i < 4; ++i)
                appendBe16(&d, 0xFFFF); // background colour
        }
        appendBe16(&d, quint32(size.width()));
        appendBe16(&d, quint32(size.height()));
        if (type != "grid")
            d.append(4, '\0'); // the tile at 0, 0
        return d;
    };
    const QByteArray data = description(canvas);
    // A second location for the derived item, listed first, at a description
    // of the hidden canvas: readers that take the first entry see that one.
    const QByteArray hiddenData = hiding == Hiding::SecondLocation ? description(hidden) : QByteArray();

    // infe version 2 bodies: item ID, protection index, item type, empty name.
    QByteArray infe1, infe2;
    appendBe16(&infe1, 1);
    appendBe16(&infe1, 0);
    infe1.append(type.toByteArray());
    infe1.append('\0');
    appendBe16(&infe2, 2);
    appendBe16(&infe2, 0);
    infe2.append("hvc1");
    infe2.append('\0');
    QByteArray iinf;
    appendBe16(&iinf, 2);
    iinf += isoBox("infe", infe1, 2) + isoBox("infe", infe2, 2);

    QByteArray iref;
    // One "dimg" reference from item 1 to a single item, 2.
    appendBe16(&iref, 1);
    appendBe16(&iref, 1);
    appendBe16(&iref, 2);
    const QByteArray ipco = isoBox("ispe", tileIspe) + hvcC;
    // Two entries: item 1 has property 1 (the ispe); item 2 properties 1 and
    // 2, the decoder configuration marked essential (0x82).
    const QByteArray ipma = QByteArray::fromHex("00000002000101010002020182");
    const QByteArray iprp = isoBox("ipco", ipco) + isoBox("ipma", ipma, 0);

    // The location box, filled in once the tile's place in the file is known.
    const auto iloc = [&](quint32 tileOffset) {
        // Both items are located here; the derived item's descriptions lie in "idat", the shown
        // one after the hidden one, while the tile lies in "mdat" at `tileOffset`.
        QByteArray b = QByteArray::fromHex("4400"); // 4-byte offsets and lengths
        appendBe16(&b, hiddenData.isEmpty() ? 2 : 3);
        if (!hiddenData.isEmpty()) {
            appendBe16(&b, 1);
            appendBe16(&b, 1); // construction method 1: in "idat"
            b.append(QByteArray::fromHex("0000000100000000")); // data reference, one extent at 0
            appendBe32(&b, quint32(hiddenData.size()));
        }
        appendBe16(&b, 1);
        appendBe16(&b, 1); // construction method 1: in "idat"
        b.append(QByteArray::fromHex("000000010000")); // data reference, one extent, after the hidden one
        appendBe16(&b, quint32(hiddenData.size()));
        appendBe32(&b, quint32(data.size()));
        appendBe16(&b, 2);
        appendBe16(&b, 0); // construction method 0: in the file
        b.append(QByteArray::fromHex("00000001"));
        appendBe32(&b, tileOffset);
        appendBe32(&b, quint32(tile.size()));
        return isoBox("iloc", b, 1);
    };
    QByteArray pitm;
    appendBe16(&pitm, 1);
    // The handler is "pict" and item 1 is primary.
    const auto meta = [&](quint32 tileOffset, const QByteArray &idat) {
        const QByteArray hdlr = QByteArray(4, '\0') + "pict" + QByteArray(13, '\0');
        return isoBox("meta",
                      isoBox("hdlr", hdlr, 0) + isoBox("pitm", pitm, 0) + iloc(tileOffset)
                          + isoBox("iinf", iinf, 0) + isoBox("idat", idat) + isoBox("iprp", iprp)
                          + isoBox("iref", isoBox("dimg", iref), 0),
                      0);
    };
    const QByteArray ftyp = isoBox("ftyp", QByteArray("heic") + QByteArray(4, '\0') + "mif1heic");
    if (hiding == Hiding::SecondMeta) {
        // Two "meta" boxes of the same length: the shown canvas first, the
        // hidden one last (where some readers look).
        const QByteArray hiddenDescription = description(hidden);
        // Boxes are measured with offset 0 because the offset field is always 4 bytes wide; both
        // metas are the same length since both descriptions come from the same `type`. The 8 skips
        // the "mdat" header.
        const quint32 tileOffset = quint32(ftyp.size() + 2 * meta(0, data).size() + 8);
        return ftyp + meta(tileOffset, data) + meta(tileOffset, hiddenDescription) + isoBox("mdat", tile);
    }
    // The hidden description comes first, matching the extent offsets in the location box.
    const QByteArray idat = hiddenData + data;
    const quint32 tileOffset = quint32(ftyp.size() + meta(0, idat).size() + 8);
    return ftyp + meta(tileOffset, idat) + isoBox("mdat", tile);
}

QByteArray vlTestPhotoFormats::av1BehindHeicBrands(const QImage &image)
{
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(ctx, heif_compression_AV1, &encoder);
    heif_encoder_set_lossy_quality(encoder, 50);
    heif_image *img = heifImage(image);
    heif_context_encode_image(ctx, img, encoder, nullptr, nullptr);
    heif_image_release(img);
    heif_encoder_release(encoder);
    QByteArray bytes;
    heif_writer writer {1, &collect};
    heif_context_write(ctx, &writer, &bytes);
    heif_context_free(ctx);
    // The brands of the "ftyp" box only: "avif" becomes "heic", the AV1 item stays.
    const qsizetype ftypEnd = qFromBigEndian<quint32>(bytes.constData());
    for (qsizetype at = bytes.indexOf("avif"); at >= 0 && at < ftypEnd; at = bytes.indexOf("avif", at + 4))
        bytes.replace(at, 4, "heic");
    return bytes;
}

QByteArray vlTestPhotoFormats::pngWithCompressedTexts(const QImage &image, int chunks, int unpackedEach)
{
    QByteArray bytes = written(image, "png");
    // zlib's own stream: qCompress puts the unpacked length in front of it.
    const QByteArray packed = qCompress(QByteArray(unpackedEach, 'a'), 9).mid(4);
    QByteArray texts;
    for (int i = 0; i < chunks; ++i)
        texts += pngChunk("zTXt", QByteArray("Comment") + '\0' + '\0' + packed);
    bytes.insert(8 + 25, texts);
    return bytes;
}

bool vlTestPhotoFormats::writeSparsePng(const QString &path, const QImage &image, qint64 gap)
{
    // A private chunk of `gap` bytes after the header, left as a hole in the
    // file: no disk space, whatever its length.
    const QByteArray bytes = written(image, "png");
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray header;
    // The length field keeps only the low 32 bits of `gap`; the lowercase first letter of "prVt"
    // marks the chunk as ancillary.
    appendBe32(&header, quint32(gap));
    header.append("prVt");
    const QByteArray rest = QByteArray(4, '\0') + bytes.mid(8 + 25); // the hole's checksum, then the picture
    // 41 bytes must be written first; seeking past the end and then writing extends the file, and
    // the skipped range reads back as zeros.
    return file.write(bytes.first(8 + 25) + header) == 8 + 25 + 8 && file.seek(file.pos() + gap)
        && file.write(rest) == rest.size() && file.flush();
}
