/*
 * Tests the vlAddElement sticker dialog on real Elements folders in a scratch working directory.
 * Each subfolder becomes a type in the combo box, and its picture files become list items that
 * carry their absolute paths. The helpers reach the list, the combo box and the buttons by object
 * name, so renaming those widgets breaks every test here. The update tests start a vlFtpStandIn,
 * write its settings and drive the vlUpdate child the dialog creates. They then check the
 * sig_updateFinished result and what remains in the folder named after today's date.
 */
#include "elements/vlAddElement.h"
#include "support/vlFtpStandIn.h"
#include "support/vlTestPhotoFormats.h"
#include "support/vlTestWorkDir.h"
#include "update/vlUpdate.h"
#include "widgets/vlPushButton.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

namespace {

// Allows time for the icon decoding threads and the FTP transfers.
constexpr int waitMs = 20000;

bool writePicture(const QString &path, const QColor &colour, const char *format)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(colour);
    // The format is given explicitly, so mixed-case extensions such as .Jpeg still save correctly.
    return image.save(path, format);
}

QListWidget *list(vlAddElement &dlg)
{
    return dlg.findChild<QListWidget *>(QStringLiteral("listWidget"));
}

QComboBox *types(vlAddElement &dlg)
{
    return dlg.findChild<QComboBox *>(QStringLiteral("comboBox"));
}

QStringList names(vlAddElement &dlg)
{
    QStringList out;
    for (int i = 0; i < list(dlg)->count(); ++i)
        out << QFileInfo(list(dlg)->item(i)->data(Qt::UserRole).toString()).fileName();
    return out;
}

QStringList typeNames(vlAddElement &dlg)
{
    QStringList out;
    for (int i = 0; i < types(dlg)->count(); ++i)
        out << types(dlg)->itemText(i);
    return out;
}

