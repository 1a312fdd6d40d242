/*
 * Makes test pictures and hand-built JPEG segments. photoImage draws a seeded, photo-like image,
 * and encode turns it into JPEG bytes through QImageWriter. The segment builders produce marker
 * segments that withSegment inserts right after the start marker: EXIF with or without a
 * thumbnail, an EXIF block whose offsets reach past its end, and ICC profile pieces. quarters,
 * storedForOrientation and showsQuartersUpright let a test store a picture as a camera would for
 * an orientation tag, then check that it is shown upright.
 */
#include "vlTestJpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A small, fast generator so that content is reproducible for a seed.
struct Rng
{
    uint64_t s;
    // The seed is multiplied and offset so that seed 0 still gives a non-zero state, which
    // xorshift needs.
    explicit Rng(uint64_t seed)
        : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
    {
    }
    // Xorshift step; the returned 32 bits are bits 11 to 42 of the state, leaving out its lowest
    // bits.
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 11);
    }
};

int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

void appendU16(QByteArray &b, quint16 v, bool bigEndian = false)
{
    char raw[2];
    if (bigEndian)
        qToBigEndian(v, raw);
    else
        qToLittleEndian(v, raw);
    b.append(raw, 2);
}

void appendU32(QByteArray &b, quint32 v, bool bigEndian = false)
{
    char raw[4];
    if (bigEndian)
        qToBigEndian(v, raw);
    else
        qToLittleEndian(v, raw);
    b.append(raw, 4);
}

} // namespace

QImage vlTestJpeg::photoImage(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    Rng rng(uint64_t(seed) + 1);
    // A few soft colour blobs make the low-frequency "scene".
    struct Blob
    {
        double x, y, r;
        int cr, cg, cb;
    };
    // Each blob gets a centre anywhere in the image, a radius of 15% to 50% of the longer side,
    // and a colour shift of -100 to 99 per channel.
    Blob blobs[6];
    for (Blob &b : blobs) {
        b.x = double(rng.next() % 1000) / 1000.0 * width;
        b.y = double(rng.next() % 1000) / 1000.0 * height;
        b.r = (0.15 + double(rng.next() % 1000) / 1000.0 * 0.35) * qMax(width, height);
        b.cr = int(rng.next() % 200) - 100;
        b.cg = int(rng.next() % 200) - 100;
        b.cb = int(rng.next() % 200) - 100;
    }
    // Wave frequencies of 0.02 to 0.04475 radians per pixel across, and 0.03 to 0.05475 down.
    const double fx = 0.02 + double(rng.next() % 100) / 4000.0;
    const double fy = 0.03 + double(rng.next() % 100) / 4000.0;
    // Per-row and per-column tables keep the generation fast for 12 MP.
    std::vector<int> texX(width), texY(height);
    for (int x = 0; x < width; ++x)
        texX[x] = int(14.0 * std::sin(x * fx) + 6.0 * std::sin(x * fx * 5.3));
    for (int y = 0; y < height; ++y)
        texY[y] = int(14.0 * std::sin(y * fy) + 6.0 * std::sin(y * fy * 4.7));
    // Hold the blob colours of the last row evaluated; rows between two multiples of 8 reuse them.
    std::vector<int> baseR(width), baseG(width), baseB(width);
    for (int y = 0; y < height; ++y) {
        if (y % 8 == 0) {
            // The blob field changes slowly: evaluate it every 8 rows.
            for (int x = 0; x < width; ++x) {
                double r = 110 + 60.0 * x / width, g = 120 + 50.0 * y / height, b = 140;
                for (const Blob &bl : blobs) {
                    const double dx = x - bl.x, dy = y - bl.y;
                    const double w = std::exp(-(dx * dx + dy * dy) / (bl.r * bl.r));
                    r += bl.cr * w;
                    g += bl.cg * w;
                    b += bl.cb * w;
                }
                baseR[x] = int(r);
                baseG[x] = int(g);
                baseB[x] = int(b);
            }
        }
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t n = rng.next();
            const int noise = int(n & 15) - 8;
            // The product of the two sine tables is scaled down by 16, and a ±3 checker of 8-pixel
            // cells adds fine detail.
            const int tex = ((texX[x] * texY[y]) >> 4) + (((x ^ y) & 8) ? 3 : -3);
            // Red noise spans -8 to 7, and green and blue noise -4 to 3 from other bits of the
            // same number. Blue gets half the texture with the opposite sign, and clamp255 keeps
            // each channel in 0 to 255.
            line[x] = qRgb(clamp255(baseR[x] + tex + noise), clamp255(baseG[x] + tex + int((n >> 4) & 7) - 4),
                           clamp255(baseB[x] - tex / 2 + int((n >> 8) & 7) - 4));
        }
    }
    return image;
}

