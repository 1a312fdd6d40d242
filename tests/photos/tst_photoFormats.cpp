#include "editor/vlEditedCopy.h"
#include "imaging/vlHeifDecoder.h"
#include "imaging/vlImageDecoder.h"
#include "imaging/vlOrientation.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlPhotoMetadata.h"
#include "imaging/vlUploadCopy.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "photos/vlPhotoFiles.h"
#include "photos/vlSelectFiles.h"
#include "support/vlTestErrorLog.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestPhotoFormats.h"
#include "support/vlTestWorkDir.h"

#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// HEIC/HEIF, PNG, WebP and TIFF photos made at test time, through the same
// paths as JPEG ones: recognised by name and content in the selection dialog,
// drops and paste; shown upright with their camera texts; converted to a JPEG
// for the upload that keeps the date, stands upright with orientation 1, has
// no alpha and 8 bits per channel, and comes from a HEIC's primary picture.
class tst_photoFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(vlTestErrorLog::open()); }
    void init();
    void cleanup();

    void recognisedByNameAndContent();
    void av1BrandsAreNotOurs_data();
    void av1BrandsAreNotOurs();
    void shownUprightAndConverted_data();
    void shownUprightAndConverted();
    void heifThumbnailItemWhenBigEnough();
    void heifPrimaryOfSeveral();
    void heifDerivedPictures_data();
    void heifDerivedPictures();
    void alphaOverWhiteAndDeepChannels_data();
    void alphaOverWhiteAndDeepChannels();
    void colourProfileCarried_data();
    void colourProfileCarried();
    void preparationConvertsWhateverTheSize();
    void editedCopyIsJpegWithTheExif();

private:
    static const vlTestJpeg::Exif &camera()
    {
        static const vlTestJpeg::Exif exif {u"Apple"_s, u"iPhone 13"_s, u"2024:05:06 07:08:09"_s};
        return exif;
    }
    static QString write(const QString &path, const QByteArray &bytes)
    {
        return vlTestJpeg::write(path, bytes) ? QFileInfo(path).absoluteFilePath() : QString();
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The quantisation table segments of a JPEG: they follow from its quality.
    static QByteArray quantTables(const QByteArray &jpeg)
    {
        QByteArray tables;
        for (qsizetype at = jpeg.indexOf("\xFF\xDB"); at >= 0 && at + 4 <= jpeg.size();
             at = jpeg.indexOf("\xFF\xDB", at + 2)) {
            const int length = (quint8(jpeg[at + 2]) << 8) | quint8(jpeg[at + 3]);
            tables.append(jpeg.mid(at, 2 + length));
        }
        return tables;
    }
    // Half transparent red on the left, opaque deep blue-green on the right.
    static QImage halfTransparent(QImage::Format format)
    {
        QImage image(120, 80, format);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, x < 60 ? QColor(255, 0, 0, 0) : QColor(0, 128, 160));
        }
        return image;
    }

    std::unique_ptr<vlTestWorkDir> work;
};

void tst_photoFormats::init()
{
    work = std::make_unique<vlTestWorkDir>();
    QDir().mkpath(u"TempImages"_s);
}

void tst_photoFormats::cleanup()
{
    work.reset();
}