void click(QWidget *w, const char *name)
{
    QTest::mouseClick(w->findChild<vlPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

QString today()
{
    // The same form names the dated folder an update creates.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The sticker library on real folders, with updates from the FTP stand-in.
class tst_vlAddElement : public QObject
{
    Q_OBJECT
private slots:
    void typesAndPicturesInNameOrder();
    void importNeverOverwrites();
    void pickEmitsAndHides_data();
    void pickEmitsAndHides();
    void updateAccepted();
    void updateNotAccepted_data();
    void updateNotAccepted();
};

void tst_vlAddElement::typesAndPicturesInNameOrder()
{
    // Files are written by relative path and later found through wd.filePath, so the dialog reads
    // this directory's Elements folder.
    vlTestWorkDir wd;
    // Made out of order; listed by name whatever the file system's order.
    QVERIFY(writePicture(QStringLiteral("Elements/Stars/s.png"), Qt::yellow, "PNG"));
    QVERIFY(writePicture(QStringLiteral("Elements/frames/c.Jpeg"), Qt::blue, "JPEG"));
    QVERIFY(writePicture(QStringLiteral("Elements/frames/b.PNG"), Qt::red, "PNG"));
    QVERIFY(writePicture(QStringLiteral("Elements/frames/A.png"), Qt::green, "PNG"));
    // Listing goes by extension, not content, so broken.bmp and the bomb appear while notes.txt
    // does not.
    QVERIFY(wd.writeFile(QStringLiteral("Elements/frames/broken.bmp"), "not a picture"));
    // A picture whose 40 compressed text chunks unpack to 280 MB: refused
    // before any reader unpacks them, as a photo would be.
    QImage small(20, 20, QImage::Format_RGB32);
    small.fill(Qt::red);
    QVERIFY(wd.writeFile(QStringLiteral("Elements/frames/bomb.png"),
                         vlTestPhotoFormats::pngWithCompressedTexts(small, 40, 7 * 1024 * 1024)));
    QVERIFY(wd.writeFile(QStringLiteral("Elements/frames/notes.txt"), "not listed"));
    // An empty folder still becomes a type.
    QVERIFY(QDir().mkpath(QStringLiteral("Elements/Hearts")));

    vlAddElement dlg;
    QCOMPARE(dlg.size(), QSize(465, 280));
    // Types and pictures are sorted without regard to case: "frames" comes before "Hearts", and
    // "b.PNG" before "bomb.png".
    QCOMPARE(typeNames(dlg),
             (QStringList {QStringLiteral("frames"), QStringLiteral("Hearts"), QStringLiteral("Stars")}));
    // The first type is selected when the dialog opens.
    QCOMPARE(dlg.currentType(), QStringLiteral("frames"));
    QCOMPARE(names(dlg),
             (QStringList {QStringLiteral("A.png"), QStringLiteral("b.PNG"), QStringLiteral("bomb.png"),
                           QStringLiteral("broken.bmp"), QStringLiteral("c.Jpeg")}));
    QListWidgetItem *a = list(dlg)->item(0);
    QCOMPARE(a->data(Qt::UserRole).toString(), wd.filePath(QStringLiteral("Elements/frames/A.png")));
    QCOMPARE(a->toolTip(), QStringLiteral("Double click to add element"));
    // Items can be selected, but not edited or dragged.
    QCOMPARE(a->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(list(dlg)->iconSize(), QSize(65, 65));

    // Icons arrive from the decoding threads, fitted into 65 x 65; the broken
    // pictures keep their empty ones.
    QTRY_COMPARE_WITH_TIMEOUT(dlg.pendingIcons(), 0, waitMs);
    const QImage icon = a->icon().pixmap(QSize(65, 65)).toImage();
    // The 120 x 80 picture fitted into 65 x 65 keeps its shape: 80 * 65 / 120 = 43.3, so it
    // becomes 65 x 43.
    QCOMPARE(icon.size(), QSize(65, 43));
    QCOMPARE(QColor(icon.pixel(30, 20)), QColor(Qt::green));
    // Rows 2 and 3 are bomb.png and broken.bmp. A transparent pixel shows their icons stayed
    // empty.
    for (int row : {2, 3}) {
        const QImage broken = list(dlg)->item(row)->icon().pixmap(QSize(65, 65)).toImage();
        QCOMPARE(broken.pixel(10, 10), qRgba(0, 0, 0, 0));
    }

    // Index 2 is "Stars" in the sorted types.
    types(dlg)->setCurrentIndex(2);
    QCOMPARE(names(dlg), QStringList {QStringLiteral("s.png")});
}

void tst_vlAddElement::importNeverOverwrites()
{
    vlTestWorkDir wd;
    QVERIFY(writePicture(QStringLiteral("Elements/Hearts/b.png"), Qt::red, "PNG"));
    QVERIFY(writePicture(QStringLiteral("Elements/Hearts/d.png"), Qt::red, "PNG"));
    QVERIFY(writePicture(QStringLiteral("mine/b.png"), Qt::blue, "PNG"));
    QVERIFY(writePicture(QStringLiteral("mine/C.PNG"), Qt::blue, "PNG"));
    // Kept so the test can prove that the same-named import left this file byte for byte.
    const QByteArray before = wd.readFile(QStringLiteral("Elements/Hearts/b.png"));

    vlAddElement dlg;
    dlg.importFiles({wd.filePath(QStringLiteral("mine/b.png")), wd.filePath(QStringLiteral("mine/C.PNG"))});
    // b.png is not duplicated or renamed, and C.PNG is copied in beside it in sorted place.
    QCOMPARE(names(dlg),
             (QStringList {QStringLiteral("b.png"), QStringLiteral("C.PNG"), QStringLiteral("d.png")}));
    QCOMPARE(wd.readFile(QStringLiteral("Elements/Hearts/b.png")), before);
    QCOMPARE(wd.readFile(QStringLiteral("Elements/Hearts/C.PNG")), wd.readFile(QStringLiteral("mine/C.PNG")));
    QTRY_COMPARE_WITH_TIMEOUT(dlg.pendingIcons(), 0, waitMs);
    // Row 1 is the imported C.PNG, which gets its icon like the files found at start.
    QVERIFY(!list(dlg)->item(1)->icon().isNull());
    QCOMPARE(vlAddElement::importFilter(), QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
}

void tst_vlAddElement::pickEmitsAndHides_data()
{
    QTest::addColumn<bool>("byOk");
    // The same pick is made once by double-click and once by the OK button.
    QTest::newRow("double-click") << false;
    QTest::newRow("OK") << true;
}

void tst_vlAddElement::pickEmitsAndHides()
{
    QFETCH(bool, byOk);
    vlTestWorkDir wd;
    QVERIFY(writePicture(QStringLiteral("Elements/Hearts/h1.png"), Qt::red, "PNG"));
    QVERIFY(writePicture(QStringLiteral("Elements/Hearts/h2.png"), Qt::red, "PNG"));
    QVERIFY(writePicture(QStringLiteral("Elements/Stars/s1.png"), Qt::red, "PNG"));
    QWidget view;
    // The dialog is expected centred on this view and 50 pixels below its top. With the 465-wide
    // dialog, that puts it 300 - 232 = 68 pixels right of the view's left edge.
    view.setGeometry(200, 150, 600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    vlAddElement dlg(&view);
    QSignalSpy picked(&dlg, &vlAddElement::sig_addElement);
    // The type is chosen before showing, so the end of the test can check it survives hiding.
    types(dlg)->setCurrentIndex(1);
    dlg.showOver(&view);
    QVERIFY(dlg.isVisible());
    // A non-modal dialog lets the view stay usable while it is open.
    QVERIFY(!dlg.isModal());
    const QPoint top = view.mapToGlobal(QPoint(0, 0));
    QCOMPARE(dlg.x(), top.x() + 300 - dlg.width() / 2);
    QCOMPARE(dlg.y(), top.y() + 50);

    if (byOk) {
        click(&dlg, "btnOK"); // no current item: nothing happens
        QVERIFY(picked.isEmpty());
        QVERIFY(dlg.isVisible());
        list(dlg)->setCurrentRow(0);
        click(&dlg, "btnOK");
    } else {
        QListWidgetItem *item = list(dlg)->item(0);
        const QRect r = list(dlg)->visualItemRect(item);
        // A double-click arrives after the press and release of its first click.
        QTest::mouseClick(list(dlg)->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list(dlg)->viewport(), Qt::LeftButton, {}, r.center());
    }
    // A pick emits exactly once, with the absolute path of the picture.
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.at(0).at(0).toString(), wd.filePath(QStringLiteral("Elements/Stars/s1.png")));
    QVERIFY(!dlg.isVisible());
    // Shown again, it has kept its type and list.
    dlg.showOver(&view);
    QCOMPARE(dlg.currentType(), QStringLiteral("Stars"));
    QCOMPARE(names(dlg), QStringList {QStringLiteral("s1.png")});
}

void tst_vlAddElement::updateAccepted()
{
    vlTestWorkDir wd;
    vlFtpStandIn ftp;
    QVERIFY(writePicture(QStringLiteral("Elements/Hearts/h1.png"), Qt::red, "PNG"));
    QVERIFY(writePicture(ftp.root() + QStringLiteral("/update/element/new-star.png"), Qt::yellow, "PNG"));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());

    vlAddElement dlg;
    QSignalSpy finished(&dlg, &vlAddElement::sig_updateFinished);
    click(&dlg, "btnUpdate");
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, waitMs);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The new dated type sorts before "Hearts" and becomes the current one.
    QCOMPARE(typeNames(dlg), (QStringList {today(), QStringLiteral("Hearts")}));
    QCOMPARE(dlg.currentType(), today());
    QCOMPARE(names(dlg), QStringList {QStringLiteral("new-star.png")});
    // The check is retried until the finished vlUpdate child is gone.
    QTRY_VERIFY(dlg.findChildren<vlUpdate *>().isEmpty());
}

void tst_vlAddElement::updateNotAccepted_data()
{
    QTest::addColumn<bool>("emptyServer");
    QTest::addColumn<bool>("folderHadFiles");
    // The rows cover a cancel during a download, an empty server, and a cancel when today's folder
    // already held a picture.
    QTest::newRow("cancelled mid-file") << false << false;
    QTest::newRow("nothing to download") << true << false;
    QTest::newRow("same day again, cancelled") << false << true;
}

void tst_vlAddElement::updateNotAccepted()
{
    QFETCH(bool, emptyServer);
    QFETCH(bool, folderHadFiles);
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    o.extraArguments = QStringList {QStringLiteral("--stall"), QStringLiteral("big.png")};
    vlFtpStandIn ftp(o);
    QVERIFY(QDir().mkpath(ftp.root() + QStringLiteral("/update/element")));
    if (!emptyServer)
        QVERIFY(ftp.addFile(QStringLiteral("update/element/big.png"), QByteArray(400000, 'x')));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    QVERIFY(writePicture(QStringLiteral("Elements/Hearts/h1.png"), Qt::red, "PNG"));
    const QString dated = QStringLiteral("Elements/") + today();
    if (folderHadFiles)
        QVERIFY(writePicture(dated + QStringLiteral("/earlier.png"), Qt::red, "PNG"));

    vlAddElement dlg;
    QSignalSpy finished(&dlg, &vlAddElement::sig_updateFinished);
    click(&dlg, "btnUpdate");
    // The dated folder exists as soon as the update starts, before anything is fetched.
    QVERIFY(QFileInfo(dated).isDir());
    vlUpdate *update = dlg.findChild<vlUpdate *>();
    QVERIFY(update);
    if (emptyServer)
        QTRY_COMPARE_WITH_TIMEOUT(update->outcome(), 2, waitMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(update->doneBytes() > 0, waitMs);
    click(update, "btnCancel");
    // Cancelling emits sig_updateFinished at once with false, with no waiting.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // A dated folder made by this update is removed. An earlier one is kept with only its own
    // file, and no part of big.png remains.
    QCOMPARE(QFileInfo(dated).isDir(), folderHadFiles);
    QCOMPARE(QDir(dated).entryList(QDir::Files),
             folderHadFiles ? QStringList {QStringLiteral("earlier.png")} : QStringList());
}

QTEST_MAIN(tst_vlAddElement)
#include "tst_vlAddElement.moc"