QByteArray vlTestJpeg::encode(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

QByteArray vlTestJpeg::jpeg(int width, int height, int quality, int seed)
{
    return encode(photoImage(width, height, seed), quality);
}

QByteArray vlTestJpeg::exifSegment(const Exif &exif, int orientation, bool bigEndian)
{
    return exifSegmentWithThumbnail(exif, orientation, QByteArray(), bigEndian);
}

QByteArray vlTestJpeg::exifSegmentWithThumbnail(const Exif &exif, int orientation,
                                                const QByteArray &thumbnail, bool bigEndian)
{
    struct Tag
    {
        quint16 id;
        quint16 type;
        quint32 count;
        QByteArray value; // ASCII with its terminating NUL, or the SHORT's two bytes
    };
    QList<Tag> tags; // in ascending tag order, as TIFF wants
    // A null string adds no tag, but an empty non-null one adds a one-byte ASCII value holding
    // just the NUL.
    auto add = [&tags](quint16 id, const QString &text) {
        if (!text.isNull()) {
            QByteArray v = text.toLocal8Bit();
            v.append('\0');
            tags.append({id, 2, quint32(v.size()), v});
        }
    };
    add(271, exif.make);
    add(272, exif.model);
    // Orientation 0 leaves the tag out; any other number is written as given, as an inline SHORT.
    if (orientation != 0) {
        QByteArray v;
        appendU16(v, quint16(orientation), bigEndian);
        tags.append({274, 3, 1, v});
    }
    add(306, exif.dateTime);
    // With no tag at all no segment is made, and the thumbnail is dropped with it.
    if (tags.isEmpty())
        return {};

    // TIFF: header (8 bytes), IFD0 (2 + 12 n + 4 bytes), then the long values.
    QByteArray tiff(bigEndian ? "MM" : "II", 2);
    appendU16(tiff, 42, bigEndian);
    appendU32(tiff, 8, bigEndian);
    // Example: four tags give 2 + 48 + 4 = 54 bytes, so long values start at 62.
    const quint32 ifdSize = 2 + 12 * quint32(tags.size()) + 4;
    quint32 dataOffset = 8 + ifdSize;
    QByteArray data;
    appendU16(tiff, quint16(tags.size()), bigEndian);
    for (const Tag &t : tags) {
        appendU16(tiff, t.id, bigEndian);
        appendU16(tiff, t.type, bigEndian);
        appendU32(tiff, t.count, bigEndian);
        // Values of up to 4 bytes sit in the entry, zero-padded on the right; longer ones go to
        // data at an even offset.
        if (t.value.size() <= 4) {
            QByteArray inl = t.value;
            inl.resize(4, '\0');
            tiff.append(inl);
        } else {
            appendU32(tiff, dataOffset + quint32(data.size()), bigEndian);
            data.append(t.value);
            if (data.size() % 2)
                data.append('\0');
        }
    }
    // Remembered so the link can be patched once IFD1's position is known.
    const qsizetype linkAt = tiff.size();
    appendU32(tiff, 0, bigEndian); // no next IFD (yet)
    tiff.append(data);
    if (!thumbnail.isEmpty()) {
        // IFD1 after IFD0's values: compression 6 (JPEG), the thumbnail's
        // offset and length; the thumbnail itself last, as cameras write it.
        QByteArray link;
        // IFD1 starts where IFD0's values end; that is even, since the directory size and the
        // padded values both are.
        appendU32(link, quint32(tiff.size()), bigEndian);
        tiff.replace(linkAt, 4, link);
        // IFD1 has three entries and no long values, so the thumbnail begins 42 bytes after IFD1's
        // start.
        const quint32 thumbAt = quint32(tiff.size()) + 2 + 3 * 12 + 4;
        appendU16(tiff, 3, bigEndian);
        appendU16(tiff, 0x0103, bigEndian);
        appendU16(tiff, 3, bigEndian);
        appendU32(tiff, 1, bigEndian);
        appendU16(tiff, 6, bigEndian);
        appendU16(tiff, 0, bigEndian);
        appendU16(tiff, 0x0201, bigEndian);
        appendU16(tiff, 4, bigEndian);
        appendU32(tiff, 1, bigEndian);
        appendU32(tiff, thumbAt, bigEndian);
        appendU16(tiff, 0x0202, bigEndian);
        appendU16(tiff, 4, bigEndian);
        appendU32(tiff, 1, bigEndian);
        appendU32(tiff, quint32(thumbnail.size()), bigEndian);
        appendU32(tiff, 0, bigEndian);
        tiff.append(thumbnail);
    }

    QByteArray payload("Exif\0\0", 6);
    payload.append(tiff);
    QByteArray segment;
    segment.append(char(0xFF));
    segment.append(char(0xE1));
    // Big-endian whatever the TIFF byte order; it counts the two length bytes and the payload, not
    // the marker.
    const quint16 length = quint16(payload.size() + 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment.append(payload);
    return segment;
}

QList<QColor> vlTestJpeg::quarterColours()
{
    return {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220), QColor(230, 220, 40)};
}

// Index (top ? 0 : 2) + (left ? 0 : 1) gives red top left, green top right, blue bottom left and
// yellow bottom right. With an odd size, the middle row or column goes to the lower or right half.
QImage vlTestJpeg::quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QList<QColor> colours = quarterColours();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours.at((y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)).rgb());
    }
    return image;
}

