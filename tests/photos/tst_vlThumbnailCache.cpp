/*
 * Tests the thumbnail cache kept under XDG_CACHE_HOME and the loader that reads from it and writes
 * to it. vlThumbnailCache turns a file path into a URI and a thumbnail name, and builds the paths
 * of its normal, large and failure entries. It describes a file through a Source (URI, mtime,
 * size), against which it stores entries, looks them up and records failures.
 * vlThumbnailLoader::load first tries the cache and the failure record and decodes the file only
 * when neither applies, reporting which through Origin. A decode also refreshes the cache. Each
 * test gets its own photo folder and its own cache home.
 */
#include "photos/vlFileNode.h"
#include "photos/vlThumbnailCache.h"
#include "photos/vlThumbnailLoader.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// The desktop's thumbnail cache: names, attributes and validity as the
// thumbnail standard gives them, what the program writes, and the list's
// thumbnails coming from it.
class tst_vlThumbnailCache : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void uriAndName_data();
    void uriAndName();
    void isCurrent_data();
    void isCurrent();
    void unreadableOrCachedFilesAreLeftAlone();
    void storeWritesBothFlavoursPrivately();
    void lookUpTakesOnlyWhatCovers_data();
    void lookUpTakesOnlyWhatCovers();
    void thumbnailOfAnotherProgramIsUsed();
    void secondLoadComesFromTheCache();
    void changedPhotoIsDecodedAgain_data();
    void changedPhotoIsDecodedAgain();
    void turnedPhotoStaysUpright();
    void temporaryCopiesAreNotKept();
    void nodeValuesAreTheSameFromTheCache();
    void brokenPhotoIsRecordedAndNotDecodedAgain();
    void cancelledDecodeIsNoFailure();

private:
    // Returns the permission bits of path as octal text, or "missing".
    static QString mode(const QString &path);
    // Writes a JPEG with fixed EXIF texts into the test's folder and returns its path.
    QString photo(const QString &name, int w, int h, int seed = 1);

    // Folder that holds the test's photos.
    std::unique_ptr<vlTestWorkDir> m_dir;
    // Temporary folder that serves as XDG_CACHE_HOME for the running test.
    std::unique_ptr<QTemporaryDir> m_cacheHome;
};

void tst_vlThumbnailCache::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    m_cacheHome = std::make_unique<QTemporaryDir>();
    // XDG_CACHE_HOME is pointed at a new temporary folder for every test, so the cache root
    // becomes that folder's thumbnails sub-folder, and no entry written by one test is seen by
    // another.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cacheHome->path()));
}

void tst_vlThumbnailCache::cleanup()
{
    m_dir.reset();
    m_cacheHome.reset();
}

