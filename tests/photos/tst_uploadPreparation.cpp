/*
 * Tests how JPEG files are prepared for upload, through vlFileNode, vlImageThreads, vlUploadCopy
 * and vlTempImages. Each test starts from a new vlTestWorkDir and a "TempImages" folder, where
 * copies are written and counted to prove that nothing is left behind. Helpers build noisy JPEGs
 * too large to send as they are, and hand-made EXIF segments. A separate header parser lets each
 * copy be compared byte for byte with Qt's own quality-80 encoding of the same pixels, with the
 * source's EXIF and ICC segments placed after the start-of-image marker. prepare() runs one node's
 * preparation and returns once sig_preUploadComplete has been seen.
 */
#include "app/vlTempImages.h"
#include "imaging/vlImageDecoder.h"
#include "imaging/vlUploadCopy.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

// The upload preparation on real JPEG files: which files are re-encoded, what
// the copies are named, what they hold (pixels at quality 80, the source's
// EXIF and colour profile), and that nothing is left behind on failure.
class tst_uploadPreparation : public QObject
{
    Q_OBJECT

private slots:
    // Every test needs a fresh work directory and an existing TempImages folder, because copies
    // are expected there and tempFiles() counts its entries.
    void init()
    {
        work = std::make_unique<vlTestWorkDir>();
        QDir().mkpath(QStringLiteral("TempImages"));
    }
    void cleanup() { work.reset(); }

