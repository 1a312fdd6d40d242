#include "imaging/vlJpegLocation.h"

#include "imaging/vlExifLocation.h"
#include "imaging/vlIptcLocation.h"
#include "imaging/vlJpegMetadata.h"
#include "imaging/vlXmpLocation.h"

#include <QHash>
#include <QList>

namespace {

constexpr quint8 kStartOfScan = 0xDA;
constexpr quint8 kApp1Marker = 0xE1;
constexpr quint8 kApp2Marker = 0xE2;
constexpr quint8 kApp13Marker = 0xED;
constexpr qsizetype kMaxLocationSegmentPayload = 0xFFFF - 2;

const QByteArrayView k_exifHeader("Exif\0\0", 6);
const QByteArrayView k_xmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArrayView k_xmpExtensionHeader("http://ns.adobe.com/xmp/extension/\0", 35);
const QByteArrayView k_photoshopHeader("Photoshop 3.0\0", 14);
const QByteArrayView k_mpfHeader("MPF\0", 4);

struct HeaderSegment
{
    quint8 marker = 0;
    QByteArrayView payload;
    QByteArrayView whole; // marker, length and payload
};

// The header segments from `pos` up to the first scan, and where the scan
// starts; with `toEnd`, a run of segments that simply ends (as copies carry
// them) is whole too.
bool headerSegments(QByteArrayView jpeg, QList<HeaderSegment> *out, qsizetype *scanAt, qsizetype pos = 2,
                    bool toEnd = false)
{
    const qsizetype n = jpeg.size();
    for (;;) {
        if (toEnd && pos == n) {
            *scanAt = n;
            return true;
        }
        if (pos >= n || quint8(jpeg[pos]) != 0xFF)
            return false;
        const qsizetype start = pos;
        while (pos < n && quint8(jpeg[pos]) == 0xFF)
            ++pos;
        if (pos >= n || n - pos < 3)
            return false;
        const quint8 marker = quint8(jpeg[pos]);
        if (marker == kStartOfScan) {
            *scanAt = start;
            return true;
        }
        const qsizetype length = qsizetype(quint8(jpeg[pos + 1])) << 8 | quint8(jpeg[pos + 2]);
        if (length < 2 || length > n - pos - 1)
            return false;
        out->append({marker, jpeg.sliced(pos + 3, length - 2), jpeg.sliced(start, pos + 1 - start + length)});
        pos += 1 + length;
    }
}

QByteArray segmentOf(quint8 marker, QByteArrayView payload)
{
    QByteArray out;
    out.append(char(0xFF));
    out.append(char(marker));
    out.append(char((payload.size() + 2) >> 8));
    out.append(char((payload.size() + 2) & 0xFF));
    out.append(payload);
    return out;
}

// The XMP extension, put together from its parts by the id each part
// carries: 32 hex digits of the whole's MD5, its full length, the part's offset.
bool extensionHasPlace(const QList<HeaderSegment> &parts)
{
    QHash<QByteArray, QByteArray> wholes;
    for (const HeaderSegment &s : parts) {
        const QByteArrayView p = s.payload.sliced(k_xmpExtensionHeader.size());
        if (p.size() < 40)
            return true; // unreadable: taken for a place
        const QByteArray id = p.first(32).toByteArray();
        const quint32 full = quint32(quint8(p[32])) << 24 | quint32(quint8(p[33])) << 16
            | quint32(quint8(p[34])) << 8 | quint8(p[35]);
        const quint32 offset = quint32(quint8(p[36])) << 24 | quint32(quint8(p[37])) << 16
            | quint32(quint8(p[38])) << 8 | quint8(p[39]);
        const QByteArrayView data = p.sliced(40);
        if (full > 64 * 1024 * 1024 || offset > full || data.size() > full - offset)
            return true;
        QByteArray &whole = wholes[id];
        if (whole.isEmpty())
            whole = QByteArray(full, ' ');
        std::copy(data.begin(), data.end(), whole.begin() + offset);
    }
    for (const QByteArray &whole : std::as_const(wholes)) {
        bool changed = false;
        if (!vlXmpLocation::withoutLocation(whole, &changed) || changed)
            return true;
    }
    return false;
}

// Whether the pictures behind the main one say a place: each of them is a
// JPEG of its own, with EXIF of its own.
bool trailerHasPlace(QByteArrayView trailer)
{
    for (qsizetype at = trailer.indexOf("\xFF\xD8\xFF"); at >= 0;
         at = trailer.indexOf("\xFF\xD8\xFF", at + 1)) {
        QList<HeaderSegment> segments;
        qsizetype scanAt = 0;
        if (!headerSegments(trailer.sliced(at), &segments, &scanAt))
            continue;
        for (const HeaderSegment &s : std::as_const(segments)) {
            if (s.marker == kApp1Marker && s.payload.startsWith(k_exifHeader)
                && (vlExifLocation::hasLocation(s.payload) || !vlExifLocation::withoutLocation(s.payload)))
                return true;
        }
    }
    return false;
}

// A rewritten part is kept only when it reads back whole and without a
// place; one that does not (a hostile structure that zeroing broke, a packet
// that grew past a segment) is left out rather than sent half-known.
template<typename Strip>
QByteArray checked(quint8 marker, QByteArrayView header, const QByteArray &part, Strip strip)
{
    bool again = false;
    const std::optional<QByteArray> reread = strip(part, &again);
    if (!reread || again || part.size() + header.size() > kMaxLocationSegmentPayload)
        return QByteArray();
    return segmentOf(marker, header.toByteArray() + part);
}

// A segment without its place; an empty result leaves it out; none: kept as it is.
std::optional<QByteArray> stripped(const HeaderSegment &s, bool *changed)
{
    if (s.marker == kApp1Marker && s.payload.startsWith(k_exifHeader)) {
        const auto strip = [](QByteArrayView exif, bool *placed) {
            *placed = vlExifLocation::hasLocation(exif);
            return vlExifLocation::withoutLocation(exif);
        };
        bool placed = false;
        const std::optional<QByteArray> exif = strip(s.payload, &placed);
        if (exif && !placed)
            return std::nullopt;
        *changed = true;
        return exif ? checked(s.marker, {}, *exif, strip) : QByteArray();
    }
    if (s.marker == kApp1Marker && s.payload.startsWith(k_xmpHeader)) {
        const auto strip
            = [](QByteArrayView xmp, bool *placed) { return vlXmpLocation::withoutLocation(xmp, placed); };
        bool placed = false;
        const std::optional<QByteArray> xmp = strip(s.payload.sliced(k_xmpHeader.size()), &placed);
        if (xmp && !placed)
            return std::nullopt;
        *changed = true;
        return xmp ? checked(s.marker, k_xmpHeader, *xmp, strip) : QByteArray();
    }
    if (s.marker == kApp13Marker && s.payload.startsWith(k_photoshopHeader)) {
        const auto strip
            = [](QByteArrayView iptc, bool *placed) { return vlIptcLocation::withoutLocation(iptc, placed); };
        bool placed = false;
        const std::optional<QByteArray> iptc = strip(s.payload, &placed);
        if (iptc && !placed)
            return std::nullopt;
        *changed = true;
        return iptc ? checked(s.marker, {}, *iptc, strip) : QByteArray();
    }
    return std::nullopt;
}

} // namespace