void tst_photoFormats::recognisedByNameAndContent()
{
    const QImage picture = vlTestJpeg::quarters(64, 48);
    const QByteArray heic = vlTestPhotoFormats::heic(picture, {});
    const QByteArray png = vlTestPhotoFormats::png(picture);
    QVERIFY(!heic.isEmpty());
    const QString folder = work->filePath(u"phone"_s);
    const QStringList photos = {
        write(folder + u"/a.HEIC"_s, heic),
        write(folder + u"/b.heif"_s, heic),
        write(folder + u"/c.Hif"_s, heic),
        write(folder + u"/d.PNG"_s, png),
        write(folder + u"/e.webp"_s, vlTestPhotoFormats::webp(picture)),
        write(folder + u"/f.tif"_s, vlTestPhotoFormats::tiff(picture)),
        write(folder + u"/g.TIFF"_s, vlTestPhotoFormats::tiff(picture)),
        write(folder + u"/h.jpg"_s, vlTestJpeg::encode(picture)),
        // By content alone: no suffix, and a suffix that is not a picture's.
        write(folder + u"/IMG_0042"_s, heic),
        write(folder + u"/screenshot.dat"_s, png),
        // By name alone: listed, and shown as unreadable.
        write(folder + u"/damaged.HEIF"_s, "not a picture"),
    };
    write(folder + u"/notes.txt"_s, "not a photo\n");
    // Raw files that start like a TIFF, beside the camera's JPEG of the shot.
    const QStringList raw = {write(folder + u"/DSC_0001.NEF"_s, vlTestPhotoFormats::tiff(picture)),
                             write(folder + u"/IMG_0002.dng"_s, vlTestPhotoFormats::tiff(picture)),
                             write(folder + u"/x.Cr2"_s, vlTestPhotoFormats::tiff(picture))};
    write(folder + u"/clip.mov"_s,
          QByteArray("\0\0\0\x18"
                     "ftypqt  ",
                     12)
              + QByteArray(100, 'x'));
    write(folder + u"/empty"_s, QByteArray());
    QVERIFY(QFile::link(photos.at(0), folder + u"/link.heic"_s));

    QCOMPARE(vlPhotoFormats::kindOfFile(photos.at(0)), vlPhotoFormats::Kind::Heif);
    QCOMPARE(vlPhotoFormats::kindOfFile(photos.at(3)), vlPhotoFormats::Kind::Png);
    QCOMPARE(vlPhotoFormats::kindOfFile(photos.at(4)), vlPhotoFormats::Kind::WebP);
    QCOMPARE(vlPhotoFormats::kindOfFile(photos.at(5)), vlPhotoFormats::Kind::Tiff);
    QCOMPARE(vlPhotoFormats::kindOfFile(folder + u"/clip.mov"_s), vlPhotoFormats::Kind::Unknown);

    // The viewers name a JPEG as ever, and another format by its own name.
    QCOMPARE(vlPhotoFormats::shownName(u"x.b.jpeg"_s), u"x.b.jpg"_s);
    QCOMPARE(vlPhotoFormats::shownName(u"IMG_0042"_s), u"IMG_0042.jpg"_s);
    QCOMPARE(vlPhotoFormats::shownName(u"IMG_0001.HEIC"_s), u"IMG_0001.HEIC"_s);
    QCOMPARE(vlPhotoFormats::shownName(u"scan.tiff"_s), u"scan.tiff"_s);

    // The selection dialog's folder view: photos only, no links.
    {
        vlSelectFiles dialog;
        dialog.slot_URLChanged(folder);
        auto *list = dialog.findChild<vlFileList *>(u"fileList"_s);
        QVERIFY(list);
        // The folder is listed on a thread of its own.
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), int(photos.size()), 10000);
        QStringList shown;
        for (int row = 0; row < list->count(); ++row)
            shown.append(list->node(row)->absoluteFilePath());
        shown.sort();
        QStringList expected = photos;
        expected.sort();
        QCOMPARE(shown, expected);
    }

    // A dropped or pasted folder, and dropped files one by one.
    QStringList collected = vlPhotoFiles::collect({QUrl::fromLocalFile(folder)});
    collected.removeAll(folder + u"/link.heic"_s); // a drop takes what the user points at
    collected.sort();
    QStringList expected = photos;
    expected.sort();
    QCOMPARE(collected, expected);
    QCOMPARE(vlPhotoFiles::collect({QUrl::fromLocalFile(folder + u"/IMG_0042"_s),
                                    QUrl::fromLocalFile(folder + u"/notes.txt"_s)}),
             QStringList({folder + u"/IMG_0042"_s}));
    for (const QString &file : raw) {
        QVERIFY(!vlPhotoFormats::isPhotoFile(QFileInfo(file)));
        QVERIFY(vlPhotoFiles::collect({QUrl::fromLocalFile(file)}).isEmpty());
    }

    vlFileList target;
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(photos.at(1)), QUrl::fromLocalFile(photos.at(5)),
                   QUrl::fromLocalFile(folder + u"/notes.txt"_s)});
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    target.pasteFromClipboard();
    QCOMPARE(target.count(), 2);
}

