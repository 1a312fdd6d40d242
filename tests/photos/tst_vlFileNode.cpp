/*
 * A Qt Test suite for vlFileNode. It covers how names and paths are derived and what a new node
 * defaults to. It checks thumbnail and full-size decoding through vlImageThreads, upload
 * preparation through the saver, and progress passed on to a vlFileNodeUI. Each test gets a fresh
 * vlTestWorkDir from init, which cleanup drops again. Work queued on the loader or saver is
 * awaited with QTRY_ macros or QSignalSpy, and the tests also check which thread the completion
 * signals arrive on. Calls such as loadThumbnail are checked right after they return.
 */
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "photos/vlImageThreads.h"
#include "support/vlTestFifo.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"

#include <QDir>
#include <QImageReader>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_vlFileNode : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        work = std::make_unique<vlTestWorkDir>();
        // The path is relative to the current directory. sourcePathSurvivesNewFile and
        // prepareUpload read "TempImages" the same way, so it must exist before each test.
        QDir().mkpath(QStringLiteral("TempImages"));
    }
    void cleanup() { work.reset(); }

    void photoName_data();
    void photoName();
    void sourcePathSurvivesNewFile();
    void freshNodeDefaults();

    void thumbnailFromLoader();
    void unreadableFileGets1920x1080();
    void zeroWidthWins1920x1080();
    void thumbnailNullWhileLoading();

    void bigImageSignalOnGuiThread();
    void bigImageFailureStillSignals();

    void prepareUpload_data();
    void prepareUpload();
    void prepareUploadMissingFile();

    void progressReachesWidget();

private:
    // Returns an empty string when the write fails, so the test's later comparisons fail instead
    // of working on a missing file.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = work->filePath(name);
        return vlTestJpeg::write(path, bytes) ? path : QString();
    }
    // A JPEG padded after its end marker to exactly `size` bytes.
    static QByteArray jpegOfSize(qint64 size)
    {
        // prepareUpload expects 400 x 300 as the size registered for the photo, so these
        // dimensions and that test must change together.
        QByteArray bytes = vlTestJpeg::jpeg(400, 300, 90, 3);
        // Padding is added only when the encoded JPEG is shorter than asked. A larger one comes
        // back unchanged, and prepareUpload's exact-size check then fails.
        if (bytes.size() < size)
            bytes.append(QByteArray(size - bytes.size(), '\0'));
        return bytes;
    }

    std::unique_ptr<vlTestWorkDir> work;
};

void tst_vlFileNode::photoName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // Only the last suffix is cut, so "a.b.jpg" keeps "a.b". A name that is only a suffix, like
    // ".jpg", gives an empty photo name.
    QTest::newRow("two dots") << "a.b.jpg"
                              << "a.b";
    QTest::newRow("no dot") << "noext"
                            << "noext";
    QTest::newRow("upper-case suffix") << "holiday.JPEG"
                                       << "holiday";
    QTest::newRow("dot only at start") << ".jpg"
                                       << "";
}

void tst_vlFileNode::photoName()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    vlFileNode node;
    // The file is never written, because only its name is used.
    node.setFile(QFileInfo(work->filePath(file)));
    QCOMPARE(node.photoName(), expected);
    QCOMPARE(node.fileName(), file);
}

void tst_vlFileNode::sourcePathSurvivesNewFile()
{
    vlFileNode node;
    const QString first = writeFile(QStringLiteral("first.jpg"), "x");
    node.setFile(QFileInfo(first));
    // The second path names a copy in "TempImages" that does not exist. sourcePath must still
    // report the first file, while the absolute paths follow the new one.
    node.setFile(QFileInfo(QStringLiteral("TempImages/first.jpg")));
    QCOMPARE(node.sourcePath(), first);
    QCOMPARE(node.absoluteFilePath(),
             QDir::current().absoluteFilePath(QStringLiteral("TempImages/first.jpg")));
    QCOMPARE(node.absolutePath(), QDir::current().absoluteFilePath(QStringLiteral("TempImages")));
    QCOMPARE(node.fileSize(), 0); // the copy does not exist
    QCOMPARE(QFileInfo(first).size(), 1);
}

void tst_vlFileNode::freshNodeDefaults()
{
    vlFileNode node;
    QCOMPARE(node.state(), vlFileNode::New);
    QCOMPARE(node.width(), -1);
    QCOMPARE(node.height(), -1);
    QVERIFY(node.thumbnail().isNull());
    QVERIFY(!node.isLoading());
    QCOMPARE(node.viewMode(), vlViewMode::SmallIcons);
    QCOMPARE(node.position(), 0);
    QVERIFY(node.job() == nullptr);
    QVERIFY(node.storagePath().isEmpty());
    // These pin the numeric values of two states, so reordering the enum makes this test fail.
    QCOMPARE(int(vlFileNode::Uploaded), 11);
    QCOMPARE(int(vlFileNode::Failed), 7);
}