// Samples the centre of each quarter of rect, in the order of quarterColours(). For rect (0, 0,
// 100, 80) the points are (25, 20), (75, 20), (25, 60) and (75, 60). A point outside the image, or
// any channel off by more than tolerance, fails.
bool vlTestJpeg::showsQuartersUpright(const QImage &image, const QRect &rect, int tolerance)
{
    const QList<QColor> colours = quarterColours();
    for (int q = 0; q < 4; ++q) {
        const QPoint at(rect.x() + rect.width() * (q % 2 ? 3 : 1) / 4,
                        rect.y() + rect.height() * (q / 2 ? 3 : 1) / 4);
        if (!image.rect().contains(at))
            return false;
        const QColor got = image.pixelColor(at);
        const QColor want = colours.at(q);
        if (qAbs(got.red() - want.red()) > tolerance || qAbs(got.green() - want.green()) > tolerance
            || qAbs(got.blue() - want.blue()) > tolerance)
            return false;
    }
    return true;
}

QImage vlTestJpeg::storedForOrientation(const QImage &upright, int orientation)
{
    const int w = upright.width(), h = upright.height();
    // Orientations 5 to 8 swap rows and columns, so width and height trade places.
    const bool quarter = orientation >= 5 && orientation <= 8;
    QImage stored(quarter ? h : w, quarter ? w : h, QImage::Format_RGB32);
    // For stored column c and row r, the upright pixel it holds. The tag says
    // where the stored row 0 and column 0 lie in the upright picture.
    for (int r = 0; r < stored.height(); ++r) {
        for (int c = 0; c < stored.width(); ++c) {
            int x = c, y = r;
            switch (orientation) {
            case 2:
                x = w - 1 - c;
                y = r;
                break; // row 0 top, column 0 right
            case 3:
                x = w - 1 - c;
                y = h - 1 - r;
                break; // row 0 bottom, column 0 right
            case 4:
                x = c;
                y = h - 1 - r;
                break; // row 0 bottom, column 0 left
            case 5:
                x = r;
                y = c;
                break; // row 0 left, column 0 top
            case 6:
                // Example: upright 4 x 2 gives stored 2 x 4, and stored column 0, row 0 takes
                // upright (3, 0), the top right pixel.
                x = w - 1 - r;
                y = c;
                break; // row 0 right, column 0 top
            case 7:
                x = w - 1 - r;
                y = h - 1 - c;
                break; // row 0 right, column 0 bottom
            case 8:
                x = r;
                y = h - 1 - c;
                break; // row 0 left, column 0 bottom
            default:
                break;
            }
            stored.setPixel(c, r, upright.pixel(x, y));
        }
    }
    return stored;
}

QByteArray vlTestJpeg::jpegWithOrientation(const QImage &upright, int orientation, bool bigEndian,
                                           int quality)
{
    // The pixels are rearranged before encoding and the tag is added after, so a reader that
    // applies the tag gets the upright picture back.
    return withSegment(encode(storedForOrientation(upright, orientation), quality),
                       exifSegment(Exif(), orientation, bigEndian));
}

