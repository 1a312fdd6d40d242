#include "imaging/vlImageDecoder.h"
#include "imaging/vlJpegMetadata.h"
#include "imaging/vlOrientation.h"
#include "imaging/vlPhotoMetadata.h"
#include "imaging/vlUploadCopy.h"
#include "photos/_saveImageThread.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "photos/vlImageThreads.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestPhotoFormats.h"
#include "support/vlTestWorkDir.h"

#include <QImageReader>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// Photos stand upright by their EXIF orientation tag wherever they are shown:
// the decoders turn them (thumbnails and full size), while the pixel size read
// from the file stays the stored one. Files are made by the tests with the
// tag's own definition of where the stored rows and columns lie.
class tst_vlOrientation : public QObject
{
    Q_OBJECT

private slots:
    void init() { work = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { work.reset(); }

    void decodersStandUpright_data();
    void decodersStandUpright();
    void thumbnailsInTheListStandUpright();
    void damagedTagsCountAsUpright_data();
    void damagedTagsCountAsUpright();
    void tagOfTwoValuesIsUprightEverywhere_data();
    void tagOfTwoValuesIsUprightEverywhere();

private:
    // An EXIF payload whose only tag, the orientation, holds two values
    // (both those of `payload`'s one value): count 2 in the entry.
    static QByteArray twoValues(QByteArray payload)
    {
        constexpr int entry = 6 + 8 + 2; // "Exif\0\0", TIFF header, entry count
        payload[entry + 4] = 2;
        payload[entry + 10] = payload[entry + 8];
        return payload;
    }

    // Sensor-like noise: a picture that stays large (2.8 MB) as a JPEG.
    static QImage noise(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator rng(7);
        for (int y = 0; y < height; ++y)
            rng.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), width);
        return image.convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<vlTestWorkDir> work;
};

void tst_vlOrientation::decodersStandUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("bigEndian");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o << false;
    QTest::newRow("orientation 6, big-endian TIFF") << 6 << true;
    QTest::newRow("orientation 3, big-endian TIFF") << 3 << true;
    QTest::newRow("no tag") << 0 << false;
}

void tst_vlOrientation::decodersStandUpright()
{
    QFETCH(int, orientation);
    QFETCH(bool, bigEndian);
    const QImage upright = vlTestJpeg::quarters(400, 300);
    const QString path = work->filePath(QStringLiteral("photo.jpg"));
    QVERIFY(vlTestJpeg::write(path, vlTestJpeg::jpegWithOrientation(upright, orientation, bigEndian)));
    const QSize stored = orientation >= 5 ? QSize(300, 400) : QSize(400, 300);

    // Thumbnail: the box fits the upright picture; the size reported is the file's.
    QSize size;
    const QImage thumb = decodeImage(path, 244, 244, &size);
    QCOMPARE(thumb.size(), QSize(244, 183));
    QCOMPARE(thumb.format(), QImage::Format_ARGB32);
    QVERIFY(vlTestJpeg::showsQuartersUpright(thumb, thumb.rect()));
    QCOMPARE(size, stored);
    QCOMPARE(readImageSize(path), stored);

    // A box that fits the stored pixels but not the upright picture exactly.
    const QImage tall = decodeImage(path, 100, 400);
    QCOMPARE(tall.size(), QSize(100, 75));
    QVERIFY(vlTestJpeg::showsQuartersUpright(tall, tall.rect()));

    // Full size, as the editor gets it.
    const QImage full = decodeImageFullSize(path);
    QCOMPARE(full.size(), QSize(400, 300));
    QVERIFY(vlTestJpeg::showsQuartersUpright(full, full.rect()));
}