    void sizeBoundary_data();
    void sizeBoundary();
    void sameNameFromTwoFolders();
    void exifCarriedIntoCopy_data();
    void exifCarriedIntoCopy();
    void iccProfileCarriedOnce();
    void damagedHeaderGivesPlainCopy_data();
    void damagedHeaderGivesPlainCopy();
    void unreadableFileStaysAsItIs();
    void copyIsNotEncodedAgain();
    void photoNameStaysTheUsersName();
    void cancelledPreparationWritesNothing();
    void failedWriteLeavesFileAsItWas();
    void copiesGoAtCleanUp();
    void copyNames_data();
    void copyNames();
    void copyNamesAreExclusiveAcrossThreads();
    void copyOutcomes_data();
    void copyOutcomes();

private:
    // Sensor-like noise: incompressible enough that a small picture exceeds 1 MiB.
    static QImage noise(int width, int height, quint32 seed)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator rng(seed);
        for (int y = 0; y < height; ++y) {
            // fillRange fills every 32-bit pixel with random bits, and the OR below makes the top
            // byte 0xFF so each pixel is opaque, as Format_RGB32 requires. Random pixels barely
            // compress, which is how 760 x 540 at quality 100 lands between 700000 bytes and 1
            // MiB.
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            rng.fillRange(line, width);
            for (int x = 0; x < width; ++x)
                line[x] |= 0xFF000000u;
        }
        return image;
    }
    // A JPEG of about 1.4 MB at 1000 x 700 pixels (not square, so a turned copy
    // would show).
    static QByteArray bigJpeg(quint32 seed, const QColorSpace &space = {}, QSize size = QSize(1000, 700))
    {
        // The seed makes each picture reproducible but distinct, so two files with the same name
        // still hold different pixels.
        QImage image = noise(size.width(), size.height(), seed);
        // The default {} colour space is invalid and gives no profile. AdobeRgb makes the encoder
        // write one ICC segment, which iccProfileCarriedOnce checks.
        if (space.isValid())
            image.setColorSpace(space);
        return vlTestJpeg::encode(image, 100);
    }
    // An EXIF segment (big-endian TIFF) with make, model, orientation and date.
    static QByteArray exifSegment(const QByteArray &make, const QByteArray &model, quint16 orientation,
                                  const QByteArray &date)
    {
        // One IFD entry. Values of up to four bytes sit in the entry itself, and longer ones go to
        // the data area after the directory.
        struct Entry
        {
            quint16 tag, type;
            QByteArray value; // ASCII with its NUL, or the SHORT's two bytes
        };
        auto ascii = [](const QByteArray &text) { return text + QByteArray(1, '\0'); };
        QByteArray shortValue(2, '\0');
        // The TIFF is big-endian ("MM"), so the SHORT's two bytes are written high byte first.
        qToBigEndian(orientation, shortValue.data());
        // These are the EXIF Make, Model, Orientation and DateTime tags, in ascending tag order as
        // an IFD keeps them. Type 2 is ASCII and type 3 is SHORT.
        const QList<Entry> entries
            = {{271, 2, ascii(make)}, {272, 2, ascii(model)}, {274, 3, shortValue}, {306, 2, ascii(date)}};
        auto u16 = [](QByteArray &b, quint16 v) {
            char raw[2];
            qToBigEndian(v, raw);
            b.append(raw, 2);
        };
        auto u32 = [](QByteArray &b, quint32 v) {
            char raw[4];
            qToBigEndian(v, raw);
            b.append(raw, 4);
        };
        // The TIFF header is the byte order, the magic number 42, and offset 8 to the first IFD,
        // which follows right after.
        QByteArray tiff("MM", 2);
        u16(tiff, 42);
        u32(tiff, 8);
        u16(tiff, quint16(entries.size()));
        // The data area starts after the 8-byte header, the 2-byte count, 12 bytes per entry and
        // the 4-byte next-IFD offset. With 4 entries that is 8 + 2 + 48 + 4 = 62.
        quint32 dataAt = 8 + 2 + 12 * quint32(entries.size()) + 4;
        QByteArray data;
        for (const Entry &e : entries) {
            u16(tiff, e.tag);
            u16(tiff, e.type);
            // A SHORT's count is one value. An ASCII count is its byte length including the NUL,
            // for example 6 for "Canon".
            u32(tiff, e.type == 3 ? 1 : quint32(e.value.size()));
            // The orientation's 2 bytes fit inline, padded to 4. "Canon\0" (6 bytes) goes to
            // offset 62 and "Canon EOS 600D\0" to 68, and the date follows at 83.
            if (e.value.size() <= 4) {
                tiff.append(e.value.leftJustified(4, '\0'));
            } else {
                u32(tiff, dataAt + quint32(data.size()));
                data.append(e.value);
            }
        }
        // A next-IFD offset of 0 ends the chain after this single directory.
        u32(tiff, 0);
        tiff.append(data);
        QByteArray segment("\xFF\xE1", 2);
        // The length field counts itself (2) and "Exif\0\0" (6). For the Canon example the TIFF is
        // 62 + 6 + 15 + 20 = 103 bytes, so the length is 111 and the whole segment is 113 bytes.
        u16(segment, quint16(tiff.size() + 6 + 2));
        segment.append("Exif\0\0", 6);
        segment.append(tiff);
        return segment;
    }
    // The header segments of a JPEG up to its first scan, each whole, read here
    // independently of the program's parser.
    static QList<QByteArray> headerSegments(const QByteArray &jpeg)
    {
        QList<QByteArray> out;
        // Position 2 skips the start-of-image marker.
        qsizetype pos = 2;
        // The loop needs a marker and its length, and it ends at the first byte that is not 0xFF.
        // Stray bytes between segments therefore end the list.
        while (pos + 4 <= jpeg.size() && quint8(jpeg.at(pos)) == 0xFF) {
            const quint8 marker = quint8(jpeg.at(pos + 1));
            // After start-of-scan comes entropy-coded data, not segments.
            if (marker == 0xDA)
                break;
            const int length = (quint8(jpeg.at(pos + 2)) << 8) | quint8(jpeg.at(pos + 3));
            // Each segment is kept whole: its 2 marker bytes plus the length, which counts the
            // length field itself.
            out.append(jpeg.mid(pos, 2 + length));
            pos += 2 + length;
        }
        return out;
    }
    static bool isExif(const QByteArray &segment)
    {
        // APP1 with the EXIF identifier at offset 4, just after the marker and the length field.
        return quint8(segment.at(1)) == 0xE1 && segment.mid(4, 6) == QByteArray("Exif\0\0", 6);
    }
    static bool isIcc(const QByteArray &segment)
    {
        // APP2 with the 12-byte ICC identifier, NUL included.
        return quint8(segment.at(1)) == 0xE2 && segment.mid(4, 12) == QByteArray("ICC_PROFILE\0", 12);
    }
    // What Qt's own writer makes of the source's pixels at quality 80.
    static QByteArray plainCopy(const QByteArray &source)
    {
        QBuffer in;
        in.setData(source);
        in.open(QIODevice::ReadOnly);
        QImageReader reader(&in);
        // Auto-transform is off so the stored pixels are re-encoded unturned. The copy is expected
        // to keep them that way and leave the turn to its EXIF.
        reader.setAutoTransform(false);
        return vlTestJpeg::encode(reader.read(), 80);
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList tempFiles()
    {
        // Hidden and system entries are listed too, so no leftover file escapes the emptiness
        // checks.
        return QDir(QStringLiteral("TempImages")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = work->filePath(name);
        // An empty path on failure makes the later file checks fail instead of testing nothing.
        return vlTestJpeg::write(path, bytes) ? path : QString();
    }
    // Runs the preparation on the calling thread and waits for its signal.
    static bool prepare(vlFileNode &node)
    {
        // The spy is attached before the call because the signal may come during prepareUpload
        // itself. count() covers that case, and wait() covers a later, queued emission.
        QSignalSpy spy(&node, &vlFileNode::sig_preUploadComplete);
        node.prepareUpload();
        return spy.count() == 1 || spy.wait();
    }

    std::unique_ptr<vlTestWorkDir> work;
};

void tst_uploadPreparation::sizeBoundary_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("copied");
    // The limit is exactly 1048576 bytes, and only a file strictly larger than that is re-encoded.
    QTest::newRow("exactly 1 MiB is sent as it is") << qint64(1048576) << false;
    QTest::newRow("one byte more is re-encoded") << qint64(1048577) << true;
}

