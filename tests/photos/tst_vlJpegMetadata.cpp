#include "photos/vlJpegMetadata.h"
#include "support/vlTestJpeg.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

#include <vector>

// Finding the EXIF and ICC segments of a JPEG header and splicing them into
// another JPEG, on well-formed and on broken headers.
class tst_vlJpegMetadata : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plain = vlTestJpeg::jpeg(40, 30, 90, 2); }

    void carriedSegments_data();
    void carriedSegments();
    void truncatedAndDamagedHeadersAreSafe();
    void writeWithSegments();
    void writeRefusesNonJpeg();
    void isWhole_data();
    void isWhole();

private:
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
    static QByteArray icc(int seq, int count, const QByteArray &data)
    {
        QByteArray p("ICC_PROFILE\0", 12);
        p.append(char(seq));
        p.append(char(count));
        p.append(data);
        return segment(0xE2, p);
    }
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
    QTest::newRow("repeated piece drops profile") << with({i1, i1, i2}) << QByteArray() << false;
    QTest::newRow("disagreeing counts drop profile")
        << with({i1, icc(2, 3, "x"), icc(3, 3, "y")}) << QByteArray() << false;
    QTest::newRow("piece number 0 drops profile") << with({icc(0, 1, "x")}) << QByteArray() << false;
    QTest::newRow("profile header cut short")
        << with({segment(0xE2, QByteArray("ICC_PROFILE\0\1", 13)), e1}) << e1 << false;

    // Fill bytes before a marker are allowed; the carried segment has one 0xFF.
    QByteArray filled = plain.left(2) + QByteArray(3, char(0xFF)) + e1.mid(1) + plain.mid(2);
    QTest::newRow("fill bytes before the marker") << filled << e1 << false;

    // Only the header before the first scan counts.
    QTest::newRow("exif after the image is ignored") << (plain + e1) << QByteArray() << false;

    // Malformed headers give nothing.
    QTest::newRow("empty") << QByteArray() << QByteArray() << false;
    QTest::newRow("no start of image") << e1 + plain.mid(2) << QByteArray() << false;
    QByteArray tooLong = with({e1});
    tooLong[2 + 2] = char(0xFF);
    tooLong[2 + 3] = char(0xF0);
    QTest::newRow("length beyond the end") << tooLong << QByteArray() << false;
    QByteArray tooShort = with({e1, segment(0xFE, "comment")});
    tooShort[2 + e1.size() + 2] = 0;
    tooShort[2 + e1.size() + 3] = 1;
    QTest::newRow("length below two") << tooShort << QByteArray() << false;
    QTest::newRow("garbage where a marker belongs")
        << (plain.left(2) + e1 + QByteArray("garbage") + plain.mid(2)) << QByteArray() << false;
    QTest::newRow("header without a scan") << (plain.left(2) + e1) << QByteArray() << false;
    QTest::newRow("second start of image") << with({e1, QByteArray("\xFF\xD8", 2)}) << QByteArray() << false;
}

void tst_vlJpegMetadata::carriedSegments()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QByteArray, expected);
    QFETCH(bool, hasIcc);
    bool icc = !hasIcc;
    QCOMPARE(vlJpegMetadata::carriedSegments(jpeg, &icc), expected);
    QCOMPARE(icc, hasIcc);
}

// Every cut and every single damaged byte of a header holding EXIF and a
// two-piece profile: exact-size buffers let the sanitizer see any read past the end.
void tst_vlJpegMetadata::truncatedAndDamagedHeadersAreSafe()
{
    const QByteArray full = with({exif("x"), icc(1, 2, "aa"), icc(2, 2, "bb")});
    const qsizetype header = full.indexOf(QByteArray("\xFF\xDA", 2)) + 4;
    QVERIFY(header > 100);
    for (qsizetype n = 0; n < header; ++n) {
        std::vector<char> cut(full.constData(), full.constData() + n);
        const QByteArray got = vlJpegMetadata::carriedSegments(QByteArrayView(cut.data(), n));
        QVERIFY2(got.isEmpty() || n >= header - 4, qPrintable(QString::number(n)));
    }
    for (qsizetype at = 0; at < header; ++at) {
        for (char value : {char(0x00), char(0xFF), char(0xDA), char(0x7F)}) {
            std::vector<char> damaged(full.constData(), full.constData() + full.size());
            damaged[size_t(at)] = value;
            const QByteArray got
                = vlJpegMetadata::carriedSegments(QByteArrayView(damaged.data(), qsizetype(damaged.size())));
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
    QCOMPARE(written, plain.left(2) + segments + plain.mid(2));
    // Read back, the segments are found again, unchanged.
    QCOMPARE(vlJpegMetadata::carriedSegments(written), segments);

    QByteArray unchanged;
    QBuffer out2(&unchanged);
    out2.open(QIODevice::WriteOnly);
    QVERIFY(vlJpegMetadata::writeWithSegments(&out2, plain, {}));
    QCOMPARE(unchanged, plain);
}

void tst_vlJpegMetadata::writeRefusesNonJpeg()
{
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    QVERIFY(!vlJpegMetadata::writeWithSegments(&out, QByteArrayView("\x89PNG....", 8), exif("z")));
    QVERIFY(!vlJpegMetadata::writeWithSegments(&out, QByteArrayView(), exif("z")));
    QVERIFY(written.isEmpty());
}

void tst_vlJpegMetadata::isWhole_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<bool>("whole");
    const qsizetype scan = plain.indexOf(QByteArray("\xFF\xDA", 2));
    QVERIFY(scan > 0 && plain.endsWith("\xFF\xD9"));
    QTest::newRow("plain") << plain << true;
    QTest::newRow("zeros after the end") << plain + QByteArray(100, '\0') << true;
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
    QTest::newRow("progressive, cut after its first scan") << progressive.left(
        progressive.indexOf(QByteArray("\xFF\xDA", 2), progressive.indexOf("\xFF\xDA") + 2))
                                                           << false;
    QTest::newRow("cut in the scan") << plain.left(plain.size() - 40) << false;
    QTest::newRow("cut before the end marker") << plain.chopped(2) << false;
    QTest::newRow("cut in the header") << plain.left(scan - 3) << false;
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

QTEST_GUILESS_MAIN(tst_vlJpegMetadata)
#include "tst_vlJpegMetadata.moc"
