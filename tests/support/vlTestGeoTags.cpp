/*
 * Builds EXIF, XMP, IPTC and MPF bytes by hand for photos that carry a place. exifPayload fills
 * four directories as tag lists and picks their layout order from the options. It rewrites each
 * pointer tag from a directory name to that directory's position in the order, and lets layout()
 * compute offsets and write the TIFF block. The IFD0-to-IFD1 link and the thumbnail offset are
 * patched in afterwards. The segment builders wrap payloads in JPEG marker segments with a
 * big-endian length.
 */
#include "vlTestGeoTags.h"

#include <QList>
#include <QtEndian>

namespace {

struct Tag
{
    quint16 id;
    quint16 type;
    // Number of values of the type, not bytes: an ASCII string counts its NUL, and a RATIONAL list
    // counts pairs.
    quint32 count;
    QByteArray value; // in the block's byte order; a pointer's value is filled in at layout
    int pointsTo = -1; // index of the directory this LONG points to; Nowhere: past the block's end
};

constexpr int Nowhere = -2;

struct Directory
{
    QList<Tag> tags;
    QByteArray tail; // bytes laid out right after the directory's values (a thumbnail)
    quint32 offset = 0;
};

QByteArray u16(quint16 v, bool be)
{
    char raw[2];
    be ? qToBigEndian(v, raw) : qToLittleEndian(v, raw);
    return QByteArray(raw, 2);
}

QByteArray u32(quint32 v, bool be)
{
    char raw[4];
    be ? qToBigEndian(v, raw) : qToLittleEndian(v, raw);
    return QByteArray(raw, 4);
}

// Type 2 (ASCII): Latin-1 text plus a NUL, which the count includes, so "N" is 2 bytes and fits
// inline.
Tag ascii(quint16 id, const QString &text)
{
    QByteArray v = text.toLatin1();
    v.append('\0');
    return {id, 2, quint32(v.size()), v};
}

// Type 5 (RATIONAL): eight bytes per numerator/denominator pair; three pairs take 24 bytes and go
// to the values area.
Tag rationals(quint16 id, const QList<std::pair<quint32, quint32>> &values, bool be)
{
    QByteArray v;
    for (const auto &[n, d] : values)
        v += u32(n, be) + u32(d, be);
    return {id, 5, quint32(values.size()), v};
}

// Only values longer than 4 bytes leave the entry, and each is rounded up to an even size as
// layout() pads it, so a 5-byte string takes 6.
qsizetype valuesSize(const Directory &d)
{
    qsizetype size = 0;
    for (const Tag &t : d.tags) {
        if (t.value.size() > 4)
            size += (t.value.size() + 1) & ~qsizetype(1);
    }
    return size;
}

// Lays the directories out one after the other (each with its values, then
// its tail) and fills in the pointers.
QByteArray layout(QList<Directory> dirs, bool be)
{
    // Directories start right after the 8-byte header. Example: IFD0 with 6 tags and 30 bytes of
    // long values starts at 8 and takes 2 + 72 + 4 + 30 = 108 bytes, so the next directory starts
    // at 116.
    quint32 offset = 8;
    for (Directory &d : dirs) {
        d.offset = offset;
        offset += 2 + 12 * quint32(d.tags.size()) + 4 + quint32(valuesSize(d)) + quint32(d.tail.size());
        // Keeps every directory at an even offset, as TIFF requires.
        offset = (offset + 1) & ~1u;
    }
    QByteArray tiff(be ? "MM" : "II", 2);
    tiff += u16(42, be) + u32(8, be);
    for (qsizetype i = 0; i < dirs.size(); ++i) {
        const Directory &d = dirs[i];
        // Zero-fills up to the directory's offset, which covers the odd byte the rounding above
        // may leave after a tail.
        tiff.resize(d.offset, '\0');
        QByteArray values;
        const quint32 valuesAt = d.offset + 2 + 12 * quint32(d.tags.size()) + 4;
        tiff += u16(quint16(d.tags.size()), be);
        for (const Tag &t : d.tags) {
            tiff += u16(t.id, be) + u16(t.type, be) + u32(t.count, be);
            if (t.pointsTo >= 0 || t.pointsTo == Nowhere) {
                tiff += u32(t.pointsTo == Nowhere ? 0x00FFFFF0u : dirs[t.pointsTo].offset, be);
            } else if (t.value.size() <= 4) {
                QByteArray inl = t.value;
                inl.resize(4, '\0');
                tiff += inl;
            } else {
                tiff += u32(valuesAt + quint32(values.size()), be);
                values += t.value;
                if (values.size() % 2)
                    values += '\0';
            }
        }
        tiff += u32(0, be); // no next directory: IFD1 is linked below
        tiff += values + d.tail;
    }
    return tiff;
}

} // namespace

