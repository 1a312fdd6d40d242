#include "app/vlUploadSettings.h"
#include "imaging/vlExifLocation.h"
#include "imaging/vlJpegLocation.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlPhotoMetadata.h"
#include "photos/vlFileList.h"
#include "ui/vlMainWnd.h"
#include "vlTestGeoTags.h"
#include "vlTestJpeg.h"
#include "vlTestPhotoFormats.h"
#include "vlUploadFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

// Where a photo was taken stays on the user's disk unless the user shares it:
// photos carrying a place in every way a phone or an editor writes it go up
// through the real window to the stand-in, which stores what it got.
class tst_uploadLocation : public QObject
{
    Q_OBJECT
private slots:
    void placeIsTakenOutOnEveryPath();
    void sharedPlaceArrives();

private:
    struct Photo
    {
        QString name;
        QByteArray bytes;
        bool asItIs; // a JPEG of at most 1 MiB: its picture data go up byte for byte
    };
    static QList<Photo> placedPhotos();
    // Adds the photos (written under phone/) and uploads them; the stored bytes by photo name.
    static QHash<QString, QByteArray> uploadAll(vlUploadFixture &f, const QList<Photo> &photos,
                                                const QStringList &answers);
};

namespace {

const vlTestJpeg::Exif k_camera {u"Velmora Optics"_s, u"Field 7"_s, u"2026:07:14 09:30:00"_s};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where the main picture's first scan starts: past every header segment.
qsizetype mainScan(const QByteArray &jpeg)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && quint8(jpeg[pos]) == 0xFF && quint8(jpeg[pos + 1]) != 0xDA)
        pos += 2 + (qsizetype(quint8(jpeg[pos + 2])) << 8 | quint8(jpeg[pos + 3]));
    return pos;
}

vlTestGeoTags::Options geo(bool gpsAfterThumbnail, bool gpsPointerNowhere)
{
    vlTestGeoTags::Options o;
    o.gps = !gpsPointerNowhere;
    o.gpsAfterThumbnail = gpsAfterThumbnail;
    o.gpsPointerNowhere = gpsPointerNowhere;
    if (gpsAfterThumbnail)
        o.thumbnail = vlTestJpeg::jpeg(80, 60, 70, 4);
    return o;
}

} // namespace

QList<tst_uploadLocation::Photo> tst_uploadLocation::placedPhotos()
{
    const QByteArray everywhere = vlTestGeoTags::exifSegment(k_camera) + vlTestGeoTags::xmpSegment(true)
        + vlTestGeoTags::iptcSegment(true);
    const QByteArray preview
        = vlTestJpeg::withSegment(vlTestJpeg::jpeg(64, 48, 80, 9), vlTestGeoTags::exifSegment(k_camera));
    const QByteArray big = vlTestJpeg::jpeg(2600, 1950, 95, 3);
    Q_ASSERT(big.size() > 1024 * 1024);
    vlTestPhotoFormats::Heic heic;
    heic.exifPayload = vlTestGeoTags::exifPayload(k_camera);
    return {
        {u"small.jpg"_s, vlTestJpeg::withSegment(vlTestJpeg::jpeg(640, 480, 90, 1), everywhere), true},
        {u"behind the thumbnail.jpg"_s,
         vlTestJpeg::withSegment(vlTestJpeg::jpeg(400, 300, 90, 2),
                                 vlTestGeoTags::exifSegment(k_camera, geo(true, false))),
         true},
        {u"pointer to nowhere.jpg"_s,
         vlTestJpeg::withSegment(vlTestJpeg::jpeg(400, 300, 90, 5),
                                 vlTestGeoTags::exifSegment(k_camera, geo(false, true))),
         true},
        {u"with a depth map.jpg"_s,
         vlTestGeoTags::withMpfTrailer(vlTestJpeg::withSegment(vlTestJpeg::jpeg(400, 300, 90, 6), everywhere),
                                       preview),
         true},
        {u"big.jpg"_s, vlTestJpeg::withSegment(big, everywhere), false},
        {u"IMG_0001.HEIC"_s, vlTestPhotoFormats::heic(vlTestJpeg::quarters(320, 240), heic), false},
        {u"Screenshot.png"_s,
         vlTestPhotoFormats::png(vlTestJpeg::quarters(320, 240), vlTestGeoTags::exifPayload(k_camera)),
         false},
    };
}

