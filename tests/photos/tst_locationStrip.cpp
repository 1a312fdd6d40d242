/*
 * Tests that location stripping for EXIF blocks, XMP packets, IPTC records and whole JPEG files
 * takes out the place a photo was taken and keeps everything else. Each test builds its metadata
 * with the vlTestGeoTags and vlTestJpeg helpers, checks hasLocation, then calls withoutLocation.
 * An empty optional means the input was refused as unreadable, and returning the same bytes means
 * there was nothing to take. The optional changed flag says which of the two happened. Inputs
 * found by fuzzing are read from a corpus under the directory named by the VELMORA_SOURCE_DIR
 * environment variable, so the test fails to open them when that variable is unset.
 */
#include "imaging/vlExifLocation.h"
#include "imaging/vlIptcLocation.h"
#include "imaging/vlJpegLocation.h"
#include "imaging/vlJpegMetadata.h"
#include "imaging/vlXmpLocation.h"
#include "vlTestGeoTags.h"
#include "vlTestJpeg.h"

#include <QFile>
#include <QImage>
#include <QTest>

// Taking the place a photo was taken out of what it carries, and nothing else.
class tst_locationStrip : public QObject
{
    Q_OBJECT
private slots:
    void exifBlock_data();
    void exifBlock();
    void exifWithoutPlaceIsLeftAlone();
    void brokenExifCannotBeTold();
    void xmpPacket();
    void iptcRecord();
    void jpegKeepsItsPicture_data();
    void jpegKeepsItsPicture();
    void jpegWithoutPlaceComesBackAsItWas();
    void picturesBehindTheMainOne_data();
    void picturesBehindTheMainOne();
};

// Needed so that QTest::addColumn and QFETCH can carry Options as a data column in exifBlock.
Q_DECLARE_METATYPE(vlTestGeoTags::Options)

namespace {

// Camera fields whose strings are searched for in the stripped output, to show that fields other
// than the place survive.
const vlTestJpeg::Exif k_camera {QStringLiteral("Velmora Optics"), QStringLiteral("Field 7"),
                                 QStringLiteral("2026:07:14 09:30:00")};

// The four flags are positional and in this order. An empty thumbnail means the block carries
// none.
vlTestGeoTags::Options geo(bool bigEndian, bool gps, bool gpsAfterThumbnail, bool gpsPointerNowhere,
                           const QByteArray &thumbnail = {})
{
    vlTestGeoTags::Options o;
    o.bigEndian = bigEndian;
    o.gps = gps;
    o.gpsAfterThumbnail = gpsAfterThumbnail;
    o.gpsPointerNowhere = gpsPointerNowhere;
    o.thumbnail = thumbnail;
    return o;
}

// A function-local static, so the thumbnail JPEG is encoded once on first call and the same bytes
// are reused by every row that asks for it.
QByteArray thumbnail()
{
    static const QByteArray bytes = vlTestJpeg::jpeg(64, 48, 70, 3);
    return bytes;
}

} // namespace

void tst_locationStrip::exifBlock_data()
{
    QTest::addColumn<vlTestGeoTags::Options>("options");
    QTest::newRow("little-endian") << vlTestGeoTags::Options {};
    QTest::newRow("big-endian") << geo(true, true, false, false);
    QTest::newRow("with a thumbnail") << geo(false, true, false, false, thumbnail());
    QTest::newRow("GPS directory behind the thumbnail") << geo(true, true, true, false, thumbnail());
    // gps is false here, but exifBlock still expects hasLocation to be true, so a GPS pointer that
    // leads nowhere counts as a place on its own.
    QTest::newRow("GPS pointer to nowhere") << geo(false, false, false, true);
}

void tst_locationStrip::exifBlock()
{
    QFETCH(vlTestGeoTags::Options, options);
    const QByteArray exif = vlTestGeoTags::exifPayload(k_camera, options);
    QVERIFY(vlExifLocation::hasLocation(exif));

    const std::optional<QByteArray> stripped = vlExifLocation::withoutLocation(exif);
    QVERIFY(stripped);
    // The stripped block must keep its length, so every offset inside it still points where it
    // did. The thumbnail position check below depends on that.
    QCOMPARE(stripped->size(), exif.size());
    QVERIFY(!vlExifLocation::hasLocation(*stripped));
    QVERIFY(!stripped->contains(vlTestGeoTags::latitudeSecondsBytes(options.bigEndian)));
    // The rest still reads: the camera, both dates, and the thumbnail's bytes where they were.
    QVERIFY(stripped->contains("Velmora Optics"));
    QVERIFY(stripped->contains("Field 7"));
    // Both date fields hold the same string, so a count of 2 shows neither was overwritten.
    QCOMPARE(stripped->count("2026:07:14 09:30:00"), 2);
    if (!options.thumbnail.isEmpty())
        QCOMPARE(stripped->indexOf(options.thumbnail), exif.indexOf(options.thumbnail));
    // Stripping again finds nothing more to take.
    QCOMPARE(vlExifLocation::withoutLocation(*stripped), stripped);
    // The JPEG carrying it still decodes, and Qt reads its orientation.
    const QByteArray jpeg
        = vlTestJpeg::withSegment(vlTestJpeg::jpeg(80, 60),
                                  QByteArray("\xFF\xE1", 2) + char((stripped->size() + 2) >> 8)
                                      + char((stripped->size() + 2) & 0xFF) + *stripped);
    // The segment above is an APP1 marker followed by a two-byte big-endian length that counts
    // itself. For example, a 300-byte block gives 302, written as 0x01 0x2E.
    QVERIFY(!QImage::fromData(jpeg).isNull());
}