QByteArray vlTestJpeg::exifSegmentPointingOutside()
{
    QByteArray tiff("II", 2);
    appendU16(tiff, 42);
    appendU32(tiff, 8);
    appendU16(tiff, 3);
    // Make: 200 ASCII characters at an offset far past the block.
    appendU16(tiff, 271);
    appendU16(tiff, 2);
    appendU32(tiff, 200);
    appendU32(tiff, 0x7FFFFF00);
    // Model: a count whose byte size overflows 32 bits.
    appendU16(tiff, 272);
    appendU16(tiff, 4); // LONG
    // 0x40000001 LONGs are 0x100000004 bytes; wrapped to 32 bits that leaves 4, small enough to
    // look inline.
    appendU32(tiff, 0x40000001);
    appendU32(tiff, 16);
    // The EXIF sub-IFD, past the end.
    appendU16(tiff, 0x8769);
    appendU16(tiff, 4);
    appendU32(tiff, 1);
    appendU32(tiff, 0xFFFFFFF0);
    appendU32(tiff, 8); // the next IFD is this one again

    QByteArray payload("Exif\0\0", 6);
    payload.append(tiff);
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = quint16(payload.size() + 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment.append(payload);
    return segment;
}

QByteArray vlTestJpeg::iccSegments(const QByteArray &profile, int pieces)
{
    QByteArray out;
    // Pieces hold at most step bytes, rounded up: a 10-byte profile in 3 pieces splits 4, 4, 2. If
    // pieces exceeds the size, the last pieces are empty.
    const qsizetype step = (profile.size() + pieces - 1) / pieces;
    for (int i = 0; i < pieces; ++i) {
        QByteArray payload("ICC_PROFILE\0", 12);
        payload.append(char(i + 1));
        payload.append(char(pieces));
        payload.append(profile.mid(i * step, step));
        const quint16 length = quint16(payload.size() + 2);
        out.append("\xFF\xE2", 2);
        out.append(char(length >> 8));
        out.append(char(length & 0xFF));
        out.append(payload);
    }
    return out;
}

QByteArray vlTestJpeg::withSegment(const QByteArray &jpeg, const QByteArray &segment)
{
    // Too short to hold a start marker, or nothing to add: the input comes back as is.
    if (jpeg.size() < 2 || segment.isEmpty())
        return jpeg;
    QByteArray out = jpeg.left(2);
    out.append(segment);
    out.append(jpeg.mid(2));
    return out;
}

QByteArray vlTestJpeg::jpegWithExif(int width, int height, const Exif &exif, int quality, int seed)
{
    return withSegment(jpeg(width, height, quality, seed), exifSegment(exif));
}

QByteArray vlTestJpeg::headerClaiming(int width, int height)
{
    // A real 16 x 16 JPEG supplies valid tables; only its frame size is changed.
    QByteArray bytes = jpeg(16, 16, 90, 7);
    // Walk the marker segments to the frame header (SOF0..SOF2) and the scan.
    int pos = 2;
    while (pos + 4 <= bytes.size()) {
        // Anything but 0xFF where a marker should start ends the walk with empty bytes.
        if (quint8(bytes.at(pos)) != 0xFF)
            return {};
        const quint8 marker = quint8(bytes.at(pos + 1));
        const int length = (quint8(bytes.at(pos + 2)) << 8) | quint8(bytes.at(pos + 3));
        // Width and height are written big-endian into 16-bit fields, so values above 65535 keep
        // only their low 16 bits.
        if (marker >= 0xC0 && marker <= 0xC2) {
            // Length(2) precision(1) height(2) width(2).
            bytes[pos + 5] = char(height >> 8);
            bytes[pos + 6] = char(height & 0xFF);
            bytes[pos + 7] = char(width >> 8);
            bytes[pos + 8] = char(width & 0xFF);
        }
        if (marker == 0xDA) {
            // Keeps the scan header but none of the compressed data or the end marker, so only the
            // claimed size can be read.
            bytes.truncate(pos + 2 + length);
            return bytes;
        }
        pos += 2 + length;
    }
    return {};
}

bool vlTestJpeg::write(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first; the result is false if the file cannot be opened or not all
    // bytes are written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}
