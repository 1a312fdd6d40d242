/*
 * Qt Test suite for vlFileList, the photo list widget. Each test writes small real JPEG files into
 * a fresh work directory and then drives the list in several ways: synthetic drag-enter and drop
 * events, clipboard pastes, or direct addFiles calls. It checks counts, signals, view modes,
 * removal and the per-item widgets. init and cleanup bracket every test function, so the work
 * directory exists only while a test runs, while the JPEG bytes are generated once and reused. A
 * few tests build a full vlMainWnd to check how the window wires the list into its layout and its
 * upload state.
 */
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "support/vlMessageBoxAnswerer.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"
#include "ui/vlMainWnd.h"
#include "ui/vlStatusBar.h"
#include "ui/vlToolPanel.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlPushButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_vlFileList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dropLimit_data();
    void dropLimit();
    void folderDropTakesOnlyItsOwnJpegs();
    void dragAcceptance_data();
    void dragAcceptance();
    void dragRefusedWhileUploading();
    void dropOnAddButton();
    void pasteFromClipboard();
    void duplicatesByExactPath();
    void modes();
    void removeSignals();
    void removeUploaded();
    void checkAll();
    void editRequestsComeFromItems();
    void emptyListPainting();
    void destroyingWhileThumbnailsLoad();
    void mainWindowHoldsTheList();
    void itemWidgetsFollowTheViewport();

private:
    // `n` files p000.jpg ... in folder `dir`, all real small JPEGs.
    QFileInfoList makeFiles(const QString &dir, int n, int from = 0);
    static bool dragEnter(QWidget *target, const QList<QUrl> &urls);
    static void drop(QWidget *target, const QList<QUrl> &urls);
    static QList<QUrl> urlsOf(const QFileInfoList &files);

    // Created in init and released in cleanup; makeFiles and every test reach the file system
    // through it, so it is only usable inside a test function.
    std::unique_ptr<vlTestWorkDir> work;
    // Filled on the first init only (32x24 pixels) and kept for all later tests, since init skips
    // generation once it holds data.
    QByteArray jpeg;
};

void tst_vlFileList::init()
{
    work = std::make_unique<vlTestWorkDir>();
    if (jpeg.isEmpty())
        jpeg = vlTestJpeg::jpeg(32, 24);
}

void tst_vlFileList::cleanup()
{
    work.reset();
}

