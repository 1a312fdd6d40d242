/*
 * Tests the JPEG metadata routines: finding the EXIF and ICC segments in the header before the
 * first scan, splicing segments in right after the start-of-image marker, checking that a file is
 * complete, patching orientation and pixel dimensions in place, and dropping an embedded
 * thumbnail. `plain` is built once in initTestCase, and every case builds its input from it
 * through `with` or by cutting and joining its bytes. TiffWriter and exifApp1 build a small EXIF
 * block whose layout is known to the byte. tagValue and nextIfdLink read values back out of the
 * result without using the code under test.
 */
#include "imaging/vlJpegMetadata.h"
#include "support/vlTestJpeg.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

#include <vector>

namespace {

// A TIFF block in either byte order: IFD0 with an orientation, a date text and
// a pointer to the EXIF IFD, which holds the pixel dimensions. `dimType` is 3
// (SHORT) or 4 (LONG).
struct TiffWriter
{
    // Chooses the byte order of every multi-byte value written; exifApp1 writes the matching "II"
    // or "MM" mark first.
    bool little;
    QByteArray b;
    void u16(quint32 v)
    {
        // For 42 this writes 2A 00 when little and 00 2A otherwise.
        little ? (b += char(v & 0xFF), b += char(v >> 8 & 0xFF))
               : (b += char(v >> 8 & 0xFF), b += char(v & 0xFF));
    }
    void u32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b += char(v >> (little ? 8 * i : 8 * (3 - i)) & 0xFF);
    }
    // Writes one 12-byte IFD entry. A single SHORT sits in the first two bytes of the 4-byte value
    // field, padded with zeros, so tagValue finds it by reading two bytes at the field's start in
    // either byte order.
    void entry(quint32 tag, quint32 type, quint32 count, quint32 value)
    {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    }
};

// Offsets inside the block count from the TIFF header, that is from "II" or "MM", not from the
// APP1 marker.
QByteArray exifApp1(bool little, int orientation, quint32 dimType, quint32 w, quint32 h)
{
    TiffWriter t {little, {}};
    t.b += little ? "II" : "MM";
    t.u16(42);
    t.u32(8);
    // IFD0 at 8: three entries, then the next-IFD link, then the date, then the EXIF IFD.
    const quint32 dateAt = 8 + 2 + 3 * 12 + 4;
    // dateAt is 8 + 2 + 36 + 4 = 50: the header, IFD0's count, three entries and the link. The 20
    // date bytes then put the EXIF IFD at 70.
    const quint32 exifAt = dateAt + 20;
    t.u16(3);
    t.entry(0x0112, 3, 1, quint32(orientation));
    // An ASCII value of 20 bytes does not fit in the 4-byte field, so the field holds the offset
    // of the text.
    t.entry(0x0132, 2, 20, dateAt);
    t.entry(0x8769, 4, 1, exifAt);
    // A zero link means IFD0 has no following IFD, so this block carries no thumbnail.
    t.u32(0);
    // The 19 characters plus the terminating NUL make exactly the 20 bytes counted in dateAt and
    // in the entry.
    t.b += QByteArray("2012:07:10 10:20:30", 20);
    t.u16(2);
    t.entry(0xA002, dimType, 1, w);
    t.entry(0xA003, dimType, 1, h);
    t.u32(0);
    // The 6-byte "Exif\0\0" identifier goes before the TIFF block and is not counted in its
    // offsets.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + t.b;
    QByteArray seg("\xFF\xE1", 2);
    // The big-endian length counts its own two bytes and the payload, but not the FF E1 marker.
    seg += char((payload.size() + 2) >> 8);
    seg += char((payload.size() + 2) & 0xFF);
    return seg + payload;
}

