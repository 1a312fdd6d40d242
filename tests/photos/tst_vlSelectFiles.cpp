/*
 * Tests the photo selection dialog, its folder tree and the file list inside it, against a home
 * folder that the test builds in its own working folder. The tree lists home, the user folders,
 * removable media and the file system, plus the recently used folder when the settings file names
 * one. Folders are read lazily on expansion, and a chosen folder is reported through
 * sig_selectFolder. The dialog lists a folder's photos asynchronously and signals the end with
 * sig_folderListed. It keeps a count and size summary as photos are ticked, and on OK checks the
 * total against what the target list already holds before remembering the folder. Timer-driven
 * cases work the dialog while it runs modally.
 */
#include "app/vlIniParser.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "photos/vlSelectFiles.h"
#include "photos/vlTreeView.h"
#include "support/vlMessageBoxAnswerer.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"
#include "widgets/vlMessageBox.h"

#include "widgets/vlPushButton.h"
#include "widgets/vlTitleBar.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

// The selection dialog and its folder tree over a home folder made by the test.
class tst_vlSelectFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeStartsWherePhotosAre();
    void lazyExpansionWithExpanders();
    void noRecentFolder();
    void recentFolderShownAtStart();
    void countsAndSizes();
    void selectAllAndBack();
    void anotherFolderResetsCounts();
    void listsPhotosButNotLinks();
    void confirmLimits_data();
    void confirmLimits();
    void pickingPhotosEndToEnd();

private:
    // The home folder lies inside the working folder; init creates it and points HOME at it.
    QString home() const { return work->filePath(QStringLiteral("home")); }
    // A real JPEG padded to exactly `size` bytes.
    QString photoOfSize(const QString &relative, qint64 size);
    static QString selectInfo(const vlSelectFiles &dialog)
    {
        return dialog.findChild<QLabel *>(QStringLiteral("lblSelectInfo"))->text();
    }
    // A press on the photo's item, where its picture is.
    static void click(vlFileNode *node)
    {
        QListWidget *view = node->listWidget();
        // The offset (60, 60) from the item's top-left corner lands on its picture. A press there
        // toggles the photo's check state, which countsAndSizes relies on.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(node).topLeft() + QPoint(60, 60));
    }
    static vlFileList *fileList(const vlSelectFiles &dialog)
    {
        return dialog.findChild<vlFileList *>(QStringLiteral("fileList"));
    }
    // Presses a folder and waits until its photos are all in the list.
    static void show(vlSelectFiles &dialog, const QString &folder)
    {
        // The spy is made before slot_URLChanged, so a listing that ends straight away is still
        // caught.
        QSignalSpy listed(&dialog, &vlSelectFiles::sig_folderListed);
        dialog.slot_URLChanged(folder);
        // A failed wait marks the test as failed, but QVERIFY returns only from this helper, so
        // the caller carries on with whatever has been listed.
        QVERIFY(listed.wait(5000));
    }

    // Holds the working folder of the running test; home(), HOME and XDG_CONFIG_HOME all point
    // inside it.
    std::unique_ptr<vlTestWorkDir> work;
    // A 64x48 JPEG made once in initTestCase and written out wherever a test needs a photo.
    QByteArray jpeg;
};

void tst_vlSelectFiles::initTestCase()
{
    // Moves the pointer far away once, so no widget of any test starts out under it.
    QCursor::setPos(3000, 3000);
    jpeg = vlTestJpeg::jpeg(64, 48);
}

void tst_vlSelectFiles::init()
{
    work = std::make_unique<vlTestWorkDir>();
    QDir().mkpath(home());
    // HOME and XDG_CONFIG_HOME are redirected into the new working folder before each test, so
    // every test starts with an empty home folder and an empty configuration folder.
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/.config")));
}

void tst_vlSelectFiles::cleanup()
{
    work.reset();
}

QString tst_vlSelectFiles::photoOfSize(const QString &relative, qint64 size)
{
    QByteArray bytes = jpeg;
    // Pads the JPEG with zero bytes up to size, so size must be at least the JPEG's own length.
    // For example, 1048576 gives exactly 1 MiB, which the summary counts as 1.00M.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    const QString path = work->filePath(relative);
    vlTestJpeg::write(path, bytes);
    return path;
}

