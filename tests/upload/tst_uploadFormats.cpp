#include "imaging/vlOrientation.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlPhotoMetadata.h"
#include "photos/vlFileList.h"
#include "photos/vlPhotoFiles.h"
#include "ui/vlMainWnd.h"
#include "vlTestJpeg.h"
#include "vlTestPhotoFormats.h"
#include "vlUploadFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Photos a phone, a camera or an editor makes, uploaded through the real
// window to the stand-in: what is stored and registered is a JPEG of the
// upright picture that keeps the camera's date, under the photo's own name,
// and a HEIC that went up before is recognised by its content.
class tst_uploadFormats : public QObject
{
    Q_OBJECT
private slots:
    void everyFormatGoesUpAsJpeg();
    void hostileFilesAreNotSent_data();
    void hostileFilesAreNotSent();
};

void tst_uploadFormats::everyFormatGoesUpAsJpeg()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    const vlTestJpeg::Exif camera {u"Apple"_s, u"iPhone 13"_s, u"2024:05:06 07:08:09"_s};
    const QImage upright = vlTestJpeg::quarters(320, 240);
    vlTestPhotoFormats::Heic heic;
    heic.transform = 6;
    heic.exifPayload = vlTestPhotoFormats::exifPayload(camera, 6);
    struct Photo
    {
        QString name;
        QByteArray bytes;
    };
    const QList<Photo> photos = {
        {u"IMG_0001.HEIC"_s, vlTestPhotoFormats::heic(vlTestJpeg::storedForOrientation(upright, 6), heic)},
        {u"Screenshot 1.png"_s,
         vlTestPhotoFormats::png(vlTestJpeg::storedForOrientation(upright, 6),
                                 vlTestPhotoFormats::exifPayload(camera, 6))},
        {u"edited.webp"_s,
         vlTestPhotoFormats::webp(vlTestJpeg::storedForOrientation(upright, 8),
                                  vlTestPhotoFormats::exifPayload(camera, 8))},
        {u"scan.tiff"_s, vlTestPhotoFormats::tiff(vlTestJpeg::storedForOrientation(upright, 3), camera, 3)},
        {u"camera.jpg"_s,
         vlTestJpeg::withSegment(vlTestJpeg::encode(upright), vlTestJpeg::exifSegment(camera))},
    };
    QFileInfoList files;
    for (const Photo &p : photos) {
        const QString path = f.dir().filePath(u"phone/"_s + p.name);
        QVERIFY(vlTestJpeg::write(path, p.bytes));
        files.append(QFileInfo(path));
    }
    f.window()->photoList()->addFiles(files, false);

    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadCompleteClass"_s}));
    const QList<QJsonObject> registered = f.sitePhotos();
    QCOMPARE(registered.size(), photos.size());
    for (const Photo &p : photos) {
        const QString name = p.name.left(p.name.lastIndexOf(u'.'));
        auto it = std::find_if(registered.begin(), registered.end(),
                               [&](const QJsonObject &o) { return o.value(u"name"_s).toString() == name; });
        QVERIFY2(it != registered.end(), qPrintable(name));
        const QByteArray stored = fileBytes(f.site().storedFile(it->value(u"path"_s).toString()));
        QCOMPARE(vlPhotoFormats::kindOf(stored), vlPhotoFormats::Kind::Jpeg);
        QImage image;
        QVERIFY(image.loadFromData(stored, "JPEG"));
        QCOMPARE(image.size(), upright.size());
        QCOMPARE(QSize(it->value(u"width"_s).toInt(), it->value(u"height"_s).toInt()), upright.size());
        QCOMPARE(it->value(u"sizeKiB"_s).toInt(), int(stored.size() / 1024));
        QVERIFY2(vlTestJpeg::showsQuartersUpright(image, image.rect()), qPrintable(name));
        const QByteArray exif = vlPhotoMetadata::exifPayload(stored, vlPhotoFormats::Kind::Jpeg);
        QVERIFY2(exif.contains("2024:05:06 07:08:09"), qPrintable(name));
        QCOMPARE(vlOrientation::fromExif(exif), 1);
        // A small JPEG goes up as it is.
        if (p.name.endsWith(u".jpg"_s))
            QCOMPARE(stored, p.bytes);
    }
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), photos.size());

    // The HEIC again under another name: its content is known.
    QVERIFY(QDir().mkpath(u"moved"_s));
    const QString renamed = f.dir().filePath(u"moved/IMG_9999.heic"_s);
    QVERIFY(QFile::copy(files.at(0).absoluteFilePath(), renamed));
    f.window()->photoList()->addFiles({QFileInfo(renamed)}, false);
    f.dialogsShown.clear();
    f.upload({u"btnNo"_s, u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, (QStringList {u"vlUploadAgainBoxClass"_s, u"vlUploadCompleteClass"_s}));
    QCOMPARE(f.sitePhotos().size(), photos.size());
}

