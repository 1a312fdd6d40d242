/*
 * Tests the free decode functions and the two streaming JPEG readers: the fitSize box rule,
 * decodeImage for thumbnails with its size and camera-text outputs, decodeImageFullSize,
 * decodeImageForView compared against decodeImage, and the Done, Cancelled and Failed results of
 * vlJpegScanReader::read and vlJpegTranscoder::reencode. Each test builds its JPEG bytes in memory
 * with vlTestJpeg or QImageWriter, writes them through writeJpeg into the per-test work directory,
 * then decodes from that path. Output parameters start at marker values so a test can tell which
 * outputs a call wrote and which it left alone. Cancellation is passed as a pointer to a
 * std::atomic_bool, either preset or set from another thread.
 */
#include "imaging/vlImageDecoder.h"
#include "imaging/vlJpegScanReader.h"
#include "imaging/vlJpegTranscoder.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtTest>

#include <QRandomGenerator>

#include <memory>
#include <thread>

// Qt Test fixture: each private slot runs as one test function, and each slot ending in _data
// supplies the rows of the slot with the same name.
class tst_vlImageDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row, so each run gets a fresh
    // work directory; cleanup destroys it afterwards.
    void init() { work = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { work.reset(); }

    void fitSizeRule_data();
    void fitSizeRule();

    void thumbnailSizes_data();
    void thumbnailSizes();

    void cameraTexts_data();
    void cameraTexts();

    void unreadableFiles_data();
    void unreadableFiles();

    void truncatedScanStillDecodes();
    void largestAllowedHeaderDecodesAsThumbnail();
    void fullSizeKeepsOwnSize();
    void fullSizeAboveQtDefaultAllocationLimit();
    void grayscaleComesOutArgb32();
    void cancelledDecodeGivesNothing();
    void viewDecodeMatchesTheThumbnailDecode_data();
    void viewDecodeMatchesTheThumbnailDecode();
    void scanLineReaderStopsOnCancel_data();
    void scanLineReaderStopsOnCancel();
    void brokenAfterThePictureIsRefusedByBoth();
    void reencodeCancelledMidway();

private:
    // Returns the written file's path, or an empty string when vlTestJpeg::write fails, so a
    // caller can tell a failed write apart.
    QString writeJpeg(const QString &name, const QByteArray &bytes)
    {
        const QString path = work->filePath(name);
        if (!vlTestJpeg::write(path, bytes))
            return {};
        return path;
    }

    std::unique_ptr<vlTestWorkDir> work;
};

// Rows of box, source size and expected result. The source shrinks by the tighter of the two
// ratios and the other side is truncated: 4000x3000 into 244 gives 3000*244/4000 = 183, and
// 244x183 into 214 gives 160.5, kept as 160. A source that already fits on both sides is returned
// unchanged, even when one side equals the box. A zero-sized box or source gives 0x0.
void tst_vlImageDecoder::fitSizeRule_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("landscape 4000x3000") << QSize(244, 244) << QSize(4000, 3000) << QSize(244, 183);
    QTest::newRow("portrait 3000x4000") << QSize(244, 244) << QSize(3000, 4000) << QSize(183, 244);
    QTest::newRow("smaller kept 100x50") << QSize(244, 244) << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("square 1000x1000") << QSize(244, 244) << QSize(1000, 1000) << QSize(244, 244);
    QTest::newRow("not strictly smaller 244x100") << QSize(244, 244) << QSize(244, 100) << QSize(244, 100);
    QTest::newRow("one side equal 100x244") << QSize(244, 244) << QSize(100, 244) << QSize(100, 244);
    QTest::newRow("thumbnail into small icon") << QSize(124, 124) << QSize(244, 183) << QSize(124, 93);
    QTest::newRow("thumbnail into big icon") << QSize(214, 214) << QSize(244, 183) << QSize(214, 160);
    // The height ratio 100/1000 is the tighter one here, so both sides become 100 although the box
    // is 400 wide.
    QTest::newRow("wide box") << QSize(400, 100) << QSize(1000, 1000) << QSize(100, 100);
    QTest::newRow("never enlarged") << QSize(1000, 1000) << QSize(10, 20) << QSize(10, 20);
    QTest::newRow("empty picture") << QSize(244, 244) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("empty box") << QSize(0, 0) << QSize(100, 100) << QSize(0, 0);
}

void tst_vlImageDecoder::fitSizeRule()
{
    QFETCH(QSize, box);
    QFETCH(QSize, picture);
    QFETCH(QSize, expected);
    // fitSize takes the box width and height first, then the picture width and height, as four
    // separate ints.
    QCOMPARE(fitSize(box.width(), box.height(), picture.width(), picture.height()), expected);
}