// Home (opened on its own folders), the user folders with Pictures first,
// removable media, the file system.
void tst_vlSelectFiles::treeStartsWherePhotosAre()
{
    // Trips is not a standard user folder, so it appears only under home and not at the top of the
    // tree.
    for (const char *folder : {"/Desktop/Shots", "/Pictures", "/Downloads", "/Trips"})
        QDir().mkpath(home() + QLatin1String(folder));
    vlTreeView tree;
    QStringList top;
    for (int i = 0; i < tree.itemModel()->rowCount(); ++i) {
        const QStandardItem *item = tree.itemModel()->item(i);
        // Removable media depend on the machine, so they are skipped and the remaining top rows
        // are compared in order.
        if (!vlTreeView::removableMedia().contains(item->data(vlTreeView::PathRole).toString()))
            top.append(item->text());
    }
    // Pictures comes first among the user folders, followed by Desktop and Downloads; File System
    // closes the list.
    QCOMPARE(top,
             (QStringList {QStringLiteral("home"), QStringLiteral("Pictures"), QStringLiteral("Desktop"),
                           QStringLiteral("Downloads"), QStringLiteral("File System")}));
    QCOMPARE(tree.homeItem()->data(vlTreeView::PathRole).toString(), home());
    QCOMPARE(tree.fileSystemItem()->data(vlTreeView::PathRole).toString(), QDir::rootPath());
    // Home starts out expanded and already read, with its children in name order.
    QVERIFY(tree.isExpanded(tree.homeItem()->index()));
    QStringList children;
    for (int i = 0; i < tree.homeItem()->rowCount(); ++i)
        children.append(tree.homeItem()->child(i)->text());
    QCOMPARE(children,
             (QStringList {QStringLiteral("Desktop"), QStringLiteral("Downloads"), QStringLiteral("Pictures"),
                           QStringLiteral("Trips")}));

    // The arrow keys list the folder they reach, as a click does.
    QSignalSpy listed(&tree, &vlTreeView::sig_selectFolder);
    tree.show();
    tree.setFocus();
    tree.setCurrentIndex(tree.homeItem()->index());
    // From the expanded home item, Down moves to its first child, Desktop. That move alone emits
    // sig_selectFolder with the child's path, with no click needed.
    QTest::keyClick(&tree, Qt::Key_Down);
    QVERIFY(!listed.isEmpty());
    QCOMPARE(listed.last().at(0).toString(), home() + QStringLiteral("/Desktop"));
}

void tst_vlSelectFiles::lazyExpansionWithExpanders()
{
    QDir().mkpath(home() + QStringLiteral("/Trips/2019/Alps"));
    QDir().mkpath(home() + QStringLiteral("/Trips/2020"));
    QDir().mkpath(home() + QStringLiteral("/Trips/.cache/x"));
    QDir().mkpath(home() + QStringLiteral("/Empty"));
    vlTestJpeg::write(home() + QStringLiteral("/Empty/a.jpg"), jpeg);
    vlTreeView tree;
    // Here the variable named desktop holds the home item.
    QStandardItem *desktop = tree.homeItem();
    QStandardItem *trips = nullptr, *empty = nullptr;
    for (int i = 0; i < desktop->rowCount(); ++i) {
        if (desktop->child(i)->text() == QLatin1String("Trips"))
            trips = desktop->child(i);
        if (desktop->child(i)->text() == QLatin1String("Empty"))
            empty = desktop->child(i);
    }
    QVERIFY(trips && empty);
    // A folder with sub-folders shows an expander before it is read; one without shows none.
    QVERIFY(trips->hasChildren());
    // Before a folder is read, its expander comes from a single placeholder child whose path role
    // holds vlTreeView::placeholder().
    QCOMPARE(trips->child(0)->data(vlTreeView::PathRole).toString(), vlTreeView::placeholder());
    // Empty holds a file but no sub-folder, so it gets no expander.
    QVERIFY(!empty->hasChildren());

    // Expanding replaces the placeholder with the real sub-folders. 2019 gets a placeholder of its
    // own because of Alps, and 2020 gets none.
    tree.expand(trips->index());
    QCOMPARE(trips->rowCount(), 2); // the hidden folder is left out
    QCOMPARE(trips->child(0)->text(), QStringLiteral("2019"));
    QCOMPARE(trips->child(1)->text(), QStringLiteral("2020"));
    QVERIFY(trips->child(0)->hasChildren());
    QVERIFY(!trips->child(1)->hasChildren());
    // Read once only.
    tree.collapse(trips->index());
    tree.expand(trips->index());
    // The second expand does not append a second copy of the children.
    QCOMPARE(trips->rowCount(), 2);

    QSignalSpy spy(&tree, &vlTreeView::sig_selectFolder);
    // Emitting the view's activated signal directly yields the folder's full path through
    // sig_selectFolder.
    tree.activated(trips->child(1)->index());
    QCOMPARE(spy.at(0).at(0).toString(), home() + QStringLiteral("/Trips/2020"));
}