void tst_vlOrientation::thumbnailsInTheListStandUpright()
{
    QCursor::setPos(3000, 3000);
    vlFileList list;
    list.resize(700, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QFileInfoList files;
    for (int o = 1; o <= 8; ++o) {
        const QString path = work->filePath(QStringLiteral("o%1.jpg").arg(o));
        QVERIFY(vlTestJpeg::write(path, vlTestJpeg::jpegWithOrientation(vlTestJpeg::quarters(400, 300), o)));
        files.append(QFileInfo(path));
    }
    list.addFiles(files, false);
    QCOMPARE(list.count(), 8);
    for (int i = 0; i < 8; ++i) {
        vlFileNode *node = list.node(i);
        QTRY_VERIFY(!node->thumbnail().isNull());
        QTRY_VERIFY(node->widget()->isVisible() && node->widget()->size() == QSize(130, 150));
        // A landscape picture in the small-icon square: 124 x 93 at (3, 37).
        const QImage face = node->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(vlTestJpeg::showsQuartersUpright(face, QRect(3, 37, 124, 93)),
                 qPrintable(QStringLiteral("orientation %1").arg(i + 1)));
        // The photo's own size stays the stored one.
        QCOMPARE(node->width(), i + 1 >= 5 ? 300 : 400);
    }
}

void tst_vlOrientation::damagedTagsCountAsUpright_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("expected");
    const QByteArray good = vlTestJpeg::exifSegment({}, 6).mid(4); // without marker and length
    QTest::newRow("good") << good << 6;
    QTest::newRow("cut in its entry") << good.left(6 + 8 + 2 + 6) << 1;
    QTest::newRow("cut in the header") << good.left(9) << 1;
    QTest::newRow("no Exif header") << good.mid(6) << 1;
    QByteArray wrongType = good;
    wrongType[6 + 8 + 2 + 2] = 4; // LONG instead of SHORT
    QTest::newRow("wrong type") << wrongType << 1;
    QTest::newRow("value out of range") << vlTestJpeg::exifSegment({}, 9).mid(4) << 1;
    QByteArray farIfd = good;
    farIfd[6 + 4] = char(0xF0);
    farIfd[6 + 7] = char(0x7F);
    QTest::newRow("IFD far outside") << farIfd << 1;
    QTest::newRow("two values") << twoValues(good) << 1;
}

void tst_vlOrientation::damagedTagsCountAsUpright()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, expected);
    QCOMPARE(vlOrientation::fromExif(payload), expected);
}

void tst_vlOrientation::tagOfTwoValuesIsUprightEverywhere_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QImage stored = vlTestJpeg::quarters(400, 300);
    const QByteArray payload = twoValues(vlTestJpeg::exifSegment({}, 6).mid(4));
    QByteArray segment = vlTestJpeg::exifSegment({}, 6);
    segment.replace(4, payload.size(), payload);
    QTest::newRow("small JPEG, sent as it is")
        << u"small.jpg"_s << vlTestJpeg::withSegment(vlTestJpeg::encode(stored), segment);
    QTest::newRow("large JPEG, re-encoded")
        << u"large.jpg"_s << vlTestJpeg::withSegment(vlTestJpeg::encode(noise(1400, 1000), 100), segment);
    QTest::newRow("PNG, converted") << u"photo.png"_s << vlTestPhotoFormats::png(stored, payload);
}

// An orientation tag of two values is read as none: the picture is shown as
// stored, and what goes up says so in one value 1, whatever the path.
void tst_vlOrientation::tagOfTwoValuesIsUprightEverywhere()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QDir().mkpath(u"TempImages"_s);
    const QString path = work->filePath(name);
    QVERIFY(vlTestJpeg::write(path, bytes));
    const QSize stored = QImageReader(path).size();
    QVERIFY(stored.isValid());

    vlFileList list;
    list.addFiles({QFileInfo(path)}, false);
    vlFileNode *node = list.node(0);
    QTRY_VERIFY(!node->thumbnail().isNull());
    QCOMPARE(QSize(node->width(), node->height()), stored);
    QCOMPARE(node->thumbnail().width() > node->thumbnail().height(), stored.width() > stored.height());

    QSignalSpy prepared(node, &vlFileNode::sig_preUploadComplete);
    list.threads()->saver()->setNodes({node});
    QVERIFY(prepared.wait(60000));
    QVERIFY(node->absoluteFilePath() != path); // a copy goes up
    QCOMPARE(QFileInfo(path).size() > vlUploadCopy::ReencodeAbove, name == u"large.jpg"_s);
    QFile copy(node->absoluteFilePath());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QByteArray sent = copy.readAll();
    QCOMPARE(QImageReader(node->absoluteFilePath()).size(), stored);
    const QByteArray exif = vlPhotoMetadata::exifPayload(sent, vlPhotoFormats::Kind::Jpeg);
    QCOMPARE(vlOrientation::fromExif(exif), 1);
    // One value: nothing left for a reader to take otherwise.
    QVERIFY(!vlJpegMetadata::plainOrientation(&sent));
    QVERIFY(exif.contains(QByteArrayView("\x12\x01\x03\x00\x01\x00\x00\x00\x01\x00", 10)));
}

QTEST_MAIN(tst_vlOrientation)
#include "tst_vlOrientation.moc"