QByteArray vlJpegLocation::segmentsWithoutLocation(QByteArrayView segments)
{
    QList<HeaderSegment> parsed;
    qsizetype end = 0;
    if (!headerSegments(segments, &parsed, &end, 0, true))
        return {};
    QByteArray out;
    bool changed = false;
    for (const HeaderSegment &s : std::as_const(parsed)) {
        if (const std::optional<QByteArray> rewritten = stripped(s, &changed))
            out.append(*rewritten);
        else
            out.append(s.whole);
    }
    return out;
}

bool vlJpegLocation::hasLocation(QByteArrayView jpeg)
{
    bool changed = false;
    return withoutLocation(jpeg, &changed) && changed;
}

std::optional<QByteArray> vlJpegLocation::withoutLocation(QByteArrayView jpeg, bool *changed)
{
    if (jpeg.size() < 2 || quint8(jpeg[0]) != 0xFF || quint8(jpeg[1]) != 0xD8)
        return std::nullopt;
    QList<HeaderSegment> segments;
    qsizetype scanAt = 0;
    if (!headerSegments(jpeg, &segments, &scanAt))
        return std::nullopt;
    // A file cut short has no end to find, and nothing behind it; its header
    // is stripped all the same.
    const qsizetype end = vlJpegMetadata::imageEnd(jpeg);
    // The picture's end before its first scan: the file reads two ways, and
    // neither is taken.
    if (end >= 0 && end < scanAt)
        return std::nullopt;

    QList<HeaderSegment> extension;
    for (const HeaderSegment &s : std::as_const(segments)) {
        if (s.marker == kApp1Marker && s.payload.startsWith(k_xmpExtensionHeader))
            extension.append(s);
    }
    const bool dropExtension = !extension.isEmpty() && extensionHasPlace(extension);
    const QByteArrayView trailer = end > 0 ? jpeg.sliced(end) : QByteArrayView();
    const bool dropTrailer = !trailer.isEmpty() && trailerHasPlace(trailer);

    bool any = dropExtension || dropTrailer;
    QByteArray out = jpeg.first(2).toByteArray();
    for (const HeaderSegment &s : std::as_const(segments)) {
        if (dropExtension && s.marker == kApp1Marker && s.payload.startsWith(k_xmpExtensionHeader))
            continue;
        if (dropTrailer && s.marker == kApp2Marker && s.payload.startsWith(k_mpfHeader))
            continue;
        if (const std::optional<QByteArray> rewritten = stripped(s, &any))
            out.append(*rewritten);
        else
            out.append(s.whole);
    }
    if (changed)
        *changed = any;
    if (!any)
        return jpeg.toByteArray();
    out.append(jpeg.sliced(scanAt, (dropTrailer ? end : jpeg.size()) - scanAt));
    return out;
}