// A photo whose header reads but whose picture does not: recorded under
// fail/velmora-<version>/ (the file's URI and time, a private file), and
// taken from the record, not decoded, while the file stays as it was.
void tst_vlThumbnailCache::brokenPhotoIsRecordedAndNotDecodedAgain()
{
    QByteArray broken;
    {
        QBuffer buffer(&broken);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        // A valid 640x480 PNG is made first, so its signature and header stay intact.
        QVERIFY(vlTestJpeg::photoImage(640, 480).save(&buffer, "PNG"));
    }
    // The compressed picture overwritten: the header still reads.
    const qsizetype data = broken.indexOf("IDAT") + 4;
    broken.replace(data, 64, QByteArray(64, '\x55'));
    const QString path = m_dir->filePath(u"broken.png"_s);
    vlTestJpeg::write(path, broken);
    // Value-initialised here; each load call overwrites it with where its result came from.
    vlThumbnailLoader::Origin origin {};
    // The null arguments skip the size, EXIF and cancel parameters this test does not need; only
    // the origin is asked for.
    QVERIFY(
        vlThumbnailLoader::load(path, 244, nullptr, nullptr, nullptr, nullptr, nullptr, &origin).isNull());
    QCOMPARE(origin, vlThumbnailLoader::Origin::Failed);
    const vlThumbnailCache cache;
    const QString record
        = cache.thumbnailPath(vlThumbnailCache::fileUri(path), vlThumbnailCache::Flavour::Failed);
    // The failure record sits under fail/, in a folder named after the program and its version,
    // with the same file name that a normal or large entry for this URI would get.
    QCOMPARE(record,
             m_cacheHome->path() + u"/thumbnails/fail/velmora-"_s + QStringLiteral(VELMORA_VERSION) + u'/'
                 + vlThumbnailCache::thumbnailName(vlThumbnailCache::fileUri(path)));
    QVERIFY(QFile::exists(record));
    // Only the owner may read or write the record.
    QCOMPARE(mode(record), u"600"_s);
    // hasFailed compares the record with the file's current Source, which still matches here.
    QVERIFY(cache.hasFailed(cache.source(path)));

    // The record is what counts while the file is unchanged: a good photo
    // with a record of its own is not decoded...
    const QString good = photo(u"good.jpg"_s, 640, 480);
    // storeFailure writes a record for a file that decodes fine, to show that the record alone
    // stops decoding.
    QVERIFY(cache.storeFailure(cache.source(good)));
    QVERIFY(
        vlThumbnailLoader::load(good, 244, nullptr, nullptr, nullptr, nullptr, nullptr, &origin).isNull());
    QCOMPARE(origin, vlThumbnailLoader::Origin::Failed);
    // ...until it changes.
    QFile file(good);
    // Moves the file's modification time 5 seconds later without touching its bytes. The record's
    // time no longer matches, so hasFailed turns false and load decodes again.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QFileInfo(good).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(!cache.hasFailed(cache.source(good)));
    QVERIFY(
        !vlThumbnailLoader::load(good, 244, nullptr, nullptr, nullptr, nullptr, nullptr, &origin).isNull());
    QCOMPARE(origin, vlThumbnailLoader::Origin::Decoded);
}

void tst_vlThumbnailCache::cancelledDecodeIsNoFailure()
{
    const QString path = photo(u"c.jpg"_s, 640, 480);
    // The cancel flag is set before load starts, so the decode is abandoned.
    const std::atomic_bool cancel {true};
    vlThumbnailLoader::Origin origin {};
    QVERIFY(
        vlThumbnailLoader::load(path, 244, nullptr, nullptr, nullptr, nullptr, &cancel, &origin).isNull());
    const vlThumbnailCache cache;
    // A cancelled decode leaves no failure record, so the photo is tried again on the next load.
    QVERIFY(!cache.hasFailed(cache.source(path)));
    QVERIFY(!QFile::exists(
        cache.thumbnailPath(vlThumbnailCache::fileUri(path), vlThumbnailCache::Flavour::Failed)));
}

QString tst_vlThumbnailCache::mode(const QString &path)
{
    struct stat st;
    // A path that stat cannot read gives "missing", which never equals "600" or "700".
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return u"missing"_s;
    // Keeps only the permission bits, in octal: st_mode 0100600 gives "600".
    return QString::number(st.st_mode & 0777, 8);
}

QString tst_vlThumbnailCache::photo(const QString &name, int w, int h, int seed)
{
    const QString path = m_dir->filePath(name);
    // Every photo carries the same make, model and date, which the loader tests compare against;
    // seed is passed on to vlTestJpeg unchanged.
    vlTestJpeg::write(
        path, vlTestJpeg::jpegWithExif(w, h, {u"Maker"_s, u"Model X"_s, u"2024:05:06 07:08:09"_s}, 90, seed));
    return path;
}

void tst_vlThumbnailCache::uriAndName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("uri");
    QTest::addColumn<QString>("name");
    // The standard's own example.
    QTest::newRow("standard example")
        << u"/home/jens/photos/me.png"_s << QByteArray("file:///home/jens/photos/me.png")
        << u"c6ee772d9e49320e97ec29a7eb5b1697.png"_s;
    // Spaces, non-ASCII letters (as UTF-8 bytes) and ; # ? % [ ] are percent-escaped, for example
    // é as %C3%A9 and a space as %20. An empty name skips the name check.
    QTest::newRow("space, UTF-8 and reserved marks escaped")
        << u"/home/jens/my photos/été;#?%[1].jpg"_s
        << QByteArray("file:///home/jens/my%20photos/%C3%A9t%C3%A9%3B%23%3F%25%5B1%5D.jpg") << QString();
    // Marks that a path segment may hold pass through unescaped.
    QTest::newRow("marks a path may hold stay")
        << u"/p/a!$&'()*+,-.:=@_~b.jpg"_s << QByteArray("file:///p/a!$&'()*+,-.:=@_~b.jpg") << QString();
    // Doubled slashes and ./ are removed first, so this path gets the same URI and name as the
    // standard example.
    QTest::newRow("path cleaned") << u"/home/jens//photos/./me.png"_s
                                  << QByteArray("file:///home/jens/photos/me.png")
                                  << u"c6ee772d9e49320e97ec29a7eb5b1697.png"_s;
}