QFileInfoList tst_vlFileList::makeFiles(const QString &dir, int n, int from)
{
    QFileInfoList files;
    for (int i = from; i < from + n; ++i) {
        // The number is zero-padded to width 3 in base 10, so with dir "a", from 0 and n 3 the
        // files are a/p000.jpg, a/p001.jpg and a/p002.jpg.
        const QString path = work->filePath(dir + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        vlTestJpeg::write(path, jpeg);
        files.append(QFileInfo(path));
    }
    return files;
}

QList<QUrl> tst_vlFileList::urlsOf(const QFileInfoList &files)
{
    QList<QUrl> urls;
    for (const QFileInfo &f : files)
        urls.append(QUrl::fromLocalFile(f.absoluteFilePath()));
    return urls;
}

// Sends a copy-action drag-enter at (40, 40) carrying the URLs and returns whether the target's
// handler accepted it; no drag-move or drop follows.
bool tst_vlFileList::dragEnter(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

void tst_vlFileList::drop(QWidget *target, const QList<QUrl> &urls)
{
    // As a real drag does: the drop goes to the widget that accepted the enter.
    if (!dragEnter(target, urls))
        return;
    QMimeData mime;
    mime.setUrls(urls);
    // A new QMimeData is built for the drop because the enter's one was local to dragEnter.
    QDropEvent event(QPointF(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void tst_vlFileList::dropLimit_data()
{
    QTest::addColumn<int>("inList");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<bool>("alreadyThere");
    QTest::addColumn<int>("expected");
    // The limit is 500 photos. The duplicates row shows that the check counts the dropped URLs and
    // not the photos that would be new: 495 listed plus 10 of those same files is refused with the
    // message, even though none would be added.
    QTest::newRow("495 + 6 refused") << 495 << 6 << false << 495;
    QTest::newRow("495 + 5 accepted") << 495 << 5 << false << 500;
    QTest::newRow("10 duplicates at 495 refused") << 495 << 10 << true << 495;
    QTest::newRow("empty + 500 accepted") << 0 << 500 << false << 500;
}

void tst_vlFileList::dropLimit()
{
    QFETCH(int, inList);
    QFETCH(int, dropped);
    QFETCH(bool, alreadyThere);
    QFETCH(int, expected);
    // Lists that must take drops or show the add button are built with true as the second
    // argument; dragAcceptance shows that a default-constructed list refuses every drag.
    vlFileList list(nullptr, true);
    const QFileInfoList present = makeFiles(QStringLiteral("a"), inList);
    list.addFiles(present, false);
    QCOMPARE(list.count(), inList);
    const QFileInfoList more
        = alreadyThere ? present.mid(0, dropped) : makeFiles(QStringLiteral("b"), dropped);
    QSignalSpy counts(&list, &vlFileList::sig_countChanged);

    // Created before the drop so that any message box raised during it is answered and its text
    // recorded in texts.
    vlMessageBoxAnswerer answerer;
    drop(list.viewport(), urlsOf(more));
    QCOMPARE(list.count(), expected);
    // A refusal leaves exactly one message and no count signal; an acceptance shows no message and
    // emits sig_countChanged once with the new total, e.g. 495 + 5 emits 500.
    if (expected == inList) {
        QCOMPARE(answerer.texts, QStringList {QStringLiteral("You can not select more then 500 photos!")});
        QCOMPARE(counts.size(), 0);
    } else {
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), expected);
    }
}

void tst_vlFileList::folderDropTakesOnlyItsOwnJpegs()
{
    vlFileList list(nullptr, true);
    vlTestJpeg::write(work->filePath(QStringLiteral("trip/a.jpg")), jpeg);
    vlTestJpeg::write(work->filePath(QStringLiteral("trip/b.JPEG")), jpeg);
    vlTestJpeg::write(work->filePath(QStringLiteral("trip/c.png")), jpeg);
    vlTestJpeg::write(work->filePath(QStringLiteral("trip/notes.txt")), "x");
    vlTestJpeg::write(work->filePath(QStringLiteral("trip/day2/d.jpg")), jpeg);
    // A directory whose name ends in .jpg checks that the extension alone does not make an entry
    // count as a photo.
    QDir().mkpath(work->filePath(QStringLiteral("trip/folder.jpg")));
    drop(list.viewport(), {QUrl::fromLocalFile(work->filePath(QStringLiteral("trip")))});
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names.append(list.node(i)->fileName());
    // Sorted because the order in which folder entries are added is not under test.
    names.sort();
    // Photos of the other formats count too (c.png); text and sub-folders do not.
    QCOMPARE(names,
             (QStringList {QStringLiteral("a.jpg"), QStringLiteral("b.JPEG"), QStringLiteral("c.png")}));
}

void tst_vlFileList::dragAcceptance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("png file") << "a.png" << true;
    QTest::newRow("text file") << "a.txt" << false;
    QTest::newRow("upper-case JPG") << "a.JPG" << true;
    QTest::newRow("jpeg") << "b.jpeg" << true;
    QTest::newRow("folder with photos") << "withPhotos" << true;
    QTest::newRow("folder without photos") << "empty" << false;
}

void tst_vlFileList::dragAcceptance()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // Every row writes all the fixtures but drags only its own name; "empty" is a folder with no
    // files, "withPhotos" holds one JPEG.
    vlTestJpeg::write(work->filePath(QStringLiteral("a.png")), jpeg);
    vlTestJpeg::write(work->filePath(QStringLiteral("a.txt")), "not a photo");
    vlTestJpeg::write(work->filePath(QStringLiteral("a.JPG")), jpeg);
    vlTestJpeg::write(work->filePath(QStringLiteral("b.jpeg")), jpeg);
    vlTestJpeg::write(work->filePath(QStringLiteral("withPhotos/x.jpg")), jpeg);
    QDir().mkpath(work->filePath(QStringLiteral("empty")));

    vlFileList list(nullptr, true);
    const QList<QUrl> urls {QUrl::fromLocalFile(work->filePath(name))};
    QCOMPARE(dragEnter(list.viewport(), urls), accepted);
    // The selection dialog's list takes no drops at all.
    vlFileList dialogList;
    QVERIFY(!dragEnter(dialogList.viewport(), urls));
}

void tst_vlFileList::dragRefusedWhileUploading()
{
    // The window tells its list when a run starts and ends.
    vlMainWnd window;
    vlFileList *list = window.photoList();
    QVERIFY(list);
    vlTestJpeg::write(work->filePath(QStringLiteral("a.jpg")), jpeg);
    const QList<QUrl> urls {QUrl::fromLocalFile(work->filePath(QStringLiteral("a.jpg")))};

    // The main window's setUploading is the only way this test changes the list's upload state.
    window.setUploading(true);
    QVERIFY(!dragEnter(list->viewport(), urls));

    // An upload that starts while the drag is on its way refuses the drop too.
    window.setUploading(false);
    QVERIFY(dragEnter(list->viewport(), urls));
    // The enter was accepted while idle; the upload then starts and the drop is sent directly
    // without a new enter, so the list must refuse at drop time as well.
    window.setUploading(true);
    QMimeData mime;
    mime.setUrls(urls);
    QDropEvent late(QPointF(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &late);
    QCOMPARE(list->count(), 0);

    window.setUploading(false);
    // The helper sends a fresh enter first, which is accepted now that no upload runs.
    drop(list->viewport(), urls);
    QCOMPARE(list->count(), 1);
    // The window's own count follows the list after the drop.
    QCOMPARE(window.photoCount(), 1);
}

void tst_vlFileList::dropOnAddButton()
{
    vlFileList list(nullptr, true);
    vlPushButton *button = list.addPhotoButton();
    QVERIFY(button);
    QCOMPARE(button->size(), QSize(173, 58));
    const QFileInfoList files = makeFiles(QStringLiteral("x"), 3);
    // Files dropped on the add button reach the list just like a viewport drop, and the button
    // hides once the list is no longer empty.
    drop(button, urlsOf(files));
    QCOMPARE(list.count(), 3);
    QVERIFY(button->isHidden());
}

void tst_vlFileList::pasteFromClipboard()
{
    vlFileList list(nullptr, true);
    const QFileInfoList files = makeFiles(QStringLiteral("x"), 4);
    auto *mime = new QMimeData;
    mime->setUrls(urlsOf(files));
    // The clipboard takes ownership of the QMimeData, which is why it is created with new and
    // never deleted here.
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    list.pasteFromClipboard();
    QCOMPARE(list.count(), 4);

    // Too many: the same refusal as a drop.
    list.addFiles(makeFiles(QStringLiteral("y"), 494), false);
    auto *again = new QMimeData;
    again->setUrls(urlsOf(makeFiles(QStringLiteral("z"), 3)));
    QGuiApplication::clipboard()->setMimeData(again, QClipboard::Clipboard);
    vlMessageBoxAnswerer answerer;
    list.pasteFromClipboard();
    QCOMPARE(list.count(), 498);
    QCOMPARE(answerer.texts.size(), 1);

    // Text on the clipboard does nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
    list.pasteFromClipboard();
    QCOMPARE(list.count(), 498);
}

void tst_vlFileList::duplicatesByExactPath()
{
    vlFileList list;
    const QFileInfoList one = makeFiles(QStringLiteral("Pics"), 1);
    const QFileInfoList other = makeFiles(QStringLiteral("pics"), 1);
    // "Pics/../Pics/p000.jpg" names the same file as one.at(0), so this call adds one photo from
    // three entries.
    const QString roundabout = work->filePath(QStringLiteral("Pics/../Pics/p000.jpg"));
    QSignalSpy counts(&list, &vlFileList::sig_countChanged);
    list.addFiles({one.at(0), one.at(0), QFileInfo(roundabout)}, false);
    QCOMPARE(list.count(), 1);
    list.addFiles(one, false);
    QCOMPARE(list.count(), 1);
    // Paths that differ only in letter case are different photos.
    list.addFiles(other, false);
    QCOMPARE(list.count(), 2);
    QVERIFY(list.containsFile(other.at(0).absoluteFilePath()));
    // Each addFiles call emitted once, including the middle one that added nothing, so the third
    // emission carries the final count 2.
    QCOMPARE(counts.size(), 3);
    QCOMPARE(counts.at(2).at(0).toInt(), 2);
    // Each new photo's thumbnail gets decoded.
    QTRY_VERIFY(!list.node(0)->thumbnail().isNull() && !list.node(1)->thumbnail().isNull());
    QVERIFY(!list.node(0)->isMarked());
    // Passing false to addFiles leaves items uncheckable; checkAll passes true to get checkboxes.
    QCOMPARE(list.node(0)->flags() & Qt::ItemIsUserCheckable, Qt::ItemFlags());
}

void tst_vlFileList::modes()
{
    vlFileList list;
    list.addFiles(makeFiles(QStringLiteral("x"), 2), false);
    // Default layout: icon mode, spacing 10, items 130x150. BigIcons uses 220x260 items; List
    // switches to list mode, spacing 1 and items 300x25.
    QCOMPARE(list.mode(), vlViewMode::SmallIcons);
    QCOMPARE(list.QListView::viewMode(), QListView::IconMode);
    QCOMPARE(list.spacing(), 10);
    QCOMPARE(list.node(1)->sizeHint(), QSize(130, 150));
    QCOMPARE(list.node(1)->viewMode(), vlViewMode::SmallIcons);

    list.setMode(vlViewMode::BigIcons);
    QCOMPARE(list.node(0)->sizeHint(), QSize(220, 260));
    QCOMPARE(list.node(0)->widget()->viewMode(), vlViewMode::BigIcons);
    list.setMode(vlViewMode::List);
    QCOMPARE(list.QListView::viewMode(), QListView::ListMode);
    QCOMPARE(list.spacing(), 1);
    QCOMPARE(list.node(0)->sizeHint(), QSize(300, 25));
    QCOMPARE(list.node(0)->viewMode(), vlViewMode::List);
    // An out-of-range mode is stored and reported by mode(), but the items keep the List layout
    // they already had.
    list.setMode(vlViewMode(7));
    QCOMPARE(list.mode(), vlViewMode(7));
    QCOMPARE(list.node(0)->viewMode(), vlViewMode::List);
    // Photos added later get the list's current layout.
    list.setMode(vlViewMode::BigIcons);
    list.addFiles(makeFiles(QStringLiteral("y"), 1), false);
    QCOMPARE(list.node(2)->sizeHint(), QSize(220, 260));
    QCOMPARE(list.node(2)->widget()->viewMode(), vlViewMode::BigIcons);
}

void tst_vlFileList::removeSignals()
{
    vlFileList list(nullptr, true);
    list.addFiles(makeFiles(QStringLiteral("x"), 5), false);
    QSignalSpy counts(&list, &vlFileList::sig_countChanged);
    list.node(1)->setMarked(true);
    list.node(3)->setMarked(true);
    const QString keep = list.node(2)->absoluteFilePath();
    // Marked nodes 1 and 3 go, leaving 0, 2 and 4, so the former node 2 is now at index 1;
    // removeMarked emits no count signal, while removeNode and clearAll below each emit one.
    list.removeMarked();
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.node(1)->absoluteFilePath(), keep);
    QCOMPARE(counts.size(), 0);

    QPointer<vlFileNode> first = list.node(0);
    QPointer<vlFileNodeUI> face = first->widget();
    // Removing a node destroys both the node and its item widget, which the QPointers observe
    // becoming null.
    list.removeNode(first);
    QVERIFY(first.isNull());
    QVERIFY(face.isNull());
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.at(0).at(0).toInt(), 2);

    list.clearAll();
    QCOMPARE(list.count(), 0);
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts.at(1).at(0).toInt(), 0);
    // Emptying the list brings the add button back.
    QVERIFY(!list.addPhotoButton()->isHidden());
}

