/*
 * Reads the picture size an HEVC stream will decode to from its sequence parameter sets, without
 * decoding it. fromConfiguration walks the NAL unit arrays of an hvcC box body, and fromItemData
 * walks the length-prefixed units of an item's data. Both hand each sequence parameter set to
 * fromSps, which reads its bits through BitReader, skips the profile and level fields and
 * subtracts the conformance window from the coded size. fromConfiguration also yields the
 * length-field size that fromItemData needs.
 */
#include "imaging/vlHevcSize.h"

#include "imaging/vlBoxReader.h"

#include <QByteArray>

namespace {

constexpr int kSpsNalType = 33;
// No sane stream has more; a field read as longer is a damaged or made-up one.
constexpr int kMaxGolombZeros = 31;

int nalType(QByteArrayView nal)
{
    // The type sits in bits 1 to 6 of the first header byte: 0x42 >> 1 gives 33, a sequence
    // parameter set.
    return nal.isEmpty() ? -1 : (quint8(nal[0]) >> 1) & 0x3F;
}

// The bits of a NAL unit's payload with the emulation prevention bytes (0x03
// after two zero bytes) taken out; reads past the end fail.
class BitReader
{
public:
    explicit BitReader(QByteArrayView nal)
    {
        m_rbsp.reserve(qMin<qsizetype>(nal.size(), 256));
        int zeros = 0;
        // The size fields come early in the set: its first bytes are enough.
        for (qsizetype i = 2; i < nal.size() && m_rbsp.size() < 256; ++i) {
            const quint8 b = quint8(nal[i]);
            if (zeros >= 2 && b == 3) {
                zeros = 0;
                continue;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            m_rbsp.append(char(b));
        }
    }
    bool failed() const { return m_failed; }
    quint32 bits(int n)
    {
        quint32 v = 0;
        for (int i = 0; i < n; ++i) {
            if (m_pos >= qint64(m_rbsp.size()) * 8) {
                m_failed = true;
                return 0;
            }
            // Bits are taken from the most significant end of each byte.
            v = (v << 1) | ((quint8(m_rbsp[m_pos / 8]) >> (7 - m_pos % 8)) & 1);
            ++m_pos;
        }
        return v;
    }
    void skip(int n)
    {
        // Pieces of at most 16 bits, because bits() returns its value in 32 bits.
        for (; n > 0; n -= 16)
            bits(qMin(n, 16));
    }
    // Unsigned exponential-Golomb.
    quint32 ue()
    {
        int zeros = 0;
        // Counts leading zeros. For 00101 that is two zeros, then bits(2) reads 01, giving 4 - 1 +
        // 1 = 4.
        while (!m_failed && bits(1) == 0) {
            if (++zeros > kMaxGolombZeros) {
                m_failed = true;
                return 0;
            }
        }
        if (m_failed)
            return 0;
        return quint32((quint64(1) << zeros) - 1 + bits(zeros));
    }

private:
    QByteArray m_rbsp;
    qint64 m_pos = 0;
    bool m_failed = false;
};

} // namespace

QSize vlHevcSize::fromSps(QByteArrayView nal)
{
    if (nalType(nal) != kSpsNalType || nal.size() < 3)
        return {};
    BitReader r(nal);
    r.skip(4); // video parameter set id
    const int subLayers = int(r.bits(3));
    r.skip(1);
    // profile_tier_level: the general profile and level, then the sub-layers'.
    r.skip(96);
    // subLayers is a 3-bit field, so it is at most 7 and fits these arrays.
    bool profile[8] = {}, level[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profile[i] = r.bits(1);
        level[i] = r.bits(1);
    }
    if (subLayers > 0)
        r.skip(2 * (8 - subLayers));
    for (int i = 0; i < subLayers; ++i)
        r.skip((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
    r.ue(); // sequence parameter set id
    const quint32 chroma = r.ue();
    bool separatePlanes = false;
    if (chroma == 3)
        separatePlanes = r.bits(1);
    const quint32 width = r.ue();
    const quint32 height = r.ue();
    quint32 left = 0, right = 0, top = 0, bottom = 0;
    if (r.bits(1)) {
        left = r.ue();
        right = r.ue();
        top = r.ue();
        bottom = r.ue();
    }
    if (r.failed() || chroma > 3 || width == 0 || height == 0 || width > quint32(INT_MAX)
        || height > quint32(INT_MAX))
        return {};
    // Window offsets count chroma samples: 4:2:0 doubles both sides and 4:2:2 only the width. So
    // 1920 x 1088 with a bottom offset of 4 in 4:2:0 gives 1920 x 1080.
    const quint64 subWidth = (chroma == 1 || chroma == 2) && !separatePlanes ? 2 : 1;
    const quint64 subHeight = chroma == 1 && !separatePlanes ? 2 : 1;
    const quint64 cropW = subWidth * (quint64(left) + right), cropH = subHeight * (quint64(top) + bottom);
    if (cropW >= width || cropH >= height)
        return {};
    return QSize(int(width - cropW), int(height - cropH));
}

QList<QSize> vlHevcSize::fromConfiguration(QByteArrayView hvcC, int *lengthSize, bool *ok)
{
    QList<QSize> out;
    vlBoxReader r(hvcC);
    // The 21 fixed bytes before the length field. Its low two bits plus one give a unit length of
    // 1 to 4 bytes.
    r.skip(21);
    *lengthSize = int(r.read(1) & 3) + 1;
    const int arrays = int(r.read(1));
    for (int a = 0; a < arrays && !r.failed(); ++a) {
        r.read(1); // completeness and NAL unit type; each unit says its own
        const int units = int(r.read(2));
        for (int u = 0; u < units && !r.failed(); ++u) {
            const qsizetype length = qsizetype(r.read(2));
            // Skipping past the end fails the reader, so `ok` turns false.
            if (r.left() < length) {
                r.skip(length);
                break;
            }
            const QByteArrayView nal = r.rest().first(length);
            if (nalType(nal) == kSpsNalType)
                out.append(fromSps(nal));
            r.skip(length);
        }
    }
    *ok = !r.failed();
    return out;
}

QList<QSize> vlHevcSize::fromItemData(QByteArrayView data, int lengthSize, bool *ok)
{
    QList<QSize> out;
    vlBoxReader r(data);
    while (r.left() > 0 && !r.failed()) {
        const quint64 length = r.read(lengthSize);
        if (r.failed() || length == 0 || length > quint64(r.left())) {
            *ok = false;
            return out;
        }
        const QByteArrayView nal = r.rest().first(qsizetype(length));
        if (nalType(nal) == kSpsNalType)
            out.append(fromSps(nal));
        r.skip(qsizetype(length));
    }
    *ok = !r.failed();
    return out;
}