void tst_photoFormats::av1BrandsAreNotOurs_data()
{
    // The "ftyp" box: size, type, major brand, minor version, compatible brands.
    const auto ftyp = [](const char *major, const QList<const char *> &compatible) {
        QByteArray box = QByteArray("\0\0\0", 3) + char(16 + 4 * compatible.size()) + "ftyp" + major;
        box += QByteArray(4, '\0');
        for (const char *brand : compatible)
            box += brand;
        return box + QByteArray(64, '\0');
    };
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("ours");
    QTest::newRow("HEIC") << ftyp("heic", {"mif1", "heic"}) << true;
    QTest::newRow("image brand alone") << ftyp("mif1", {"mif1"}) << true;
    QTest::newRow("AVIF") << ftyp("avif", {"avif", "mif1", "miaf"}) << false;
    QTest::newRow("image brand, AV1 among the compatible ones") << ftyp("mif1", {"mif1", "avif"}) << false;
    QTest::newRow("AV1 sequence") << ftyp("avis", {"avis", "msf1"}) << false;
}

// AV1-coded files are not taken for HEIF: Debian's libheif would decode
// their pictures with an AV1 decoder whatever decoder it is told to use.
void tst_photoFormats::av1BrandsAreNotOurs()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, ours);
    QCOMPARE(vlPhotoFormats::kindOf(head) == vlPhotoFormats::Kind::Heif, ours);
    if (!ours) {
        // Not even the decoder takes them when called directly.
        const QString path = write(work->filePath(u"av1.heic"_s), head);
        QCOMPARE(vlHeifDecoder::readSize(path), QSize(0, 0));
        QVERIFY(vlHeifDecoder::decodeData(head, QSize(160, 120)).image.isNull());
    }
}

void tst_photoFormats::shownUprightAndConverted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("fileSize"); // the size the decoder reports for the file
    QTest::addColumn<QSize>("upright");

    const QImage upright = vlTestJpeg::quarters(400, 300);
    const QSize shown(400, 300);
    // A phone's HEIC: the sensor's pixels turned by HEIF's own rotation, and
    // the same turn noted in its EXIF block, which must not count twice.
    {
        vlTestPhotoFormats::Heic h;
        h.transform = 6;
        h.exifPayload = vlTestPhotoFormats::exifPayload(camera(), 6);
        QTest::newRow("HEIC turned by its own transform")
            << u"IMG_0001.HEIC"_s << vlTestPhotoFormats::heic(vlTestJpeg::storedForOrientation(upright, 6), h)
            << shown << shown;
    }
    {
        vlTestPhotoFormats::Heic h;
        h.transform = 2;
        h.exifPayload = vlTestPhotoFormats::exifPayload(camera(), 0);
        QTest::newRow("HEIF mirrored")
            << u"mirror.heif"_s << vlTestPhotoFormats::heic(vlTestJpeg::storedForOrientation(upright, 2), h)
            << shown << shown;
    }
    QTest::newRow("PNG with EXIF orientation 6")
        << u"shot.png"_s
        << vlTestPhotoFormats::png(vlTestJpeg::storedForOrientation(upright, 6),
                                   vlTestPhotoFormats::exifPayload(camera(), 6))
        << QSize(300, 400) << shown;
    QTest::newRow("WebP with EXIF orientation 8")
        << u"edit.webp"_s
        << vlTestPhotoFormats::webp(vlTestJpeg::storedForOrientation(upright, 8),
                                    vlTestPhotoFormats::exifPayload(camera(), 8))
        << QSize(300, 400) << shown;
    QTest::newRow("TIFF with orientation 3")
        << u"scan.tif"_s
        << vlTestPhotoFormats::tiff(vlTestJpeg::storedForOrientation(upright, 3), camera(), 3) << shown
        << shown;
}