// The same shapes as fitSizeRule, but really encoded and decoded into the fixed 244x244 box used
// by thumbnailSizes.
void tst_vlImageDecoder::thumbnailSizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("4000x3000") << QSize(4000, 3000) << QSize(244, 183);
    QTest::newRow("3000x4000") << QSize(3000, 4000) << QSize(183, 244);
    QTest::newRow("100x50") << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("1000x1000") << QSize(1000, 1000) << QSize(244, 244);
    QTest::newRow("244x100") << QSize(244, 100) << QSize(244, 100);
}

void tst_vlImageDecoder::thumbnailSizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, expected);
    // A flat picture keeps these files small; the decoder does not care.
    QImage flat(picture, QImage::Format_RGB32);
    flat.fill(QColor(200, 40, 40));
    const QString path = writeJpeg(QStringLiteral("p.jpg"), vlTestJpeg::encode(flat, 90));
    QVERIFY(!path.isEmpty());

    // Starts at an impossible size, so the comparison below proves that decodeImage wrote the
    // source's own dimensions, not the thumbnail's.
    QSize size(-5, -5);
    const QImage thumb = decodeImage(path, 244, 244, &size);
    QCOMPARE(thumb.size(), expected);
    // ARGB32 even though the source was RGB32 with no alpha; the centre check below then expects
    // alpha 255.
    QCOMPARE(thumb.format(), QImage::Format_ARGB32);
    QCOMPARE(size, picture);
    // A tolerance of 8 per channel absorbs JPEG's lossy coding of the flat colour; blue is not
    // checked.
    const QColor centre = thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
    QVERIFY2(qAbs(centre.red() - 200) < 8 && qAbs(centre.green() - 40) < 8 && centre.alpha() == 255,
             qPrintable(centre.name()));
}

void tst_vlImageDecoder::cameraTexts_data()
{
    QTest::addColumn<bool>("withExif");
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QStringList>("expected"); // make, model, dateTime after the call

    // Every output starts at this marker. A row that expects the marker means decodeImage must
    // leave that output untouched, including when an EXIF block exists but has no value for that
    // field.
    const QString keep = QStringLiteral("kept");
    QTest::newRow("no EXIF leaves outputs")
        << false << QString() << QString() << QString() << QStringList {keep, keep, keep};
    QTest::newRow("all three") << true << QStringLiteral("Canon") << QStringLiteral("Canon EOS 5D")
                               << QStringLiteral("2011:05:01 12:30:45")
                               << QStringList {QStringLiteral("Canon"), QStringLiteral("Canon EOS 5D"),
                                               QStringLiteral("2011:05:01 12:30:45")};
    QTest::newRow("model only") << true << QString() << QStringLiteral("X100") << QString()
                                << QStringList {keep, QStringLiteral("X100"), keep};
    // A three-character value; with its terminating NUL it fits in the four bytes an EXIF entry
    // can hold itself instead of pointing to a value elsewhere.
    QTest::newRow("short inline value") << true << QStringLiteral("Sig") << QString() << QString()
                                        << QStringList {QStringLiteral("Sig"), keep, keep};
    // Non-ASCII letters are expected back exactly as they were written.
    QTest::newRow("8-bit text") << true << QStringLiteral("Ünïcode Kamera") << QString() << QString()
                                << QStringList {QStringLiteral("Ünïcode Kamera"), keep, keep};
}

void tst_vlImageDecoder::cameraTexts()
{
    QFETCH(bool, withExif);
    QFETCH(QString, make);
    QFETCH(QString, model);
    QFETCH(QString, dateTime);
    QFETCH(QStringList, expected);

    // 320x240 fits the 244 box as 244x183 in every row, so the size checks hold whichever bytes
    // are chosen.
    const QByteArray bytes
        = withExif ? vlTestJpeg::jpegWithExif(320, 240, {make, model, dateTime}) : vlTestJpeg::jpeg(320, 240);
    const QString path = writeJpeg(QStringLiteral("exif.jpg"), bytes);
    QString outMake = QStringLiteral("kept"), outModel = outMake, outDate = outMake;
    QSize size;
    // The three QString pointers follow the size pointer in the order make, model, date-time.
    const QImage thumb = decodeImage(path, 244, 244, &size, &outMake, &outModel, &outDate);
    QCOMPARE(thumb.size(), QSize(244, 183));
    QCOMPARE(size, QSize(320, 240));
    QCOMPARE(outMake, expected.at(0));
    QCOMPARE(outModel, expected.at(1));
    QCOMPARE(outDate, expected.at(2));
}