void tst_uploadPreparation::sizeBoundary()
{
    QFETCH(qint64, size);
    QFETCH(bool, copied);
    // A noisy picture a little under 1 MiB, padded after its end to the size.
    QByteArray source = vlTestJpeg::encode(noise(760, 540, 7), 100);
    // This bound keeps the padding below non-negative and puts the picture itself clearly under
    // the limit, so only the padding decides the outcome.
    QVERIFY2(source.size() < 1048576 && source.size() > 700000, qPrintable(QString::number(source.size())));
    const QByteArray picture = source;
    // Zero bytes are appended after the picture's end. Both rows hold the same pixels and differ
    // only in file size.
    source.append(QByteArray(size - source.size(), '\0'));
    const QString path = writeFile(QStringLiteral("photos/trip.jpg"), source);
    QCOMPARE(QFileInfo(path).size(), size);

    vlFileNode node;
    node.setFile(QFileInfo(path));
    QVERIFY(prepare(node));
    // sourcePath and photoName follow the original file whether or not a copy was made.
    QCOMPARE(node.sourcePath(), path);
    QCOMPARE(node.photoName(), QStringLiteral("trip"));
    if (!copied) {
        QCOMPARE(node.absoluteFilePath(), path);
        QVERIFY(tempFiles().isEmpty());
        return;
    }
    // Exactly one copy was written, and the node now points at it.
    QCOMPARE(tempFiles().size(), 1);
    const QString copy = QDir(QStringLiteral("TempImages")).absoluteFilePath(tempFiles().at(0));
    QCOMPARE(node.absoluteFilePath(), copy);
    QVERIFY(node.fileName().endsWith(QLatin1String(".jpg")));
    // Exactly Qt's quality-80 encoding of the same pixels, same size.
    QCOMPARE(readAll(copy), plainCopy(picture));
    QCOMPARE(QImageReader(copy).size(), QSize(760, 540));
    // fileSize reports the copy's size, not the padded source's.
    QCOMPARE(node.fileSize(), QFileInfo(copy).size());
}