void tst_locationStrip::exifWithoutPlaceIsLeftAlone()
{
    // Without GPS the payload comes back engaged and equal, which is different from the empty
    // optional a refusal gives.
    vlTestGeoTags::Options none;
    none.gps = false;
    const QByteArray exif = vlTestGeoTags::exifPayload(k_camera, none);
    QVERIFY(!vlExifLocation::hasLocation(exif));
    QCOMPARE(vlExifLocation::withoutLocation(exif), exif);
}

void tst_locationStrip::brokenExifCannotBeTold()
{
    // Two short prefixes of a valid payload and a 14-byte header must each be refused. On failure
    // the input is printed in hex.
    const QByteArray exif = vlTestGeoTags::exifPayload(k_camera);
    for (const QByteArray &broken : {exif.left(10), QByteArray("Exif\0\0XX*\0\0\0\0\x08", 14), exif.left(40)})
        QVERIFY2(!vlExifLocation::withoutLocation(broken), broken.toHex().constData());
    // IFD0 overlapping the EXIF directory: taking the pointer out of one
    // changes the other, which must not make the block grow or go on half-read.
    QFile overlapping(qEnvironmentVariable("VELMORA_SOURCE_DIR")
                      + QStringLiteral("/tests/fuzz/corpus/locationStrip/exif-overlapping-directories"));
    QVERIFY(overlapping.open(QIODevice::ReadOnly));
    const QByteArray overlapped = overlapping.readAll();
    const std::optional<QByteArray> result = vlExifLocation::withoutLocation(overlapped);
    // Either outcome passes: refused, or the same length with no place left.
    QVERIFY(!result || (result->size() == overlapped.size() && !vlExifLocation::hasLocation(*result)));
    // Another found by fuzzing: a removal moves a GPS pointer into a
    // directory already walked. The result still holds none, or is refused.
    QFile moved(qEnvironmentVariable("VELMORA_SOURCE_DIR")
                + QStringLiteral("/tests/fuzz/corpus/locationStrip/exif-pointer-moved-into-view"));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    const QByteArray movedBytes = moved.readAll();
    const std::optional<QByteArray> movedResult = vlExifLocation::withoutLocation(movedBytes);
    // Only the absence of a place is required here, not the same length.
    QVERIFY(!movedResult || !vlExifLocation::hasLocation(*movedResult));
    // A directory chain that loops back on itself and a pointer past the
    // block's end: nothing any reader could find there, so the block is
    // readable, holds no place and stays as it is.
    const QByteArray looped = vlTestJpeg::exifSegmentPointingOutside().mid(4);
    // mid(4) drops the APP1 marker and its two length bytes, leaving the bare payload these
    // functions take. An equal result means left as it is, not refused.
    QCOMPARE(vlExifLocation::withoutLocation(looped), looped);
    QVERIFY(!vlExifLocation::hasLocation(looped));
}

void tst_locationStrip::xmpPacket()
{
    const QByteArray placed = vlTestGeoTags::xmpPacket(true);
    QVERIFY(vlXmpLocation::hasLocation(placed));
    bool changed = false;
    // changed is an out-parameter that reports whether anything was taken out.
    const std::optional<QByteArray> stripped = vlXmpLocation::withoutLocation(placed, &changed);
    QVERIFY(stripped && changed);
    QVERIFY(!vlXmpLocation::hasLocation(*stripped));
    for (const char *gone : {"GPSLatitude", "GPSLongitude", "52,31.2057N", "City", "Harbour steps"})
        QVERIFY2(!stripped->contains(gone), gone);
    for (const char *kept :
         {"xmp:CreateDate=\"2026-07-14T09:30:00\"", "Test Camera 1.0", "xpacket end=\"w\""})
        QVERIFY2(stripped->contains(kept), kept);

    const QByteArray plain = vlTestGeoTags::xmpPacket(false);
    // changed is true from the call above, so seeing false afterwards shows the call writes it and
    // does not just leave it.
    QCOMPARE(vlXmpLocation::withoutLocation(plain, &changed), plain);
    QVERIFY(!changed);
    // Half a packet is refused rather than partly stripped.
    QVERIFY(!vlXmpLocation::withoutLocation(placed.left(placed.size() / 2)));
    // Entities of its own could hide a place and cost memory: such a packet is not taken.
    QVERIFY(!vlXmpLocation::withoutLocation("<!DOCTYPE x [<!ENTITY a \"GPS\">]><x>&a;</x>"));
}