void tst_vlImageDecoder::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a picture") << QByteArray("this is a text file, not a photo\n");
    QTest::newRow("empty file") << QByteArray();
    // A JPEG with a Make entry, cut to its first 40 bytes so that decoding stops inside the
    // header.
    const QByteArray jpeg = vlTestJpeg::jpegWithExif(64, 48, {QStringLiteral("Make"), {}, {}});
    QTest::newRow("cut inside the header") << jpeg.left(40);
    // headerClaiming gives a header that states the given size; 20000x20000 is 400,000,000 pixels.
    QTest::newRow("20000x20000 header") << vlTestJpeg::headerClaiming(20000, 20000);
    // 10001x12000 is 120,012,000 pixels, over the 10000x12000 = 120,000,000 that
    // largestAllowedHeaderDecodesAsThumbnail expects to be accepted.
    QTest::newRow("one pixel above 120 MP") << vlTestJpeg::headerClaiming(10001, 12000);
}

// Every row must fail in both decoders. The thumbnail call returns a null image, resets the size
// output to 0x0 and leaves make at its marker; the full-size call also returns null.
void tst_vlImageDecoder::unreadableFiles()
{
    QFETCH(QByteArray, bytes);
    const QString path = writeJpeg(QStringLiteral("bad.jpg"), bytes);
    QSize size(-1, -1);
    QString make = QStringLiteral("kept");
    QVERIFY(decodeImage(path, 244, 244, &size, &make).isNull());
    QCOMPARE(size, QSize(0, 0));
    QCOMPARE(make, QStringLiteral("kept"));
    QVERIFY(decodeImageFullSize(path).isNull());
}

void tst_vlImageDecoder::truncatedScanStillDecodes()
{
    // A file cut in the middle of its picture data: the part that is there is
    // shown, the rest grey, as image viewers do; nothing crashes.
    const QByteArray jpeg = vlTestJpeg::jpeg(800, 600);
    // Only half the bytes are kept; the header survives, so the reported size is still the full
    // 800x600.
    const QString path = writeJpeg(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2));
    QSize size;
    const QImage thumb = decodeImage(path, 244, 244, &size);
    QCOMPARE(size, QSize(800, 600));
    QCOMPARE(thumb.size(), QSize(244, 183));
}

void tst_vlImageDecoder::largestAllowedHeaderDecodesAsThumbnail()
{
    // Exactly 120 MP is still a photo; as a thumbnail it costs an eighth-scale decode.
    const QString path = writeJpeg(QStringLiteral("big.jpg"), vlTestJpeg::headerClaiming(10000, 12000));
    QSize size;
    const QImage thumb = decodeImage(path, 244, 244, &size);
    QCOMPARE(size, QSize(10000, 12000));
    // 10000x12000 fits 244 high: 10000*244/12000 = 203.3, truncated to 203.
    QCOMPARE(thumb.size(), QSize(203, 244));
}

void tst_vlImageDecoder::fullSizeKeepsOwnSize()
{
    // An odd size larger than any thumbnail box, so any scaling or rounding of the size would
    // change the result.
    const QString path = writeJpeg(QStringLiteral("full.jpg"), vlTestJpeg::jpeg(1003, 767));
    const QImage full = decodeImageFullSize(path);
    QCOMPARE(full.size(), QSize(1003, 767));
    QCOMPARE(full.format(), QImage::Format_ARGB32);
}

void tst_vlImageDecoder::fullSizeAboveQtDefaultAllocationLimit()
{
    // 68 MP at 4 bytes a pixel is above Qt's default limit of 256 MB.
    QImage flat(8500, 8000, QImage::Format_RGB32);
    QVERIFY(!flat.isNull());
    flat.fill(QColor(10, 120, 230));
    // Quality 50 of a flat colour keeps the encoded bytes small, although the picture is huge.
    const QByteArray bytes = vlTestJpeg::encode(flat, 50);
    // Releases the 8500x8000 source, 272,000,000 bytes, before decoding, so the test never holds
    // two buffers of that size at once.
    flat = QImage();
    const QString path = writeJpeg(QStringLiteral("huge.jpg"), bytes);
    const QImage full = decodeImageFullSize(path);
    QCOMPARE(full.size(), QSize(8500, 8000));
    QCOMPARE(full.format(), QImage::Format_ARGB32);
}

