/*
 * Tests the photo information window against photo records built from files written into the
 * test's own working folder. Each data case writes bytes to disk, points a vlFileNode at them, and
 * may call loadThumbnail so the header values are read. It then hands the node to vlPhotoInfo
 * through setPhoto and reads back the named labels. Other cases check the window's painted size
 * and colours, its opening as a modal dialog from a list item's info button, that file and camera
 * texts are shown literally, and how the location line follows the share-location upload setting.
 */
#include "app/vlUploadSettings.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "support/vlMarkupProbe.h"
#include "support/vlTestGeoTags.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestPhotoFormats.h"
#include "support/vlTestWorkDir.h"
#include "viewer/vlPhotoInfo.h"
#include "viewer/vlPhotoViewers.h"
#include "widgets/vlPushButton.h"

#include "widgets/vlTitleBar.h"
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include <memory>

class tst_vlPhotoInfo : public QObject
{
    Q_OBJECT

private slots:
    // Each test function gets a new working folder, and cleanup removes it again, so files written
    // by one case never show up in another.
    void init() { work = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { work.reset(); }

    void texts_data();
    void texts();
    void painting();
    void openedFromInfoButton();
    void markupInFileTextsShownAsText();
    void location_data();
    void location();

private:
    // Owns the working folder of the running test; it is null between tests.
    std::unique_ptr<vlTestWorkDir> work;
};

void tst_vlPhotoInfo::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QStringList>("expected"); // name, size, date, model, company

    const QByteArray camera = vlTestJpeg::jpegWithExif(
        640, 480,
        {QStringLiteral("Canon"), QStringLiteral("Canon EOS 550D"), QStringLiteral("2011:05:01 12:30:45")});
    // The name label shows the extension as jpg whatever the file had: holiday.JPEG is shown as
    // holiday.jpg, and text.jpeg below as text.jpg.
    QTest::newRow("camera photo") << "holiday.JPEG" << camera << true
                                  << QStringList {"holiday.jpg", "640x480pix", "2011:05:01 12:30:45",
                                                  "Canon EOS 550D", "Canon"};
    QTest::newRow("no EXIF") << "plain.jpg" << vlTestJpeg::jpeg(300, 200) << true
                             << QStringList {"plain.jpg", "300x200pix", "", "", ""};
    // These are the same EXIF bytes as the first row, but loadThumbnail is skipped. The header is
    // therefore never read, the size shows as -1x-1 and the camera texts stay empty.
    QTest::newRow("not decoded yet") << "later.jpg" << camera << false
                                     << QStringList {"later.jpg", "-1x-1pix", "", "", ""};
    // Bytes that are no picture at all still go through loadThumbnail. The row pins the size and
    // the empty camera texts that the window shows for such a file.
    QTest::newRow("undecodable") << "text.jpeg" << QByteArray("no picture here") << true
                                 << QStringList {"text.jpg", "1920x1080pix", "", "", ""};
}

void tst_vlPhotoInfo::texts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decoded);
    QFETCH(QStringList, expected);
    // The photo goes into an album sub-folder, so the path label can be checked against that
    // folder rather than the working folder itself.
    const QString path = work->filePath(QStringLiteral("album/") + name);
    vlTestJpeg::write(path, bytes);
    vlFileNode node;
    node.setFile(QFileInfo(path));
    // Only loadThumbnail reads the dimensions and EXIF texts into the node; without it the labels
    // keep the unread values of the "not decoded yet" row.
    if (decoded)
        node.loadThumbnail();

    vlPhotoInfo info;
    info.setPhoto(&node);
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblName"))->text(), expected.at(0));
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblSize"))->text(), expected.at(1));
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblDate"))->text(), expected.at(2));
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblModel"))->text(), expected.at(3));
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblCompany"))->text(), expected.at(4));
    // The file size label shows the raw byte count of what was written; for example, "no picture
    // here" gives 15.
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblPhotoSize"))->text(), QString::number(bytes.size()));
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblPath"))->text(),
             work->filePath(QStringLiteral("album")));
    // The fixed captions and the title bar text come from the window's own layout and do not
    // depend on the photo.
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Name:"));
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("label_6"))->text(), QStringLiteral("company:"));
    QCOMPARE(info.findChild<vlTitleBar *>(QStringLiteral("widget"))->title(), QStringLiteral("photo info"));
}

