#include "imaging/vlHeifLayout.h"

#include <QHash>
#include <QList>

#include <optional>

namespace {

constexpr quint32 fourcc(const char (&c)[5])
{
    return (quint32(quint8(c[0])) << 24) | (quint32(quint8(c[1])) << 16) | (quint32(quint8(c[2])) << 8)
        | quint32(quint8(c[3]));
}

// Big-endian fields read from a bounded range; any read past its end marks
// the reader failed and gives 0.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    bool failed() const { return m_failed; }
    qsizetype left() const { return m_bytes.size() - m_pos; }
    quint64 read(int size)
    {
        if (size < 0 || size > 8 || left() < size) {
            m_failed = true;
            m_pos = m_bytes.size();
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < size; ++i)
            v = (v << 8) | quint8(m_bytes[m_pos++]);
        return v;
    }
    void skip(qsizetype n)
    {
        if (n < 0 || left() < n) {
            m_failed = true;
            m_pos = m_bytes.size();
        } else {
            m_pos += n;
        }
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

struct Box
{
    quint32 type = 0;
    QByteArrayView body; // after the header
};

// The boxes laid one after another in `bytes`; stops at the first that does
// not fit (a box of size 0 runs to the end).
QList<Box> boxesIn(QByteArrayView bytes)
{
    QList<Box> out;
    qsizetype pos = 0;
    while (bytes.size() - pos >= 8) {
        Reader r(bytes.sliced(pos));
        quint64 size = r.read(4);
        const quint32 type = quint32(r.read(4));
        qsizetype header = 8;
        if (size == 1) {
            size = r.read(8);
            header = 16;
        } else if (size == 0) {
            size = quint64(bytes.size() - pos);
        }
        if (r.failed() || size < quint64(header) || size > quint64(bytes.size() - pos))
            break;
        out.append({type, bytes.sliced(pos + header, qsizetype(size) - header)});
        pos += qsizetype(size);
    }
    return out;
}

std::optional<QByteArrayView> child(const QList<Box> &boxes, quint32 type)
{
    for (const Box &b : boxes)
        if (b.type == type)
            return b.body;
    return std::nullopt;
}

// Items of type grid or iovl, from the item information box.
QHash<quint32, quint32> derivedItems(QByteArrayView iinf)
{
    QHash<quint32, quint32> out;
    Reader r(iinf);
    const int version = int(r.read(1));
    r.skip(3);
    r.skip(version == 0 ? 2 : 4); // the entry count; the boxes themselves are what counts
    if (r.failed())
        return out;
    for (const Box &infe : boxesIn(iinf.sliced(iinf.size() - r.left()))) {
        if (infe.type != fourcc("infe"))
            continue;
        Reader e(infe.body);
        const int v = int(e.read(1));
        e.skip(3);
        if (v < 2)
            continue;
        const quint32 id = quint32(e.read(v == 2 ? 2 : 4));
        e.skip(2); // protection index
        const quint32 type = quint32(e.read(4));
        if (!e.failed() && (type == fourcc("grid") || type == fourcc("iovl")))
            out.insert(id, type);
    }
    return out;
}

// The first bytes of the wanted items' data, joined over their extents, from
// the item location box: in the file, or in the "idat" box.
QHash<quint32, QByteArray> itemData(QByteArrayView iloc, QByteArrayView file, QByteArrayView idat,
                                    const QHash<quint32, quint32> &wanted)
{
    constexpr qsizetype kEnough = 64; // more than a grid or overlay header with its size
    QHash<quint32, QByteArray> out;
    Reader r(iloc);
    const int version = int(r.read(1));
    r.skip(3);
    const int sizes = int(r.read(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15;
    const int more = int(r.read(1));
    const int baseOffsetSize = more >> 4, indexSize = (version == 1 || version == 2) ? (more & 15) : 0;
    const quint64 count = r.read(version < 2 ? 2 : 4);
    for (quint64 i = 0; i < count && !r.failed(); ++i) {
        const quint32 id = quint32(r.read(version < 2 ? 2 : 4));
        const int method = (version == 1 || version == 2) ? int(r.read(2) & 15) : 0;
        r.skip(2); // data reference index
        const quint64 base = r.read(baseOffsetSize);
        const quint64 extents = r.read(2);
        QByteArray data;
        for (quint64 x = 0; x < extents && !r.failed(); ++x) {
            r.skip(indexSize);
            const quint64 offset = base + r.read(offsetSize);
            quint64 length = r.read(lengthSize);
            const QByteArrayView source = method == 0 ? file : method == 1 ? idat : QByteArrayView();
            if (!wanted.contains(id) || offset > quint64(source.size()))
                continue;
            const quint64 room = quint64(source.size()) - offset;
            if (length == 0 || length > room)
                length = room; // 0 is "to the end"; a longer claim is cut where the data ends
            const qsizetype take = qsizetype(qMin<quint64>(length, quint64(kEnough - data.size())));
            data += source.sliced(qsizetype(offset), take).toByteArray();
        }
        if (wanted.contains(id) && !r.failed())
            out.insert(id, data);
    }
    return out;
}

// The canvas a grid or overlay item's data declares; invalid when unreadable.
QSize canvasOf(quint32 type, const QByteArray &data)
{
    Reader r(data);
    const int version = int(r.read(1));
    const int flags = int(r.read(1));
    const int field = (flags & 1) ? 4 : 2;
    if (version != 0)
        return {};
    if (type == fourcc("grid"))
        r.skip(2); // rows and columns
    else
        r.skip(4 * 2); // the background colour
    const quint64 w = r.read(field);
    const quint64 h = r.read(field);
    if (r.failed() || w > quint64(INT_MAX) || h > quint64(INT_MAX))
        return {};
    return QSize(int(w), int(h));
}

} // namespace

QSize vlHeifLayout::largestCanvas(QByteArrayView file, bool *ok)
{
    *ok = true;
    const QList<Box> top = boxesIn(file);
    const std::optional<QByteArrayView> meta = child(top, fourcc("meta"));
    if (!meta || meta->size() < 4)
        return QSize(0, 0); // nothing libheif would decode either
    const QList<Box> inMeta = boxesIn(meta->sliced(4));
    const std::optional<QByteArrayView> iinf = child(inMeta, fourcc("iinf"));
    const QHash<quint32, quint32> derived = iinf ? derivedItems(*iinf) : QHash<quint32, quint32>();
    if (derived.isEmpty())
        return QSize(0, 0);

    const std::optional<QByteArrayView> iloc = child(inMeta, fourcc("iloc"));
    const QByteArrayView idat = child(inMeta, fourcc("idat")).value_or(QByteArrayView());
    const QHash<quint32, QByteArray> data
        = iloc ? itemData(*iloc, file, idat, derived) : QHash<quint32, QByteArray>();
    QSize largest(0, 0);
    for (auto it = derived.cbegin(); it != derived.cend(); ++it) {
        const QSize canvas = canvasOf(it.value(), data.value(it.key()));
        if (!canvas.isValid()) {
            *ok = false;
            continue;
        }
        if (qint64(canvas.width()) * canvas.height() > qint64(largest.width()) * largest.height())
            largest = canvas;
    }
    return largest;
}
