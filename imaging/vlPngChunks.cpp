/*
 * Walks a PNG's chunks ahead of any decoder, taking the size from IHDR and the exif from the eXIf
 * chunk. It refuses a file whose compressed texts or profile would unpack too far. compressedPart
 * finds where each zTXt, iTXt or iCCP chunk's zlib stream begins, and unpackedSize inflates it
 * into a fixed buffer only to count the bytes. walk keeps a running total across chunks and passes
 * each call only the budget still left, so the limit holds for the file as a whole.
 */
#include "imaging/vlPngChunks.h"

#include <QtEndian>

#include <zlib.h>

namespace {

const QByteArrayView kPngSignature("\x89PNG\r\n\x1A\n", 8);
const QByteArrayView kPngExifHeader("Exif\0\0", 6);

// How many bytes `data` (a zlib stream) unpacks to, counted up to `limit`;
// -1 when the stream does not unpack, limit + 1 when it unpacks past it.
qint64 unpackedSize(QByteArrayView data, qint64 limit)
{
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return -1;
    // Each round's output is overwritten here and only its length is counted, so memory stays
    // fixed whatever the stream unpacks to.
    unsigned char scratch[16384];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    qint64 total = 0;
    qsizetype fed = 0;
    int rc = Z_OK;
    while (rc == Z_OK && total <= limit) {
        if (z.avail_in == 0) {
            // Input goes in at most 1 MiB at a time, well within zlib's uInt avail_in.
            const qsizetype piece = qMin<qsizetype>(data.size() - fed, 1 << 20);
            // Input ran out before the stream ended; rc is not Z_STREAM_END, so the result is -1.
            if (piece == 0)
                break;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data() + fed));
            z.avail_in = uInt(piece);
            fed += piece;
        }
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        rc = inflate(&z, Z_NO_FLUSH);
        total += qint64(sizeof scratch - z.avail_out);
        // Z_BUF_ERROR with input still to feed only means this piece is used up, so the loop goes
        // on with the next piece.
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed < data.size())
            rc = Z_OK;
    }
    inflateEnd(&z);
    // This is checked before rc, so a stream stopped at the limit counts as over it, not as
    // damaged.
    if (total > limit)
        return limit + 1;
    return rc == Z_STREAM_END ? total : -1;
}

// The compressed part of a text or profile chunk: after the keyword's NUL and
// the method byte (zTXt, iCCP), or, for an iTXt marked compressed, after its
// language and translated keyword. Empty view and `compressed` false when the
// chunk holds plain text.
QByteArrayView compressedPart(QByteArrayView type, QByteArrayView data, bool *compressed, bool *ok)
{
    *compressed = false;
    *ok = false;
    // The keyword's NUL must fall within the first 80 bytes. keyEnd < 1 covers both a missing NUL
    // (-1) and an empty keyword (0).
    const qsizetype keyEnd = data.first(qMin<qsizetype>(data.size(), 80)).indexOf('\0');
    if (keyEnd < 1)
        return {};
    // keyEnd + 2 skips the keyword's NUL and the one method byte.
    if (type == "zTXt" || type == "iCCP") {
        *ok = keyEnd + 2 <= data.size();
        *compressed = *ok;
        return *ok ? data.sliced(keyEnd + 2) : QByteArrayView();
    }
    // iTXt: keyword, flag, method, language NUL, translated keyword NUL, text.
    if (keyEnd + 3 > data.size())
        return {};
    *compressed = data[keyEnd + 1] != 0;
    // keyEnd + 1 is the compression flag and keyEnd + 2 the method. The language and translated
    // keyword follow, each ended by a NUL.
    qsizetype at = keyEnd + 3;
    for (int field = 0; field < 2; ++field) {
        // A missing NUL in either field marks the chunk damaged, because ok stays false.
        const qsizetype nul = data.sliced(at).indexOf('\0');
        if (nul < 0)
            return {};
        at += nul + 1;
    }
    *ok = true;
    return data.sliced(at);
}

} // namespace