void tst_vlPhotoInfo::painting()
{
    vlPhotoInfo info;
    // The window has to be shown and exposed before grab paints it at its real size and with its
    // styling.
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    QCOMPARE(info.size(), QSize(498, 278));
    QCOMPARE(info.findChild<vlPushButton *>(QStringLiteral("pushButton"))->size(), QSize(85, 25));
    // The grab is converted to RGB32 so that pixelColor compares opaque colours whatever format
    // the grab used.
    const QImage shot = info.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int h = shot.height();
    // Light panel below the title bar, blue band at the bottom behind the button row.
    QCOMPARE(shot.pixelColor(3, 40), QColor(235, 240, 247));
    QCOMPARE(shot.pixelColor(3, h - 40), QColor(235, 240, 247));
    // The sample at h - 40 is still in the light panel and the one at h - 34 is already in the
    // blue band. The band's top edge therefore lies between 34 and 40 pixels from the bottom.
    QCOMPARE(shot.pixelColor(3, h - 34), QColor(164, 221, 248));
    QCOMPARE(shot.pixelColor(0, h - 1), QColor(164, 221, 248));
    QCOMPARE(shot.pixelColor(shot.width() - 1, h - 20), QColor(164, 221, 248));
}

void tst_vlPhotoInfo::openedFromInfoButton()
{
    // Moves the pointer far away before any window opens, so no widget starts out under it.
    QCursor::setPos(3000, 3000);
    const QString path = work->filePath(QStringLiteral("trip.jpg"));
    vlTestJpeg::write(path, vlTestJpeg::jpegWithExif(800, 600, {QStringLiteral("FUJIFILM"), {}, {}}));
    vlFileList list;
    vlPhotoViewers::serve(&list);
    list.show();
    list.addFiles({QFileInfo(path)}, false);
    vlFileNode *node = list.node(0);
    // The thumbnail and header are read asynchronously, so QTRY_COMPARE polls until the node
    // reports the photo's 800-pixel width; only then is the window opened on a record that has
    // been read.
    QTRY_COMPARE(node->width(), 800);

    QString shownName, shownCompany;
    QTimer driver;
    // The info window runs modally, so the Clicked emitted below returns only after the window
    // closes. This timer fires every 5 ms inside that modal loop, copies the two labels, then
    // presses the window's pushButton to close it.
    connect(&driver, &QTimer::timeout, this, [&] {
        if (auto *info = qobject_cast<vlPhotoInfo *>(QApplication::activeModalWidget())) {
            shownName = info->findChild<QLabel *>(QStringLiteral("lblName"))->text();
            shownCompany = info->findChild<QLabel *>(QStringLiteral("lblCompany"))->text();
            emit info->findChild<vlPushButton *>(QStringLiteral("pushButton"))->Clicked();
        }
    });
    driver.start(5);
    // This call blocks until the timer has closed the info window; by then shownName and
    // shownCompany hold what the window displayed.
    emit node->widget()->infoButton()->Clicked();
    QCOMPARE(shownName, QStringLiteral("trip.jpg"));
    QCOMPARE(shownCompany, QStringLiteral("FUJIFILM"));
}