QHash<QString, QByteArray> tst_uploadLocation::uploadAll(vlUploadFixture &f, const QList<Photo> &photos,
                                                         const QStringList &answers)
{
    QFileInfoList files;
    for (const Photo &p : photos) {
        const QString path = f.dir().filePath(u"phone/"_s + p.name);
        if (!QFile::exists(path))
            vlTestJpeg::write(path, p.bytes);
        files.append(QFileInfo(path));
    }
    f.window()->photoList()->addFiles(files, false);
    f.upload(answers);
    QHash<QString, QByteArray> stored;
    if (!f.waitForRunEnd())
        return stored;
    for (const QJsonObject &o : f.sitePhotos())
        stored.insert(o.value(u"name"_s).toString(),
                      fileBytes(f.site().storedFile(o.value(u"path"_s).toString())));
    return stored;
}

void tst_uploadLocation::placeIsTakenOutOnEveryPath()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    QVERIFY(!vlUploadSettings::shareLocation()); // not shared unless the user says so
    const QList<Photo> photos = placedPhotos();
    const QHash<QString, QByteArray> stored = uploadAll(f, photos, {u"btnOK"_s});
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadCompleteClass"_s}));
    QCOMPARE(stored.size(), photos.size());
    for (const Photo &p : photos) {
        const QString name = p.name.left(p.name.lastIndexOf(u'.'));
        const QByteArray got = stored.value(name);
        QVERIFY2(!got.isEmpty(), qPrintable(name));
        QCOMPARE(vlPhotoFormats::kindOf(got), vlPhotoFormats::Kind::Jpeg);
        // No GPS directory, no coordinate left in the bytes, no place name.
        QVERIFY2(!vlJpegLocation::hasLocation(got), qPrintable(name));
        QVERIFY2(!got.contains(vlTestGeoTags::latitudeSecondsBytes()), qPrintable(name));
        QVERIFY2(!got.contains(vlTestGeoTags::latitudeSecondsBytes(true)), qPrintable(name));
        QVERIFY2(!got.contains(vlTestGeoTags::city()), qPrintable(name));
        QVERIFY2(!got.contains("GPSLatitude"), qPrintable(name));
        // The date taken and the camera stay.
        const QByteArray exif = vlPhotoMetadata::exifPayload(got, vlPhotoFormats::Kind::Jpeg);
        QVERIFY2(exif.contains("2026:07:14 09:30:00"), qPrintable(name));
        QVERIFY2(exif.contains("Velmora Optics") && exif.contains("Field 7"), qPrintable(name));
        if (p.asItIs) {
            // Not re-encoded: the same pixels, the picture's own bytes.
            QCOMPARE(QImage::fromData(got), QImage::fromData(p.bytes));
            const QByteArray picture = p.bytes.mid(mainScan(p.bytes));
            QVERIFY2(got.mid(mainScan(got)) == picture.left(got.size() - mainScan(got)), qPrintable(name));
        }
        // The user's own file is as it was.
        QCOMPARE(fileBytes(f.dir().filePath(u"phone/"_s + p.name)), p.bytes);
    }
}

void tst_uploadLocation::sharedPlaceArrives()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    const QList<Photo> all = placedPhotos();
    const QList<Photo> photos = {all.at(0), all.at(4)}; // small as it is, big re-encoded
    QHash<QString, QByteArray> stored = uploadAll(f, photos, {u"btnOK"_s});
    QCOMPARE(stored.size(), 2);

    // Ticked beside the progress line: remembered, and the place goes up, the small photo byte for byte.
    auto *share = f.window()->findChild<QCheckBox *>(u"chkShareLocation"_s);
    QVERIFY(share && share->isEnabled() && !share->isChecked());
    QCOMPARE(share->text(), u"Share where photos were taken"_s);
    share->click();
    QVERIFY(vlUploadSettings::shareLocation());
    f.dialogsShown.clear();
    // The same files again are known by their content, whatever went up of them.
    stored = uploadAll(f, photos, {u"btnYesAll"_s, u"btnOK"_s});
    QVERIFY2(f.dialogsShown.contains(u"vlUploadAgainBoxClass"_s), qPrintable(f.dialogsShown.join(u", "_s)));
    const QList<QJsonObject> registered = f.sitePhotos();
    QCOMPARE(registered.size(), 4);
    int shared = 0;
    for (const QJsonObject &o : registered) {
        const QByteArray got = fileBytes(f.site().storedFile(o.value(u"path"_s).toString()));
        if (!vlJpegLocation::hasLocation(got))
            continue;
        ++shared;
        QVERIFY(vlExifLocation::hasLocation(vlPhotoMetadata::exifPayload(got, vlPhotoFormats::Kind::Jpeg)));
        if (o.value(u"name"_s).toString() == u"small"_s)
            QCOMPARE(got, photos.at(0).bytes);
    }
    QCOMPARE(shared, 2);
}

QTEST_MAIN(tst_uploadLocation)
#include "tst_uploadLocation.moc"