void tst_vlImageDecoder::grayscaleComesOutArgb32()
{
    QImage gray(300, 200, QImage::Format_Grayscale8);
    gray.fill(128);
    const QString path = writeJpeg(QStringLiteral("gray.jpg"), vlTestJpeg::encode(gray, 90));
    // 300x200 into 244 gives 200*244/300 = 162.7, truncated to 162. The grey value 128 must come
    // out in the red channel of the ARGB32 result, within 4.
    const QImage thumb = decodeImage(path, 244, 244);
    QCOMPARE(thumb.format(), QImage::Format_ARGB32);
    QCOMPARE(thumb.size(), QSize(244, 162));
    QVERIFY(qAbs(qRed(thumb.pixel(10, 10)) - 128) < 4);
}

void tst_vlImageDecoder::cancelledDecodeGivesNothing()
{
    const QString path = writeJpeg(QStringLiteral("c.jpg"), vlTestJpeg::jpeg(640, 480));
    // The flag is set before the call, so both decoders see a cancel from the start; the thumbnail
    // call must still reset size to 0x0.
    std::atomic_bool cancel {true};
    QSize size(-1, -1);
    QVERIFY(decodeImage(path, 244, 244, &size, nullptr, nullptr, nullptr, &cancel).isNull());
    QCOMPARE(size, QSize(0, 0));
    QVERIFY(decodeImageFullSize(path, &cancel).isNull());
}

namespace {

// Encodes through Qt's own JPEG writer at quality 92, as baseline or as progressive; an empty
// array means the write failed.
QByteArray encoded(const QImage &image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? bytes : QByteArray();
}

// Checks that red, green and blue are each within 16; alpha is not compared.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 16 && qAbs(qGreen(a) - qGreen(b)) <= 16
        && qAbs(qBlue(a) - qBlue(b)) <= 16;
}

} // namespace

void tst_vlImageDecoder::viewDecodeMatchesTheThumbnailDecode_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QSize>("box");
    const QImage photo = vlTestJpeg::photoImage(900, 600, 5);
    QTest::newRow("colour, shrunk") << encoded(photo, false) << QSize(320, 240);
    // The box is larger than the picture, so both decoders must keep 900x600, since fitting never
    // enlarges.
    QTest::newRow("colour, own size") << encoded(photo, false) << QSize(1280, 900);
    QTest::newRow("progressive") << encoded(photo, true) << QSize(320, 240);
    QTest::newRow("grey") << encoded(photo.convertToFormat(QImage::Format_Grayscale8), false)
                          << QSize(320, 240);
    // Both readers must apply the orientation tag the same way, so their sizes agree after
    // turning.
    QTest::newRow("turned by its tag")
        << vlTestJpeg::jpegWithOrientation(vlTestJpeg::quarters(300, 200), 6) << QSize(160, 160);
}

void tst_vlImageDecoder::viewDecodeMatchesTheThumbnailDecode()
{
    // The slideshow's scan-line reader gives the picture the image plugin
    // gives: the same fitted size, upright, the same pixels but for rounding.
    QFETCH(QByteArray, jpeg);
    QFETCH(QSize, box);
    const QString path = writeJpeg(QStringLiteral("v.jpg"), jpeg);
    // A cancel flag that stays false, needed because decodeImageForView takes one.
    const std::atomic_bool never {false};
    const QImage view = decodeImageForView(path, box.width(), box.height(), &never);
    const QImage thumb = decodeImage(path, box.width(), box.height());
    QVERIFY(!view.isNull() && !thumb.isNull());
    QCOMPARE(view.size(), thumb.size());
    QCOMPARE(view.format(), QImage::Format_ARGB32);
    int off = 0;
    // Samples every seventh pixel in both directions.
    for (int y = 0; y < view.height(); y += 7) {
        for (int x = 0; x < view.width(); x += 7)
            off += near(view.pixel(x, y), thumb.pixel(x, y)) ? 0 : 1;
    }
    // Allows one sample in fifty to be off by more than 16 in some channel. For a 320x213 result
    // that is (45+1)*(30+1) = 1426 samples, with at most 28 off.
    QVERIFY2(off <= (view.width() / 7 + 1) * (view.height() / 7 + 1) / 50, qPrintable(QString::number(off)));
}

void tst_vlImageDecoder::scanLineReaderStopsOnCancel_data()
{
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline: at a scan line") << false;
    QTest::newRow("progressive: while taking in the scans") << true;
    // Both libjpeg codecs leave through vlJpegEscape.
}

