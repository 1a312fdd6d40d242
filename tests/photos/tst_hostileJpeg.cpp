#include "imaging/vlJpegMetadata.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlUploadCopy.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "photos/vlImageThreads.h"
#include "support/vlTestErrorLog.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestPhotoFormats.h"
#include "support/vlTestWorkDir.h"

#include <QDir>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(vlUploadCopy::Outcome)

// Damaged and hostile files named .jpg, through the real photo list: the
// thumbnail and full-size loader, the upload preparation on the saving thread
// and the upload copy. None may crash or make the decoders allocate for a size
// the file only claims. A file that is no picture shows as unreadable; one
// that is not a whole picture goes up as it is.
class tst_hostileJpeg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(vlTestErrorLog::open()); }
    void init();
    void cleanup();

    void hostileFiles_data();
    void hostileFiles();
    void hostileOtherFormats_data();
    void hostileOtherFormats();

private:
    // Sensor-like noise: a picture that stays large as a JPEG.
    static QImage noise(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator rng(11);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            rng.fillRange(line, width);
            for (int x = 0; x < width; ++x)
                line[x] |= 0xFF000000u;
        }
        return image;
    }
    static qint64 peakKb()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
    static QStringList tempFiles() { return QDir(QStringLiteral("TempImages")).entryList(QDir::Files); }

    std::unique_ptr<vlTestWorkDir> work;
    std::unique_ptr<vlFileList> list;
};

void tst_hostileJpeg::init()
{
    work = std::make_unique<vlTestWorkDir>();
    QDir().mkpath(QStringLiteral("TempImages"));
    list = std::make_unique<vlFileList>();
    list->resize(600, 400);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
}

void tst_hostileJpeg::cleanup()
{
    list.reset();
    work.reset();
}

void tst_hostileJpeg::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown"); // the picture's size; empty: unreadable
    QTest::addColumn<vlUploadCopy::Outcome>("copy");
    using O = vlUploadCopy::Outcome;

    // About 2.8 MB: every row but the empty file is over the re-encoding size.
    const QByteArray photo = vlTestJpeg::encode(noise(1400, 1000), 100);
    // What is there is shown, the rest grey (as image viewers do); the copy
    // would pass that grey off as the photo.
    QTest::newRow("truncated JPEG") << photo.first(photo.size() * 6 / 10) << QSize(1400, 1000)
                                    << O::Unreadable;
    QTest::newRow("header claiming 60000 x 60000")
        << vlTestJpeg::headerClaiming(60000, 60000) + QByteArray(1200000, '\x55') << QSize() << O::Unreadable;
    QTest::newRow("not a JPEG") << QByteArray("<html>not a photo</html>\n").repeated(50000) << QSize()
                                << O::Unreadable;
    QTest::newRow("zero bytes") << QByteArray() << QSize() << O::Unreadable;
    // The picture is whole: it is shown, and its EXIF block goes into the
    // copy byte for byte, uninterpreted.
    QTest::newRow("EXIF offsets outside the block")
        << vlTestJpeg::withSegment(photo, vlTestJpeg::exifSegmentPointingOutside()) << QSize(1400, 1000)
        << O::Made;
}

