#pragma once

#include <QByteArrayView>
#include <QList>

// Big-endian fields and boxes of an ISO base media file (HEIF), read from a
// bounded range: any read past its end marks the reader failed and gives 0,
// so a file cut short or lying about a length is never read beyond its bytes.
class vlBoxReader
{
public:
    struct Box
    {
        quint32 type = 0;
        QByteArrayView body; // after the header
    };

    explicit vlBoxReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    static constexpr quint32 fourcc(const char (&c)[5])
    {
        return (quint32(quint8(c[0])) << 24) | (quint32(quint8(c[1])) << 16) | (quint32(quint8(c[2])) << 8)
            | quint32(quint8(c[3]));
    }

    bool failed() const { return m_failed; }
    qsizetype left() const { return m_bytes.size() - m_pos; }
    QByteArrayView rest() const { return m_bytes.sliced(m_pos); }
    // An unsigned field of `size` bytes (0 to 8).
    quint64 read(int size);
    void skip(qsizetype n);

    // The boxes laid one after another in `bytes`. `whole` is false when
    // bytes are left over that do not make a box (a box running past the end,
    // or a header cut short); a box of size 0 runs to the end.
    static QList<Box> boxes(QByteArrayView bytes, bool *whole = nullptr);

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_failed = false;
};