void tst_uploadPreparation::sameNameFromTwoFolders()
{
    const QByteArray first = bigJpeg(1), second = bigJpeg(2);
    QVERIFY(first.size() > 1048576 && second.size() > 1048576);
    const QString a = writeFile(QStringLiteral("a/IMG_0001.JPG"), first);
    const QString b = writeFile(QStringLiteral("b/IMG_0001.JPG"), second);

    vlImageThreads threads;
    vlFileNode nodeA, nodeB;
    // Both nodes share one vlImageThreads, whose saver prepares the nodes given to setNodes.
    for (vlFileNode *n : {&nodeA, &nodeB})
        n->setImageThreads(&threads);
    nodeA.setFile(QFileInfo(a));
    nodeB.setFile(QFileInfo(b));
    QSignalSpy spyA(&nodeA, &vlFileNode::sig_preUploadComplete);
    QSignalSpy spyB(&nodeB, &vlFileNode::sig_preUploadComplete);
    threads.saver()->setNodes({&nodeA, &nodeB});
    // The order in which the two finish is not fixed, so only the total is awaited.
    QTRY_COMPARE(spyA.count() + spyB.count(), 2);

    QVERIFY(nodeA.absoluteFilePath() != nodeB.absoluteFilePath());
    QCOMPARE(tempFiles().size(), 2);
    // A copy is named after the photo, then an underscore and eight hex digits, so equal names
    // from two folders get two files.
    const QRegularExpression copyName(QStringLiteral("^IMG_0001_[0-9a-f]{8}\\.jpg$"));
    QVERIFY2(copyName.match(nodeA.fileName()).hasMatch(), qPrintable(nodeA.fileName()));
    QVERIFY2(copyName.match(nodeB.fileName()).hasMatch(), qPrintable(nodeB.fileName()));
    // Each copy holds its own photo's picture.
    QCOMPARE(readAll(nodeA.absoluteFilePath()), plainCopy(first));
    QCOMPARE(readAll(nodeB.absoluteFilePath()), plainCopy(second));
    QCOMPARE(nodeA.photoName(), QStringLiteral("IMG_0001"));
    QCOMPARE(nodeB.photoName(), QStringLiteral("IMG_0001"));
    QCOMPARE(nodeA.sourcePath(), a);
    QCOMPARE(nodeB.sourcePath(), b);
}

void tst_uploadPreparation::exifCarriedIntoCopy_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("transformation");
    // The pixels are stored unturned, so Qt's reported transformation shows that the EXIF
    // orientation reached the copy: 6 becomes Rotate90 and 8 becomes Rotate270.
    QTest::newRow("upright") << 1 << int(QImageIOHandler::TransformationNone);
    QTest::newRow("phone held upright (6)") << 6 << int(QImageIOHandler::TransformationRotate90);
    QTest::newRow("turned the other way (8)") << 8 << int(QImageIOHandler::TransformationRotate270);
}

