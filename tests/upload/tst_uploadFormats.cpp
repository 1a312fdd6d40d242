#include "imaging/vlOrientation.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlPhotoMetadata.h"
#include "photos/vlFileList.h"
#include "ui/vlMainWnd.h"
#include "vlTestJpeg.h"
#include "vlTestPhotoFormats.h"
#include "vlUploadFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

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
    void damagedHeicIsNotSent();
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

void tst_uploadFormats::damagedHeicIsNotSent()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    const QByteArray heic = vlTestPhotoFormats::heic(vlTestJpeg::quarters(320, 240), {});
    const QString damaged = f.dir().filePath(u"phone/IMG_0002.HEIC"_s);
    const QString good = f.dir().filePath(u"phone/IMG_0003.HEIC"_s);
    QVERIFY(vlTestJpeg::write(damaged, heic.first(heic.size() / 2)));
    QVERIFY(vlTestJpeg::write(good, heic));
    f.window()->photoList()->addFiles({QFileInfo(damaged), QFileInfo(good)}, false);

    // No JPEG could be made of the damaged one: it fails as an unreadable
    // file does, and its HEIC bytes never reach the storage service.
    f.upload({u"btnNo"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadFailedClass"_s}));
    QVERIFY2(f.textsShown.last().startsWith(u"1 photo(s): "_s), qPrintable(f.textsShown.last()));
    QCOMPARE(f.site().requestsTo(u"storage"_s).size(), 1);
    const QList<QJsonObject> registered = f.sitePhotos();
    QCOMPARE(registered.size(), 1);
    QCOMPARE(registered.at(0).value(u"name"_s).toString(), u"IMG_0003"_s);
}

QTEST_MAIN(tst_uploadFormats)
#include "tst_uploadFormats.moc"
