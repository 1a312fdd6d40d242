#include "imaging/vlOrientation.h"

#include <QTransform>

namespace {

constexpr quint16 kOrientationTag = 274;
constexpr quint16 kTypeShort = 3;

// Reads TIFF values in the byte order the block declares; every read is
// bounds-checked, the block comes from an outside file.
struct TiffReader
{
    const QByteArray &tiff;
    bool bigEndian = false;

    bool has(qint64 at, qint64 bytes) const { return at >= 0 && bytes >= 0 && at + bytes <= tiff.size(); }
    quint16 u16(qint64 at) const
    {
        const auto b0 = quint8(tiff.at(at)), b1 = quint8(tiff.at(at + 1));
        return bigEndian ? quint16((b0 << 8) | b1) : quint16((b1 << 8) | b0);
    }
    quint32 u32(qint64 at) const
    {
        const quint32 hi = u16(at), lo = u16(at + 2);
        return bigEndian ? (hi << 16) | lo : (lo << 16) | hi;
    }
};

} // namespace

int vlOrientation::fromExif(const QByteArray &exifPayload)
{
    static const QByteArray header("Exif\0\0", 6);
    if (!exifPayload.startsWith(header))
        return Upright;
    const QByteArray tiff = exifPayload.mid(header.size());
    TiffReader r {tiff};
    if (!r.has(0, 8))
        return Upright;
    if (tiff.startsWith("MM"))
        r.bigEndian = true;
    else if (!tiff.startsWith("II"))
        return Upright;
    if (r.u16(2) != 42)
        return Upright;
    // The tag lives in IFD0 only.
    const qint64 ifd = r.u32(4);
    if (!r.has(ifd, 2))
        return Upright;
    const int entries = r.u16(ifd);
    for (int i = 0; i < entries; ++i) {
        const qint64 at = ifd + 2 + 12 * qint64(i);
        if (!r.has(at, 12))
            return Upright;
        if (r.u16(at) != kOrientationTag)
            continue;
        // A tag of several values is read differently by different readers:
        // taken as none.
        if (r.u16(at + 2) != kTypeShort || r.u32(at + 4) != 1)
            return Upright;
        const int value = r.u16(at + 8);
        return value >= 1 && value <= 8 ? value : Upright;
    }
    return Upright;
}

QSize vlOrientation::uprightSize(const QSize &stored, int orientation)
{
    return swapsSides(orientation) ? stored.transposed() : stored;
}

QImage vlOrientation::upright(QImage stored, int orientation)
{
    // A quarter turn clockwise; QImage takes its fast rotation path for it.
    const QTransform quarter = QTransform().rotate(90);
    switch (orientation) {
    case 2:
        return std::move(stored).mirrored(true, false);
    case 3:
        return std::move(stored).mirrored(true, true);
    case 4:
        return std::move(stored).mirrored(false, true);
    case 5:
        return std::move(stored).mirrored(false, true).transformed(quarter);
    case 6:
        return stored.transformed(quarter);
    case 7:
        return std::move(stored).mirrored(true, false).transformed(quarter);
    case 8:
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}
