#include "imaging/vlExifLocation.h"

#include <QList>

#include <optional>

namespace {

constexpr quint32 kExifPointerTag = 0x8769;
constexpr quint32 kGpsPointerTag = 0x8825;
// Directories of a sound block are few; a chain longer than this is a loop.
constexpr int kMaxExifDirectories = 8;

// The TIFF structure of the block, read and overwritten in place, every
// offset checked against the block.
class ExifTiff
{
public:
    explicit ExifTiff(QByteArray *bytes, qsizetype start)
        : m_b(bytes)
        , m_start(start)
    {
    }

    bool parseHeader(quint32 *ifd0)
    {
        const QByteArrayView head = QByteArrayView(*m_b).sliced(m_start);
        if (head.size() < 8)
            return false;
        if (head.startsWith("II"))
            m_little = true;
        else if (head.startsWith("MM"))
            m_little = false;
        else
            return false;
        quint32 magic = 0;
        return u16(2, &magic) && magic == 42 && u32(4, ifd0);
    }

    // The entry count of the IFD at `offset`, when the IFD and its link to the next fit.
    bool entries(quint32 offset, quint32 *count) const
    {
        return u16(offset, count) && qint64(offset) + 2 + qint64(*count) * 12 + 4 <= size();
    }
    quint32 tag(quint32 entry) const { return read16(entry); }
    quint32 value32(quint32 entry) const
    {
        quint32 v = 0;
        u32(entry + 8, &v);
        return v;
    }
    quint32 link(quint32 ifd, quint32 count) const
    {
        quint32 v = 0;
        u32(ifd + 2 + count * 12, &v);
        return v;
    }

    // Bytes the entry's values take, when they live outside the entry.
    qint64 outOfLineSize(quint32 entry) const
    {
        static constexpr int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
        const quint32 type = read16(entry + 2);
        quint32 count = 0;
        u32(entry + 4, &count);
        const qint64 bytes = type < std::size(sizes) ? qint64(sizes[type]) * count : 0;
        return bytes > 4 ? bytes : 0;
    }

    // Takes entry `index` out of the IFD at `ifd`: later entries and the link move up.
    void removeEntry(quint32 ifd, quint32 count, quint32 index)
    {
        const qsizetype first = m_start + ifd + 2 + index * 12;
        const qsizetype end = m_start + ifd + 2 + count * 12 + 4;
        m_b->remove(first, 12);
        m_b->insert(end - 12, QByteArray(12, '\0'));
        put16(ifd, count - 1);
    }

    void zero(qint64 offset, qint64 bytes)
    {
        if (offset < 0 || bytes <= 0 || offset >= size())
            return;
        bytes = std::min(bytes, size() - offset);
        std::fill_n(m_b->data() + m_start + offset, bytes, '\0');
    }