void tst_vlSelectFiles::noRecentFolder()
{
    vlSelectFiles dialog;
    const vlTreeView *tree = dialog.findChild<vlTreeView *>(QStringLiteral("treeView"));
    // The file system item is the last row, so no recent-folder entry was added.
    QCOMPARE(tree->itemModel()->rowCount(), tree->fileSystemItem()->row() + 1);
    QVERIFY(dialog.findChild<vlTreeView *>(QStringLiteral("treeView"))->recentItem() == nullptr);
    QCOMPARE(dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->count(), 0);
    // With nothing ticked, the summary shows the count glued to "files" and the size in M with two
    // decimals.
    QCOMPARE(selectInfo(dialog), QStringLiteral("You select 0files, sum of size 0.00M"));
    QCOMPARE(dialog.size(), QSize(710, 500));
    QCOMPARE(dialog.findChild<vlTitleBar *>(QStringLiteral("widget"))->title(),
             QStringLiteral("Select images"));
}

void tst_vlSelectFiles::recentFolderShownAtStart()
{
    const QString folder = work->filePath(QStringLiteral("last"));
    vlTestJpeg::write(folder + QStringLiteral("/a.jpg"), jpeg);
    vlTestJpeg::write(folder + QStringLiteral("/b.jpg"), jpeg);
    // The folder is stored in the settings file under recent.directory / dir before the dialog
    // exists, so it is there when the dialog is built.
    vlIniParser(vlIniParser::systemIniPath())
        .writeString(QStringLiteral("recent.directory"), QStringLiteral("dir"), folder);
    vlSelectFiles dialog;
    QStandardItem *recent = dialog.findChild<vlTreeView *>(QStringLiteral("treeView"))->recentItem();
    QVERIFY(recent);
    QCOMPARE(recent->text(), folder);
    // The last entry.
    QCOMPARE(recent->row(),
             dialog.findChild<vlTreeView *>(QStringLiteral("treeView"))->fileSystemItem()->row() + 1);
    // The recent entry shows its full path as text and carries no icon.
    QVERIFY(recent->icon().isNull());
    // The recent entry is current at start, and the dialog's folder is that path without any
    // click.
    QCOMPARE(dialog.findChild<vlTreeView *>(QStringLiteral("treeView"))->currentIndex(), recent->index());
    QCOMPARE(dialog.currentFolderPath(), folder);
    // The listing of a.jpg and b.jpg is asynchronous, so QTRY polls until both have arrived.
    QTRY_COMPARE(dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->count(), 2);
    // Photos in the dialog's own list carry a check box.
    QCOMPARE(dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->node(0)->flags()
                 & Qt::ItemIsUserCheckable,
             Qt::ItemIsUserCheckable);
}

void tst_vlSelectFiles::countsAndSizes()
{
    const QString folder = work->filePath(QStringLiteral("f"));
    photoOfSize(QStringLiteral("f/big.jpg"), 1048576);
    photoOfSize(QStringLiteral("f/half.jpg"), 524288);
    vlSelectFiles dialog;
    // The dialog is shown so the clicks land on a visible viewport; the check below makes sure the
    // second photo is in view before it is clicked.
    dialog.show();
    show(dialog, folder);
    vlFileList *list = fileList(dialog);
    QCOMPARE(list->count(), 2);
    QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->node(1))));

    // Names sort big.jpg before half.jpg. Ticking both gives 1048576 + 524288 bytes = 1.50M;
    // unticking node 0 (big.jpg) leaves 524288 bytes = 0.50M.
    click(list->node(0));
    click(list->node(1));
    QCOMPARE(selectInfo(dialog), QStringLiteral("You select 2files, sum of size 1.50M"));
    QCOMPARE(dialog.checkedFiles().size(), 2);
    click(list->node(0));
    QCOMPARE(selectInfo(dialog), QStringLiteral("You select 1files, sum of size 0.50M"));
    click(list->node(1));
    QCOMPARE(selectInfo(dialog), QStringLiteral("You select 0files, sum of size 0.00M"));
}