void tst_photoFormats::shownUprightAndConverted()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, fileSize);
    QFETCH(QSize, upright);
    const QString path = write(work->filePath(name), bytes);
    QVERIFY(!path.isEmpty());

    // The list thumbnail, with the size and the camera texts.
    QSize size;
    QString make, model, dateTime;
    const QImage thumb = decodeImage(path, 244, 244, &size, &make, &model, &dateTime);
    QCOMPARE(size, fileSize);
    QCOMPARE(readImageSize(path), fileSize);
    QCOMPARE(thumb.size(), fitSize(244, 244, upright.width(), upright.height()));
    QCOMPARE(thumb.format(), QImage::Format_ARGB32);
    QVERIFY(vlTestJpeg::showsQuartersUpright(thumb, thumb.rect()));
    QCOMPARE(dateTime, camera().dateTime);
    QCOMPARE(model, camera().model);

    // The viewer's and the editor's full-size picture.
    const QImage full = decodeImageFullSize(path);
    QCOMPARE(full.size(), upright);
    QVERIFY(vlTestJpeg::showsQuartersUpright(full, full.rect()));

    // The JPEG that goes to the site.
    const vlUploadCopy::Result copy = vlUploadCopy::convert(path);
    QCOMPARE(copy.outcome, vlUploadCopy::Outcome::Made);
    QCOMPARE(copy.size, upright);
    QVERIFY(copy.path.endsWith(u".jpg"_s));
    const QByteArray jpeg = readAll(copy.path);
    QCOMPARE(vlPhotoFormats::kindOf(jpeg), vlPhotoFormats::Kind::Jpeg);
    QImageReader reader(copy.path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), upright);
    const QByteArray exif = vlPhotoMetadata::exifPayload(jpeg, vlPhotoFormats::Kind::Jpeg);
    QVERIFY(!exif.isEmpty());
    QCOMPARE(vlOrientation::fromExif(exif), 1);
    QVERIFY(exif.contains(camera().dateTime.toLatin1()));
    QString copyDate;
    const QImage copyThumb = decodeImage(copy.path, 244, 244, nullptr, nullptr, nullptr, &copyDate);
    QCOMPARE(copyDate, camera().dateTime);
    QVERIFY(vlTestJpeg::showsQuartersUpright(copyThumb, copyThumb.rect()));
    // Encoded at the upload's quality: its quantisation tables are those of
    // any picture written at quality 80.
    QCOMPARE(quantTables(jpeg),
             quantTables(vlTestJpeg::encode(vlTestJpeg::quarters(64, 64), vlUploadCopy::Quality)));
    QVERIFY(quantTables(jpeg) != quantTables(vlTestJpeg::encode(vlTestJpeg::quarters(64, 64), 90)));
}

void tst_photoFormats::heifThumbnailItemWhenBigEnough()
{
    // The thumbnail item shows green, the primary picture the quarters: which
    // one a decode read is plain to see.
    QImage green(640, 480, QImage::Format_RGB32); // encoded fitted into 320 x 320
    green.fill(QColor(0, 200, 0));
    vlTestPhotoFormats::Heic h;
    h.thumbnail = green;
    const QString path = write(work->filePath(u"thumb.heic"_s),
                               vlTestPhotoFormats::heic(vlTestJpeg::quarters(1200, 900), h));

    QSize size;
    const QImage small = decodeImage(path, 244, 244, &size);
    QCOMPARE(size, QSize(1200, 900));
    QCOMPARE(small.size(), QSize(244, 183));
    const QColor middle = small.pixelColor(small.width() / 2, small.height() / 2);
    QVERIFY2(middle.green() > 150 && middle.red() < 60, qPrintable(middle.name()));

    // A box the item is too small for: the primary picture.
    const QImage large = decodeImage(path, 600, 600);
    QCOMPARE(large.size(), QSize(600, 450));
    QVERIFY(vlTestJpeg::showsQuartersUpright(large, large.rect()));
}

void tst_photoFormats::heifPrimaryOfSeveral()
{
    QImage blue(400, 300, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    vlTestPhotoFormats::Heic h;
    h.first = blue;
    const QString path
        = write(work->filePath(u"burst.heic"_s), vlTestPhotoFormats::heic(vlTestJpeg::quarters(400, 300), h));
    const QImage thumb = decodeImage(path, 244, 244);
    QVERIFY(vlTestJpeg::showsQuartersUpright(thumb, thumb.rect()));
    const vlUploadCopy::Result copy = vlUploadCopy::convert(path);
    QCOMPARE(copy.outcome, vlUploadCopy::Outcome::Made);
    const QImage sent(copy.path);
    QVERIFY(vlTestJpeg::showsQuartersUpright(sent, sent.rect()));
}

void tst_photoFormats::heifDerivedPictures_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("grid") << QByteArray("grid");
    QTest::newRow("overlay") << QByteArray("iovl");
}

