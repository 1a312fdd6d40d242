/*
 * Reads a HEIF file's "meta" box once into a vlHeifItems and records the first reason it refuses
 * the file. `read` finds the single "meta" box and collects each of its description boxes once. It
 * then fills the item table in a fixed order: "iinf" gives the item ids and types, "iloc" where
 * each item's data lies, "iprp" the properties, "iref" is checked against the table, and "pitm"
 * names the primary item. `data` and `property` later look up bytes through that table; `property`
 * relies on `readProperties` having bounded every index.
 */
#include "imaging/vlHeifItems.h"

#include "imaging/vlBoxReader.h"

#include <QByteArray>
#include <QSet>

namespace {

using F = vlBoxReader;

// Item types the program decodes or reads: HEVC pictures, their tilings,
// overlays and identity derivations, and camera data. Anything else (AV1
// pictures among them) is refused by its type, whatever the brands say.
bool allowedType(quint32 type)
{
    // Any type outside this list is refused, "av01" among them, so a file passes only if libheif
    // would hand all its items to the decoders the program uses.
    for (quint32 t : {F::fourcc("hvc1"), F::fourcc("grid"), F::fourcc("iden"), F::fourcc("iovl"),
                      F::fourcc("Exif"), F::fourcc("mime")}) {
        if (type == t)
            return true;
    }
    return false;
}

// Renders a four-character code for a refusal message, with '?' for each byte outside printable
// ASCII, so a file cannot put control characters into the message.
QString typeName(quint32 type)
{
    QString name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((type >> shift) & 0xFF);
        name.append(c >= 0x20 && c < 0x7F ? QChar::fromLatin1(c) : QLatin1Char('?'));
    }
    return name;
}

// "iinf" is a full box: one version byte and three flag bytes, then an entry count that is 16 bits
// wide in version 0 and 32 bits otherwise.
bool readInfo(QByteArrayView iinf, vlHeifItems *out)
{
    F r(iinf);
    const int version = int(r.read(1));
    r.skip(3);
    r.skip(version == 0 ? 2 : 4); // the entry count; the boxes themselves are what counts
    if (r.failed())
        return false;
    bool whole = false;
    // Returns the `whole` flag that F::boxes sets for the entry list, so the item description
    // fails when that list is not read through.
    for (const F::Box &infe : F::boxes(r.rest(), &whole)) {
        if (infe.type != F::fourcc("infe"))
            continue;
        F e(infe.body);
        const int v = int(e.read(1));
        e.skip(3);
        // Only "infe" version 2 and later carry an item type; without one, the type filter below
        // could not be applied.
        if (v < 2) {
            out->refusal = QStringLiteral("an item without a type");
            return false;
        }
        // Version 2 has 16-bit item ids and version 3 has 32-bit ones; for example, 0x0001 read
        // from a version 2 entry is item 1.
        const quint32 id = quint32(e.read(v == 2 ? 2 : 4));
        e.skip(2); // protection index
        const quint32 type = quint32(e.read(4));
        if (e.failed())
            return false;
        // A repeated id is refused because a second description would otherwise replace the first
        // in `items`, and another reader might keep the other one.
        if (out->items.contains(id)) {
            out->refusal = QStringLiteral("item %1 described twice").arg(id);
            return false;
        }
        if (!allowedType(type)) {
            out->refusal = QStringLiteral("an item of type \"%1\"").arg(typeName(type));
            return false;
        }
        out->items[id].type = type;
    }
    return whole;
}