void tst_vlFileList::removeUploaded()
{
    vlFileList list;
    list.addFiles(makeFiles(QStringLiteral("x"), 4), false);
    list.node(0)->setState(vlFileNode::Uploaded);
    list.node(2)->setState(vlFileNode::Uploaded);
    list.node(3)->setState(vlFileNode::Failed);
    const QList<QPointer<vlFileNode>> before = list.allNodes();
    // Only Uploaded nodes are removed; the Failed one stays, and the survivors keep their relative
    // order.
    list.removeUploaded();
    QCOMPARE(list.count(), 2);
    QVERIFY(before.at(0).isNull() && before.at(2).isNull());
    QCOMPARE(list.allNodes(), (QList<QPointer<vlFileNode>> {before.at(1), before.at(3)}));
}

void tst_vlFileList::checkAll()
{
    vlFileList list;
    QFileInfoList files;
    for (int size : {100, 200, 300}) {
        const QString path = work->filePath(QStringLiteral("f%1.jpg").arg(size));
        // The files hold 100, 200 and 300 bytes of 'x' rather than image data, so their sizes add
        // up to 600.
        vlTestJpeg::write(path, QByteArray(size, 'x'));
        files.append(QFileInfo(path));
    }
    list.addFiles(files, true);
    QCOMPARE(list.node(0)->flags() & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
    QCOMPARE(list.checkedCount(), 0);
    QSignalSpy spy(&list, &vlFileList::sig_checkStatusChanged);

    list.checkAll(true);
    // Arguments are checked count, total count, a flag that is true in both emissions, and the
    // signed change in checked bytes: +600 when all are checked, -600 when all are unchecked.
    QCOMPARE(spy.at(0), (QVariantList {3, 3, true, qint64(600)}));
    QCOMPARE(list.checkedFiles().size(), 3);
    // checkedFiles keeps list order, so index 1 is the 200-byte file.
    QCOMPARE(list.checkedFiles().at(1).fileName(), QStringLiteral("f200.jpg"));

    list.checkAll(false);
    QCOMPARE(spy.at(1), (QVariantList {0, 3, true, qint64(-600)}));
    QVERIFY(list.checkedFiles().isEmpty());
}

void tst_vlFileList::editRequestsComeFromItems()
{
    vlFileList list;
    list.addFiles(makeFiles(QStringLiteral("x"), 2), false);
    QSignalSpy spy(&list, &vlFileList::sig_editNode);
    // An item widget's sig_editItem is re-emitted by the list as sig_editNode, carrying the owning
    // node and the same flag.
    emit list.node(1)->widget()->sig_editItem(true);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<vlFileNode *>(), list.node(1));
    QCOMPARE(spy.at(0).at(1).toBool(), true);
}