void tst_vlImageDecoder::scanLineReaderStopsOnCancel()
{
    QFETCH(bool, progressive);
    // 800x600 asked for at 100x75, an exact one-eighth scale.
    const QByteArray jpeg = encoded(vlTestJpeg::photoImage(800, 600, 3), progressive);
    QImage out;
    const std::atomic_bool never {false};
    QCOMPARE(vlJpegScanReader::read(jpeg, QSize(100, 75), &never, &out), vlJpegScanReader::Result::Done);
    QCOMPARE(out.size(), QSize(100, 75)); // shrunk to an eighth by the decoder itself
    // A cancel is seen by the reader's own loop: nothing comes out.
    const std::atomic_bool cancelled {true};
    QCOMPARE(vlJpegScanReader::read(jpeg, QSize(100, 75), &cancelled, &out),
             vlJpegScanReader::Result::Cancelled);
    QVERIFY(out.isNull());
    // Bytes that are not a JPEG give Failed, not Cancelled.
    QCOMPARE(vlJpegScanReader::read("not a picture", QSize(10, 10), &never, &out),
             vlJpegScanReader::Result::Failed);

    // The streaming re-encoder of upload copies stops the same way.
    QByteArray copy;
    QCOMPARE(vlJpegTranscoder::reencode(jpeg, 80, &never, &copy), vlJpegTranscoder::Result::Done);
    // The copy re-encoded at quality 80 must decode back at the source's own size.
    QCOMPARE(QImage::fromData(copy).size(), QSize(800, 600));
    copy.clear();
    // A flag that is already set gives Cancelled and leaves copy empty.
    QCOMPARE(vlJpegTranscoder::reencode(jpeg, 80, &cancelled, &copy), vlJpegTranscoder::Result::Cancelled);
    QVERIFY(copy.isEmpty());
    QCOMPARE(vlJpegTranscoder::reencode("not a picture", 80, &never, &copy),
             vlJpegTranscoder::Result::Failed);
}

void tst_vlImageDecoder::brokenAfterThePictureIsRefusedByBoth()
{
    // A second frame header after the scan (found by fuzzing): the image
    // plugin refuses the file, and the slideshow's reader does the same.
    QByteArray bytes = vlTestJpeg::jpeg(24, 16);
    // Finds the first place these marker bytes occur; the check below also requires the file to
    // end in the two bytes before which the copy is inserted.
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    QVERIFY(sof > 0 && bytes.endsWith("\xFF\xD9"));
    // The two bytes after the marker are read as a big-endian length, so 2 + length covers the
    // marker together with its whole segment.
    const int length = (quint8(bytes.at(sof + 2)) << 8) | quint8(bytes.at(sof + 3));
    // Inserted just before the final two bytes, so the duplicate follows the picture data.
    bytes.insert(bytes.size() - 2, bytes.mid(sof, 2 + length));
    const QString path = writeJpeg(QStringLiteral("twice.jpg"), bytes);
    const std::atomic_bool never {false};
    QVERIFY(decodeImage(path, 160, 120).isNull());
    QVERIFY(decodeImageForView(path, 160, 120, &never).isNull());
}

// A cancel that comes while the copy is being written, once the encoder has
// written more than its first buffer, gives nothing back and frees what the
// encoder held exactly once (a run cancelled while a large photo is re-encoded).
void tst_vlImageDecoder::reencodeCancelledMidway()
{
    // Noise: nothing compresses, so the copy is large and written all along.
    QImage noise(3000, 2000, QImage::Format_RGB32);
    // A fixed seed, so the noise and therefore the encoded size are the same on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)), noise.width());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(noise.save(&buffer, "JPEG", 95));
    QByteArray copy;
    const std::atomic_bool never {false};
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(vlJpegTranscoder::reencode(jpeg, 80, &never, &copy), vlJpegTranscoder::Result::Done);
    // The duration of one uncancelled run, used to time the cancels below.
    const qint64 whole = clock.nsecsElapsed();
    // A copy of over 1,000,000 bytes ensures that the encoder writes well past its first buffer
    // before the cancel arrives.
    QVERIFY(copy.size() > 1000000);
    // Cancelled at a third, then at a tenth of the time a whole copy took.
    for (const int part : {3, 10}) {
        std::atomic_bool cancel {false};
        // The thread sets the flag after whole/3 nanoseconds, then after whole/10, while reencode
        // runs on this thread.
        std::thread canceller([&cancel, whole, part] {
            std::this_thread::sleep_for(std::chrono::nanoseconds(whole / part));
            cancel = true;
        });
        copy.clear();
        const vlJpegTranscoder::Result result = vlJpegTranscoder::reencode(jpeg, 80, &cancel, &copy);
        // Joined before the checks, because cancel lives on this iteration's stack and destroying
        // a std::thread that is still joinable terminates the program.
        canceller.join();
        QCOMPARE(result, vlJpegTranscoder::Result::Cancelled);
        QVERIFY(copy.isEmpty());
    }
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_vlImageDecoder)
#include "tst_vlImageDecoder.moc"
