#include "imaging/vlHeifFormat.h"

#include "imaging/vlHeifDecoder.h"

namespace {

bool startsWith(QByteArrayView head, QByteArrayView sig, qsizetype at = 0)
{
    return head.size() >= at + sig.size() && head.sliced(at, sig.size()) == sig;
}

// HEIF files are ISO base media files whose "ftyp" box names an image brand of
// the HEVC family; AVIF and video brands are not ours.
bool isHeifBrand(QByteArrayView brand)
{
    static const char *const brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    for (const char *b : brands) {
        if (brand == QByteArrayView(b, 4))
            return true;
    }
    return false;
}

} // namespace

bool vlHeifFormat::recognises(QByteArrayView head) const
{
    if (head.size() < 16 || !startsWith(head, "ftyp", 4))
        return false;
    const quint32 boxSize = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16)
        | (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
    if (boxSize < 16)
        return false;
    // Compatible brands follow the minor version. A file that names an AV1
    // image brand anywhere (as AVIF files must) is not one of ours, whatever
    // else it lists: libheif would hand its pictures to an AV1 decoder. The
    // item types are held to the program's own list too (vlHeifItems).
    const qsizetype end = qMin<qsizetype>(head.size(), boxSize);
    bool ours = false;
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const QByteArrayView brand = head.sliced(at, 4);
        if (brand == "avif" || brand == "avis")
            return false;
        ours = ours || isHeifBrand(brand);
    }
    return ours;
}

vlImageFormat::Header vlHeifFormat::readHeader(QByteArrayView file) const
{
    vlHeifDecoder::Picture picture
        = vlHeifDecoder::readMetadata(QByteArray::fromRawData(file.data(), file.size()));
    Header h;
    h.refusal = picture.error;
    if (picture.error.isEmpty() && !picture.size.isEmpty())
        h.size = picture.size;
    // The Exif item is copied out: it must outlive the mapped file.
    h.exif = QByteArray(picture.exif.constData(), picture.exif.size());
    return h;
}

QImage vlHeifFormat::decode(const QByteArray &bytes, const Header &, QSize stored,
                            const std::atomic_bool *cancel) const
{
    return vlHeifDecoder::decodeData(bytes, stored, cancel).image;
}

QByteArray vlHeifFormat::readMetadata(QByteArrayView bytes) const
{
    return vlHeifDecoder::readMetadata(QByteArray::fromRawData(bytes.data(), bytes.size())).exif;
}