// Camera texts and the file's name and folder are shown as they are: markup in
// them is neither rendered nor followed to a file on the disk.
void tst_vlPhotoInfo::markupInFileTextsShownAsText()
{
    // The probe text serves as folder name, file name and all three EXIF texts, so every value
    // label receives it from a different source.
    const QString probe = vlMarkupProbe::text();
    // A real picture is saved as probe.png in the working folder, so markup that refers to a file
    // there would find one to show.
    QImage(300, 300, QImage::Format_RGB32).save(work->filePath(QStringLiteral("probe.png")));
    const QString path = work->filePath(probe + QStringLiteral("/") + probe + QStringLiteral(".jpg"));
    QVERIFY(vlTestJpeg::write(path, vlTestJpeg::jpegWithExif(64, 48, {probe, probe, probe})));
    vlFileNode node;
    node.setFile(QFileInfo(path));
    node.loadThumbnail();
    // Confirms that the EXIF make arrived unchanged from the file before the window is checked.
    QCOMPARE(node.make(), probe);

    vlPhotoInfo info;
    info.setPhoto(&node);
    info.show();
    // The window is exposed so that the labels have laid out and rendered their text before
    // shownLiterally inspects them.
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    const QList<QLabel *> values = {info.findChild<QLabel *>(QStringLiteral("lblName")),
                                    info.findChild<QLabel *>(QStringLiteral("lblDate")),
                                    info.findChild<QLabel *>(QStringLiteral("lblModel")),
                                    info.findChild<QLabel *>(QStringLiteral("lblCompany")),
                                    info.findChild<QLabel *>(QStringLiteral("lblPath"))};
    for (QLabel *label : values) {
        // Each label must hold the probe text and display it as plain characters; the label's
        // object name identifies the one that failed.
        QVERIFY2(label->text().contains(probe), qPrintable(label->objectName()));
        QVERIFY2(vlMarkupProbe::shownLiterally(label), qPrintable(label->objectName()));
    }
}

void tst_vlPhotoInfo::location_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("placed");
    const vlTestJpeg::Exif camera {QStringLiteral("Canon"), QStringLiteral("EOS"),
                                   QStringLiteral("2011:05:01 12:30:45")};
    const QByteArray jpeg = vlTestJpeg::jpeg(300, 200);
    // Three rows carry a place, each in a different way: GPS inside EXIF, a city only in XMP, and
    // EXIF with GPS inside a PNG. The last row has camera EXIF but no place, so it must show none.
    QTest::newRow("GPS in EXIF") << "gps.jpg"
                                 << vlTestJpeg::withSegment(jpeg, vlTestGeoTags::exifSegment(camera)) << true;
    QTest::newRow("city in XMP only")
        << "xmp.jpg" << vlTestJpeg::withSegment(jpeg, vlTestGeoTags::xmpSegment(true)) << true;
    QTest::newRow("PNG with GPS") << "shot.png"
                                  << vlTestPhotoFormats::png(vlTestJpeg::quarters(64, 48),
                                                             vlTestGeoTags::exifPayload(camera))
                                  << true;
    QTest::newRow("camera data without a place")
        << "plain.jpg" << vlTestJpeg::withSegment(jpeg, vlTestJpeg::exifSegment(camera)) << false;
}

// The information says whether the photo holds the place it was taken, and
// whether that goes up with it.
void tst_vlPhotoInfo::location()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, placed);
    const QString path = work->filePath(QStringLiteral("album/") + name);
    vlTestJpeg::write(path, bytes);
    vlFileNode node;
    node.setFile(QFileInfo(path));
    // The setting is written first, then a new window is built, so each pass shows only that
    // pass's value.
    for (const bool shared : {false, true}) {
        QVERIFY(vlUploadSettings::setShareLocation(shared));
        vlPhotoInfo info;
        info.setPhoto(&node);
        QCOMPARE(info.findChild<QLabel *>(QStringLiteral("label_8"))->text(), QStringLiteral("Location:"));
        // Without a place the label says none whatever the setting; with a place, the setting
        // chooses between shared and not shared.
        QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblLocation"))->text(),
                 !placed      ? QStringLiteral("none")
                     : shared ? QStringLiteral("yes, shared")
                              : QStringLiteral("yes, not shared"));
    }
}

QTEST_MAIN(tst_vlPhotoInfo)
#include "tst_vlPhotoInfo.moc"