void tst_uploadPreparation::exifCarriedIntoCopy()
{
    QFETCH(int, orientation);
    QFETCH(int, transformation);
    const QByteArray exif
        = exifSegment("Canon", "Canon EOS 600D", quint16(orientation), "2013:05:17 09:41:12");
    const QByteArray plain = bigJpeg(3);
    const QString path = writeFile(QStringLiteral("phone.jpg"), vlTestJpeg::withSegment(plain, exif));

    vlFileNode node;
    node.setFile(QFileInfo(path));
    QVERIFY(prepare(node));
    const QString copy = node.absoluteFilePath();
    QVERIFY(copy != path);

    // The segment byte for byte, once, right after the start of the image, in
    // front of the encoder's own output; the pixels are not turned.
    const QByteArray bytes = readAll(copy);
    QCOMPARE(bytes.mid(2, exif.size()), exif);
    const QByteArray expected = plainCopy(plain);
    // The whole copy is the start-of-image marker, the source's EXIF segment, then the rest of
    // Qt's quality-80 encoding, with nothing added or reordered.
    QCOMPARE(bytes, expected.left(2) + exif + expected.mid(2));
    int exifCount = 0;
    for (const QByteArray &s : headerSegments(bytes))
        exifCount += isExif(s) ? 1 : 0;
    QCOMPARE(exifCount, 1);

    // Read back by the program's decoder and by Qt's orientation handling.
    QString make, model, date;
    QSize size;
    QVERIFY(!decodeImage(copy, 244, 244, &size, &make, &model, &date).isNull());
    QCOMPARE(make, QStringLiteral("Canon"));
    QCOMPARE(model, QStringLiteral("Canon EOS 600D"));
    QCOMPARE(date, QStringLiteral("2013:05:17 09:41:12"));
    // The size reported here is the stored 1000 x 700 even for orientations 6 and 8.
    QCOMPARE(size, QSize(1000, 700));
    QImageReader reader(copy);
    QCOMPARE(int(reader.transformation()), transformation);
}

void tst_uploadPreparation::iccProfileCarriedOnce()
{
    const QByteArray exif = exifSegment("Nikon", "D750", 1, "2015:01:02 03:04:05");
    const QByteArray source = vlTestJpeg::withSegment(bigJpeg(4, QColorSpace(QColorSpace::AdobeRgb)), exif);
    QList<QByteArray> sourceIcc;
    for (const QByteArray &s : headerSegments(source)) {
        if (isIcc(s))
            sourceIcc.append(s);
    }
    // The source carries exactly one profile segment, so equal lists below mean the copy has that
    // one segment and no second copy from the encoder.
    QCOMPARE(sourceIcc.size(), 1);
    const QString path = writeFile(QStringLiteral("adobe.jpg"), source);

    vlFileNode node;
    node.setFile(QFileInfo(path));
    QVERIFY(prepare(node));
    QVERIFY(node.absoluteFilePath() != path);
    const QByteArray bytes = readAll(node.absoluteFilePath());
    QList<QByteArray> copyIcc;
    for (const QByteArray &s : headerSegments(bytes)) {
        if (isIcc(s))
            copyIcc.append(s);
    }
    QCOMPARE(copyIcc, sourceIcc);
    // The EXIF segment comes first, then the profile, both right after the start-of-image marker.
    QCOMPARE(bytes.mid(2, exif.size() + sourceIcc.at(0).size()), exif + sourceIcc.at(0));
    QCOMPARE(QImageReader(node.absoluteFilePath()).read().colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
}

void tst_uploadPreparation::damagedHeaderGivesPlainCopy_data()
{
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<QByteArray>("carried");
    QTest::addColumn<bool>("decoderWarns");
    const QByteArray exif = exifSegment("Sony", "A7", 6, "2020:02:02 02:02:02");
    // An APP2 segment of length 0x14 (2 + 12 + 2 + 4 = 20 bytes) marked as piece 1 of 2. Because
    // piece 2 never comes, the profile is dropped while the EXIF is still carried.
    QByteArray halfProfile("\xFF\xE2\x00\x14"
                           "ICC_PROFILE\0\x01\x02"
                           "abcd",
                           22);
    QTest::newRow("profile missing its second piece") << (exif + halfProfile) << exif << false;
    // The JPEG decoder skips stray bytes between segments; the header is not
    // trusted for carrying anything then.
    QTest::newRow("stray bytes between segments") << (exif + QByteArray("stray")) << QByteArray() << true;
}

void tst_uploadPreparation::damagedHeaderGivesPlainCopy()
{
    QFETCH(QByteArray, inserted);
    QFETCH(QByteArray, carried);
    QFETCH(bool, decoderWarns);
    // The JPEG reader's warning about the stray bytes is expected in this row only.
    if (decoderWarns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("extraneous bytes")));
    const QByteArray plain = bigJpeg(5);
    const QString path = writeFile(QStringLiteral("odd.jpg"), vlTestJpeg::withSegment(plain, inserted));
    vlFileNode node;
    node.setFile(QFileInfo(path));
    QVERIFY(prepare(node));
    QVERIFY(node.absoluteFilePath() != path);
    const QByteArray expected = plainCopy(plain);
    QCOMPARE(readAll(node.absoluteFilePath()), expected.left(2) + carried + expected.mid(2));
}