void tst_vlFileList::emptyListPainting()
{
    // The pointer is moved far away so that it is not over the widget while pixels are checked.
    QCursor::setPos(3000, 3000);
    vlFileList list(nullptr, true);
    list.resize(600, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.addPhotoButton()->isVisible());
    // The add button sits in the middle of the list.
    const QRect button = list.addPhotoButton()->geometry();
    QVERIFY(qAbs(button.center().x() - list.width() / 2) <= 2);
    QVERIFY(qAbs(button.center().y() - list.height() / 2) <= 2);

    const QImage shot = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // (5, 5) lies in the empty background, away from the centred button and the hint text.
    QCOMPARE(shot.pixelColor(5, 5), QColor(235, 240, 247));
    // The hint text starts 200 pixels left of the middle, its baseline 50 below.
    const int w = list.viewport()->width(), h = list.viewport()->height();
    int dark = 0;
    for (int x = w / 2 - 200; x < w / 2 - 100; ++x)
        for (int y = h / 2 + 35; y <= h / 2 + 52; ++y)
            dark += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    int below = 0;
    for (int x = w / 2 - 200; x < w / 2 - 100; ++x)
        below += qGray(shot.pixel(x, h / 2 + 56)) < 128 ? 1 : 0;
    QCOMPARE(below, 0);

    list.addFiles(makeFiles(QStringLiteral("x"), 1), false);
    QVERIFY(list.addPhotoButton()->isHidden());
}

