/*
 * Takes EXIF out of PNG, WebP, TIFF and JPEG bytes in the "Exif\0\0"-plus-TIFF form that a JPEG
 * APP1 segment holds, and builds the APP1 and APP2 segments that carry it and an ICC profile into
 * a new JPEG. The PNG and WebP chunk walks stop at their first EXIF chunk and pass it through
 * normalised. A TIFF file is re-read by TiffTagReader, and TiffWriter writes a fresh little-endian
 * block holding only a handful of its tags. carriedSegments picks the route by format kind and
 * feeds jpegSegments, which wraps each payload with segment().
 */
#include "imaging/vlPhotoMetadata.h"

#include "imaging/vlHeifDecoder.h"
#include "imaging/vlJpegMetadata.h"

#include <QtEndian>

#include <algorithm>

namespace {

// The explicit size keeps both NULs in the view; built from the literal alone, the view would end
// at the first NUL.
const QByteArrayView kExifHeader("Exif\0\0", 6);
// The largest payload of one JPEG segment (its length field counts itself).
constexpr qsizetype kMaxSegmentPayload = 65533;

bool isTiffHeader(QByteArrayView b)
{
    // Only the two TIFF byte orders with magic 42 pass: "II" then 2A 00 (little-endian), or "MM"
    // then 00 2A (big-endian).
    return b.startsWith(QByteArrayView("II*\0", 4)) || b.startsWith(QByteArrayView("MM\0*", 4));
}

// "Exif\0\0" + TIFF block from a chunk that holds the TIFF block, with or
// without the header in front.
QByteArray normalised(QByteArrayView chunk)
{
    // The header is optional in the chunk. When it is there it is dropped and then put back, so
    // the result never carries it twice.
    if (chunk.startsWith(kExifHeader))
        chunk = chunk.sliced(kExifHeader.size());
    // A chunk that does not hold a TIFF block gives an empty array, never a partial one.
    if (!isTiffHeader(chunk))
        return {};
    return kExifHeader.toByteArray() + chunk.toByteArray();
}

QByteArray fromPng(QByteArrayView b)
{
    // Skips the 8-byte PNG signature.
    qsizetype at = 8;
    // Chunks: length (big-endian), type, data, CRC.
    while (at + 12 <= b.size()) {
        const quint32 length = qFromBigEndian<quint32>(b.data() + at);
        const QByteArrayView type = b.sliced(at + 4, 4);
        // The data and its 4-byte CRC must fit in the bytes left. The loop condition keeps
        // b.size() - at - 12 from going negative. Example: with size 100 and at 8, a length of up
        // to 80 passes.
        if (length > quint32(b.size() - at - 12))
            return {};
        // The first eXIf chunk is the one returned, so a later one is never reached.
        if (type == "eXIf")
            return normalised(b.sliced(at + 8, length));
        // IEND closes the walk, and chunks after it are not looked at.
        if (type == "IEND")
            return {};
        // The 12 bytes are the length, type and CRC fields around the data.
        at += 12 + qsizetype(length);
    }
    return {};
}

QByteArray fromWebP(QByteArrayView b)
{
    // Skips the 12-byte RIFF/WEBP file header.
    qsizetype at = 12;
    // Chunks: four-character code, size (little-endian), data padded to even.
    while (at + 8 <= b.size()) {
        const quint32 size = qFromLittleEndian<quint32>(b.data() + at + 4);
        // Only the data must fit. The pad byte is not required, so a final odd-sized chunk without
        // its pad still reads.
        if (size > quint32(b.size() - at - 8))
            return {};
        if (b.sliced(at, 4) == "EXIF")
            return normalised(b.sliced(at + 8, size));
        // An odd size takes one pad byte. Example: a 5-byte chunk advances 8 + 5 + 1 = 14.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return {};
}

// Reads the tags of one TIFF directory that are worth carrying.
class TiffTagReader
{
public:
    // The byte order comes from the first two bytes: "II" reads little-endian, and anything else
    // reads big-endian.
    explicit TiffTagReader(QByteArrayView b)
        : m_b(b)
        , m_little(b.startsWith("II"))
    {
    }
    // u16 and u32 return false and leave *v as it was when the read would fall outside the buffer,
    // including at negative offsets.
    bool u16(qint64 at, quint32 *v) const
    {
        if (at < 0 || at + 2 > m_b.size())
            return false;
        *v = m_little ? qFromLittleEndian<quint16>(m_b.data() + at)
                      : qFromBigEndian<quint16>(m_b.data() + at);
        return true;
    }
    bool u32(qint64 at, quint32 *v) const
    {
        if (at < 0 || at + 4 > m_b.size())
            return false;
        *v = m_little ? qFromLittleEndian<quint32>(m_b.data() + at)
                      : qFromBigEndian<quint32>(m_b.data() + at);
        return true;
    }
    // Calls visit(entry, tag, type, count) for the entries of the directory at `offset`.
    template<typename Visit> bool entries(quint32 offset, Visit visit) const
    {
        quint32 count = 0;
        // The whole directory (a 2-byte count plus 12 bytes per entry) must fit before any entry
        // is read, so the reads in the loop cannot fail. Example: offset 8 and count 3 need 8 + 2
        // + 36 = 46 bytes.
        if (!u16(offset, &count) || qint64(offset) + 2 + qint64(count) * 12 > m_b.size())
            return false;
        for (quint32 i = 0; i < count; ++i) {
            // Each entry holds a tag (2 bytes), a type (2), a count (4), and then a 4-byte value
            // or offset at e + 8.
            const qint64 e = qint64(offset) + 2 + qint64(i) * 12;
            quint32 tag = 0, type = 0, n = 0;
            u16(e, &tag);
            u16(e + 2, &type);
            u32(e + 4, &n);
            visit(e, tag, type, n);
        }
        return true;
    }
    // An ASCII value up to its first NUL; empty when it points outside.
    QByteArray ascii(qint64 entry, quint32 count) const
    {
        // Counts above 4096 are refused, which caps what one tag can copy.
        if (count == 0 || count > 4096)
            return {};
        qint64 at = entry + 8;
        // A value of up to four bytes sits in the entry itself; a longer value lies at the offset
        // stored there.
        if (count > 4) {
            quint32 offset = 0;
            if (!u32(entry + 8, &offset))
                return {};
            at = offset;
        }
        if (at + count > m_b.size())
            return {};
        QByteArray text = m_b.sliced(at, count).toByteArray();
        // The TIFF count includes the NUL, and anything after the first NUL is dropped, so
        // "Canon\0x" gives "Canon".
        const qsizetype nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        return text;
    }

private:
    QByteArrayView m_b;
    bool m_little;
};

// A little-endian TIFF block written from scratch: IFD0 with the ASCII tags and
// the orientation, and an EXIF directory with the original date when there is one.
class TiffWriter
{
public:
    // An ASCII entry stores its closing NUL, which the count written later includes. A SHORT entry
    // keeps its value inline.
    void ascii(quint16 tag, const QByteArray &text) { m_ifd0.append({tag, 2, text + '\0', 0}); }
    void shortValue(quint16 tag, quint16 v) { m_ifd0.append({tag, 3, {}, v}); }
    void originalDate(const QByteArray &text) { m_original = text; }

    QByteArray block() const
    {
        QList<Entry> ifd0 = m_ifd0;
        // The EXIF pointer (a LONG) is added only when there is an original date; directory fills
        // in its value from subOffset.
        if (!m_original.isEmpty())
            ifd0.append({0x8769, 4, {}, 0});
        // TIFF wants directory entries in ascending tag order, so the pointer 0x8769 lands after
        // tags 271 to 306.
        std::sort(ifd0.begin(), ifd0.end(), [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
        // A first pass gives IFD0's length with its data; the EXIF directory follows.
        const quint32 subOffset = quint32(8 + directory(ifd0, 8, 0).size());
        // The header is "II", 42, and IFD0 at offset 8, straight after these 8 bytes.
        QByteArray out("II*\0\x08\0\0\0", 8);
        // The length directory gives does not depend on subOffset, so the first pass with 0
        // measured exactly this output.
        out.append(directory(ifd0, 8, m_original.isEmpty() ? 0 : subOffset));
        if (!m_original.isEmpty())
            out.append(directory({{0x9003, 2, m_original + '\0', 0}}, subOffset, 0));
        return out;
    }

private:
    struct Entry
    {
        quint16 tag;
        quint16 type; // 2 ASCII, 3 SHORT, 4 LONG (the EXIF directory's offset)
        QByteArray text;
        quint16 value;
    };
    // Appends the low `bytes` bytes of v, least significant first.
    static void appendLe(QByteArray *b, quint32 v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            b->append(char(v >> (8 * i) & 0xFF));
    }
    // The directory at `offset` followed by its values that do not fit an entry.
    static QByteArray directory(const QList<Entry> &list, quint32 offset, quint32 subOffset)
    {
        QByteArray dir;
        QByteArray data;
        // Values that do not fit an entry start after the count, the entries and the 4-byte
        // next-directory link. Example: two entries at offset 8 start data at 8 + 2 + 24 + 4 = 38.
        const quint32 dataStart = offset + 2 + 12 * quint32(list.size()) + 4;
        appendLe(&dir, quint32(list.size()), 2);
        for (const Entry &e : list) {
            appendLe(&dir, e.tag, 2);
            appendLe(&dir, e.type, 2);
            if (e.type == 2) {
                appendLe(&dir, quint32(e.text.size()), 4);
                // Text of up to four bytes, NUL included, goes in the value field, padded with
                // NULs.
                if (e.text.size() <= 4) {
                    dir.append(e.text.leftJustified(4, '\0'));
                } else {
                    appendLe(&dir, dataStart + quint32(data.size()), 4);
                    data.append(e.text);
                    // Each value is padded to an even length, so the next offset stays even.
                    if (data.size() & 1)
                        data.append('\0');
                }
            } else {
                // SHORT and LONG entries have count 1 and their value in the field, little-endian;
                // a SHORT's upper two bytes are zero.
                appendLe(&dir, 1, 4);
                appendLe(&dir, e.type == 3 ? e.value : subOffset, 4);
            }
        }
        // A next-directory link of 0 means no further directory follows in this chain.
        appendLe(&dir, 0, 4);
        return dir + data;
    }

    QList<Entry> m_ifd0;
    QByteArray m_original;
};

QByteArray fromTiff(QByteArrayView b)
{
    const TiffTagReader r(b);
    quint32 ifd0 = 0;
    // IFD0's offset is the 4 bytes that follow the 4-byte header.
    if (!isTiffHeader(b) || !r.u32(4, &ifd0))
        return {};
    TiffWriter w;
    quint32 exifIfd = 0;
    bool any = false;
    const bool ok = r.entries(ifd0, [&](qint64 e, quint32 tag, quint32 type, quint32 count) {
        // Make (271), Model (272) and DateTime (306) are copied only when they are ASCII and not
        // empty.
        if ((tag == 271 || tag == 272 || tag == 306) && type == 2) {
            const QByteArray text = r.ascii(e, count);
            if (!text.isEmpty()) {
                w.ascii(quint16(tag), text);
                any = true;
            }
        } else if (tag == 274 && type == 3 && count == 1) {
            quint32 v = 0;
            // Orientation (274) is copied only as a single SHORT holding 1 to 8.
            if (r.u16(e + 8, &v) && v >= 1 && v <= 8) {
                w.shortValue(274, quint16(v));
                any = true;
            }
        } else if (tag == 0x8769 && count == 1) {
            // If this read fails, exifIfd stays 0 and the EXIF directory is skipped.
            r.u32(e + 8, &exifIfd);
        }
    });
    // A damaged IFD0 gives nothing, and any tags already collected are dropped with it.
    if (!ok)
        return {};
    if (exifIfd != 0) {
        // A damaged EXIF directory is ignored here: what IFD0 gave is still written.
        r.entries(exifIfd, [&](qint64 e, quint32 tag, quint32 type, quint32 count) {
            if (tag == 0x9003 && type == 2) {
                const QByteArray text = r.ascii(e, count);
                if (!text.isEmpty()) {
                    w.originalDate(text);
                    any = true;
                }
            }
        });
    }
    // A file with none of these tags gives an empty payload rather than an empty block.
    if (!any)
        return {};
    return kExifHeader.toByteArray() + w.block();
}

// A JPEG marker segment is FF, the marker, a big-endian length that counts its own two bytes, then
// the payload. Example: a 10-byte payload gives length 12, written 00 0C.
QByteArray segment(quint8 marker, const QByteArray &payload)
{
    QByteArray s;
    s.append(char(0xFF));
    s.append(char(marker));
    const qsizetype length = payload.size() + 2;
    s.append(char(length >> 8 & 0xFF));
    s.append(char(length & 0xFF));
    return s + payload;
}

} // namespace

QByteArray vlPhotoMetadata::exifPayload(QByteArrayView bytes, vlPhotoFormats::Kind kind)
{
    switch (kind) {
    case vlPhotoFormats::Kind::Png:
        return fromPng(bytes);
    case vlPhotoFormats::Kind::WebP:
        return fromWebP(bytes);
    case vlPhotoFormats::Kind::Tiff:
        return fromTiff(bytes);
    case vlPhotoFormats::Kind::Jpeg: {
        const QByteArray segments = vlJpegMetadata::carriedSegments(bytes);
        // The payload is taken only when carriedSegments starts with an APP1 (FF E1) segment
        // longer than its "Exif\0\0" header. Its length field, less its own two bytes, gives the
        // payload size. Example: length 0x0100 yields 254 bytes from offset 4.
        if (segments.size() > 4 + kExifHeader.size() && quint8(segments[1]) == 0xE1) {
            const qsizetype length = (qsizetype(quint8(segments[2])) << 8) | quint8(segments[3]);
            return segments.sliced(4, length - 2);
        }
        return {};
    }
    // HEIF's Exif item comes through vlHeifDecoder in carriedSegments, not from here.
    case vlPhotoFormats::Kind::Heif:
    case vlPhotoFormats::Kind::Unknown:
        break;
    }
    return {};
}

QByteArray vlPhotoMetadata::jpegSegments(const QByteArray &exifPayload, const QByteArray &icc)
{
    QByteArray out;
    // A payload over 65533 bytes cannot fit one APP1 segment and is dropped rather than split.
    if (!exifPayload.isEmpty() && exifPayload.size() <= kMaxSegmentPayload)
        out.append(segment(0xE1, exifPayload));
    // A profile is cut into numbered APP2 pieces of at most 65519 bytes each.
    static const QByteArray iccTag("ICC_PROFILE\0", 12);
    // Each APP2 payload is the 12-byte tag, one sequence byte, one count byte and a piece, so a
    // piece is 65533 - 14 = 65519 bytes.
    constexpr qsizetype kPiece = kMaxSegmentPayload - 12 - 2;
    // Rounds up, and an empty profile gives 0 pieces and no APP2. Example: 100000 bytes gives 2
    // pieces, of 65519 and 34481 bytes.
    const qsizetype pieces = (icc.size() + kPiece - 1) / kPiece;
    // The piece count fits one byte, so a profile needing more than 255 pieces is left out whole.
    if (pieces > 0 && pieces <= 255) {
        for (qsizetype i = 0; i < pieces; ++i) {
            QByteArray payload = iccTag;
            // Sequence numbers run from 1 up to the piece count.
            payload.append(char(i + 1));
            payload.append(char(pieces));
            payload.append(icc.mid(i * kPiece, kPiece));
            out.append(segment(0xE2, payload));
        }
    }
    return out;
}

QByteArray vlPhotoMetadata::carriedSegments(const QByteArray &bytes)
{
    const vlPhotoFormats::Kind kind = vlPhotoFormats::kindOf(bytes);
    if (kind == vlPhotoFormats::Kind::Jpeg)
        return vlJpegMetadata::carriedSegments(bytes);
    // HEIF and the other non-JPEG routes pass an empty profile, so they give at most the APP1
    // segment.
    if (kind == vlPhotoFormats::Kind::Heif)
        return jpegSegments(vlHeifDecoder::readMetadata(bytes).exif, {});
    return jpegSegments(exifPayload(bytes, kind), {});
}
