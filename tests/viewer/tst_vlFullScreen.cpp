/*
 * Tests the full-screen photo view, either on its own or opened from the item widget of a photo
 * list. Each test writes flat-coloured JPEGs into a fresh work directory and checks grabbed pixels
 * against a rectangle the test computes itself. When the view is opened from the list it runs
 * modally, so a vlModalDriver callback does the checks while it is open and then closes it. The
 * callback only sets flags, and the test asserts them after the opening call returns.
 */
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "support/vlModalDriver.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"
#include "viewer/vlFittedPicture.h"
#include "viewer/vlFullScreen.h"
#include "viewer/vlPhotoViewers.h"
#include "widgets/vlPushButton.h"

#include <QPointer>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// The fill colour of every photo writePhoto makes, so showsIn can tell the picture from the black
// around it.
const QColor kPhoto(40, 60, 220);

// Compares channel by channel; the default tolerance of 12 absorbs JPEG colour shifts, e.g. (45,
// 60, 214) still counts as kPhoto, while checks against black pass 2.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QImage grabbed(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether a view shows a flat photo exactly in `rect` on black: its corners
// inside, black just outside.
bool showsIn(const QImage &shown, const QRect &rect)
{
    // QRect::bottomRight is the last pixel inside, e.g. (319, 239) for 320 x 240 at the origin, so
    // all three points must show the photo.
    for (const QPoint p : {rect.topLeft(), rect.bottomRight(), rect.center()}) {
        if (!near(shown.pixelColor(p), kPhoto))
            return false;
    }
    // Points outside are checked only where they lie on the image, so a picture touching the
    // screen edge passes on that side.
    for (const QPoint p : {rect.topLeft() - QPoint(1, 1), rect.bottomRight() + QPoint(1, 1)}) {
        if (shown.rect().contains(p) && !near(shown.pixelColor(p), Qt::black, 2))
            return false;
    }
    return true;
}

} // namespace

// The full-screen view on real widgets: the picture fitted and centred on
// black (grabbed pixels), upright, closing, and how the photo item widget
// opens it (button on hover, double click) and refuses it during an upload.
class tst_vlFullScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fittedAndCentred_data();
    void fittedAndCentred();
    void upright_data();
    void upright();
    void closes_data();
    void closes();
    void itemWidgetOpensItAndReleasesBigImage();
    void refusedDuringUploadAndInCheckBoxList();
    void buttonShownOnHover();
    void stepsThroughTheList_data();
    void stepsThroughTheList();

private:
    QString writePhoto(const QString &name, QSize size);
    vlFileNode *addPhoto(bool checkBoxes = false);

    std::unique_ptr<vlTestWorkDir> work;
    std::unique_ptr<vlFileList> list;
};

void tst_vlFullScreen::init()
{
    work = std::make_unique<vlTestWorkDir>();
    // Moves the pointer away from the test widgets, so that only the enter events a test sends
    // itself make the item's full-screen button appear.
    QCursor::setPos(3000, 3000);
}

void tst_vlFullScreen::cleanup()
{
    // The list goes before the work directory that holds its files.
    list.reset();
    work.reset();
}

QString tst_vlFullScreen::writePhoto(const QString &name, QSize size)
{
    QImage flat(size, QImage::Format_RGB32);
    flat.fill(kPhoto);
    const QString path = work->filePath(name);
    // An empty path on a failed write lets the caller's later checks fail, rather than stopping
    // here.
    return vlTestJpeg::write(path, vlTestJpeg::encode(flat, 85)) ? path : QString();
}

vlFileNode *tst_vlFullScreen::addPhoto(bool checkBoxes)
{
    // Each call replaces the list and destroys the previous one, so every round of the looping
    // tests starts from a fresh list.
    list = std::make_unique<vlFileList>();
    vlPhotoViewers::serve(list.get());
    list->resize(700, 500);
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    list->addFiles({QFileInfo(writePhoto(QStringLiteral("a.jpg"), QSize(320, 240)))}, checkBoxes);
    vlFileNode *node = list->node(0);
    // A null return on timeout makes the caller's QVERIFY(node) fail instead of running on a
    // widget that is not laid out yet.
    if (!QTest::qWaitFor([node] { return node->widget()->isVisible() && node->widget()->width() == 130; }))
        return nullptr;
    return node;
}

void tst_vlFullScreen::fittedAndCentred_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<bool>("shrunk");
    // Assumes the screen is larger than 300 x 200; the next two rows assume it is smaller than the
    // photo.
    QTest::newRow("smaller than the screen: own size") << QSize(300, 200) << false;
    QTest::newRow("larger: shrunk, aspect kept") << QSize(6000, 4000) << true;
    QTest::newRow("tall: shrunk, aspect kept") << QSize(1000, 3000) << true;
}