void tst_hostileJpeg::hostileFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    const bool readable = !shown.isEmpty();
    QFETCH(vlUploadCopy::Outcome, copy);
    const QString path = work->filePath(QStringLiteral("photos/hostile.jpg"));
    QVERIFY(vlTestJpeg::write(path, bytes));
    const qint64 peakBefore = peakKb();

    // Thumbnail: the list's loader decodes it as soon as the photo is added.
    list->addFiles({QFileInfo(path)}, false);
    QCOMPARE(list->count(), 1);
    vlFileNode *node = list->node(0);
    QTRY_VERIFY(node->width() >= 0 && !node->isLoading());
    if (readable) {
        QVERIFY(!node->thumbnail().isNull());
        QCOMPARE(QSize(node->width(), node->height()), shown);
    } else {
        // The unreadable state: no picture, and the stand-in size.
        QVERIFY(node->thumbnail().isNull());
        QCOMPARE(QSize(node->width(), node->height()), QSize(1920, 1080));
    }
    QVERIFY(!node->widget()->grab().isNull());

    // Full size, as the viewer asks for it.
    QSignalSpy bigDone(node, &vlFileNode::sig_loadBigImageComplete);
    list->threads()->loader()->addNodes({node}, _loadThread::FullSize);
    QVERIFY(bigDone.wait(60000));
    QCOMPARE(node->bigImage().isNull(), !readable);
    node->releaseBigImage();

    // The upload copy itself, then the preparation on the saving thread.
    const vlUploadCopy::Result made = vlUploadCopy::make(path);
    QCOMPARE(made.outcome, copy);
    if (made.outcome == vlUploadCopy::Outcome::Made) {
        QCOMPARE(QImageReader(made.path).size(), shown);
        QFile copied(made.path);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(vlJpegMetadata::carriedSegments(copied.readAll()), vlTestJpeg::exifSegmentPointingOutside());
        copied.close();
        QVERIFY(QFile::remove(made.path));
    } else {
        QVERIFY(made.path.isEmpty());
    }
    QVERIFY(tempFiles().isEmpty());

    QSignalSpy prepared(node, &vlFileNode::sig_preUploadComplete);
    list->threads()->saver()->setNodes({node});
    QVERIFY(prepared.wait(60000));
    if (copy == vlUploadCopy::Outcome::Made) {
        QCOMPARE(tempFiles().size(), 1);
        QVERIFY(node->absoluteFilePath() != path);
    } else {
        // Goes up as it is: the photo's own file, no copy left behind.
        QCOMPARE(node->absoluteFilePath(), path);
        QVERIFY(tempFiles().isEmpty());
    }

    // Nothing above was allowed to allocate for a size the file only claims.
    const qint64 grownMb = (peakKb() - peakBefore) / 1024;
    QVERIFY2(grownMb < 200, qPrintable(QStringLiteral("peak memory grew by %1 MB").arg(grownMb)));
}

void tst_hostileJpeg::hostileOtherFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("hole"); // a PNG: written with a hole of this many bytes

    const QImage picture = noise(600, 400);
    const QByteArray heic = vlTestPhotoFormats::heic(picture, {});
    const QByteArray png = vlTestPhotoFormats::png(picture);
    const QByteArray webp = vlTestPhotoFormats::webp(picture);
    const auto row = [](const char *title, const QString &name, const QByteArray &bytes, qint64 hole = 0) {
        QTest::newRow(title) << name << bytes << hole;
    };
    using H = vlTestPhotoFormats::Hiding;
    row("truncated HEIC", u"cut.heic"_s, heic.first(heic.size() * 6 / 10));
    row("HEIC claiming 60000 x 60000", u"huge.heic"_s, vlTestPhotoFormats::claiming(heic, 60000, 60000));
    row("HEIC header only", u"head.heic"_s, heic.first(40));
    // Derived pictures whose own data claims a canvas far above the limit
    // while their size box says 600 x 400.
    row("HEIC grid on a 20000 x 20000 canvas", u"grid.heic"_s,
        vlTestPhotoFormats::derived(heic, "grid", QSize(20000, 20000)));
    row("HEIC overlay on a 20000 x 20000 canvas", u"overlay.heic"_s,
        vlTestPhotoFormats::derived(heic, "iovl", QSize(20000, 20000)));
    // A canvas of the size the boxes declare, and a second description of
    // 12000 x 12000 where another reader of the boxes would look.
    row("HEIC grid behind two meta boxes", u"twometa.heic"_s,
        vlTestPhotoFormats::derived(heic, "grid", QSize(600, 400), H::SecondMeta, QSize(12000, 12000)));
    row("HEIC grid behind a repeated location", u"twoplaces.heic"_s,
        vlTestPhotoFormats::derived(heic, "grid", QSize(600, 400), H::SecondLocation, QSize(12000, 12000)));
    // A real HEVC picture of 1200 x 900 whose size box says 600 x 400.
    row("HEIC whose declared size lies", u"lying.heic"_s,
        vlTestPhotoFormats::claiming(vlTestPhotoFormats::heic(noise(1200, 900), {}), 600, 400));
    row("AV1 behind HEIC brands", u"av1.heic"_s, vlTestPhotoFormats::av1BehindHeicBrands(picture));
    row("truncated PNG", u"cut.png"_s, png.first(png.size() * 6 / 10));
    row("PNG claiming 60000 x 60000", u"huge.png"_s, vlTestPhotoFormats::claiming(png, 60000, 60000));
    // 40 chunks of 7 MB of text each (under the PNG library's own limit of 8 MB
    // a chunk), about 280 KB of file.
    row("PNG of 40 compressed text chunks", u"texts.png"_s,
        vlTestPhotoFormats::pngWithCompressedTexts(picture, 40, 7 * 1024 * 1024));
    row("sparse 1.5 GB PNG", u"sparse.png"_s, {}, 1536LL * 1024 * 1024);
    row("truncated WebP", u"cut.webp"_s, webp.first(webp.size() * 6 / 10));
    row("WebP claiming 16383 x 16383", u"huge.webp"_s, vlTestPhotoFormats::claiming(webp, 16383, 16383));
}