void tst_vlSelectFiles::selectAllAndBack()
{
    const QString folder = work->filePath(QStringLiteral("f"));
    photoOfSize(QStringLiteral("f/a.jpg"), 1048576);
    photoOfSize(QStringLiteral("f/b.jpg"), 1048576);
    photoOfSize(QStringLiteral("f/c.jpg"), 524288);
    vlSelectFiles dialog;
    show(dialog, folder);
    // Select all ticks every listed photo: 1 + 1 + 0.5 MiB = 2.50M. Unticking it clears every
    // check and brings selectedBytes back to 0.
    dialog.findChild<QCheckBox *>(QStringLiteral("cbSelectAll"))->setChecked(true);
    QCOMPARE(selectInfo(dialog), QStringLiteral("You select 3files, sum of size 2.50M"));
    QCOMPARE(dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->checkedCount(), 3);
    dialog.findChild<QCheckBox *>(QStringLiteral("cbSelectAll"))->setChecked(false);
    QCOMPARE(selectInfo(dialog), QStringLiteral("You select 0files, sum of size 0.00M"));
    QCOMPARE(dialog.selectedBytes(), 0);
}

void tst_vlSelectFiles::anotherFolderResetsCounts()
{
    photoOfSize(QStringLiteral("f/a.jpg"), 2000);
    photoOfSize(QStringLiteral("g/b.jpg"), 3000);
    vlSelectFiles dialog;
    show(dialog, work->filePath(QStringLiteral("f")));
    dialog.findChild<QCheckBox *>(QStringLiteral("cbSelectAll"))->setChecked(true);
    QCOMPARE(dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->checkedCount(), 1);
    // After a.jpg in f has been ticked, listing g replaces the list with b.jpg alone and resets
    // the summary and check count rather than carrying the tick over.
    show(dialog, work->filePath(QStringLiteral("g")));
    QCOMPARE(selectInfo(dialog), QStringLiteral("You select 0files, sum of size 0.00M"));
    QCOMPARE(dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->count(), 1);
    QCOMPARE(dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->node(0)->fileName(),
             QStringLiteral("b.jpg"));
    QCOMPARE(dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->checkedCount(), 0);
}

void tst_vlSelectFiles::listsPhotosButNotLinks()
{
    const QString folder = work->filePath(QStringLiteral("mixed"));
    // The folder mixes several cases: an upper-case extension, a hidden file, a PNG name holding
    // JPEG bytes, a text file, a symbolic link to a photo elsewhere, and a folder named like a
    // photo.
    vlTestJpeg::write(folder + QStringLiteral("/x.JPG"), jpeg);
    vlTestJpeg::write(folder + QStringLiteral("/.hidden.jpg"), jpeg);
    vlTestJpeg::write(folder + QStringLiteral("/y.png"), jpeg);
    vlTestJpeg::write(folder + QStringLiteral("/notes.txt"), "not a photo");
    vlTestJpeg::write(work->filePath(QStringLiteral("elsewhere/z.jpg")), jpeg);
    QVERIFY(QFile::link(work->filePath(QStringLiteral("elsewhere/z.jpg")),
                        folder + QStringLiteral("/shortcut.jpg")));
    QDir().mkpath(folder + QStringLiteral("/sub.jpg"));
    vlSelectFiles dialog;
    show(dialog, folder);
    QStringList names;
    for (int i = 0; i < dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->count(); ++i)
        names.append(dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->node(i)->fileName());
    // The names are sorted because only the set of listed names is asserted, not their order.
    names.sort();
    // Extension matching ignores case and hidden files are kept, while the text file, the link and
    // the folder are left out.
    QCOMPARE(names,
             (QStringList {QStringLiteral(".hidden.jpg"), QStringLiteral("x.JPG"), QStringLiteral("y.png")}));
}

