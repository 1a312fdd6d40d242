#include "imaging/vlImageDecoder.h"
#include "imaging/vlOrientation.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"

#include <QtTest>

#include <memory>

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

private:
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
}

void tst_vlOrientation::damagedTagsCountAsUpright()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, expected);
    QCOMPARE(vlOrientation::fromExif(payload), expected);
}

QTEST_MAIN(tst_vlOrientation)
#include "tst_vlOrientation.moc"