// Reads one single-valued SHORT or LONG tag of IFD0 or, with `inExif`, of the EXIF IFD.
qint64 tagValue(const QByteArray &app1, quint32 tag, bool inExif = false, quint32 *type = nullptr)
{
    // Skips the marker, the length and "Exif\0\0" (2 + 2 + 6 bytes), so offsets from the block can
    // index `t` directly.
    const QByteArray t = app1.mid(10);
    const bool little = t.startsWith("II");
    auto u = [&](int at, int n) {
        quint32 v = 0;
        for (int i = 0; i < n; ++i) {
            const quint32 byte = quint8(t.at(at + i));
            // For bytes 08 00 00 00 this gives 8 in little-endian order; for 00 00 00 08 it gives
            // 8 in big-endian order.
            v |= little ? byte << (8 * i) : byte << (8 * (n - 1 - i));
        }
        return v;
    };
    quint32 ifd = u(4, 4);
    // The first pass reads IFD0 and the second the IFD named by its 0x8769 pointer; no other IFD
    // is visited.
    for (int pass = 0; pass < 2; ++pass) {
        const int count = int(u(int(ifd), 2));
        quint32 next = 0;
        for (int i = 0; i < count; ++i) {
            const int e = int(ifd) + 2 + i * 12;
            const quint32 entryTag = u(e, 2), entryType = u(e + 2, 2);
            // A SHORT is read from the first half of the value field, matching how
            // TiffWriter::entry stores it.
            const quint32 value = entryType == 3 ? u(e + 8, 2) : u(e + 8, 4);
            if (entryTag == 0x8769)
                next = value;
            // A tag is matched only in the IFD that `inExif` asks for, so the same tag number in
            // the other IFD is ignored.
            if (entryTag == tag && (pass == 1) == inExif) {
                if (type)
                    *type = entryType;
                return value;
            }
        }
        // Without an EXIF pointer in IFD0 the search ends after one pass and returns -1.
        if (!next)
            break;
        ifd = next;
    }
    // The wider return type keeps -1 apart from any quint32 tag value.
    return -1;
}

} // namespace

// Finding the EXIF and ICC segments of a JPEG header and splicing them into
// another JPEG, on well-formed and on broken headers.
class tst_vlJpegMetadata : public QObject
{
    Q_OBJECT

private slots:
    // Built once and only read afterwards, so every row's expectations can slice `plain` at fixed
    // positions.
    void initTestCase() { plain = vlTestJpeg::jpeg(40, 30, 90, 2); }

    void carriedSegments_data();
    void carriedSegments();
    void truncatedAndDamagedHeadersAreSafe();
    void writeWithSegments();
    void writeRefusesNonJpeg();
    void isWhole_data();
    void isWhole();
    void uprightSegments_data();
    void uprightSegments();
    void uprightSegmentsLeaveOthersAlone();
    void withoutThumbnail_data();
    void withoutThumbnail();
    void withoutThumbnailLeavesOthersAlone();

private:
    // The two length bytes count themselves plus the payload, so an empty payload gives length 2.
    static QByteArray segment(quint8 marker, const QByteArray &payload)
    {
        QByteArray s;
        s.append(char(0xFF));
        s.append(char(marker));
        const int length = int(payload.size()) + 2;
        s.append(char(length >> 8));
        s.append(char(length & 0xFF));
        s.append(payload);
        return s;
    }
    // An APP2 piece: the 12-byte identifier, then its sequence number and the total piece count,
    // one byte each.
    static QByteArray icc(int seq, int count, const QByteArray &data)
    {
        QByteArray p("ICC_PROFILE\0", 12);
        p.append(char(seq));
        p.append(char(count));
        p.append(data);
        return segment(0xE2, p);
    }
    // The differing text makes each EXIF segment distinct, so a comparison shows which of several
    // was carried.
    static QByteArray exif(const QByteArray &tag)
    {
        return vlTestJpeg::exifSegment(
            {QStringLiteral("Maker ") + QString::fromLatin1(tag), QString(), QString()});
    }
    // `plain` with the segments inserted after SOI, in this order.
    QByteArray with(const QList<QByteArray> &segments) const
    {
        QByteArray all;
        for (const QByteArray &s : segments)
            all.append(s);
        return vlTestJpeg::withSegment(plain, all);
    }

    QByteArray plain;
};