void tst_locationStrip::iptcRecord()
{
    // As with EXIF, the first four bytes (marker and length) are dropped to give the record
    // itself.
    const QByteArray placed = vlTestGeoTags::iptcSegment(true).mid(4);
    QVERIFY(vlIptcLocation::hasLocation(placed));
    bool changed = false;
    const std::optional<QByteArray> stripped = vlIptcLocation::withoutLocation(placed, &changed);
    QVERIFY(stripped && changed);
    QVERIFY(!stripped->contains(vlTestGeoTags::city()));
    QVERIFY(!stripped->contains("Nowhereland"));
    QVERIFY(stripped->contains("Evening on the water"));
    QVERIFY(!vlIptcLocation::hasLocation(*stripped));

    const QByteArray plain = vlTestGeoTags::iptcSegment(false).mid(4);
    QCOMPARE(vlIptcLocation::withoutLocation(plain, &changed), plain);
    QVERIFY(!changed);
    // A record cut three bytes short is refused.
    QVERIFY(!vlIptcLocation::withoutLocation(placed.left(placed.size() - 3)));
}

void tst_locationStrip::jpegKeepsItsPicture_data()
{
    QTest::addColumn<QByteArray>("segments");
    const QByteArray exif = vlTestGeoTags::exifSegment(k_camera);
    QTest::newRow("EXIF") << exif;
    QTest::newRow("EXIF, XMP and IPTC")
        << exif + vlTestGeoTags::xmpSegment(true) + vlTestGeoTags::iptcSegment(true);
    QTest::newRow("XMP only") << vlTestGeoTags::xmpSegment(true);
    // Only one length byte follows the 0x00, which holds while the payload plus 2 stays below 256.
    // Here it is 29 + 22 + 2 = 53. The test still expects hasLocation to be true for this
    // fragment.
    QTest::newRow("XMP that does not parse") << [] {
        const QByteArray payload
            = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta exif:GPSLat";
        return QByteArray("\xFF\xE1\x00", 3) + char(payload.size() + 2) + payload;
    }();
    // The extension payload is the namespace header, a 32-byte field of 'A', the packet's full
    // length as four big-endian bytes, a four-byte zero, then the packet itself. For example, a
    // 1000-byte packet writes 00 00 03 E8.
    QTest::newRow("extended XMP with a place") << vlTestGeoTags::xmpSegment(false) + [] {
        const QByteArray xml = vlTestGeoTags::xmpPacket(true);
        QByteArray payload = QByteArray("http://ns.adobe.com/xmp/extension/\0", 35) + QByteArray(32, 'A');
        for (int shift = 24; shift >= 0; shift -= 8)
            payload += char(xml.size() >> shift & 0xFF);
        payload += QByteArray(4, '\0') + xml;
        return QByteArray("\xFF\xE1", 2) + char((payload.size() + 2) >> 8) + char((payload.size() + 2) & 0xFF)
            + payload;
    }();
}

void tst_locationStrip::jpegKeepsItsPicture()
{
    QFETCH(QByteArray, segments);
    const QByteArray plain = vlTestJpeg::jpeg(320, 240, 90, 5);
    const QByteArray jpeg = vlTestJpeg::withSegment(plain, segments);
    QVERIFY(vlJpegLocation::hasLocation(jpeg));

    bool changed = false;
    const std::optional<QByteArray> stripped = vlJpegLocation::withoutLocation(jpeg, &changed);
    QVERIFY(stripped && changed);
    QVERIFY(!vlJpegLocation::hasLocation(*stripped));
    QVERIFY(!stripped->contains(vlTestGeoTags::latitudeSecondsBytes()));
    QVERIFY(!stripped->contains("GPSLatitude"));
    QVERIFY(!stripped->contains(vlTestGeoTags::city()));
    if (segments.contains("Velmora Optics"))
        QVERIFY(stripped->contains("Velmora Optics"));
    if (segments.contains("CreateDate"))
        QVERIFY(stripped->contains("2026-07-14T09:30:00"));
    // The picture's own bytes, from its tables to its end, are copied as they were.
    const QByteArray picture = plain.mid(2);
    QVERIFY(stripped->endsWith(picture));
    // Comparing the decoded images shows that the pixels are unchanged by stripping.
    QCOMPARE(QImage::fromData(*stripped), QImage::fromData(jpeg));
}

