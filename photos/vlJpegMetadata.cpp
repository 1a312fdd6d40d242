/*
 * Walks a JPEG's marker segments without decoding any pixels. carriedSegments copies out the first
 * Exif APP1 segment and a complete, consistent ICC APP2 set from the header. isWhole checks that
 * the structure reaches an end marker after a scan. writeWithSegments splices given segment bytes
 * right after a freshly encoded file's start marker. All three read lengths the same way:
 * big-endian, counting the two length bytes but not the marker.
 */
#include "photos/vlJpegMetadata.h"

#include <array>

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
    // Each prefix includes its NUL bytes, so a longer identifier that merely starts with the same
    // letters does not match.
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
        // Points back at the last 0xFF, so the copied segment starts with its marker and drops any
        // fill bytes before it.
        const qsizetype segmentStart = pos - 1;
        ++pos;
        if (marker == kSOS)
            break; // the header ends with the first scan
        // A second start, or an end before any scan, means the header is malformed, so nothing is
        // carried.
        if (marker == kEOI || marker == kSOI)
            return {};
        if (marker == kTEM || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length field
        if (n - pos < 2)
            return {};
        // For example, bytes 0x00 0x10 give 16: a 14-byte payload, with the next marker 16 bytes
        // on from the length field.
        const qsizetype length = (qsizetype(quint8(jpeg[pos])) << 8) | quint8(jpeg[pos + 1]);
        if (length < 2 || length > n - pos)
            return {};
        const QByteArrayView payload = jpeg.sliced(pos + 2, length - 2);
        const QByteArrayView segment = jpeg.sliced(segmentStart, 2 + length);
        pos += length;

        // Only the first Exif segment is kept; later ones pass unread.
        if (marker == kAPP1 && exif.isEmpty() && payload.startsWith(exifHeader)) {
            exif = segment;
        } else if (marker == kAPP2 && payload.startsWith(iccHeader)) {
            if (payload.size() < iccHeader.size() + 2) {
                iccBroken = true;
                continue;
            }
            const int seq = quint8(payload[iccHeader.size()]);
            const int count = quint8(payload[iccHeader.size() + 1]);
            // For a profile in 3 segments, each must carry count 3 and the sequence numbers 1 to 3
            // must each appear once. A repeat, a zero or a differing count marks the whole profile
            // broken.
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
    // A broken or incomplete profile is dropped whole while the Exif still goes out. ICC segments
    // are emitted in sequence order, not file order.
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
    if (!startsWithSoi(jpeg))
        return false;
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
            return false;
        const quint8 marker = quint8(jpeg[pos]);
        ++pos;
        // An end marker only counts once a scan header has been passed; a file that ends inside
        // its header is not whole.
        if (marker == kEOI)
            return inScans;
        if (marker == 0x00 || marker == kTEM || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // A segment with a length (tables, a scan header, metadata): its
        // payload may hold any bytes and is skipped whole.
        if (n - pos < 2)
            return false;
        const qsizetype length = (qsizetype(quint8(jpeg[pos])) << 8) | quint8(jpeg[pos + 1]);
        if (length < 2 || length > n - pos)
            return false;
        pos += length;
        // Set after the skip, so the scan data that follows is searched byte by byte for the next
        // marker by the loops above.
        if (marker == kSOS)
            inScans = true;
    }
}

bool vlJpegMetadata::writeWithSegments(QIODevice *out, QByteArrayView encoded, QByteArrayView segments)
{
    if (!startsWithSoi(encoded))
        return false;
    auto put = [out](QByteArrayView bytes) {
        // An empty part succeeds without writing. A short write makes the whole call false, though
        // earlier parts may already be written.
        return bytes.isEmpty() || out->write(bytes.data(), bytes.size()) == bytes.size();
    };
    // The encoder's start marker comes first, then the carried segments, then the rest of the
    // encoded file, so the segments lead its header.
    return put(encoded.first(2)) && put(segments) && put(encoded.sliced(2));
}