void tst_vlFileNode::thumbnailFromLoader()
{
    vlImageThreads threads;
    const QString path = writeFile(QStringLiteral("cam.jpg"),
                                   vlTestJpeg::jpegWithExif(4000, 3000,
                                                            {QStringLiteral("NIKON"), QStringLiteral("D700"),
                                                             QStringLiteral("2011:05:01 12:30:45")},
                                                            85));
    vlFileNode node;
    node.setImageThreads(&threads);
    node.setFile(QFileInfo(path));
    // The loader decodes on its own thread, so QTRY_VERIFY spins the event loop until the
    // thumbnail shows up.
    threads.loader()->addNodes({&node}, _loadThread::Thumbnail);
    QTRY_VERIFY(!node.thumbnail().isNull());
    // The 4000 x 3000 photo is scaled to 244 wide, and 244 * 3000 / 4000 gives 183.
    QCOMPARE(node.thumbnail().size(), QSize(244, 183));
    QCOMPARE(node.width(), 4000);
    QCOMPARE(node.height(), 3000);
    QCOMPARE(node.make(), QStringLiteral("NIKON"));
    QCOMPARE(node.model(), QStringLiteral("D700"));
    QCOMPARE(node.dateTime(), QStringLiteral("2011:05:01 12:30:45"));
}

void tst_vlFileNode::unreadableFileGets1920x1080()
{
    const QString path = writeFile(QStringLiteral("text.jpg"), "not a photo at all");
    vlFileNode node;
    node.setFile(QFileInfo(path));
    // No image threads are set here. The decode fails, the thumbnail stays null and the size falls
    // back to 1920 x 1080.
    node.loadThumbnail();
    QVERIFY(node.thumbnail().isNull());
    QCOMPARE(node.width(), 1920);
    QCOMPARE(node.height(), 1080);
    QVERIFY(node.make().isEmpty());
}

void tst_vlFileNode::zeroWidthWins1920x1080()
{
    // A file whose header is refused (far too large) reports 0 x 0, and a height
    // alone never survives: both become the default.
    const QString path = writeFile(QStringLiteral("huge.jpg"), vlTestJpeg::headerClaiming(20000, 20000));
    vlFileNode node;
    node.setFile(QFileInfo(path));
    node.loadThumbnail();
    QCOMPARE(node.width(), 1920);
    QCOMPARE(node.height(), 1080);
}

void tst_vlFileNode::thumbnailNullWhileLoading()
{
    vlImageThreads threads;
    // First a decoded thumbnail, then the file is swapped for a pipe that holds
    // the second decode in progress.
    const QString real = writeFile(QStringLiteral("real.jpg"), vlTestJpeg::jpeg(640, 480));
    vlFileNode node;
    node.setImageThreads(&threads);
    node.setFile(QFileInfo(real));
    node.loadThumbnail();
    QVERIFY(!node.thumbnail().isNull());

    // Reading the pipe blocks until release, which holds the loader's decode of this node in
    // progress.
    vlTestFifo fifo(work->filePath(QStringLiteral("pipe.jpg")));
    QVERIFY(fifo.ok());
    node.setFile(QFileInfo(fifo.path()));
    threads.loader()->addNodes({&node}, _loadThread::Thumbnail);
    QTRY_VERIFY(node.isLoading());
    // While blocked, the loader reports this node as busy, and the old thumbnail has already been
    // dropped.
    QCOMPARE(threads.loader()->busyNode(), &node);
    QVERIFY(node.thumbnail().isNull());

    fifo.release(vlTestJpeg::jpeg(300, 600));
    QTRY_VERIFY(!node.isLoading() && !node.thumbnail().isNull());
    // A 300 x 600 portrait fits its taller side to 244, giving a width of 122.
    QCOMPARE(node.thumbnail().size(), QSize(122, 244));
    QCOMPARE(node.width(), 300);
}

void tst_vlFileNode::bigImageSignalOnGuiThread()
{
    vlImageThreads threads;
    const QString path = writeFile(QStringLiteral("big.jpg"), vlTestJpeg::jpeg(1500, 1000));
    vlFileNode node;
    node.setImageThreads(&threads);
    node.setFile(QFileInfo(path));
    // The lambda writes these by reference. QTRY_VERIFY waits for it, and the thread check then
    // tells whether the signal was delivered on the test's thread.
    QThread *receivedOn = nullptr;
    vlFileNode *received = nullptr;
    connect(&node, &vlFileNode::sig_loadBigImageComplete, this, [&](vlFileNode *n) {
        received = n;
        receivedOn = QThread::currentThread();
    });
    threads.loader()->addNodes({&node}, _loadThread::FullSize);
    QTRY_VERIFY(received != nullptr);
    QCOMPARE(received, &node);
    QCOMPARE(receivedOn, QThread::currentThread());
    // The full-size image keeps the file's own 1500 x 1000 and is held as ARGB32.
    QCOMPARE(node.bigImage().size(), QSize(1500, 1000));
    QCOMPARE(node.bigImage().format(), QImage::Format_ARGB32);
    // Afterwards bigImage is null.
    node.releaseBigImage();
    QVERIFY(node.bigImage().isNull());
}