void tst_vlJpegMetadata::carriedSegments_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("hasIcc");

    // The rows show the output order: the EXIF segment comes first, then the profile pieces in
    // sequence order, whatever their order in the file.
    const QByteArray e1 = exif("one"), e2 = exif("two");
    const QByteArray xmp = segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33));
    const QByteArray i1 = icc(1, 2, "first-half"), i2 = icc(2, 2, "second-half");
    const QByteArray whole = icc(1, 1, "profile");

    QTest::newRow("nothing to carry") << plain << QByteArray() << false;
    QTest::newRow("exif after the JFIF segment") << with({e1}) << e1 << false;
    QTest::newRow("first of two exif segments") << with({e1, e2}) << e1 << false;
    QTest::newRow("xmp is not exif") << with({xmp}) << QByteArray() << false;
    QTest::newRow("exif and a one-piece profile") << with({whole, e1}) << (e1 + whole) << true;
    QTest::newRow("profile in two pieces") << with({i1, i2}) << (i1 + i2) << true;
    QTest::newRow("pieces put in sequence order") << with({i2, e1, i1}) << (e1 + i1 + i2) << true;
    QTest::newRow("incomplete profile dropped") << with({e1, i1}) << e1 << false;
    // A repeated piece discards the whole profile, not just the duplicate.
    QTest::newRow("repeated piece drops profile") << with({i1, i1, i2}) << QByteArray() << false;
    QTest::newRow("disagreeing counts drop profile")
        << with({i1, icc(2, 3, "x"), icc(3, 3, "y")}) << QByteArray() << false;
    // Sequence numbers start at 1, so piece 0 makes the profile invalid.
    QTest::newRow("piece number 0 drops profile") << with({icc(0, 1, "x")}) << QByteArray() << false;
    // These 13 bytes stop before the count byte. Only the profile is dropped; the EXIF segment
    // after it is still carried.
    QTest::newRow("profile header cut short")
        << with({segment(0xE2, QByteArray("ICC_PROFILE\0\1", 13)), e1}) << e1 << false;

    // Fill bytes before a marker are allowed; the carried segment has one 0xFF.
    QByteArray filled = plain.left(2) + QByteArray(3, char(0xFF)) + e1.mid(1) + plain.mid(2);
    // e1.mid(1) leaves out e1's own FF, so three fill bytes stand before E1, yet the expected
    // result has e1 with a single FF.
    QTest::newRow("fill bytes before the marker") << filled << e1 << false;

    // Only the header before the first scan counts.
    QTest::newRow("exif after the image is ignored") << (plain + e1) << QByteArray() << false;

    // Malformed headers give nothing.
    QTest::newRow("empty") << QByteArray() << QByteArray() << false;
    // Without an FF D8 at offset 0 nothing is accepted, even though valid segments follow.
    QTest::newRow("no start of image") << e1 + plain.mid(2) << QByteArray() << false;
    QByteArray tooLong = with({e1});
    // Offsets 4 and 5 are the length bytes of the first segment after SOI; FF F0 claims about 65
    // KB, far past the data.
    tooLong[2 + 2] = char(0xFF);
    tooLong[2 + 3] = char(0xF0);
    QTest::newRow("length beyond the end") << tooLong << QByteArray() << false;
    QByteArray tooShort = with({e1, segment(0xFE, "comment")});
    // Sets the comment segment's length to 1, below the minimum of 2 that covers only the length
    // field itself.
    tooShort[2 + e1.size() + 2] = 0;
    tooShort[2 + e1.size() + 3] = 1;
    QTest::newRow("length below two") << tooShort << QByteArray() << false;
    QTest::newRow("garbage where a marker belongs")
        << (plain.left(2) + e1 + QByteArray("garbage") + plain.mid(2)) << QByteArray() << false;
    // Without a start-of-scan marker nothing is returned, even though the EXIF segment itself is
    // complete.
    QTest::newRow("header without a scan") << (plain.left(2) + e1) << QByteArray() << false;
    // A second SOI inside the header makes the whole header count as malformed.
    QTest::newRow("second start of image") << with({e1, QByteArray("\xFF\xD8", 2)}) << QByteArray() << false;
}

void tst_vlJpegMetadata::carriedSegments()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QByteArray, expected);
    QFETCH(bool, hasIcc);
    // Starts the flag opposite to the expected value, so the comparison proves the function sets
    // it both to true and to false.
    bool icc = !hasIcc;
    QCOMPARE(vlJpegMetadata::carriedSegments(jpeg, &icc), expected);
    QCOMPARE(icc, hasIcc);
}