vlPngChunks::Walk vlPngChunks::walk(QByteArrayView file)
{
    Walk out;
    // Each refusal clears size and exif so that a refused walk reports nothing. end is still 0,
    // since only IEND sets it.
    const auto refused = [&out](const QString &why) {
        out.size = QSize();
        out.exif.clear();
        out.refusal = why;
        return out;
    };
    if (!file.startsWith(kPngSignature))
        return refused(QStringLiteral("not a PNG file"));
    qsizetype at = kPngSignature.size();
    int compressedTexts = 0;
    qint64 unpacked = 0;
    bool first = true;
    for (;;) {
        // Every chunk needs at least 12 bytes for its length, type and CRC, so running out before
        // IEND means the file is cut short.
        if (file.size() - at < 12)
            return refused(QStringLiteral("the file is cut short"));
        const quint32 length = qFromBigEndian<quint32>(file.data() + at);
        const QByteArrayView type = file.sliced(at + 4, 4);
        // A length above 2^31 - 1 is refused, and the data plus the CRC must fit in what remains.
        if (length > 0x7FFFFFFFu || qint64(length) > file.size() - at - 12)
            return refused(QStringLiteral("the file is cut short"));
        const QByteArrayView data = file.sliced(at + 8, length);
        if (first) {
            // IHDR must be the first chunk and have its fixed 13 bytes.
            if (type != "IHDR" || length != 13)
                return refused(QStringLiteral("no header chunk"));
            const quint32 w = qFromBigEndian<quint32>(data.data());
            const quint32 h = qFromBigEndian<quint32>(data.data() + 4);
            // Both sides must be nonzero and fit an int for QSize.
            if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
                return refused(QStringLiteral("an empty or impossible picture size"));
            out.size = QSize(int(w), int(h));
            first = false;
        } else if (type == "zTXt" || type == "iTXt" || type == "iCCP") {
            bool compressed = false, ok = false;
            const QByteArrayView packed = compressedPart(type, data, &compressed, &ok);
            if (!ok)
                return refused(QStringLiteral("a damaged text or profile chunk"));
            if (compressed) {
                // Profiles do not count toward the compressed-text limit, but their bytes do count
                // toward the total.
                if (type != "iCCP" && ++compressedTexts > MaxCompressedTexts)
                    return refused(
                        QStringLiteral("more than %1 compressed text chunks").arg(MaxCompressedTexts));
                // The limit passed is what is left of the budget, so an overrun comes back as
                // limit + 1 and is caught by the total check below.
                const qint64 n = unpackedSize(packed, MaxUnpackedBytes - unpacked);
                if (n < 0)
                    return refused(QStringLiteral("a text or profile chunk that does not unpack"));
                unpacked += n;
            } else {
                // Uncompressed iTXt text counts at its stored size, as tEXt does.
                unpacked += packed.size();
            }
        } else if (type == "tEXt") {
            unpacked += length;
        } else if (type == "eXIf" && out.exif.isEmpty()) {
            QByteArrayView tiff = data;
            if (tiff.startsWith(kPngExifHeader))
                tiff = tiff.sliced(kPngExifHeader.size());
            if (tiff.startsWith(QByteArrayView("II*\0", 4)) || tiff.startsWith(QByteArrayView("MM\0*", 4)))
                out.exif = kPngExifHeader.toByteArray() + tiff.toByteArray();
        } else if (type == "IEND") {
            // end includes IEND's 12 bytes, and nothing after it is walked.
            out.end = at + 12 + length;
            return out;
        }
        // Checked after every chunk, so tEXt totals also count toward the limit.
        if (unpacked > MaxUnpackedBytes)
            return refused(
                QStringLiteral("texts that unpack to more than %1 MB").arg(MaxUnpackedBytes >> 20));
        at += 12 + qsizetype(length);
    }
}