void tst_vlThumbnailCache::uriAndName()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, uri);
    QFETCH(QString, name);
    QCOMPARE(vlThumbnailCache::fileUri(path), uri);
    if (!name.isEmpty())
        QCOMPARE(vlThumbnailCache::thumbnailName(uri), name);
    // A cache given an explicit root puts normal and large entries directly under root/normal and
    // root/large, both with the same name.
    const vlThumbnailCache cache(u"/c/thumbnails"_s);
    QCOMPARE(cache.thumbnailPath(uri, vlThumbnailCache::Flavour::Normal),
             u"/c/thumbnails/normal/"_s + vlThumbnailCache::thumbnailName(uri));
    QCOMPARE(cache.thumbnailPath(uri, vlThumbnailCache::Flavour::Large),
             u"/c/thumbnails/large/"_s + vlThumbnailCache::thumbnailName(uri));
}

void tst_vlThumbnailCache::isCurrent_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("mtime");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("current");
    const QString uri = u"file:///home/jens/photos/me.png"_s;
    // The source's mtime 1216153400 and size 827837 are what each row's Thumb texts are checked
    // against.
    QTest::newRow("all match") << uri << u"1216153400"_s << u"827837"_s << true;
    // A missing size text is not held against the thumbnail; the time alone decides.
    QTest::newRow("no size: time decides") << uri << u"1216153400"_s << QString() << true;
    // A stored time of 1216153399 against the file's 1216153400 rejects the entry: the times must
    // be equal, and one second apart is enough to fail.
    QTest::newRow("file newer") << uri << u"1216153399"_s << u"827837"_s << false;
    // Another file moved over the original may carry an older time.
    QTest::newRow("file older") << uri << u"1216153401"_s << u"827837"_s << false;
    // Without a time that parses as a number, the thumbnail is never current.
    QTest::newRow("no time") << uri << QString() << u"827837"_s << false;
    QTest::newRow("time not a number") << uri << u"yesterday"_s << u"827837"_s << false;
    QTest::newRow("size differs") << uri << u"1216153400"_s << u"827838"_s << false;
    // The URI must match exactly, and a missing URI also fails.
    QTest::newRow("another file's thumbnail")
        << u"file:///home/jens/photos/you.png"_s << u"1216153400"_s << u"827837"_s << false;
    QTest::newRow("no URI") << QString() << u"1216153400"_s << u"827837"_s << false;
}

void tst_vlThumbnailCache::isCurrent()
{
    QFETCH(QString, uri);
    QFETCH(QString, mtime);
    QFETCH(QString, size);
    QFETCH(bool, current);
    vlThumbnailCache::Source source;
    source.path = u"/home/jens/photos/me.png"_s;
    source.uri = "file:///home/jens/photos/me.png";
    source.mtime = 1216153400;
    source.size = 827837;
    // isCurrent is static and takes the Thumb texts as strings, so the rows can hand it malformed
    // values directly.
    QCOMPARE(vlThumbnailCache::isCurrent(uri, mtime, size, source), current);
}