QByteArray vlTestGeoTags::latitudeSecondsBytes(bool bigEndian)
{
    return u32(123456789, bigEndian) + u32(1000000, bigEndian);
}

QByteArray vlTestGeoTags::exifPayload(const vlTestJpeg::Exif &exif, const Options &o)
{
    const bool be = o.bigEndian;
    enum { Ifd0, ExifIfd, Gps, Ifd1 };
    QList<Directory> dirs(4);
    dirs[Ifd0].tags = {ascii(271, exif.make),
                       ascii(272, exif.model),
                       {274, 3, 1, u16(1, be)},
                       ascii(306, exif.dateTime),
                       {0x8769, 4, 1, {}, ExifIfd}};
    // With gpsPointerNowhere but no gps, the pointer is added while the GPS directory is not laid
    // out, so the rewrite below turns its target into Nowhere.
    if (o.gps || o.gpsPointerNowhere)
        dirs[Ifd0].tags.append({0x8825, 4, 1, {}, Gps});
    dirs[ExifIfd].tags = {ascii(0x9003, exif.dateTime)};
    dirs[Gps].tags = {{0, 1, 4, QByteArray("\x02\x03\x00\x00", 4)},
                      ascii(1, QStringLiteral("N")),
                      rationals(2, {{52, 1}, {31, 1}, {123456789, 1000000}}, be),
                      ascii(3, QStringLiteral("E")),
                      rationals(4, {{13, 1}, {24, 1}, {987654321, 1000000}}, be),
                      rationals(6, {{3456, 10}}, be)};
    if (!o.thumbnail.isEmpty()) {
        dirs[Ifd1].tags = {{0x0103, 3, 1, u16(6, be)},
                           {0x0201, 4, 1, {}},
                           {0x0202, 4, 1, u32(quint32(o.thumbnail.size()), be)}};
        dirs[Ifd1].tail = o.thumbnail;
    }
    // The order the directories are laid out in.
    QList<int> order = {Ifd0, ExifIfd};
    if (o.gps && !o.gpsAfterThumbnail)
        order.append(Gps);
    if (!o.thumbnail.isEmpty())
        order.append(Ifd1);
    if (o.gps && o.gpsAfterThumbnail)
        order.append(Gps);
    QList<Directory> laid;
    QList<int> position(4, Nowhere);
    for (int which : order) {
        position[which] = int(laid.size());
        laid.append(dirs[which]);
    }
    for (Directory &d : laid) {
        for (Tag &t : d.tags) {
            // Turns a directory name into its index in laid, which is what layout() reads; a
            // directory left out of order maps to Nowhere.
            if (t.pointsTo >= 0)
                t.pointsTo = position[t.pointsTo];
        }
    }
    QByteArray tiff = layout(laid, be);
    if (!o.thumbnail.isEmpty()) {
        // IFD0 links to IFD1, and IFD1 names where its thumbnail's bytes are.
        quint32 at = 8, ifd1At = 0;
        // layout() works on a copy and returns no offsets, so this repeats its arithmetic to find
        // where IFD1 landed.
        for (int i = 0; i < laid.size(); ++i) {
            const Directory &d = laid[i];
            if (i == position[Ifd1])
                ifd1At = at;
            at += 2 + 12 * quint32(d.tags.size()) + 4 + quint32(valuesSize(d)) + quint32(d.tail.size());
            at = (at + 1) & ~1u;
        }
        // The 4-byte next-directory link right after IFD0's last entry: with 6 tags that is 8 + 2
        // + 72 = 82.
        const quint32 ifd0Link = 8 + 2 + 12 * quint32(laid[0].tags.size());
        tiff.replace(ifd0Link, 4, u32(ifd1At, be));
        // IFD1's three entries need no values area, so its tail, the thumbnail, starts 2 + 36 + 4
        // = 42 bytes into it.
        const quint32 thumbAt = ifd1At + 2 + 12 * 3 + 4;
        // The value field of IFD1's second entry (0x0201), which layout() left as four zero bytes:
        // past the count, one 12-byte entry and that entry's id, type and count.
        tiff.replace(ifd1At + 2 + 12 + 8, 4, u32(thumbAt, be));
    }
    return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray vlTestGeoTags::exifSegment(const vlTestJpeg::Exif &exif, const Options &options)
{
    const QByteArray payload = exifPayload(exif, options);
    // APP1 marker, then a big-endian length counting its own two bytes and the payload; payloads
    // must stay under 65534 bytes to fit.
    return QByteArray("\xFF\xE1", 2) + u16(quint16(payload.size() + 2), true) + payload;
}

QByteArray vlTestGeoTags::xmpPacket(bool withPlace)
{
    QByteArray place;
    // These become attributes of rdf:Description, so they must come before the line that closes
    // its start tag.
    if (withPlace) {
        place = "    exif:GPSLatitude=\"52,31.2057N\"\n"
                "    exif:GPSLongitude=\"13,24.1646E\"\n";
    }
    QByteArray elements;
    if (withPlace) {
        elements = "   <photoshop:City>" + city()
            + "</photoshop:City>\n"
              "   <Iptc4xmpCore:Location>Harbour steps</Iptc4xmpCore:Location>\n";
    }
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
           "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
           "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
           "    xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\"\n"
           "    xmp:CreateDate=\"2026-07-14T09:30:00\"\n"
        + place + "    xmp:CreatorTool=\"Test Camera 1.0\">\n" + elements
        + "  </rdf:Description>\n"
          " </rdf:RDF>\n"
          "</x:xmpmeta>\n"
          "<?xpacket end=\"w\"?>";
}

QByteArray vlTestGeoTags::xmpSegment(bool withPlace)
{
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + xmpPacket(withPlace);
    return QByteArray("\xFF\xE1", 2) + u16(quint16(payload.size() + 2), true) + payload;
}

QByteArray vlTestGeoTags::iptcSegment(bool withPlace)
{
    auto dataset = [](int number, const QByteArray &text) {
        // One IIM dataset: tag marker, record 2, the dataset number and a big-endian 16-bit
        // length.
        return QByteArray("\x1C\x02", 2) + char(number) + u16(quint16(text.size()), true) + text;
    };
    QByteArray iim = dataset(120, "Evening on the water");
    if (withPlace)
        iim += dataset(90, city()) + dataset(101, "Nowhereland");
    // An 8BIM image resource with an empty name; its size field counts the IIM bytes, and the data
    // is then padded to an even length that the size does not include.
    QByteArray resource = QByteArray("8BIM\x04\x04\0\0", 8) + u32(quint32(iim.size()), true) + iim;
    if (iim.size() % 2)
        resource += '\0';
    const QByteArray payload = QByteArray("Photoshop 3.0\0", 14) + resource;
    return QByteArray("\xFF\xED", 2) + u16(quint16(payload.size() + 2), true) + payload;
}

QByteArray vlTestGeoTags::withMpfTrailer(const QByteArray &jpeg, const QByteArray &embedded)
{
    // The index names two pictures; only its presence matters to a reader
    // that drops what is behind the main picture.
    const QByteArray mpf
        = QByteArray("MPF\0", 4) + QByteArray("MM\0\x2A\0\0\0\x08", 8) + u16(0, true) + u32(0, true);
    const QByteArray segment = QByteArray("\xFF\xE2", 2) + u16(quint16(mpf.size() + 2), true) + mpf;
    // The MPF segment goes right after the start marker; embedded lands behind the main picture's
    // end marker.
    return vlTestJpeg::withSegment(jpeg, segment) + embedded;
}