void tst_vlFullScreen::fittedAndCentred()
{
    QFETCH(QSize, photo);
    QFETCH(bool, shrunk);
    vlFullScreen view;
    view.show();
    QCOMPARE(view.objectName(), QStringLiteral("vlFullScreenClass"));
    QVERIFY(view.windowState() & Qt::WindowFullScreen);
    QVERIFY(view.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(view.testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.size(), view.screen()->size());
    view.setImagePath(writePhoto(QStringLiteral("p.jpg"), photo));
    QTRY_VERIFY(view.picture()->isSettled());

    // For example, on a 1920 x 1080 screen: 6000 x 4000 has aspect 1.5 < 1.78, so it fits as 1620
    // x 1080 at x 150, y 0, and 1000 x 3000 fits as 360 x 1080 at x 780.
    const int W = view.width(), H = view.height();
    QSize fit = photo;
    const double aspect = double(photo.width()) / double(photo.height());
    if (shrunk)
        fit = double(W) / H > aspect ? QSize(int(H * aspect), H) : QSize(W, int(W / aspect));
    // Catches a row whose "shrunk" flag does not match the screen the test runs on.
    QVERIFY(shrunk == (fit != photo));
    const QRect expected((W - fit.width()) / 2, (H - fit.height()) / 2, fit.width(), fit.height());
    QVERIFY2(showsIn(grabbed(&view), expected),
             qPrintable(QStringLiteral("expected %1,%2 %3x%4")
                            .arg(expected.x())
                            .arg(expected.y())
                            .arg(expected.width())
                            .arg(expected.height())));
}

void tst_vlFullScreen::upright_data()
{
    QTest::addColumn<int>("orientation");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o;
}

void tst_vlFullScreen::upright()
{
    QFETCH(int, orientation);
    const QString path = work->filePath(QStringLiteral("turned.jpg"));
    QVERIFY(vlTestJpeg::write(path,
                              vlTestJpeg::jpegWithOrientation(vlTestJpeg::quarters(200, 100), orientation)));
    vlFullScreen view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setImagePath(path);
    QTRY_VERIFY(view.picture()->isSettled());
    // Every one of the eight orientations must end as the same upright 200 x 100 picture at its
    // own size, centred.
    const QRect expected((view.width() - 200) / 2, (view.height() - 100) / 2, 200, 100);
    QVERIFY(vlTestJpeg::showsQuartersUpright(grabbed(&view), expected));
}

void tst_vlFullScreen::closes_data()
{
    QTest::addColumn<int>("how"); // 0 left press, 1 right press, 2 Escape
    QTest::newRow("left button") << 0;
    QTest::newRow("right button") << 1;
    QTest::newRow("Escape") << 2;
}

void tst_vlFullScreen::closes()
{
    QFETCH(int, how);
    vlFullScreen view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (how == 2)
        QTest::keyClick(&view, Qt::Key_Escape);
    else
        QTest::mousePress(&view, how == 0 ? Qt::LeftButton : Qt::RightButton, {}, QPoint(10, 10));
    // Checked at once, without waiting: the press or key must hide the view synchronously.
    QVERIFY(!view.isVisible());
}

void tst_vlFullScreen::itemWidgetOpensItAndReleasesBigImage()
{
    vlFileNode *node = addPhoto();
    QVERIFY(node);
    vlFileNodeUI *face = node->widget();
    node->loadBigImage(); // as the editor leaves it
    QTRY_VERIFY(!node->bigImage().isNull());

    // Double click and the hover button open the photo; a click closes it.
    for (int way = 0; way < 2; ++way) {
        // Flags filled in by the callback while the view is modal, then checked after the double
        // click or button click returns.
        bool shown = false;
        bool fullScreen = false;
        vlModalDriver driver;
        driver.whenModal([&](QWidget *modal) {
            auto *view = qobject_cast<vlFullScreen *>(modal);
            if (view) {
                fullScreen = view->windowState() & Qt::WindowFullScreen;
                // The 320 x 240 photo is smaller than the screen, so it must show at its own size,
                // centred.
                shown = view->imagePath() == node->absoluteFilePath()
                    && QTest::qWaitFor([view] { return view->picture()->isSettled(); })
                    && showsIn(grabbed(view),
                               QRect((view->width() - 320) / 2, (view->height() - 240) / 2, 320, 240));
            }
            // Closes the modal view; without this click the double click or button click below
            // would never return.
            QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(5, 5));
        });
        if (way == 0) {
            QTest::mouseDClick(face, Qt::LeftButton, {}, QPoint(60, 60));
        } else {
            // A synthetic enter event stands in for hovering, which is what makes the button
            // appear.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(face, &enter);
            QVERIFY(face->fullScreenButton()->isVisible());
            QTest::mouseClick(face->fullScreenButton(), Qt::LeftButton);
        }
        QVERIFY2(shown, way == 0 ? "double click" : "button");
        QVERIFY(fullScreen);
        // Closing the view leaves the node without its big image and the item without a
        // vlFullScreen child.
        QVERIFY(node->bigImage().isNull());
        QVERIFY(face->findChildren<vlFullScreen *>().isEmpty());
        // Reloads the big image so the second way starts from the same state as the first.
        node->loadBigImage();
        QTRY_VERIFY(!node->bigImage().isNull());
    }
}