void tst_uploadPreparation::unreadableFileStaysAsItIs()
{
    // The file is above the size limit but is no picture. It cannot be re-encoded, so the node
    // keeps the original and no temporary file remains.
    const QString path = writeFile(QStringLiteral("broken.jpg"), QByteArray(1048577 + 100, 'x'));
    vlFileNode node;
    node.setFile(QFileInfo(path));
    QVERIFY(prepare(node));
    QCOMPARE(node.absoluteFilePath(), path);
    QVERIFY(tempFiles().isEmpty());
}

void tst_uploadPreparation::copyIsNotEncodedAgain()
{
    // Large enough that even the copy is above 1 MiB.
    const QString path = writeFile(QStringLiteral("again.jpg"), bigJpeg(6, {}, QSize(1800, 1200)));
    vlFileNode node;
    node.setFile(QFileInfo(path));
    QVERIFY(prepare(node));
    const QString copy = node.absoluteFilePath();
    QVERIFY(copy != path);
    QVERIFY(QFileInfo(copy).size() > 1048576); // big enough to be re-encoded, were it not the copy
    const QByteArray bytes = readAll(copy);

    // A second run (after a failed upload) sends the same copy.
    QVERIFY(prepare(node));
    // The second run reuses the copy unchanged and writes no new file.
    QCOMPARE(node.absoluteFilePath(), copy);
    QCOMPARE(readAll(copy), bytes);
    QCOMPARE(tempFiles().size(), 1);

    // A file put in its place (an edited copy) is prepared afresh.
    const QString edited = writeFile(QStringLiteral("TempImages/again_edit.jpg"), bigJpeg(7));
    node.setFile(QFileInfo(edited));
    QVERIFY(prepare(node));
    QVERIFY(node.absoluteFilePath() != edited && node.absoluteFilePath() != copy);
    // Three files: the first copy, the edit, and the edit's own copy. sourcePath still names the
    // original photo.
    QCOMPARE(tempFiles().size(), 3);
    QCOMPARE(node.sourcePath(), path);
}

void tst_uploadPreparation::photoNameStaysTheUsersName()
{
    const QString path = writeFile(QStringLiteral("Summer.Trip.JPG"), bigJpeg(8));
    vlFileNode node;
    node.setFile(QFileInfo(path));
    QCOMPARE(node.displayName(), QStringLiteral("Summer.Trip.JPG"));
    QVERIFY(prepare(node));
    QVERIFY(node.fileName() != QLatin1String("Summer.Trip.JPG"));
    // Only the last suffix is dropped: "Summer.Trip.JPG" gives "Summer.Trip".
    QCOMPARE(node.photoName(), QStringLiteral("Summer.Trip"));

    // Another file (an edit) keeps the name; the editor may give its own.
    node.setFile(QFileInfo(work->filePath(QStringLiteral("TempImages/x_12345678.jpg"))));
    QCOMPARE(node.photoName(), QStringLiteral("Summer.Trip"));
    node.setDisplayName(QStringLiteral("Summer edited.jpg"));
    // A display name replaces the photo name, minus its suffix, while the file name stays the
    // file's own.
    QCOMPARE(node.photoName(), QStringLiteral("Summer edited"));
    QCOMPARE(node.fileName(), QStringLiteral("x_12345678.jpg"));

    // A display name given before the first file stays.
    vlFileNode named;
    named.setDisplayName(QStringLiteral("Given"));
    named.setFile(QFileInfo(path));
    // A display name set before the first file is not overwritten by that file's name.
    QCOMPARE(named.photoName(), QStringLiteral("Given"));
}

