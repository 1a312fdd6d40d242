/*
 * Takes the place datasets out of the IPTC record held in an APP13 Photoshop payload.
 * withoutLocation first splits everything after the header into "8BIM" resources as views into the
 * payload. It then filters each record resource through iimWithoutPlace, which counts what it
 * drops. When anything went, it rebuilds the resources in order, leaving out the digest; otherwise
 * the input comes back byte for byte. Any framing that does not parse gives none, and hasLocation
 * runs the same pass.
 */
#include "imaging/vlIptcLocation.h"

#include <QList>

namespace {

const QByteArrayView k_iptcHeader("Photoshop 3.0\0", 14);
constexpr quint32 kIptcRecordResource = 0x0404;
constexpr quint32 kIptcDigestResource = 0x0425;

// Big-endian reads; callers check that the bytes lie inside the view first.
quint32 iptcBe16(QByteArrayView b, qsizetype at)
{
    return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]);
}

quint32 iptcBe32(QByteArrayView b, qsizetype at)
{
    return iptcBe16(b, at) << 16 | iptcBe16(b, at + 2);
}

void iptcPutBe32(QByteArray *out, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->append(char(v >> shift & 0xFF));
}

bool isIptcPlace(quint8 record, quint8 dataset)
{
    if (record != 2)
        return false;
    switch (dataset) {
    case 26:
    case 27:
    case 90:
    case 92:
    case 95:
    case 100:
    case 101:
        return true;
    default:
        return false;
    }
}

// The IIM datasets without the place ones; none when they do not parse.
std::optional<QByteArray> iimWithoutPlace(QByteArrayView iim, int *removed)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < iim.size()) {
        // Resources are padded to an even length with a zero byte.
        if (iim[pos] == '\0' && pos == iim.size() - 1)
            break;
        // A dataset is 0x1C, record number, dataset number and a two-byte length: five header
        // bytes before the data.
        if (quint8(iim[pos]) != 0x1C || iim.size() - pos < 5)
            return std::nullopt;
        const quint32 length = iptcBe16(iim, pos + 3);
        // An extended length (its top bit set) is not used for text fields.
        if (length & 0x8000 || length > iim.size() - pos - 5)
            return std::nullopt;
        const QByteArrayView dataset = iim.sliced(pos, 5 + length);
        if (isIptcPlace(quint8(iim[pos + 1]), quint8(iim[pos + 2])))
            ++*removed;
        else
            out.append(dataset);
        pos += 5 + length;
    }
    return out;
}

struct IptcResource
{
    quint32 id;
    QByteArrayView name; // the Pascal string, padded
    QByteArrayView data; // unpadded
};

} // namespace

bool vlIptcLocation::hasLocation(QByteArrayView payload)
{
    bool changed = false;
    // A payload that does not parse also reports false here.
    return withoutLocation(payload, &changed) && changed;
}

std::optional<QByteArray> vlIptcLocation::withoutLocation(QByteArrayView payload, bool *changed)
{
    if (!payload.startsWith(k_iptcHeader))
        return std::nullopt;
    QList<IptcResource> resources;
    qsizetype pos = k_iptcHeader.size();
    while (pos < payload.size()) {
        if (payload.size() - pos < 7 || payload.sliced(pos, 4) != "8BIM")
            return std::nullopt;
        const quint32 id = iptcBe16(payload, pos + 4);
        // The name: a length byte and the text, padded to an even size.
        const qsizetype nameSize = (1 + quint8(payload[pos + 6]) + 1) & ~qsizetype(1);
        const qsizetype sizeAt = pos + 6 + nameSize;
        if (payload.size() - sizeAt < 4)
            return std::nullopt;
        const quint32 size = iptcBe32(payload, sizeAt);
        if (size > payload.size() - sizeAt - 4)
            return std::nullopt;
        resources.append({id, payload.sliced(pos + 6, nameSize), payload.sliced(sizeAt + 4, size)});
        pos = sizeAt + 4 + ((qsizetype(size) + 1) & ~qsizetype(1));
        // Clamping lets a last resource whose pad byte is missing still end the loop.
        pos = std::min(pos, payload.size());
    }

    int removed = 0;
    QByteArray out = k_iptcHeader.toByteArray();
    QList<std::pair<IptcResource, QByteArray>> rebuilt;
    // Every record is filtered before anything is written, so one bad record returns none with
    // nothing half-built.
    for (const IptcResource &r : std::as_const(resources)) {
        QByteArray data = r.data.toByteArray();
        if (r.id == kIptcRecordResource) {
            const std::optional<QByteArray> iim = iimWithoutPlace(r.data, &removed);
            if (!iim)
                return std::nullopt;
            data = *iim;
        }
        rebuilt.append({r, data});
    }
    if (changed)
        *changed = removed > 0;
    // Nothing removed: the digest and all bytes stay as they were.
    if (removed == 0)
        return payload.toByteArray();
    for (const auto &[r, data] : std::as_const(rebuilt)) {
        if (r.id == kIptcDigestResource)
            continue;
        out.append("8BIM");
        out.append(char(r.id >> 8));
        out.append(char(r.id & 0xFF));
        // The name goes back with its padding, so the size field still lands on an even offset.
        out.append(r.name);
        iptcPutBe32(&out, quint32(data.size()));
        out.append(data);
        if (data.size() % 2)
            out.append('\0');
    }
    return out;
}