// Every cut and every single damaged byte of a header holding EXIF and a
// two-piece profile: exact-size buffers let the sanitizer see any read past the end.
void tst_vlJpegMetadata::truncatedAndDamagedHeadersAreSafe()
{
    const QByteArray full = with({exif("x"), icc(1, 2, "aa"), icc(2, 2, "bb")});
    // The end of the header is the start-of-scan marker plus its two length bytes; only bytes up
    // to there are cut or damaged.
    const qsizetype header = full.indexOf(QByteArray("\xFF\xDA", 2)) + 4;
    QVERIFY(header > 100);
    for (qsizetype n = 0; n < header; ++n) {
        std::vector<char> cut(full.constData(), full.constData() + n);
        const QByteArray got = vlJpegMetadata::carriedSegments(QByteArrayView(cut.data(), n));
        // Segments may come back only from cuts that reach the start-of-scan marker; any shorter
        // cut must give nothing.
        QVERIFY2(got.isEmpty() || n >= header - 4, qPrintable(QString::number(n)));
    }
    for (qsizetype at = 0; at < header; ++at) {
        // A zero, a marker prefix, the start-of-scan code and an ordinary byte, each tried at
        // every position.
        for (char value : {char(0x00), char(0xFF), char(0xDA), char(0x7F)}) {
            std::vector<char> damaged(full.constData(), full.constData() + full.size());
            damaged[size_t(at)] = value;
            const QByteArray got
                = vlJpegMetadata::carriedSegments(QByteArrayView(damaged.data(), qsizetype(damaged.size())));
            // Only a loose bound is checked; the point is that no input makes the parser read
            // outside the buffer.
            QVERIFY(got.size() <= full.size());
        }
    }
}

void tst_vlJpegMetadata::writeWithSegments()
{
    const QByteArray segments = exif("y") + icc(1, 1, "p");
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    QVERIFY(vlJpegMetadata::writeWithSegments(&out, plain, segments));
    // The segments go right after the two SOI bytes, before `plain`'s own segments.
    QCOMPARE(written, plain.left(2) + segments + plain.mid(2));
    // Read back, the segments are found again, unchanged.
    QCOMPARE(vlJpegMetadata::carriedSegments(written), segments);

    QByteArray unchanged;
    QBuffer out2(&unchanged);
    out2.open(QIODevice::WriteOnly);
    // With no segments the output is `plain` byte for byte.
    QVERIFY(vlJpegMetadata::writeWithSegments(&out2, plain, {}));
    QCOMPARE(unchanged, plain);
}

void tst_vlJpegMetadata::writeRefusesNonJpeg()
{
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    // Input that does not start with SOI is refused, as is empty input on the next line.
    QVERIFY(!vlJpegMetadata::writeWithSegments(&out, QByteArrayView("\x89PNG....", 8), exif("z")));
    QVERIFY(!vlJpegMetadata::writeWithSegments(&out, QByteArrayView(), exif("z")));
    // A refused call leaves the device untouched.
    QVERIFY(written.isEmpty());
}

void tst_vlJpegMetadata::isWhole_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<bool>("whole");
    const qsizetype scan = plain.indexOf(QByteArray("\xFF\xDA", 2));
    // The rows below cut `plain` at its scan and its end marker, so both must exist.
    QVERIFY(scan > 0 && plain.endsWith("\xFF\xD9"));
    QTest::newRow("plain") << plain << true;
    // Bytes after the end-of-image marker do not make the file incomplete.
    QTest::newRow("zeros after the end") << plain + QByteArray(100, '\0') << true;
    // Stray bytes between header segments still count as whole here, unlike in carriedSegments.
    QTest::newRow("stray bytes between segments")
        << (plain.left(2) + exif("s") + "stray" + plain.mid(2)) << true;
    // Tables and scan headers between the scans of a progressive file.
    QByteArray progressive;
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    QVERIFY(writer.write(vlTestJpeg::photoImage(64, 48)));
    QVERIFY(progressive.count(QByteArray("\xFF\xDA", 2)) > 1);
    QTest::newRow("progressive") << progressive << true;
    // Cuts at the second start-of-scan marker: one full scan, no end marker.
    QTest::newRow("progressive, cut after its first scan") << progressive.left(
        progressive.indexOf(QByteArray("\xFF\xDA", 2), progressive.indexOf("\xFF\xDA") + 2))
                                                           << false;
    QTest::newRow("cut in the scan") << plain.left(plain.size() - 40) << false;
    QTest::newRow("cut before the end marker") << plain.chopped(2) << false;
    QTest::newRow("cut in the header") << plain.left(scan - 3) << false;
    // An end marker before the header's segments does not end the file, because no scan came
    // before it.
    QTest::newRow("end marker before any scan")
        << (plain.left(2) + QByteArray("\xFF\xD9", 2) + plain.mid(2, scan - 2)) << false;
    // An end marker inside a segment's payload (an EXIF thumbnail) is not the file's end.
    QTest::newRow("end marker only in a segment")
        << (plain.left(scan) + segment(0xE1, QByteArray("Exif\0\0\xFF\xD8\xFF\xD9", 10)) + plain.mid(scan))
               .chopped(2)
        << false;
    QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1A\n", 8) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_vlJpegMetadata::isWhole()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(bool, whole);
    // An exact-size buffer lets the sanitizer see any read past the end.
    std::vector<char> exact(jpeg.constData(), jpeg.constData() + jpeg.size());
    QCOMPARE(vlJpegMetadata::isWhole(QByteArrayView(exact.data(), qsizetype(exact.size()))), whole);
}

