#include "imaging/vlJpegMetadata.h"

#include <array>
#include <optional>
#include <utility>

namespace {

constexpr quint8 kSOI = 0xD8;
constexpr quint8 kEOI = 0xD9;
constexpr quint8 kSOS = 0xDA;
constexpr quint8 kTEM = 0x01;
constexpr quint8 kAPP1 = 0xE1;
constexpr quint8 kAPP2 = 0xE2;

// A profile is split into at most 255 segments, numbered from 1.
constexpr int kMaxIccSegments = 255;

bool startsWithSoi(QByteArrayView jpeg)
{
    return jpeg.size() >= 2 && quint8(jpeg[0]) == 0xFF && quint8(jpeg[1]) == kSOI;
}

} // namespace

QByteArray vlJpegMetadata::carriedSegments(QByteArrayView jpeg, bool *hasIcc)
{
    static const QByteArrayView exifHeader("Exif\0\0", 6);
    static const QByteArrayView iccHeader("ICC_PROFILE\0", 12);
    if (hasIcc)
        *hasIcc = false;
    if (!startsWithSoi(jpeg))
        return {};

    QByteArrayView exif;
    // ICC segments by sequence number (1-based); all must agree on the count.
    std::array<QByteArrayView, kMaxIccSegments + 1> icc {};
    int iccCount = 0;
    int iccSeen = 0;
    bool iccBroken = false;

    const qsizetype n = jpeg.size();
    qsizetype pos = 2;
    for (;;) {
        // A marker: 0xFF, possibly repeated as fill, then its code.
        if (pos >= n || quint8(jpeg[pos]) != 0xFF)
            return {};
        while (pos < n && quint8(jpeg[pos]) == 0xFF)
            ++pos;
        if (pos >= n)
            return {};
        const quint8 marker = quint8(jpeg[pos]);
        const qsizetype segmentStart = pos - 1;
        ++pos;
        if (marker == kSOS)
            break; // the header ends with the first scan
        if (marker == kEOI || marker == kSOI)
            return {};
        if (marker == kTEM || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length field
        if (n - pos < 2)
            return {};
        const qsizetype length = (qsizetype(quint8(jpeg[pos])) << 8) | quint8(jpeg[pos + 1]);
        if (length < 2 || length > n - pos)
            return {};
        const QByteArrayView payload = jpeg.sliced(pos + 2, length - 2);
        const QByteArrayView segment = jpeg.sliced(segmentStart, 2 + length);
        pos += length;

        if (marker == kAPP1 && exif.isEmpty() && payload.startsWith(exifHeader)) {
            exif = segment;
        } else if (marker == kAPP2 && payload.startsWith(iccHeader)) {
            if (payload.size() < iccHeader.size() + 2) {
                iccBroken = true;
                continue;
            }
            const int seq = quint8(payload[iccHeader.size()]);
            const int count = quint8(payload[iccHeader.size() + 1]);
            if (count == 0 || seq == 0 || seq > count || (iccCount && count != iccCount)
                || !icc[seq].isEmpty()) {
                iccBroken = true;
                continue;
            }
            iccCount = count;
            icc[seq] = segment;
            ++iccSeen;
        }
    }

    QByteArray out;
    out.append(exif);
    const bool iccComplete = !iccBroken && iccCount > 0 && iccSeen == iccCount;
    if (iccComplete) {
        for (int seq = 1; seq <= iccCount; ++seq)
            out.append(icc[seq]);
    }
    if (hasIcc)
        *hasIcc = iccComplete;
    return out;
}

bool vlJpegMetadata::isWhole(QByteArrayView jpeg)
{
    return imageEnd(jpeg) > 0;
}

qsizetype vlJpegMetadata::imageEnd(QByteArrayView jpeg)
{
    if (!startsWithSoi(jpeg))
        return -1;
    const qsizetype n = jpeg.size();
    qsizetype pos = 2;
    bool inScans = false;
    for (;;) {
        // The next marker: stray bytes, and in scan data the stuffed 0xFF 0x00
        // pairs and restart markers, are passed over.
        while (pos < n && quint8(jpeg[pos]) != 0xFF)
            ++pos;
        while (pos < n && quint8(jpeg[pos]) == 0xFF)
            ++pos;
        if (pos >= n)
            return -1;
        const quint8 marker = quint8(jpeg[pos]);
        ++pos;
        if (marker == kEOI)
            return inScans ? pos : -1;
        if (marker == 0x00 || marker == kTEM || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // A segment with a length (tables, a scan header, metadata): its
        // payload may hold any bytes and is skipped whole.
        if (n - pos < 2)
            return -1;
        const qsizetype length = (qsizetype(quint8(jpeg[pos])) << 8) | quint8(jpeg[pos + 1]);
        if (length < 2 || length > n - pos)
            return -1;
        pos += length;
        if (marker == kSOS)
            inScans = true;
    }
}

bool vlJpegMetadata::writeWithSegments(QIODevice *out, QByteArrayView encoded, QByteArrayView segments)
{
    if (!startsWithSoi(encoded))
        return false;
    auto put = [out](QByteArrayView bytes) {
        return bytes.isEmpty() || out->write(bytes.data(), bytes.size()) == bytes.size();
    };
    return put(encoded.first(2)) && put(segments) && put(encoded.sliced(2));
}

namespace {

// The TIFF structure inside an EXIF block, read and patched in place with
// every offset checked against the block.
class TiffPatcher
{
public:
    explicit TiffPatcher(QByteArray *tiff)
        : m_t(tiff)
    {
    }

    bool parseHeader(quint32 *ifd0)
    {
        if (m_t->size() < 8)
            return false;
        if (m_t->startsWith("II"))
            m_little = true;
        else if (m_t->startsWith("MM"))
            m_little = false;
        else
            return false;
        quint32 magic = 0;
        return u16(2, &magic) && magic == 42 && u32(4, ifd0);
    }

    // Calls `visit(entryOffset, tag, type, count)` for each entry of the IFD at `offset`.
    template<typename Visit> bool forEachEntry(quint32 offset, Visit visit)
    {
        quint32 count = 0;
        if (!u16(offset, &count))
            return false;
        if (qint64(offset) + 2 + qint64(count) * 12 > m_t->size())
            return false;
        for (quint32 i = 0; i < count; ++i) {
            const quint32 entry = offset + 2 + i * 12;
            quint32 tag = 0, type = 0, n = 0;
            u16(entry, &tag);
            u16(entry + 2, &type);
            u32(entry + 4, &n);
            visit(entry, tag, type, n);
        }
        return true;
    }

    bool value32(quint32 entry, quint32 *v) { return u32(entry + 8, v); }

    // Where the IFD at `offset` keeps the link to the next one, and that link.
    bool nextLink(quint32 offset, quint32 *at, quint32 *next)
    {
        quint32 count = 0;
        if (!u16(offset, &count))
            return false;
        *at = offset + 2 + count * 12;
        return u32(*at, next);
    }
    void setLink(quint32 at, quint32 next) { put32(at, next); }

    // The entry made one SHORT value, whatever type and count it had (a value
    // kept elsewhere in the block is left there, unreferenced).
    void setSingleShort(quint32 entry, quint32 value)
    {
        put16(entry + 2, 3);
        put32(entry + 4, 1);
        put16(entry + 8, value);
        put16(entry + 10, 0);
    }

    // A single SHORT or LONG value; a SHORT too small for it becomes a LONG.
    void setNumber(quint32 entry, quint32 type, quint32 count, quint32 value)
    {
        if (count != 1 || (type != 3 && type != 4))
            return;
        if (type == 3 && value <= 0xFFFF) {
            put16(entry + 8, value);
            put16(entry + 10, 0);
        } else {
            put16(entry + 2, 4);
            put32(entry + 8, value);
        }
    }

private:
    bool u16(qint64 at, quint32 *v) const
    {
        if (at < 0 || at + 2 > m_t->size())
            return false;
        const auto b = [this, at](int i) { return quint32(quint8(m_t->at(at + i))); };
        *v = m_little ? (b(0) | b(1) << 8) : (b(0) << 8 | b(1));
        return true;
    }
    bool u32(qint64 at, quint32 *v) const
    {
        if (at < 0 || at + 4 > m_t->size())
            return false;
        const auto b = [this, at](int i) { return quint32(quint8(m_t->at(at + i))); };
        *v = m_little ? (b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24)
                      : (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
        return true;
    }
    void put16(quint32 at, quint32 v)
    {
        (*m_t)[at] = char(m_little ? v & 0xFF : v >> 8 & 0xFF);
        (*m_t)[at + 1] = char(m_little ? v >> 8 & 0xFF : v & 0xFF);
    }
    void put32(quint32 at, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            (*m_t)[at + i] = char(v >> (m_little ? 8 * i : 8 * (3 - i)) & 0xFF);
    }

    QByteArray *m_t;
    bool m_little = true;
};

constexpr quint32 kTagWidth = 0x0100;
constexpr quint32 kTagLength = 0x0101;
constexpr quint32 kTagOrientation = 0x0112;
constexpr quint32 kTagExifIfd = 0x8769;
constexpr quint32 kTagPixelX = 0xA002;
constexpr quint32 kTagPixelY = 0xA003;
constexpr quint32 kTagThumbnailOffset = 0x0201;
constexpr quint32 kTagThumbnailLength = 0x0202;

// Patches the TIFF of one EXIF block; false when its header or IFD0 does not parse.
bool patchUpright(QByteArray *tiff, int width, int height)
{
    TiffPatcher p(tiff);
    quint32 ifd0 = 0;
    if (!p.parseHeader(&ifd0))
        return false;
    quint32 exifIfd = 0;
    const bool ok = p.forEachEntry(ifd0, [&](quint32 entry, quint32 tag, quint32 type, quint32 count) {
        if (tag == kTagOrientation)
            p.setSingleShort(entry, 1);
        else if (tag == kTagWidth)
            p.setNumber(entry, type, count, quint32(width));
        else if (tag == kTagLength)
            p.setNumber(entry, type, count, quint32(height));
        else if (tag == kTagExifIfd && count == 1)
            p.value32(entry, &exifIfd);
    });
    if (!ok)
        return false;
    // A sub-IFD that points outside the block holds nothing to patch.
    if (exifIfd != 0) {
        p.forEachEntry(exifIfd, [&](quint32 entry, quint32 tag, quint32 type, quint32 count) {
            if (tag == kTagPixelX)
                p.setNumber(entry, type, count, quint32(width));
            else if (tag == kTagPixelY)
                p.setNumber(entry, type, count, quint32(height));
        });
    }
    return true;
}

const QByteArrayView exifHeader("Exif\0\0", 6);

// Where the TIFF data of the EXIF block starts and the block ends, when the
// segments begin with one (carriedSegments puts it first).
std::optional<std::pair<qsizetype, qsizetype>> leadingExif(QByteArrayView segments)
{
    if (segments.size() < 4 || quint8(segments[0]) != 0xFF || quint8(segments[1]) != kAPP1)
        return std::nullopt;
    const qsizetype length = (qsizetype(quint8(segments[2])) << 8) | quint8(segments[3]);
    if (length < 2 + exifHeader.size() || 2 + length > segments.size()
        || !segments.sliced(4).startsWith(exifHeader))
        return std::nullopt;
    return std::make_pair(4 + exifHeader.size(), 2 + length);
}

} // namespace

QByteArray vlJpegMetadata::uprightSegments(QByteArrayView segments, int width, int height)
{
    const auto exif = leadingExif(segments);
    if (!exif)
        return segments.toByteArray();
    const auto [tiffStart, end] = *exif;
    QByteArray tiff = segments.sliced(tiffStart, end - tiffStart).toByteArray();
    QByteArray out;
    if (patchUpright(&tiff, width, height)) {
        out.append(segments.first(tiffStart));
        out.append(tiff);
    }
    out.append(segments.sliced(end));
    return out;
}

QByteArray vlJpegMetadata::withoutThumbnail(QByteArrayView segments)
{
    const auto exif = leadingExif(segments);
    if (!exif)
        return segments.toByteArray();
    const auto [tiffStart, end] = *exif;
    QByteArray tiff = segments.sliced(tiffStart, end - tiffStart).toByteArray();
    TiffPatcher p(&tiff);
    quint32 ifd0 = 0, linkAt = 0, ifd1 = 0;
    if (!p.parseHeader(&ifd0) || !p.nextLink(ifd0, &linkAt, &ifd1) || ifd1 == 0)
        return segments.toByteArray();
    // The thumbnail's bytes go too when they end the block (cameras put them
    // last); anywhere else they stay, unreferenced, so no other offset moves.
    quint32 thumbAt = 0, thumbLength = 0;
    p.forEachEntry(ifd1, [&](quint32 entry, quint32 tag, quint32, quint32 count) {
        if (tag == kTagThumbnailOffset && count == 1)
            p.value32(entry, &thumbAt);
        else if (tag == kTagThumbnailLength && count == 1)
            p.value32(entry, &thumbLength);
    });
    p.setLink(linkAt, 0);
    if (thumbLength > 0 && thumbAt >= linkAt + 4 && qint64(thumbAt) + thumbLength == tiff.size())
        tiff.truncate(thumbAt);
    const qsizetype newLength = 2 + exifHeader.size() + tiff.size();
    QByteArray out;
    out.append(char(0xFF));
    out.append(char(kAPP1));
    out.append(char(newLength >> 8));
    out.append(char(newLength & 0xFF));
    out.append(exifHeader);
    out.append(tiff);
    out.append(segments.sliced(end));
    return out;
}

namespace {

// Where the TIFF block of the first EXIF segment of a JPEG file starts and
// where that segment ends.
std::optional<std::pair<qsizetype, qsizetype>> exifInFile(QByteArrayView jpeg)
{
    const qsizetype n = jpeg.size();
    qsizetype pos = 2;
    while (pos < n && quint8(jpeg[pos]) == 0xFF) {
        while (pos < n && quint8(jpeg[pos]) == 0xFF)
            ++pos;
        if (pos >= n || n - pos < 3)
            return std::nullopt;
        const quint8 marker = quint8(jpeg[pos]);
        if (marker == kSOS || marker == kEOI || marker == kSOI || marker == kTEM
            || (marker >= 0xD0 && marker <= 0xD7))
            return std::nullopt;
        const qsizetype length = (qsizetype(quint8(jpeg[pos + 1])) << 8) | quint8(jpeg[pos + 2]);
        if (length < 2 || length > n - pos - 1)
            return std::nullopt;
        if (marker == kAPP1 && jpeg.sliced(pos + 3, length - 2).startsWith(exifHeader))
            return std::make_pair(pos + 3 + exifHeader.size(), pos + 1 + length);
        pos += 1 + length;
    }
    return std::nullopt;
}

} // namespace

bool vlJpegMetadata::plainOrientation(QByteArray *bytes)
{
    const auto exif = startsWithSoi(*bytes) ? exifInFile(*bytes) : leadingExif(*bytes);
    if (!exif)
        return false;
    const auto [tiffStart, end] = *exif;
    QByteArray tiff = bytes->sliced(tiffStart, end - tiffStart);
    TiffPatcher p(&tiff);
    quint32 ifd0 = 0;
    bool changed = false;
    if (!p.parseHeader(&ifd0))
        return false;
    p.forEachEntry(ifd0, [&](quint32 entry, quint32 tag, quint32 type, quint32 count) {
        if (tag == kTagOrientation && (count != 1 || type != 3)) {
            p.setSingleShort(entry, 1);
            changed = true;
        }
    });
    if (changed)
        bytes->replace(tiffStart, tiff.size(), tiff);
    return changed;
}