void tst_vlSelectFiles::confirmLimits_data()
{
    QTest::addColumn<int>("ticked");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    // With 498 photos already in the target list, 3 more would make 501 and are refused with this
    // message. 2 more make exactly 500 and are accepted. Nothing ticked gets its own message
    // whatever the list holds.
    QTest::newRow("498 + 3 refused") << 3 << false << "You can not select more then 500 photos!";
    QTest::newRow("498 + 2 accepted") << 2 << true << "";
    QTest::newRow("nothing ticked") << 0 << false << "You must select a photo!";
}

void tst_vlSelectFiles::confirmLimits()
{
    QFETCH(int, ticked);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    // The list the dialog checks its limit against; 498 photos are added to it first.
    vlFileList target(nullptr, true);
    QFileInfoList present;
    for (int i = 0; i < 498; ++i) {
        const QString path = work->filePath(QStringLiteral("list/%1.jpg").arg(i));
        vlTestJpeg::write(path, jpeg);
        present.append(QFileInfo(path));
    }
    target.addFiles(present, false);
    const QString folder = work->filePath(QStringLiteral("new"));
    for (int i = 0; i < 3; ++i)
        vlTestJpeg::write(folder + QStringLiteral("/n%1.jpg").arg(i), jpeg);

    vlSelectFiles dialog(&target);
    show(dialog, folder);
    for (int i = 0; i < ticked; ++i)
        dialog.findChild<vlFileList *>(QStringLiteral("fileList"))->node(i)->setCheckState(Qt::Checked);
    // The answerer collects the texts of the message boxes shown while it exists, so they can be
    // compared with the expected message.
    vlMessageBoxAnswerer answerer;
    // The OK handler is called directly, so result() can be read right after it.
    dialog.on_btnOk_clicked();
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(answerer.texts, message.isEmpty() ? QStringList() : QStringList {message});
    const QString remembered = vlIniParser(vlIniParser::systemIniPath())
                                   .readString(QStringLiteral("recent.directory"), QStringLiteral("dir"));
    // The folder is remembered in the settings file only when the selection was accepted.
    QCOMPARE(remembered, accepted ? folder : QString());
}

void tst_vlSelectFiles::pickingPhotosEndToEnd()
{
    // The list opens the dialog, the user presses a folder, ticks two photos
    // and confirms; the list then holds them, without check boxes.
    const QString folder = work->filePath(QStringLiteral("pick"));
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        vlTestJpeg::write(folder + QLatin1Char('/') + QLatin1String(name), jpeg);
    vlFileList list(nullptr, true);
    bool answered = false;
    bool pressed = false;
    QTimer driver;
    // slot_selectFiles runs the dialog modally, so this timer drives it from inside. The first
    // tick presses the folder, and later ticks wait while the listing runs. The next tick marks
    // a.jpg and c.jpg and presses OK, and answered stops any further tick from acting on the
    // closing dialog.
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<vlSelectFiles *>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        if (!pressed) {
            pressed = true;
            emit dialog->findChild<vlTreeView *>(QStringLiteral("treeView"))->sig_selectFolder(folder);
            return;
        }
        if (dialog->isListing())
            return; // the folder's photos are still coming
        answered = true;
        dialog->findChild<vlFileList *>(QStringLiteral("fileList"))->node(0)->setCheckState(Qt::Checked);
        dialog->findChild<vlFileList *>(QStringLiteral("fileList"))->node(2)->setCheckState(Qt::Checked);
        emit dialog->findChild<vlPushButton *>(QStringLiteral("btnOk"))->Clicked();
    });
    driver.start(5);
    // The call returns once the dialog has closed, and by then the chosen photos have been added.
    list.slot_selectFiles();
    QVERIFY(answered);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.node(0)->fileName(), QStringLiteral("a.jpg"));
    QCOMPARE(list.node(1)->fileName(), QStringLiteral("c.jpg"));
    // In the target list, the added photos have no check box.
    QCOMPARE(list.node(0)->flags() & Qt::ItemIsUserCheckable, Qt::ItemFlags());
}

QTEST_MAIN(tst_vlSelectFiles)
#include "tst_vlSelectFiles.moc"
