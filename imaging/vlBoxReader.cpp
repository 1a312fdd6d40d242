/*
 * Reads bounds-checked big-endian fields, and splits a range into boxes by reading each header
 * through a fresh reader over the bytes that remain.
 */
#include "imaging/vlBoxReader.h"

quint64 vlBoxReader::read(int size)
{
    // Sizes above 8 would overflow 64 bits. Moving to the end makes every later read fail too.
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

void vlBoxReader::skip(qsizetype n)
{
    if (n < 0 || left() < n) {
        m_failed = true;
        m_pos = m_bytes.size();
    } else {
        m_pos += n;
    }
}

QList<vlBoxReader::Box> vlBoxReader::boxes(QByteArrayView bytes, bool *whole)
{
    QList<Box> out;
    qsizetype pos = 0;
    bool complete = true;
    while (pos < bytes.size()) {
        vlBoxReader r(bytes.sliced(pos));
        quint64 size = r.read(4);
        const quint32 type = quint32(r.read(4));
        qsizetype header = 8;
        // Size 1 means a 64-bit size follows the type, so the header grows to 16 bytes.
        if (size == 1) {
            size = r.read(8);
            header = 16;
        } else if (size == 0) {
            size = quint64(bytes.size() - pos);
        }
        // Catches a cut header, a size smaller than its own header, and a box running past the
        // end.
        if (r.failed() || size < quint64(header) || size > quint64(bytes.size() - pos)) {
            complete = false;
            break;
        }
        out.append({type, bytes.sliced(pos + header, qsizetype(size) - header)});
        pos += qsizetype(size);
    }
    if (whole)
        *whole = complete;
    return out;
}