void tst_vlFileList::destroyingWhileThumbnailsLoad()
{
    // Forty large 2000x1500 photos make decoding slow; only the first thumbnail is awaited, so the
    // list is destroyed while others may still be loading.
    const QByteArray photo = vlTestJpeg::jpeg(2000, 1500, 90, 4);
    QFileInfoList files;
    for (int i = 0; i < 40; ++i) {
        const QString path = work->filePath(QStringLiteral("d/%1.jpg").arg(i));
        vlTestJpeg::write(path, photo);
        files.append(QFileInfo(path));
    }
    QList<QPointer<vlFileNodeUI>> faces;
    {
        vlFileList list(nullptr, true);
        list.addFiles(files, false);
        for (int i = 0; i < list.count(); ++i)
            faces.append(list.node(i)->widget());
        QTRY_VERIFY(!list.node(0)->thumbnail().isNull());
    }
    // Leaving the scope destroyed the list, and with it every item widget.
    for (const QPointer<vlFileNodeUI> &face : faces)
        QVERIFY(face.isNull());
}

void tst_vlFileList::mainWindowHoldsTheList()
{
    vlMainWnd window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    vlFileList *list = window.photoList();
    QVERIFY(list);
    QVERIFY(list->addPhotoButton());
    QVERIFY(list->acceptDrops());
    QCOMPARE(list->mode(), vlViewMode::SmallIcons);
    // Between the tool panel and the status bar, taking the room between them.
    const QRect panel = window.panel()->geometry();
    const QRect bottom = window.bottomBar()->geometry();
    const QRect middle = list->geometry();
    // QRect::bottom() is top + height - 1, hence the +1 on both edges to prove the three widgets
    // touch without gap or overlap.
    QCOMPARE(middle.top(), panel.bottom() + 1);
    QCOMPARE(middle.bottom() + 1, bottom.top());
    QVERIFY(middle.height() > 300);
    list->addFiles(makeFiles(QStringLiteral("x"), 3), false);
    QCOMPARE(window.photoCount(), 3);
}