void tst_locationStrip::jpegWithoutPlaceComesBackAsItWas()
{
    const QByteArray jpeg
        = vlTestJpeg::withSegment(vlTestJpeg::jpegWithExif(200, 150, k_camera),
                                  vlTestGeoTags::xmpSegment(false) + vlTestGeoTags::iptcSegment(false));
    // Starting from true shows that the call clears the flag when it takes nothing.
    bool changed = true;
    QCOMPARE(vlJpegLocation::withoutLocation(jpeg, &changed), jpeg);
    QVERIFY(!changed);
    // A file whose picture ends before its first scan, as one walk of it
    // reads (found by fuzzing), is read two ways: refused, not cut wrongly.
    QFile twoWays(qEnvironmentVariable("VELMORA_SOURCE_DIR")
                  + QStringLiteral("/tests/fuzz/corpus/locationStrip/jpeg-end-before-scan"));
    QVERIFY(twoWays.open(QIODevice::ReadOnly));
    const QByteArray twoWaysBytes = twoWays.readAll();
    const std::optional<QByteArray> twoWaysResult = vlJpegLocation::withoutLocation(twoWaysBytes);
    // Either refused, or whole exactly when the input was whole, so no single walk's reading
    // decides where the file is cut.
    QVERIFY(!twoWaysResult
            || vlJpegMetadata::isWhole(*twoWaysResult) == vlJpegMetadata::isWhole(twoWaysBytes));
    // Not a JPEG, or a header that does not parse: nothing can be said of it.
    QVERIFY(!vlJpegLocation::withoutLocation(QByteArray("GIF89a")));
    QVERIFY(!vlJpegLocation::withoutLocation(jpeg.left(40)));
    // A JPEG cut short in its picture has its header stripped all the same.
    const QByteArray placed
        = vlTestJpeg::withSegment(vlTestJpeg::jpeg(200, 150), vlTestGeoTags::exifSegment(k_camera));
    // Removing the last 300 bytes cuts into the picture data but leaves the header intact.
    const QByteArray cut = placed.left(placed.size() - 300);
    const std::optional<QByteArray> stripped = vlJpegLocation::withoutLocation(cut, &changed);
    QVERIFY(stripped && changed);
    QVERIFY(!stripped->contains(vlTestGeoTags::latitudeSecondsBytes()));
    // The truncated picture bytes are copied through as they are, here checked over the last 1000.
    QVERIFY(stripped->endsWith(cut.right(1000)));
}

void tst_locationStrip::picturesBehindTheMainOne_data()
{
    QTest::addColumn<bool>("embeddedPlaced");
    QTest::newRow("preview with a place") << true;
    QTest::newRow("preview without") << false;
}

void tst_locationStrip::picturesBehindTheMainOne()
{
    QFETCH(bool, embeddedPlaced);
    vlTestGeoTags::Options options;
    // Only the preview's EXIF gets a place. The main picture's EXIF from jpegWithExif is the same
    // in both rows.
    options.gps = embeddedPlaced;
    const QByteArray preview = vlTestJpeg::withSegment(vlTestJpeg::jpeg(64, 48, 80, 9),
                                                       vlTestGeoTags::exifSegment(k_camera, options));
    const QByteArray main = vlTestJpeg::jpegWithExif(320, 240, k_camera);
    const QByteArray jpeg = vlTestGeoTags::withMpfTrailer(main, preview);

    bool changed = false;
    const std::optional<QByteArray> stripped = vlJpegLocation::withoutLocation(jpeg, &changed);
    QVERIFY(stripped);
    QCOMPARE(changed, embeddedPlaced);
    // When the preview has a place, the stripped file must end with the main picture's own bytes,
    // so the appended preview and its MPF data are gone rather than rewritten.
    if (embeddedPlaced) {
        QVERIFY(!stripped->contains(vlTestGeoTags::latitudeSecondsBytes()));
        QVERIFY(!stripped->contains("MPF"));
        QVERIFY(stripped->endsWith(main.mid(2)));
    } else {
        // With no place anywhere, the file comes back byte for byte.
        QCOMPARE(*stripped, jpeg);
    }
    // In both rows the main picture decodes to the same image.
    QCOMPARE(QImage::fromData(*stripped), QImage::fromData(jpeg));
}

QTEST_GUILESS_MAIN(tst_locationStrip)
#include "tst_locationStrip.moc"