void tst_uploadPreparation::cancelledPreparationWritesNothing()
{
    const QString path = writeFile(QStringLiteral("stop.jpg"), bigJpeg(9));
    vlFileNode node;
    node.setFile(QFileInfo(path));
    QSignalSpy spy(&node, &vlFileNode::sig_preUploadComplete);
    // The flag is already set, so the preparation must stop without a signal or a file.
    std::atomic_bool cancel {true};
    node.prepareUpload(&cancel);
    // Anything the preparation posted would arrive before this.
    bool drained = false;
    QMetaObject::invokeMethod(
        &node, [&drained] { drained = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(drained);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(node.absoluteFilePath(), path);
    QVERIFY(tempFiles().isEmpty());
}

void tst_uploadPreparation::failedWriteLeavesFileAsItWas()
{
    // A plain file where the folder belongs: no copy can be created there.
    QVERIFY(QDir(QStringLiteral("TempImages")).removeRecursively());
    // A plain file named TempImages blocks the folder, so no copy can be created.
    QVERIFY(vlTestJpeg::write(QStringLiteral("TempImages"), "not a folder"));
    const QString path = writeFile(QStringLiteral("keep.jpg"), bigJpeg(10));
    vlFileNode node;
    node.setFile(QFileInfo(path));
    QVERIFY(prepare(node));
    QCOMPARE(node.absoluteFilePath(), path);
    // The blocking file is left untouched by the failed attempt.
    QCOMPARE(readAll(QStringLiteral("TempImages")), QByteArray("not a folder"));
}

void tst_uploadPreparation::copiesGoAtCleanUp()
{
    QList<std::shared_ptr<vlFileNode>> nodes;
    // One name starts with a dot, which the Hidden filter in tempFiles() still counts.
    for (const QString &name : {QStringLiteral("one.JPG"), QStringLiteral(".hidden.jpeg")}) {
        auto node = std::make_shared<vlFileNode>();
        node->setFile(QFileInfo(writeFile(name, bigJpeg(11))));
        QVERIFY(prepare(*node));
        QVERIFY(node->absoluteFilePath().startsWith(QDir(QStringLiteral("TempImages")).absolutePath()));
        nodes.append(node);
    }
    QCOMPARE(tempFiles().size(), 2);
    // cleanUp returns how many copies it removed. The nodes are still alive in the list when it
    // runs.
    QCOMPARE(vlTempImages::cleanUp(), 2);
    QVERIFY(tempFiles().isEmpty());
}

void tst_uploadPreparation::copyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    // The pattern is a regular expression for the part before "_" and the hex suffix. The
    // extension is dropped, dots are escaped, a leading dot is removed, an empty base becomes
    // "photo", and long names are cut to 32 characters.
    QTest::newRow("camera name") << "IMG_0001.JPG"
                                 << "IMG_0001";
    QTest::newRow("two dots") << "a.b.jpeg"
                              << "a\\.b";
    QTest::newRow("no extension") << "noext"
                                  << "noext";
    QTest::newRow("hidden file") << ".hidden.jpg"
                                 << "hidden";
    QTest::newRow("nothing but an extension") << ".jpg"
                                              << "photo";
    QTest::newRow("chinese") << "照片.jpg"
                             << "照片";
    // 200 copies of one CJK character are cut to 32. At 3 UTF-8 bytes each that is 96 bytes, plus
    // 13 for "_", eight hex digits and ".jpg", giving 109, which is below the 128 checked at 1036.
    QTest::newRow("long name cut") << QString(200, QChar(0x6587)) + QStringLiteral(".jpg")
                                   << QString(32, QChar(0x6587));
}

void tst_uploadPreparation::copyNames()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFile file;
    // On success the file is created and left open for writing.
    QVERIFY(vlUploadCopy::createTempFile(name, &file));
    QVERIFY(file.isOpen());
    const QFileInfo info(file.fileName());
    QCOMPARE(info.absolutePath(), QDir(QStringLiteral("TempImages")).absolutePath());
    const QRegularExpression re(QStringLiteral("^") + pattern + QStringLiteral("_[0-9a-f]{8}\\.jpg$"));
    QVERIFY2(re.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
    QVERIFY(info.fileName().toUtf8().size() < 128);
    QCOMPARE(file.write("x"), qint64(1));
    file.close();
    // Removing the single file leaves TempImages empty for the next row.
    QCOMPARE(vlTempImages::cleanUp(), 1);
}

void tst_uploadPreparation::copyNamesAreExclusiveAcrossThreads()
{
    // 8 threads each create 25 copies under the same name, 200 in all. Every creation must succeed
    // and every name must be distinct, and all 200 files must exist.
    constexpr int kThreads = 8, kEach = 25;
    std::vector<QStringList> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread appends only to its own names[t], so the lists need no locking.
        threads.emplace_back([&names, t] {
            for (int i = 0; i < kEach; ++i) {
                QFile file;
                // The QFile closes when it goes out of scope, but the created file stays on disk
                // for the count at 1065.
                if (vlUploadCopy::createTempFile(QStringLiteral("IMG_0001.JPG"), &file))
                    names[size_t(t)].append(file.fileName());
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QSet<QString> distinct;
    for (const QStringList &list : names) {
        QCOMPARE(list.size(), kEach);
        for (const QString &n : list)
            distinct.insert(n);
    }
    QCOMPARE(distinct.size(), kThreads * kEach);
    QCOMPARE(tempFiles().size(), kThreads * kEach);
}

void tst_uploadPreparation::copyOutcomes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("outcome");
    const QByteArray photo = vlTestJpeg::jpeg(320, 240, 90, 5);
    QTest::newRow("made") << photo << QString() << false << int(vlUploadCopy::Outcome::Made);
    // Both this row and the empty file give Unreadable rather than a copy.
    QTest::newRow("not a picture") << QByteArray(4096, 'x') << QString() << false
                                   << int(vlUploadCopy::Outcome::Unreadable);
    QTest::newRow("empty file") << QByteArray() << QString() << false
                                << int(vlUploadCopy::Outcome::Unreadable);
    QTest::newRow("folder cannot be made")
        << photo << QStringLiteral("file") << false << int(vlUploadCopy::Outcome::NotWritten);
    QTest::newRow("cancelled") << photo << QString() << true << int(vlUploadCopy::Outcome::Cancelled);
}

// The copy on its own: its path, or a failure that says what happened, and
// never a file left behind when it failed.
void tst_uploadPreparation::copyOutcomes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, obstacle);
    QFETCH(bool, cancel);
    QFETCH(int, outcome);
    const QString source = work->filePath(QStringLiteral("photos/source.jpg"));
    QVERIFY(vlTestJpeg::write(source, bytes));
    if (obstacle == QLatin1String("file")) {
        // "TempImages" is a file: no copy can be made in it.
        QDir(QStringLiteral("TempImages")).removeRecursively();
        QVERIFY(vlTestJpeg::write(QStringLiteral("TempImages"), "not a folder"));
    }
    // The stop flag is set before the call, so make sees the cancellation from the start.
    const std::atomic_bool stop {cancel};
    // make is called on a small 320 x 240 JPEG and still makes a copy, because no size limit
    // applies at this level.
    const vlUploadCopy::Result result = vlUploadCopy::make(source, &stop);
    QCOMPARE(int(result.outcome), outcome);
    if (result.outcome == vlUploadCopy::Outcome::Made) {
        QCOMPARE(QFileInfo(result.path).absolutePath(), QDir(QStringLiteral("TempImages")).absolutePath());
        QCOMPARE(QImageReader(result.path).size(), QSize(320, 240));
    } else {
        QVERIFY(result.path.isEmpty());
        // With the obstacle, TempImages is a file and not a folder, so its entries are not
        // checked.
        if (obstacle.isEmpty())
            QVERIFY(tempFiles().isEmpty());
    }
}

QTEST_MAIN(tst_uploadPreparation)
#include "tst_uploadPreparation.moc"