// Phones store their photos as a grid of tiles: a derived picture whose
// canvas is its own size is read like any other, through the file and from memory.
void tst_photoFormats::heifDerivedPictures()
{
    QFETCH(QByteArray, type);
    const QByteArray tile = vlTestPhotoFormats::heic(vlTestJpeg::quarters(400, 300), {});
    const QByteArray bytes = vlTestPhotoFormats::derived(tile, type, QSize(400, 300));
    const QString path = write(work->filePath(u"tiled.heic"_s), bytes);

    QSize size;
    const QImage thumb = decodeImage(path, 244, 244, &size);
    QCOMPARE(size, QSize(400, 300));
    QVERIFY(vlTestJpeg::showsQuartersUpright(thumb, thumb.rect()));
    const vlHeifDecoder::Picture whole = vlHeifDecoder::decodeData(bytes, QSize());
    QVERIFY2(whole.error.isEmpty(), qPrintable(whole.error));
    QCOMPARE(whole.image.size(), QSize(400, 300));

    // The same file whose canvas claims more than the decoder takes: refused
    // by its size before libheif is asked to compose it.
    const vlHeifDecoder::Picture huge = vlHeifDecoder::decodeData(
        vlTestPhotoFormats::derived(tile, type, QSize(60000, 3000)), QSize(160, 120));
    QVERIFY(huge.image.isNull());
    QCOMPARE(huge.error, u"picture of 60000 x 3000 pixels refused"_s);
}

void tst_photoFormats::alphaOverWhiteAndDeepChannels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("16-bit PNG with alpha")
        << u"deep.png"_s << vlTestPhotoFormats::png(halfTransparent(QImage::Format_RGBA64)) << 2;
    QTest::newRow("8-bit PNG with alpha")
        << u"flat.png"_s << vlTestPhotoFormats::png(halfTransparent(QImage::Format_ARGB32)) << 2;
    vlTestPhotoFormats::Heic h;
    h.quality = 90;
    QTest::newRow("HEIC with alpha") << u"alpha.heic"_s
                                     << vlTestPhotoFormats::heic(halfTransparent(QImage::Format_ARGB32), h)
                                     << 24;
}

void tst_photoFormats::alphaOverWhiteAndDeepChannels()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, tolerance);
    const QString path = write(work->filePath(name), bytes);
    const vlUploadCopy::Result copy = vlUploadCopy::convert(path);
    QCOMPARE(copy.outcome, vlUploadCopy::Outcome::Made);
    QImageReader reader(copy.path);
    const QImage sent = reader.read();
    QCOMPARE(sent.size(), QSize(120, 80));
    QVERIFY(!sent.hasAlphaChannel());
    QCOMPARE(sent.depth(), 32); // 8 bits per channel, as JPEG holds them
    auto near = [tolerance](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= tolerance + 6 && qAbs(a.green() - b.green()) <= tolerance + 6
            && qAbs(a.blue() - b.blue()) <= tolerance + 6;
    };
    const QColor left = sent.pixelColor(20, 40), right = sent.pixelColor(100, 40);
    QVERIFY2(near(left, Qt::white), qPrintable(left.name()));
    QVERIFY2(near(right, QColor(0, 128, 160)), qPrintable(right.name()));
}

void tst_photoFormats::colourProfileCarried_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QImage p3 = vlTestJpeg::quarters(96, 64);
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QTest::newRow("PNG") << u"p3.png"_s << vlTestPhotoFormats::png(p3);
    vlTestPhotoFormats::Heic h;
    h.icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    QTest::newRow("HEIC") << u"p3.heic"_s << vlTestPhotoFormats::heic(vlTestJpeg::quarters(96, 64), h);
}

void tst_photoFormats::colourProfileCarried()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = write(work->filePath(name), bytes);
    const vlUploadCopy::Result copy = vlUploadCopy::convert(path);
    QCOMPARE(copy.outcome, vlUploadCopy::Outcome::Made);
    const QImage sent(copy.path);
    QCOMPARE(sent.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // One profile, not the writer's second copy.
    QCOMPARE(readAll(copy.path).count("ICC_PROFILE"), 1);
}