void tst_vlThumbnailCache::unreadableOrCachedFilesAreLeftAlone()
{
    const vlThumbnailCache cache;
    // The root follows from the XDG_CACHE_HOME set in init.
    QCOMPARE(cache.root(), m_cacheHome->path() + u"/thumbnails"_s);
    const QString path = photo(u"a.jpg"_s, 400, 300);
    const vlThumbnailCache::Source readable = cache.source(path);
    QVERIFY(readable.usable());
    // A usable source takes its size in bytes and its mtime in whole seconds since the epoch, as
    // QFileInfo gives them.
    QCOMPARE(readable.size, QFileInfo(path).size());
    QCOMPARE(readable.mtime, QFileInfo(path).lastModified().toSecsSinceEpoch());

    QVERIFY(!cache.source(m_dir->filePath(u"missing.jpg"_s)).usable());
    QVERIFY(!cache.source(m_dir->path()).usable()); // a folder
    // The cache's own files get no thumbnails.
    const QString inCache = cache.root() + u"/large/x.jpg"_s;
    QVERIFY(vlTestJpeg::write(inCache, vlTestJpeg::jpeg(40, 30)));
    QVERIFY(!cache.source(inCache).usable());
    if (::geteuid() != 0) { // root reads every file
        // Leaves the owner write permission only, with no read.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        QVERIFY(!cache.source(path).usable());
        // store refuses a source that is not usable and reports false.
        QVERIFY(!cache.store(cache.source(path), QImage(256, 192, QImage::Format_ARGB32), {4000, 3000}));
    }
}

void tst_vlThumbnailCache::storeWritesBothFlavoursPrivately()
{
    const vlThumbnailCache cache;
    const QString path = photo(u"b.jpg"_s, 400, 300);
    const vlThumbnailCache::Source source = cache.source(path);
    QImage picture(256, 192, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    // Stores one 256x192 picture for a 4000x3000 photo; "jpeg" makes the recorded Mimetype
    // image/jpeg.
    QVERIFY(cache.store(source, picture, {4000, 3000}, "jpeg"));

    // The large entry keeps 256x192, and the normal entry is halved to 128x96, keeping the 4:3
    // shape.
    for (const auto &[flavour, size] : {std::pair {vlThumbnailCache::Flavour::Large, QSize(256, 192)},
                                        std::pair {vlThumbnailCache::Flavour::Normal, QSize(128, 96)}}) {
        const QString file = cache.thumbnailPath(source.uri, flavour);
        QVERIFY2(QFile::exists(file), qPrintable(file));
        // Entries are mode 600 and their folders mode 700.
        QCOMPARE(mode(file), u"600"_s);
        QCOMPARE(mode(QFileInfo(file).absolutePath()), u"700"_s);
        QImageReader reader(file);
        // Entries are PNG whatever the photo's own format.
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), size);
        const QImage image = reader.read();
        QCOMPARE(image.text(u"Thumb::URI"_s), QString::fromLatin1(source.uri));
        QCOMPARE(image.text(u"Thumb::MTime"_s), QString::number(source.mtime));
        QCOMPARE(image.text(u"Thumb::Size"_s), QString::number(source.size));
        QCOMPARE(image.text(u"Thumb::Mimetype"_s), u"image/jpeg"_s);
        QCOMPARE(image.text(u"Thumb::Image::Width"_s), u"4000"_s);
        QCOMPARE(image.text(u"Thumb::Image::Height"_s), u"3000"_s);
        QCOMPARE(image.text(u"Software"_s), u"Velmora"_s);
        // The alpha channel is kept, and the fill colour survives at the centre.
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(image.pixelColor(size.width() / 2, size.height() / 2), QColor(10, 200, 30));
        // Plain tEXt chunks (readable by any PNG reader) ahead of the picture data.
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // "tEXt" directly followed by the key and a NUL marks an uncompressed text chunk; the
        // position is > 0 because the PNG signature comes first.
        QVERIFY(bytes.indexOf("tEXtThumb::URI\0file://"_ba) > 0);
        // MTime comes before the first IDAT, so a reader that stops at the picture data still
        // finds it.
        QVERIFY(bytes.indexOf("tEXtThumb::MTime\0"_ba) < bytes.indexOf("IDAT"));
    }
    QCOMPARE(mode(cache.root()), u"700"_s);
    // Nothing left under a temporary name.
    const QStringList files = QDir(cache.root() + u"/large"_s).entryList(QDir::Files | QDir::Hidden);
    // Only the final name remains in large, so the write left no temporary file behind.
    QCOMPARE(files, QStringList {vlThumbnailCache::thumbnailName(source.uri)});
}