void tst_uploadFormats::hostileFilesAreNotSent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("hole"); // a PNG: written with a hole of this many bytes
    QTest::addColumn<bool>("listed");
    const QImage picture = vlTestJpeg::quarters(320, 240);
    const QByteArray heic = vlTestPhotoFormats::heic(picture, {});
    using H = vlTestPhotoFormats::Hiding;
    const auto row = [](const char *title, const QString &name, const QByteArray &bytes, qint64 hole = 0,
                        bool listed = true) { QTest::newRow(title) << name << bytes << hole << listed; };
    row("truncated HEIC", u"IMG_0002.HEIC"_s, heic.first(heic.size() / 2));
    row("HEIC grid behind two meta boxes", u"IMG_0002.HEIC"_s,
        vlTestPhotoFormats::derived(heic, "grid", QSize(320, 240), H::SecondMeta, QSize(12000, 12000)));
    row("HEIC grid behind a repeated location", u"IMG_0002.HEIC"_s,
        vlTestPhotoFormats::derived(heic, "grid", QSize(320, 240), H::SecondLocation, QSize(12000, 12000)));
    row("HEIC whose declared size lies", u"IMG_0002.HEIC"_s,
        vlTestPhotoFormats::claiming(vlTestPhotoFormats::heic(vlTestJpeg::quarters(640, 480), {}), 320, 240));
    row("AV1 behind HEIC brands", u"IMG_0002.HEIC"_s, vlTestPhotoFormats::av1BehindHeicBrands(picture));
    row("PNG of 40 compressed text chunks", u"IMG_0002.png"_s,
        vlTestPhotoFormats::pngWithCompressedTexts(picture, 40, 7 * 1024 * 1024));
    row("sparse 1.5 GB PNG", u"IMG_0002.png"_s, {}, 1536LL * 1024 * 1024);
    // A camera's raw file that starts like a TIFF: not taken from the folder at all.
    row("RAW-named TIFF", u"DSC_0002.NEF"_s, vlTestPhotoFormats::tiff(picture), 0, false);
}

// Files made to hurt, beside a good photo, taken from their folder as a drop
// takes them and uploaded through the real window: nothing of them reaches
// the storage service, and the good photo goes up as ever.
void tst_uploadFormats::hostileFilesAreNotSent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, hole);
    QFETCH(bool, listed);
    vlUploadFixture f;
    QVERIFY(f.start());
    const QString folder = f.dir().filePath(u"phone"_s);
    const QString hostile = folder + u"/"_s + name;
    const QString good = folder + u"/IMG_0003.HEIC"_s;
    QVERIFY(vlTestJpeg::write(good, vlTestPhotoFormats::heic(vlTestJpeg::quarters(320, 240), {})));
    if (hole > 0)
        QVERIFY(vlTestPhotoFormats::writeSparsePng(hostile, vlTestJpeg::quarters(1, 1), hole));
    else
        QVERIFY(vlTestJpeg::write(hostile, bytes));
    QFileInfoList files;
    for (const QString &path : vlPhotoFiles::collect({QUrl::fromLocalFile(folder)}))
        files.append(QFileInfo(path));
    QCOMPARE(files.size(), listed ? 2 : 1);
    f.window()->photoList()->addFiles(files, false);

    f.upload({u"btnNo"_s});
    QVERIFY(f.waitForRunEnd());
    if (listed) {
        // No JPEG could be made of it: it fails as an unreadable file does.
        QCOMPARE(f.dialogsShown, QStringList({u"vlUploadFailedClass"_s}));
        QVERIFY2(f.textsShown.last().startsWith(u"1 photo(s): "_s), qPrintable(f.textsShown.last()));
    } else {
        QCOMPARE(f.dialogsShown, QStringList({u"vlUploadCompleteClass"_s}));
    }
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 1);
    const QList<QJsonObject> registered = f.sitePhotos();
    QCOMPARE(registered.size(), 1);
    QCOMPARE(registered.at(0).value(u"name"_s).toString(), u"IMG_0003"_s);
}

QTEST_MAIN(tst_uploadFormats)
#include "tst_uploadFormats.moc"