    qint64 size() const { return m_b->size() - m_start; }

private:
    quint32 read16(quint32 at) const
    {
        quint32 v = 0;
        u16(at, &v);
        return v;
    }
    bool u16(qint64 at, quint32 *v) const
    {
        if (at < 0 || at + 2 > size())
            return false;
        const auto b = [this, at](int i) { return quint32(quint8(m_b->at(m_start + at + i))); };
        *v = m_little ? (b(0) | b(1) << 8) : (b(0) << 8 | b(1));
        return true;
    }
    bool u32(qint64 at, quint32 *v) const
    {
        if (at < 0 || at + 4 > size())
            return false;
        const auto b = [this, at](int i) { return quint32(quint8(m_b->at(m_start + at + i))); };
        *v = m_little ? (b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24)
                      : (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
        return true;
    }
    void put16(quint32 at, quint32 v)
    {
        (*m_b)[m_start + at] = char(m_little ? v & 0xFF : v >> 8 & 0xFF);
        (*m_b)[m_start + at + 1] = char(m_little ? v >> 8 & 0xFF : v & 0xFF);
    }

    QByteArray *m_b;
    qsizetype m_start;
    bool m_little = true;
};

qsizetype tiffStart(QByteArrayView exif)
{
    static const QByteArrayView header("Exif\0\0", 6);
    return exif.startsWith(header) ? header.size() : 0;
}

// The directories that may hold a GPS pointer: IFD0, the ones it links to,
// and the EXIF directory. A directory that starts past the block's end holds
// nothing any reader could find, and a link back to one already seen ends the
// chain; but one that starts inside and does not fit may be read in part by
// a lenient reader, so it makes the block unreadable (false).
bool directories(ExifTiff &tiff, QList<quint32> *out)
{
    quint32 ifd = 0;
    if (!tiff.parseHeader(&ifd))
        return false;
    const auto readable = [&tiff](quint32 at, quint32 *count) -> std::optional<bool> {
        if (qint64(at) + 2 > tiff.size())
            return false; // nothing there
        if (!tiff.entries(at, count))
            return std::nullopt; // there, but cut short
        return true;
    };
    quint32 exifIfd = 0;
    while (ifd != 0 && !out->contains(ifd)) {
        quint32 count = 0;
        const std::optional<bool> there = readable(ifd, &count);
        if (!there || out->size() >= kMaxExifDirectories)
            return false;
        if (!*there)
            break;
        out->append(ifd);
        for (quint32 i = 0; i < count && out->size() == 1; ++i) {
            const quint32 entry = ifd + 2 + i * 12;
            if (tiff.tag(entry) == kExifPointerTag)
                exifIfd = tiff.value32(entry);
        }
        ifd = tiff.link(ifd, count);
    }
    if (exifIfd != 0 && !out->contains(exifIfd)) {
        quint32 count = 0;
        const std::optional<bool> there = readable(exifIfd, &count);
        if (!there)
            return false;
        if (*there)
            out->append(exifIfd);
    }
    return true;
}

} // namespace

bool vlExifLocation::hasLocation(QByteArrayView exif)
{
    QByteArray copy = exif.toByteArray();
    ExifTiff tiff(&copy, tiffStart(exif));
    QList<quint32> dirs;
    if (!directories(tiff, &dirs))
        return false;
    for (quint32 ifd : std::as_const(dirs)) {
        quint32 count = 0;
        tiff.entries(ifd, &count); // every one was read whole by directories()
        for (quint32 i = 0; i < count; ++i) {
            if (tiff.tag(ifd + 2 + i * 12) == kGpsPointerTag)
                return true;
        }
    }
    return false;
}

std::optional<QByteArray> vlExifLocation::withoutLocation(QByteArrayView exif)
{
    QByteArray out = exif.toByteArray();
    ExifTiff tiff(&out, tiffStart(exif));
    QList<quint32> gpsDirs;
    // Directories that overlap change under each other's removals (a link or
    // an entry can move into view): the walk is made again until a pass takes
    // nothing out, a few times at most.
    for (int pass = 0;; ++pass) {
        QList<quint32> dirs;
        if (pass == kMaxExifDirectories || !directories(tiff, &dirs))
            return std::nullopt;
        bool removed = false;
        for (quint32 ifd : std::as_const(dirs)) {
            // One that no longer reads whole cannot be told about.
            quint32 count = 0;
            if (!tiff.entries(ifd, &count))
                return std::nullopt;
            for (quint32 i = 0; i < count;) {
                const quint32 entry = ifd + 2 + i * 12;
                if (tiff.tag(entry) != kGpsPointerTag) {
                    ++i;
                    continue;
                }
                gpsDirs.append(tiff.value32(entry));
                tiff.removeEntry(ifd, count, i);
                --count;
                removed = true;
            }
        }
        if (!removed)
            break;
    }
    // Overwritten after every pointer is out, so no directory still in use
    // is read from zeroed bytes while the pointers are found.
    for (quint32 gps : std::as_const(gpsDirs)) {
        quint32 count = 0;
        if (!tiff.entries(gps, &count)) {
            // A pointer to nowhere, or a directory cut short: nothing of it
            // can be read, and what is there of it goes.
            tiff.zero(gps, 2 + qint64(std::min<quint32>(count, 0xFFFF)) * 12 + 4);
            continue;
        }
        for (quint32 i = 0; i < count; ++i) {
            const quint32 entry = gps + 2 + i * 12;
            tiff.zero(tiff.value32(entry), tiff.outOfLineSize(entry));
        }
        tiff.zero(gps, 2 + qint64(count) * 12 + 4);
    }
    // Zeroing may still show a hostile block's directories another way: what
    // cannot be read back without a place is not passed on as stripped.
    if (hasLocation(out))
        return std::nullopt;
    return out;
}