void tst_vlFileNode::bigImageFailureStillSignals()
{
    const QString path = writeFile(QStringLiteral("broken.jpg"), "garbage");
    vlFileNode node;
    node.setFile(QFileInfo(path));
    QSignalSpy spy(&node, &vlFileNode::sig_loadBigImageComplete);
    // No image threads are set, yet the completion signal must still arrive for a file that cannot
    // be decoded. spy.wait runs the event loop until then.
    node.loadBigImage();
    QVERIFY(spy.wait());
    QVERIFY(node.bigImage().isNull());
}

void tst_vlFileNode::prepareUpload_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("copied");
    // 1048576 bytes is 1 MiB. The rows sit on either side of the size limit that decides whether
    // the file is re-encoded.
    QTest::newRow("exactly 1 MiB is sent as it is") << qint64(1048576) << false;
    QTest::newRow("one byte more is re-encoded") << qint64(1048577) << true;
}

void tst_vlFileNode::prepareUpload()
{
    QFETCH(qint64, size);
    QFETCH(bool, copied);
    QDir().mkpath(QStringLiteral("photos"));
    const QString path = writeFile(QStringLiteral("photos/trip.jpg"), jpegOfSize(size));
    // Confirms the padding reached the exact byte count the row asks for.
    QCOMPARE(QFileInfo(path).size(), size);

    vlImageThreads threads;
    vlFileNode node;
    node.setImageThreads(&threads);
    node.setFile(QFileInfo(path));
    // The saver must carry this run number through to preparedRun.
    node.setPreparationRun(7);
    QCOMPARE(node.width(), -1); // no thumbnail decoded
    QThread *receivedOn = nullptr;
    connect(&node, &vlFileNode::sig_preUploadComplete, this,
            [&](vlFileNode *) { receivedOn = QThread::currentThread(); });
    // The saver prepares the node on its own thread, and sig_preUploadComplete is then checked to
    // arrive on the test's thread.
    threads.saver()->setNodes({&node});
    QTRY_VERIFY(receivedOn != nullptr);
    QCOMPARE(receivedOn, QThread::currentThread());
    QCOMPARE(node.sourcePath(), path);
    QCOMPARE(node.preparedRun(), quint64(7));
    // The size registered with the photo is known even without a thumbnail.
    QCOMPARE(QSize(node.width(), node.height()), QSize(400, 300));

    // A copy appears here only when the file was re-encoded, so an empty list proves the original
    // is sent as it is.
    const QStringList copies = QDir(QStringLiteral("TempImages")).entryList(QDir::Files);
    if (copied) {
        // A copy of a name of its own in "TempImages"; the photo keeps its name.
        QCOMPARE(copies.size(), 1);
        const QString copy = QDir(QStringLiteral("TempImages")).absoluteFilePath(copies.at(0));
        QCOMPARE(node.absoluteFilePath(), copy);
        QImageReader reader(copy);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(400, 300));
        QCOMPARE(node.photoName(), QStringLiteral("trip"));
    } else {
        QCOMPARE(node.absoluteFilePath(), path);
        QVERIFY(copies.isEmpty());
    }
}

void tst_vlFileNode::prepareUploadMissingFile()
{
    vlFileNode node;
    // The file is never written, so preparation has nothing to read.
    node.setFile(QFileInfo(work->filePath(QStringLiteral("gone.jpg"))));
    QSignalSpy spy(&node, &vlFileNode::sig_preUploadComplete);
    node.prepareUpload();
    QVERIFY(spy.wait());
    // The signal passes the node itself, and the path is left pointing at the missing file.
    QCOMPARE(spy.at(0).at(0).value<vlFileNode *>(), &node);
    QCOMPARE(node.absoluteFilePath(), work->filePath(QStringLiteral("gone.jpg")));
    // As the thumbnail pass does for a file without a size: never -1.
    QCOMPARE(QSize(node.width(), node.height()), QSize(1920, 1080));
}

void tst_vlFileNode::progressReachesWidget()
{
    vlFileNode node;
    auto *face = new vlFileNodeUI(&node);
    node.setWidget(face);
    // Transferred and total byte counts go straight to the widget's progress, which reports 50 of
    // 200 unchanged.
    node.slot_dataTransfer(50, 200);
    QCOMPARE(face->progressDone(), 50);
    QCOMPARE(face->progressTotal(), 200);
}

// QTEST_MAIN builds the application object the widget and the signal tests need, then runs every
// private slot in order.
QTEST_MAIN(tst_vlFileNode)
#include "tst_vlFileNode.moc"