// Damaged HEIC, PNG and WebP files: the unreadable state, a line in the error
// log that names the file, nothing sent, never a crash, a hang or an
// allocation for the size a header claims.
void tst_hostileJpeg::hostileOtherFormats()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, hole);
    const QString path = work->filePath(u"photos/"_s + name);
    if (hole > 0) {
        QVERIFY(QDir().mkpath(work->filePath(u"photos"_s)));
        QVERIFY(vlTestPhotoFormats::writeSparsePng(path, noise(1, 1), hole));
        bytes = vlTestPhotoFormats::png(noise(1, 1));
    } else {
        QVERIFY(vlTestJpeg::write(path, bytes));
    }
    const qsizetype logBefore = vlTestErrorLog::contents().size();
    const qint64 peakBefore = peakKb();

    list->addFiles({QFileInfo(path)}, false);
    vlFileNode *node = list->node(0);
    QTRY_VERIFY(node->width() >= 0 && !node->isLoading());
    QVERIFY(node->thumbnail().isNull());
    QCOMPARE(QSize(node->width(), node->height()), QSize(1920, 1080));
    QVERIFY(!node->widget()->grab().isNull());

    QSignalSpy bigDone(node, &vlFileNode::sig_loadBigImageComplete);
    list->threads()->loader()->addNodes({node}, _loadThread::FullSize);
    QVERIFY(bigDone.wait(60000));
    QVERIFY(node->bigImage().isNull());

    const vlUploadCopy::Result made = vlUploadCopy::convert(path);
    QCOMPARE(made.outcome, vlUploadCopy::Outcome::Unreadable);
    QVERIFY(tempFiles().isEmpty());

    QSignalSpy prepared(node, &vlFileNode::sig_preUploadComplete);
    list->threads()->saver()->setNodes({node});
    QVERIFY(prepared.wait(60000));
    QCOMPARE(node->absoluteFilePath(), path);
    QVERIFY(!node->isSendable());
    QVERIFY(tempFiles().isEmpty());

    const QByteArray lines = vlTestErrorLog::contents().mid(logBefore);
    // One line for the picture, however often it was asked for.
    QVERIFY2(lines.count(name.toUtf8() + "\" cannot be shown") == 1, lines.constData());
    QVERIFY2(lines.contains(name.toUtf8() + "\" ("
                            + vlPhotoFormats::name(vlPhotoFormats::kindOf(bytes)).toUtf8()
                            + ") could not be converted to JPEG"),
             lines.constData());

    const qint64 grownMb = (peakKb() - peakBefore) / 1024;
    QVERIFY2(grownMb < 200, qPrintable(QStringLiteral("peak memory grew by %1 MB").arg(grownMb)));
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer's shadow and quarantine add their own hundreds of MB
    QVERIFY2(peakKb() / 1024 < 300, qPrintable(QStringLiteral("peak memory %1 MB").arg(peakKb() / 1024)));
#endif
}

QTEST_MAIN(tst_hostileJpeg)
#include "tst_hostileJpeg.moc"