void tst_vlThumbnailCache::lookUpTakesOnlyWhatCovers_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<QSize>("found");
    // lookUp returns the smallest stored entry that covers minimum: a box of 244x183 needs the
    // 256x192 large entry.
    QTest::newRow("large covers the list's box")
        << QSize(256, 192) << QSize(244, 183) << QSize(4000, 3000) << QSize(256, 192);
    // 100x75 fits inside the normal 128x96, so the normal entry is returned.
    QTest::newRow("normal for a small box")
        << QSize(256, 192) << QSize(100, 75) << QSize(4000, 3000) << QSize(128, 96);
    // A box larger than the large entry gets nothing, and the caller has to decode.
    QTest::newRow("bigger than large: none")
        << QSize(256, 192) << QSize(300, 225) << QSize(4000, 3000) << QSize();
    // For an upright 3000x4000 photo, the stored 256x192 landscape has the wrong shape and is
    // refused.
    QTest::newRow("another shape: none")
        << QSize(256, 192) << QSize(183, 244) << QSize(3000, 4000) << QSize();
    // A square crop (as some viewers make) is not the photo.
    QTest::newRow("square crop: none") << QSize(256, 256) << QSize(244, 183) << QSize(4000, 3000) << QSize();
    // For 4000x2999, the exact height at 256 wide is 256*2999/4000 = 191.9. A 191-pixel-high entry
    // still counts as the photo's shape and covers 244x182.
    QTest::newRow("cut off by one pixel")
        << QSize(256, 191) << QSize(244, 182) << QSize(4000, 2999) << QSize(256, 191);
}

void tst_vlThumbnailCache::lookUpTakesOnlyWhatCovers()
{
    QFETCH(QSize, stored);
    QFETCH(QSize, minimum);
    QFETCH(QSize, upright);
    QFETCH(QSize, found);
    const vlThumbnailCache cache;
    const vlThumbnailCache::Source source = cache.source(photo(u"c.jpg"_s, 40, 30));
    QImage picture(stored, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The stored size comes from the picture itself; upright is the photo size the entry is stored
    // for and looked up against.
    QVERIFY(cache.store(source, picture, upright));
    // A miss returns a null image, whose size is 0x0.
    QCOMPARE(cache.lookUp(source, minimum, upright).size(), found.isValid() ? found : QSize(0, 0));
}

// A thumbnail another program wrote (its own PNG writer, RGB without alpha)
// serves the list as one of the program's own.
void tst_vlThumbnailCache::thumbnailOfAnotherProgramIsUsed()
{
    const vlThumbnailCache cache;
    const QString path = photo(u"d.jpg"_s, 800, 600);
    const vlThumbnailCache::Source source = cache.source(path);
    QImage made(256, 192, QImage::Format_RGB32);
    made.fill(QColor(0, 0, 255));
    made.setText(u"Thumb::URI"_s, QString::fromLatin1(source.uri));
    made.setText(u"Thumb::MTime"_s, QString::number(source.mtime));
    // store is bypassed here, so the large folder has to be made by hand.
    QDir().mkpath(cache.root() + u"/large"_s);
    // The entry holds only the URI and MTime texts, with no size, mime type or dimensions, and no
    // alpha.
    QVERIFY(made.save(cache.thumbnailPath(source.uri, vlThumbnailCache::Flavour::Large), "PNG"));

    QSize size;
    QString make, model, date;
    vlThumbnailLoader::Origin origin {};
    // 244 is the width of the list's box; the other outputs receive the photo size and the EXIF
    // texts.
    const QImage shown = vlThumbnailLoader::load(path, 244, &size, &make, &model, &date, nullptr, &origin);
    QCOMPARE(origin, vlThumbnailLoader::Origin::Cache);
    // The 256x192 entry is scaled down to 244x183 for the list.
    QCOMPARE(shown.size(), QSize(244, 183));
    QCOMPARE(shown.pixelColor(122, 91), QColor(0, 0, 255));
    // What the list also shows comes from the photo's header.
    QCOMPARE(size, QSize(800, 600));
    QCOMPARE(make, u"Maker"_s);
    QCOMPARE(model, u"Model X"_s);
    QCOMPARE(date, u"2024:05:06 07:08:09"_s);
}

void tst_vlThumbnailCache::secondLoadComesFromTheCache()
{
    // 1600x1200 has no cache entry yet, so the first load has to decode.
    const QString path = photo(u"e.jpg"_s, 1600, 1200);
    vlThumbnailLoader::Origin origin {};
    QSize size1, size2;
    const QImage first
        = vlThumbnailLoader::load(path, 244, &size1, nullptr, nullptr, nullptr, nullptr, &origin);
    QCOMPARE(origin, vlThumbnailLoader::Origin::Decoded);
    const vlThumbnailCache cache;
    const QByteArray uri = vlThumbnailCache::fileUri(path);
    // That decode wrote both the large and the normal entries.
    QVERIFY(QFile::exists(cache.thumbnailPath(uri, vlThumbnailCache::Flavour::Large)));
    QVERIFY(QFile::exists(cache.thumbnailPath(uri, vlThumbnailCache::Flavour::Normal)));
    QCOMPARE(QImageReader(cache.thumbnailPath(uri, vlThumbnailCache::Flavour::Large)).size(),
             QSize(256, 192));

    const QImage second
        = vlThumbnailLoader::load(path, 244, &size2, nullptr, nullptr, nullptr, nullptr, &origin);
    QCOMPARE(origin, vlThumbnailLoader::Origin::Cache);
    QCOMPARE(first.size(), QSize(244, 183));
    QCOMPARE(second.size(), first.size());
    // The cached result comes back as ARGB32, at the same 244x183 size as the decoded one.
    QCOMPARE(second.format(), QImage::Format_ARGB32);
    // The photo size reported on the cached load matches the decoded load.
    QCOMPARE(size2, size1);
    // The same picture, to within the rounding of one more scaling step.
    int worst = 0;
    // Samples every 40th pixel from (10, 10) across the 244x183 picture and keeps the largest
    // channel difference.
    for (int y = 10; y < first.height(); y += 40)
        for (int x = 10; x < first.width(); x += 40) {
            const QColor a = first.pixelColor(x, y), b = second.pixelColor(x, y);
            worst = qMax(
                worst,
                qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue()))));
        }
    // On failure, the message prints the worst difference found.
    QVERIFY2(worst < 40, qPrintable(QString::number(worst)));
}