void tst_vlFileList::itemWidgetsFollowTheViewport()
{
    // Only the photos in sight have their item widget shown; scrolling brings
    // the others in.
    QCursor::setPos(3000, 3000);
    // Sixty small icons cannot all fit in 450x340, so the last item starts out of sight.
    vlFileList list(nullptr, true);
    list.resize(450, 340);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.addFiles(makeFiles(QStringLiteral("x"), 60), false);
    vlFileNode *first = list.node(0);
    vlFileNode *last = list.node(59);
    QTRY_VERIFY(first->widget()->isVisible());
    QCOMPARE(first->widget()->geometry(), list.visualItemRect(first));
    // The list reports each node's own widget as its item widget.
    QCOMPARE(list.itemWidget(first), first->widget());
    QVERIFY(!last->widget()->isVisible());

    list.scrollToItem(last);
    QTRY_VERIFY(last->widget()->isVisible());
    QCOMPARE(last->widget()->geometry(), list.visualItemRect(last));
    QVERIFY(!first->widget()->isVisible());
    QVERIFY(list.viewport()->rect().intersects(last->widget()->geometry()));

    // After a change of mode the widgets in sight are placed anew.
    list.setMode(vlViewMode::BigIcons);
    list.scrollToItem(first);
    // Polls until the first widget is shown again and resized to the BigIcons item size 220x260
    // from the modes test.
    QTRY_VERIFY(first->widget()->isVisible() && first->widget()->size() == QSize(220, 260));
    QCOMPARE(first->widget()->geometry(), list.visualItemRect(first));
}

QTEST_MAIN(tst_vlFileList)
#include "tst_vlFileList.moc"