void tst_photoFormats::preparationConvertsWhateverTheSize()
{
    // A small PNG (far below the re-encoding size) still goes up as a JPEG,
    // registered with the converted picture's size; a JPEG of that size goes
    // up as it is.
    const QImage upright = vlTestJpeg::quarters(90, 60);
    const QString png = write(work->filePath(u"small.png"_s),
                              vlTestPhotoFormats::png(vlTestJpeg::storedForOrientation(upright, 6),
                                                      vlTestPhotoFormats::exifPayload(camera(), 6)));
    const QString jpg = write(work->filePath(u"small.jpg"_s), vlTestJpeg::encode(upright));
    const QString broken
        = write(work->filePath(u"broken.heic"_s), vlTestPhotoFormats::heic(upright, {}).left(300));
    vlFileList list;
    list.addFiles({QFileInfo(png), QFileInfo(jpg), QFileInfo(broken)}, false);
    QCOMPARE(list.count(), 3);
    QTRY_VERIFY(list.node(0)->width() >= 0 && list.node(1)->width() >= 0 && list.node(2)->width() >= 0);
    QCOMPARE(QSize(list.node(0)->width(), list.node(0)->height()), QSize(60, 90));
    QSignalSpy prepared0(list.node(0), &vlFileNode::sig_preUploadComplete);
    QSignalSpy prepared1(list.node(1), &vlFileNode::sig_preUploadComplete);
    QSignalSpy prepared2(list.node(2), &vlFileNode::sig_preUploadComplete);
    list.threads()->saver()->setNodes({list.node(0), list.node(1), list.node(2)});
    QTRY_VERIFY(prepared0.size() == 1 && prepared1.size() == 1 && prepared2.size() == 1);

    vlFileNode *converted = list.node(0);
    QVERIFY(converted->absoluteFilePath().endsWith(u".jpg"_s));
    QVERIFY(converted->absoluteFilePath().contains(u"TempImages"_s));
    QCOMPARE(QSize(converted->width(), converted->height()), QSize(90, 60));
    QCOMPARE(converted->photoName(), u"small"_s);
    QVERIFY(converted->isSendable());
    QCOMPARE(list.node(1)->absoluteFilePath(), jpg);
    QVERIFY(list.node(1)->isSendable());
    // No copy could be made: the HEIC itself must not go up, and the log says why.
    QCOMPARE(list.node(2)->absoluteFilePath(), broken);
    QVERIFY(!list.node(2)->isSendable());
    const QByteArray log = vlTestErrorLog::contents();
    QVERIFY2(log.contains("broken.heic\" (HEIF) could not be converted to JPEG"), log.constData());
    QVERIFY2(log.contains("broken.heic\" cannot be shown: a damaged HEIF file"), log.constData());
}

void tst_photoFormats::editedCopyIsJpegWithTheExif()
{
    // The editor saves what it shows, the upright picture, from a HEIC whose
    // EXIF block still names the turn its own transform applied.
    const QImage upright = vlTestJpeg::quarters(200, 150);
    vlTestPhotoFormats::Heic h;
    h.transform = 6;
    h.exifPayload = vlTestPhotoFormats::exifPayload(camera(), 6);
    const QString source = write(work->filePath(u"IMG_0007.HEIC"_s),
                                 vlTestPhotoFormats::heic(vlTestJpeg::storedForOrientation(upright, 6), h));
    const QImage shown = decodeImageFullSize(source);
    QCOMPARE(shown.size(), upright.size());
    const QString copy = vlEditedCopy::write(shown, source, u"IMG_0007.HEIC"_s, 90);
    QVERIFY(copy.endsWith(u".jpg"_s));
    const QByteArray jpeg = readAll(copy);
    QCOMPARE(vlPhotoFormats::kindOf(jpeg), vlPhotoFormats::Kind::Jpeg);
    const QByteArray exif = vlPhotoMetadata::exifPayload(jpeg, vlPhotoFormats::Kind::Jpeg);
    QCOMPARE(vlOrientation::fromExif(exif), 1);
    QString date;
    const QImage again = decodeImage(copy, 400, 400, nullptr, nullptr, nullptr, &date);
    QCOMPARE(date, camera().dateTime);
    QVERIFY(vlTestJpeg::showsQuartersUpright(again, again.rect()));
}

QTEST_MAIN(tst_photoFormats)
#include "tst_photoFormats.moc"