// The link from IFD0 to the next IFD (IFD1, the thumbnail's), read byte by byte.
quint32 nextIfdLink(const QByteArray &app1)
{
    const QByteArray t = app1.mid(10);
    const bool little = t.startsWith("II");
    auto u = [&](int at, int n) {
        quint32 v = 0;
        for (int i = 0; i < n; ++i) {
            const quint32 byte = quint8(t.at(at + i));
            v |= little ? byte << (8 * i) : byte << (8 * (n - 1 - i));
        }
        return v;
    };
    const quint32 ifd0 = u(4, 4);
    // The link follows IFD0's entries: for exifApp1's block that is 8 + 2 + 3 × 12 = 46.
    return u(int(ifd0 + 2 + u(int(ifd0), 2) * 12), 4);
}

void tst_vlJpegMetadata::withoutThumbnail_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("thumbnailLast");
    QTest::newRow("Intel, thumbnail last") << false << true;
    QTest::newRow("Motorola, thumbnail last") << true << true;
    QTest::newRow("thumbnail before other bytes") << false << false;
}

void tst_vlJpegMetadata::withoutThumbnail()
{
    QFETCH(bool, bigEndian);
    QFETCH(bool, thumbnailLast);
    const QByteArray thumbnail = vlTestJpeg::jpeg(16, 12, 80, 4);
    const vlTestJpeg::Exif exif {QStringLiteral("Cam"), QStringLiteral("X1"),
                                 QStringLiteral("2012:07:10 10:20:30")};
    QByteArray app1 = vlTestJpeg::exifSegmentWithThumbnail(exif, 6, thumbnail, bigEndian);
    // Appends four bytes after the thumbnail and rewrites the length, so the thumbnail no longer
    // ends the block.
    if (!thumbnailLast) {
        // Four more bytes after the thumbnail, inside the block.
        app1.append("tail");
        // The length excludes only the two marker bytes.
        const int length = int(app1.size()) - 2;
        app1[2] = char(length >> 8);
        app1[3] = char(length & 0xFF);
    }
    // Guards the test's premise: the source really has an IFD1 to remove.
    QVERIFY(nextIfdLink(app1) != 0);
    const QByteArray icc = vlTestJpeg::iccSegments(QByteArray(200, 'p'), 1);
    const QByteArray source = vlTestJpeg::withSegment(plain, app1 + icc);
    const QByteArray carried = vlJpegMetadata::carriedSegments(source);
    const QByteArray kept = vlJpegMetadata::withoutThumbnail(carried);
    QVERIFY(kept.endsWith(icc));
    const QByteArray keptApp1 = kept.left(kept.size() - icc.size());
    // The IFD0 link is zeroed in both cases, so readers no longer find the thumbnail.
    QCOMPARE(nextIfdLink(keptApp1), 0u);
    // The thumbnail's bytes go when they end the block; otherwise nothing moves.
    QCOMPARE(keptApp1.size(), thumbnailLast ? app1.size() - thumbnail.size() : app1.size());
    QCOMPARE(keptApp1.contains(thumbnail), !thumbnailLast);
    // The rewritten length must match the shortened block.
    const int length = (quint8(keptApp1.at(2)) << 8) | quint8(keptApp1.at(3));
    QCOMPARE(length, keptApp1.size() - 2);
    // IFD0 is as it was.
    QCOMPARE(tagValue(keptApp1, 0x0112), 6);
    QVERIFY(keptApp1.contains("2012:07:10 10:20:30"));
    // The copy carrying it reads as a JPEG with the block.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(vlJpegMetadata::writeWithSegments(&out, plain, kept));
    // The trimmed segments survive being written and found again unchanged.
    QCOMPARE(vlJpegMetadata::carriedSegments(out.data()), kept);
}