void tst_vlFullScreen::refusedDuringUploadAndInCheckBoxList()
{
    // The first round refuses because of the upload and the second because of the check boxes,
    // each on a new list.
    for (const bool checkBoxes : {false, true}) {
        vlFileNode *node = addPhoto(checkBoxes);
        QVERIFY(node);
        if (!checkBoxes)
            list->setUploading(true);
        bool opened = false;
        vlModalDriver driver;
        driver.whenModal([&](QWidget *modal) {
            opened = true;
            modal->close();
        });
        // Were the view opened, exec() would run until the driver closed it.
        QTest::mouseDClick(node->widget(), Qt::LeftButton, {}, QPoint(60, 60));
        if (!checkBoxes)
            node->widget()->slot_fullScreen();
        QVERIFY2(!opened, checkBoxes ? "check-box list" : "uploading");
    }
}

void tst_vlFullScreen::buttonShownOnHover()
{
    for (const bool checkBoxes : {false, true}) {
        vlFileNode *node = addPhoto(checkBoxes);
        QVERIFY(node);
        vlFileNodeUI *face = node->widget();
        vlPushButton *button = face->fullScreenButton();
        QCOMPARE(button->size(), QSize(25, 25));
        QVERIFY(button->isHidden());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(face, &enter);
        // Hovering shows the button only in a list without check boxes.
        QCOMPARE(button->isVisible(), !checkBoxes);
        if (!checkBoxes) {
            // In the button row, in front of the edit button, inside the item.
            QTRY_VERIFY(button->geometry().right() < face->editButton()->geometry().left());
            QVERIFY(face->rect().contains(button->geometry()));
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(face, &leave);
        QVERIFY(button->isHidden());
        // Not in list mode, where the other buttons always show.
        list->setMode(vlViewMode::List);
        QCoreApplication::sendEvent(face, &enter);
        QVERIFY(face->editButton()->isVisible());
        QVERIFY(button->isHidden());
    }
}

void tst_vlFullScreen::stepsThroughTheList_data()
{
    // l Left, r Right, d wheel down (next), u wheel up (previous).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("shown"); // the photo after each step
    // Opened on photo 1: three Right steps give 2, 0 (wrapping) and 1; in the wheel row, down goes
    // to next, so 2, 0, and up goes back to 2.
    QTest::newRow("right, round the end") << QStringLiteral("rrr") << QList<int>({2, 0, 1});
    QTest::newRow("left, round the start") << QStringLiteral("ll") << QList<int>({0, 2});
    QTest::newRow("the wheel") << QStringLiteral("ddu") << QList<int>({2, 0, 2});
}

void tst_vlFullScreen::stepsThroughTheList()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, shown);
    // Index i here is file s<i>.jpg and list node i, so a matched colour names the photo.
    const QColor colours[] = {QColor(220, 40, 40), QColor(40, 200, 40), QColor(40, 60, 220)};
    list = std::make_unique<vlFileList>();
    vlPhotoViewers::serve(list.get());
    list->resize(700, 500);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QFileInfoList files;
    for (int i = 0; i < 3; ++i) {
        QImage flat(320, 240, QImage::Format_RGB32);
        flat.fill(colours[i]);
        const QString path = work->filePath(QStringLiteral("s%1.jpg").arg(i));
        QVERIFY(vlTestJpeg::write(path, vlTestJpeg::encode(flat, 90)));
        files << QFileInfo(path);
    }
    list->addFiles(files, false);
    // The middle photo is opened, so both directions have a neighbour and a wrap to test.
    vlFileNodeUI *face = list->node(1)->widget();
    QTRY_VERIFY(face->isVisible());

    QList<int> seen;
    bool closedByEscape = false;
    vlModalDriver driver;
    driver.whenModal([&](QWidget *modal) {
        auto *view = qobject_cast<vlFullScreen *>(modal);
        QVERIFY(view);
        // Opened on the middle photo, from its item in the list.
        QVERIFY(QTest::qWaitFor([view] { return view->picture()->isSettled(); }));
        QVERIFY(near(grabbed(view).pixelColor(view->width() / 2, view->height() / 2), colours[1]));
        for (const QChar step : steps) {
            if (step == u'l' || step == u'r') {
                QTest::keyClick(view, step == u'l' ? Qt::Key_Left : Qt::Key_Right);
            } else {
                const QPoint at(view->width() / 2, view->height() / 2);
                // An angle delta of -120 is one notch downward, which the view takes as the next
                // photo.
                QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, step == u'd' ? -120 : 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(view, &wheel);
            }
            QVERIFY(QTest::qWaitFor([view] { return view->picture()->isSettled(); }));
            const QColor c = grabbed(view).pixelColor(view->width() / 2, view->height() / 2);
            // A centre colour that matches none of the three adds nothing, which makes seen
            // shorter than shown and fails the comparison.
            for (int i = 0; i < 3; ++i) {
                if (near(c, colours[i]))
                    seen << i;
            }
        }
        QTest::keyClick(view, Qt::Key_Escape);
        closedByEscape = !view->isVisible();
    });
    // Blocks until the callback has stepped through the photos and pressed Escape.
    QTest::mouseDClick(face, Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(seen, shown);
    QVERIFY(closedByEscape);
}

QTEST_MAIN(tst_vlFullScreen)
#include "tst_vlFullScreen.moc"