void tst_vlThumbnailCache::changedPhotoIsDecodedAgain_data()
{
    QTest::addColumn<bool>("newTime");
    QTest::newRow("new modification time") << true;
    // Within the same second, the size tells.
    QTest::newRow("same time, other size") << false;
}

void tst_vlThumbnailCache::changedPhotoIsDecodedAgain()
{
    QFETCH(bool, newTime);
    const QString path = m_dir->filePath(u"f.jpg"_s);
    QImage red(800, 600, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(vlTestJpeg::write(path, vlTestJpeg::encode(red)));
    // The time is pinned at 1700000000 seconds so the rewritten file can be given either the same
    // second or an hour earlier.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    vlThumbnailLoader::Origin origin {};
    QImage shown = vlThumbnailLoader::load(path, 244, nullptr, nullptr, nullptr, nullptr, nullptr, &origin);
    QCOMPARE(origin, vlThumbnailLoader::Origin::Decoded);
    QVERIFY(shown.pixelColor(100, 100).red() > 200);

    // The photo is edited elsewhere: blue now, and a little larger.
    QImage blue(400, 300, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The photo is replaced by a blue 400x300 picture.
    QVERIFY(vlTestJpeg::write(path, vlTestJpeg::encode(blue, 95)));
    QVERIFY(QFileInfo(path).size() != 0);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The new time is either an hour earlier than the stored one or the very same second; in
        // the second case only the changed byte count shows that the entry is stale.
        QVERIFY(f.setFileTime(newTime ? when.addSecs(-3600) : when, QFileDevice::FileModificationTime));
    }
    const vlThumbnailCache cache;
    // The stale entry no longer matches the new Source, so lookUp returns nothing.
    QVERIFY(cache.lookUp(cache.source(path), QSize(244, 183), QSize(400, 300)).isNull());
    QSize size;
    shown = vlThumbnailLoader::load(path, 244, &size, nullptr, nullptr, nullptr, nullptr, &origin);
    QCOMPARE(origin, vlThumbnailLoader::Origin::Decoded);
    // The reported size is the photo's new dimensions.
    QCOMPARE(size, QSize(400, 300));
    QCOMPARE(shown.size(), QSize(244, 183));
    QVERIFY(shown.pixelColor(100, 100).blue() > 200);
    // ... and the cache holds the new picture for next time.
    shown = vlThumbnailLoader::load(path, 244, nullptr, nullptr, nullptr, nullptr, nullptr, &origin);
    QCOMPARE(origin, vlThumbnailLoader::Origin::Cache);
    QVERIFY(shown.pixelColor(100, 100).blue() > 200);
}

void tst_vlThumbnailCache::turnedPhotoStaysUpright()
{
    const QString path = m_dir->filePath(u"g.jpg"_s);
    // Stored on its side; tag 6 stands it up as a 300 x 400 picture.
    QVERIFY(vlTestJpeg::write(path, vlTestJpeg::jpegWithOrientation(vlTestJpeg::quarters(300, 400), 6)));
    vlThumbnailLoader::Origin origin {};
    QSize size;
    // The first load decodes the photo, turns it by the orientation tag and stores the upright
    // picture.
    vlThumbnailLoader::load(path, 244, &size, nullptr, nullptr, nullptr, nullptr, &origin);
    QCOMPARE(origin, vlThumbnailLoader::Origin::Decoded);
    const vlThumbnailCache cache;
    const QImage kept(cache.thumbnailPath(vlThumbnailCache::fileUri(path), vlThumbnailCache::Flavour::Large));
    // The large entry is upright: 192x256 for a photo standing as 300x400, with 256 on the long
    // side.
    QCOMPARE(kept.size(), QSize(192, 256));
    QVERIFY(vlTestJpeg::showsQuartersUpright(kept, kept.rect()));

    const QImage shown
        = vlThumbnailLoader::load(path, 244, &size, nullptr, nullptr, nullptr, nullptr, &origin);
    QCOMPARE(origin, vlThumbnailLoader::Origin::Cache);
    QCOMPARE(size, QSize(400, 300)); // the stored pixels, as the decoder reports them
    // Scaled from the 192x256 entry to 244 pixels tall, which makes it 183 wide.
    QCOMPARE(shown.size(), QSize(183, 244));
    QVERIFY(vlTestJpeg::showsQuartersUpright(shown, shown.rect()));
}

void tst_vlThumbnailCache::temporaryCopiesAreNotKept()
{
    // The photo lies inside a TempImages folder.
    const QString path = photo(u"TempImages/copy.jpg"_s, 400, 300);
    vlThumbnailLoader::Origin origin {};
    const QImage shown
        = vlThumbnailLoader::load(path, 244, nullptr, nullptr, nullptr, nullptr, nullptr, &origin);
    QCOMPARE(origin, vlThumbnailLoader::Origin::Decoded);
    QCOMPARE(shown.size(), QSize(244, 183));
    // The photo is decoded and shown, but no large entry is written for it.
    QVERIFY(!QFileInfo::exists(
        vlThumbnailCache().thumbnailPath(vlThumbnailCache::fileUri(path), vlThumbnailCache::Flavour::Large)));
}

// The photo record publishes the same values whichever way its thumbnail came.
void tst_vlThumbnailCache::nodeValuesAreTheSameFromTheCache()
{
    const QString path = photo(u"h.jpg"_s, 1000, 750, 3);
    // A snapshot of what the node publishes; the defaulted == compares it member by member.
    struct Seen
    {
        QSize thumb;
        int width, height;
        QString make, model, date;
        bool operator==(const Seen &) const = default;
    };
    // Each call builds a new node, so nothing from the first load carries over except the cache on
    // disk.
    auto load = [&path] {
        vlFileNode node;
        node.setFile(QFileInfo(path));
        node.loadThumbnail();
        return Seen {node.thumbnail().size(), node.width(), node.height(), node.make(), node.model(),
                     node.dateTime()};
    };
    const Seen decoded = load();
    QVERIFY(QFile::exists(
        vlThumbnailCache().thumbnailPath(vlThumbnailCache::fileUri(path), vlThumbnailCache::Flavour::Large)));
    // The second load is served by the large entry the first one wrote.
    const Seen cached = load();
    QCOMPARE(decoded.thumb, QSize(244, 183));
    QCOMPARE(decoded.width, 1000);
    QCOMPARE(decoded.make, u"Maker"_s);
    // Every field matches between the decoded and cached loads, including height, model and date.
    QVERIFY(cached == decoded);
}

QTEST_MAIN(tst_vlThumbnailCache)
#include "tst_vlThumbnailCache.moc"