// The size fields are nibbles giving byte counts, so a sizes byte of 0x44 means 4-byte offsets and
// 4-byte lengths. Only versions 1 and 2 carry a construction method and an extent index.
bool readLocations(QByteArrayView iloc, vlHeifItems *out)
{
    F r(iloc);
    const int version = int(r.read(1));
    r.skip(3);
    const int sizes = int(r.read(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15;
    const int more = int(r.read(1));
    const int baseOffsetSize = more >> 4, indexSize = (version == 1 || version == 2) ? (more & 15) : 0;
    // The loop stops at the first short read, so a large count on a truncated box costs no more
    // than the box's bytes.
    const quint64 count = r.read(version < 2 ? 2 : 4);
    QSet<quint32> seen;
    for (quint64 i = 0; i < count && !r.failed(); ++i) {
        const quint32 id = quint32(r.read(version < 2 ? 2 : 4));
        const int method = (version == 1 || version == 2) ? int(r.read(2) & 15) : 0;
        const quint64 reference = r.read(2);
        const quint64 base = r.read(baseOffsetSize);
        const quint64 extents = r.read(2);
        if (r.failed())
            return false;
        if (seen.contains(id)) {
            out->refusal = QStringLiteral("item %1 located twice").arg(id);
            return false;
        }
        seen.insert(id);
        // Every location has to name an item described in "iinf", so no data is tied to an unknown
        // id.
        if (!out->items.contains(id)) {
            out->refusal = QStringLiteral("a location for item %1, which is not there").arg(id);
            return false;
        }
        // Data in another file, or at an offset within another item: not read.
        if (reference != 0 || method > 1) {
            out->refusal = QStringLiteral("item %1 kept outside the file").arg(id);
            return false;
        }
        vlHeifItems::Item &item = out->items[id];
        item.located = true;
        // Construction method 0 is an offset in the file and method 1 is an offset in "idat";
        // every other method has already been refused.
        item.inIdat = method == 1;
        for (quint64 x = 0; x < extents && !r.failed(); ++x) {
            r.skip(indexSize);
            const quint64 offset = r.read(offsetSize);
            const quint64 length = r.read(lengthSize);
            // This keeps base + offset within 64 bits. With base 0xFFFF'FFFF'FFFF'FFF0, an offset
            // above 0xF would wrap around to a small position in the file, so it fails instead.
            if (offset > ~base)
                return false;
            item.extents.append({base + offset, length});
        }
    }
    return !r.failed();
}

bool readProperties(QByteArrayView iprp, vlHeifItems *out)
{
    int ipcoCount = 0, ipmaCount = 0;
    for (const F::Box &b : F::boxes(iprp)) {
        if (b.type == F::fourcc("ipco")) {
            ++ipcoCount;
            for (const F::Box &p : F::boxes(b.body)) {
                out->propertyTypes.append(p.type);
                out->propertyBodies.append(p.body);
            }
        } else if (b.type == F::fourcc("ipma")) {
            ++ipmaCount;
            F r(b.body);
            const int version = int(r.read(1));
            // Bit 0 of the flags makes each association entry 16 bits wide instead of 8. The top
            // bit of an entry is the "essential" flag and is masked off.
            const bool wide = r.read(3) & 1;
            const quint64 count = r.read(4);
            QSet<quint32> seen;
            for (quint64 i = 0; i < count && !r.failed(); ++i) {
                const quint32 id = quint32(r.read(version < 1 ? 2 : 4));
                const int n = int(r.read(1));
                if (seen.contains(id) || !out->items.contains(id)) {
                    out->refusal
                        = QStringLiteral("properties for item %1 given twice or for no item").arg(id);
                    return false;
                }
                seen.insert(id);
                for (int k = 0; k < n && !r.failed(); ++k) {
                    // Property index 0 means no property. Other indexes are 1-based into "ipco",
                    // so an entry of 0x8003 gives index 3, which is stored as 2.
                    const int index = int(r.read(wide ? 2 : 1) & (wide ? 0x7FFF : 0x7F));
                    if (index > 0)
                        out->items[id].properties.append(index - 1);
                }
            }
            if (r.failed())
                return false;
        }
    }
    // A second "ipco" would append more properties, and a second "ipma" would attach more of them
    // to items. Either could let two readers see different properties, so both are refused.
    if (ipcoCount > 1 || ipmaCount > 1) {
        out->refusal = QStringLiteral("the item properties given twice");
        return false;
    }
    // This bound check is what lets `property` use `at` on `propertyTypes` and `propertyBodies`
    // without checking again.
    for (const vlHeifItems::Item &item : std::as_const(out->items)) {
        for (int index : item.properties) {
            if (index >= out->propertyTypes.size()) {
                out->refusal = QStringLiteral("a property that is not there");
                return false;
            }
        }
    }
    return true;
}

// Each reference box holds one "from" id, a 16-bit count, and that many "to" ids. All of these ids
// must be items described in "iinf"; the reference types are not interpreted.
bool readReferences(QByteArrayView iref, const vlHeifItems &items, QString *refusal)
{
    F r(iref);
    const int version = int(r.read(1));
    r.skip(3);
    if (r.failed())
        return false;
    bool whole = false;
    for (const F::Box &ref : F::boxes(r.rest(), &whole)) {
        F e(ref.body);
        const quint32 from = quint32(e.read(version == 0 ? 2 : 4));
        const int count = int(e.read(2));
        QList<quint32> ids {from};
        for (int i = 0; i < count; ++i)
            ids.append(quint32(e.read(version == 0 ? 2 : 4)));
        if (e.failed())
            return false;
        for (quint32 id : ids) {
            if (!items.items.contains(id)) {
                *refusal = QStringLiteral("a reference to item %1, which is not there").arg(id);
                return false;
            }
        }
    }
    return whole;
}

} // namespace

// Reads only the top-level boxes. A file without "meta" returns with no refusal and `hasMeta`
// false.
vlHeifItems vlHeifItems::read(QByteArrayView file)
{
    vlHeifItems out;
    QByteArrayView meta;
    for (const F::Box &b : F::boxes(file)) {
        if (b.type != F::fourcc("meta"))
            continue;
        if (out.hasMeta) {
            out.refusal = QStringLiteral("a second \"meta\" box");
            return out;
        }
        out.hasMeta = true;
        meta = b.body;
    }
    if (!out.hasMeta)
        return out; // nothing a decoder would read either
    // Keeps the more specific reason that a reader may already have set, and otherwise gives a
    // general one.
    const auto broken = [&out] {
        if (out.refusal.isEmpty())
            out.refusal = QStringLiteral("the item description does not parse");
        return out;
    };
    // "meta" is a full box; its four version and flag bytes come before the child boxes.
    if (meta.size() < 4)
        return broken();
    QHash<quint32, QByteArrayView> parts;
    bool whole = false;
    for (const F::Box &b : F::boxes(meta.sliced(4), &whole)) {
        const bool read = b.type == F::fourcc("iinf") || b.type == F::fourcc("iloc")
            || b.type == F::fourcc("iprp") || b.type == F::fourcc("iref") || b.type == F::fourcc("pitm")
            || b.type == F::fourcc("idat") || b.type == F::fourcc("hdlr");
        // A repeated description box would leave two readers free to pick different copies, so any
        // repeat refuses the file.
        if (read && parts.contains(b.type)) {
            out.refusal = QStringLiteral("a box of the item description given twice");
            return out;
        }
        if (read)
            parts.insert(b.type, b.body);
    }
    if (!whole || !parts.contains(F::fourcc("iinf")) || !readInfo(parts.value(F::fourcc("iinf")), &out))
        return broken();
    if (parts.contains(F::fourcc("iloc")) && !readLocations(parts.value(F::fourcc("iloc")), &out))
        return broken();
    if (parts.contains(F::fourcc("iprp")) && !readProperties(parts.value(F::fourcc("iprp")), &out))
        return broken();
    if (parts.contains(F::fourcc("iref"))
        && !readReferences(parts.value(F::fourcc("iref")), out, &out.refusal))
        return broken();
    // A missing "pitm" gives an empty view; the read then fails and the file is refused as having
    // no primary item.
    F pitm(parts.value(F::fourcc("pitm")));
    const int version = int(pitm.read(1));
    pitm.skip(3);
    out.primary = quint32(pitm.read(version == 0 ? 2 : 4));
    if (pitm.failed() || !out.items.contains(out.primary)) {
        out.refusal = QStringLiteral("no primary item");
        return out;
    }
    out.idat = parts.value(F::fourcc("idat"));
    return out;
}

// Joins the extents from the file or from "idat". For example, a 100-byte source with an extent at
// offset 40 and length 0 yields the last 60 bytes.
QByteArray vlHeifItems::data(QByteArrayView file, const Item &item, bool *ok) const
{
    *ok = false;
    const QByteArrayView source = item.inIdat ? idat : file;
    QByteArray out;
    for (const Extent &x : item.extents) {
        if (x.offset > quint64(source.size()))
            return {};
        const quint64 room = quint64(source.size()) - x.offset;
        const quint64 length = x.length == 0 ? room : x.length;
        if (length > room)
            return {};
        out.append(source.sliced(qsizetype(x.offset), qsizetype(length)));
    }
    *ok = item.located;
    return out;
}

QByteArrayView vlHeifItems::property(const Item &item, quint32 type, bool *found) const
{
    for (int index : item.properties) {
        if (propertyTypes.at(index) == type) {
            if (found)
                *found = true;
            return propertyBodies.at(index);
        }
    }
    if (found)
        *found = false;
    return {};
}