void tst_vlJpegMetadata::withoutThumbnailLeavesOthersAlone()
{
    const QByteArray icc = vlTestJpeg::iccSegments(QByteArray(100, 'q'), 1);
    QCOMPARE(vlJpegMetadata::withoutThumbnail(icc), icc);
    QCOMPARE(vlJpegMetadata::withoutThumbnail(QByteArray()), QByteArray());
    // No IFD1: nothing to take away.
    const QByteArray camera
        = vlTestJpeg::exifSegment({QStringLiteral("Cam"), QStringLiteral("X1"), QString()});
    QCOMPARE(vlJpegMetadata::withoutThumbnail(camera + icc), camera + icc);
    // A TIFF header that does not parse is passed on as it is.
    QByteArray broken = exifApp1(true, 6, 3, 1, 1);
    // Offset 10 is the first byte of the TIFF byte-order mark; "XI" matches neither order.
    broken[10] = 'X';
    // Unlike uprightSegments, which drops such a block, withoutThumbnail passes it on unchanged.
    QCOMPARE(vlJpegMetadata::withoutThumbnail(broken + icc), broken + icc);
}

QTEST_GUILESS_MAIN(tst_vlJpegMetadata)
#include "tst_vlJpegMetadata.moc"

void tst_vlJpegMetadata::uprightSegments_data()
{
    QTest::addColumn<bool>("little");
    QTest::addColumn<quint32>("dimType");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<quint32>("typeAfter");
    QTest::newRow("Intel, SHORT") << true << quint32(3) << 300 << 200 << quint32(3);
    QTest::newRow("Motorola, SHORT") << false << quint32(3) << 300 << 200 << quint32(3);
    QTest::newRow("Motorola, LONG") << false << quint32(4) << 4000 << 6000 << quint32(4);
    // 70000 does not fit in a SHORT, so the width entry must become a LONG; both fit the 4-byte
    // field, so the size still does not change.
    QTest::newRow("SHORT too small for the width") << true << quint32(3) << 70000 << 20 << quint32(4);
}

void tst_vlJpegMetadata::uprightSegments()
{
    QFETCH(bool, little);
    QFETCH(quint32, dimType);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(quint32, typeAfter);
    const QByteArray icc = vlTestJpeg::iccSegments(QByteArray(300, 'p'), 2);
    // The source is tagged orientation 6 with 640 × 480; each row supplies the dimensions that
    // must replace those.
    const QByteArray source = vlTestJpeg::withSegment(plain, exifApp1(little, 6, dimType, 640, 480) + icc);
    const QByteArray carried = vlJpegMetadata::carriedSegments(source);
    const QByteArray upright = vlJpegMetadata::uprightSegments(carried, width, height);
    QCOMPARE(upright.size(), carried.size()); // patched in place
    QVERIFY(upright.endsWith(icc));
    const QByteArray app1 = upright.left(upright.size() - icc.size());
    // The orientation is reset to 1 because the pixels passed in are taken as already upright.
    QCOMPARE(tagValue(app1, 0x0112), 1);
    quint32 type = 0;
    QCOMPARE(tagValue(app1, 0xA002, true, &type), width);
    QCOMPARE(type, typeAfter);
    QCOMPARE(tagValue(app1, 0xA003, true), height);
    QVERIFY(app1.contains("2012:07:10 10:20:30"));
}

void tst_vlJpegMetadata::uprightSegmentsLeaveOthersAlone()
{
    const QByteArray icc = vlTestJpeg::iccSegments(QByteArray(100, 'q'), 1);
    // No EXIF block: nothing changes.
    QCOMPARE(vlJpegMetadata::uprightSegments(icc, 10, 10), icc);
    QCOMPARE(vlJpegMetadata::uprightSegments(QByteArray(), 10, 10), QByteArray());
    // An EXIF block without those tags is carried as it is.
    const QByteArray camera
        = vlTestJpeg::exifSegment({QStringLiteral("Cam"), QStringLiteral("X1"), QString()});
    QCOMPARE(vlJpegMetadata::uprightSegments(camera + icc, 10, 10), camera + icc);
    // Pointers outside the block are not followed.
    const QByteArray outside = vlTestJpeg::exifSegmentPointingOutside();
    // With its pointer outside the block, the segment is returned exactly as given.
    QCOMPARE(vlJpegMetadata::uprightSegments(outside, 10, 10), outside);
    // A block whose TIFF header does not parse is left out; the profile stays.
    QByteArray broken = exifApp1(true, 6, 3, 1, 1);
    broken[10] = 'X';
    // The unparseable block is removed entirely; the ICC profile after it remains.
    QCOMPARE(vlJpegMetadata::uprightSegments(broken + icc, 10, 10), icc);
}
