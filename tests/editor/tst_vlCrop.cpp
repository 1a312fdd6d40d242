/*
 * Tests cropping a photo to print proportions through the scene, the photo item and the print-size
 * dialog. Most cases build an image with filled(), either load it into a vlCanvasScene or drive a
 * bare Probe item, turn crop mode on, set an aspect or a frame, and then check cropRect() or the
 * cut image. Probe calls the item's mouse handlers directly, with the item and scene positions set
 * to the same point, so every drag point is an image pixel. Dialog cases watch sig_aspectChanged
 * and sig_terminal, and two of them connect those signals to the scene inside the test.
 */
#include "editor/vlCanvasScene.h"
#include "editor/vlImageItem.h"
#include "editor/vlRazorDialog.h"
#include "vlFormChild.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlTitleBar.h"

#include <QLabel>

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The photo item with its mouse handlers reachable, driven as the scene drives them.
class Probe : public vlImageItem
{
public:
    // Each helper goes through send(), so a press, moves and a release make up one drag as the
    // item sees it.
    void press(const QPointF &p) { send(QEvent::GraphicsSceneMousePress, p, &Probe::mousePressEvent); }
    void move(const QPointF &p) { send(QEvent::GraphicsSceneMouseMove, p, &Probe::mouseMoveEvent); }
    void release(const QPointF &p) { send(QEvent::GraphicsSceneMouseRelease, p, &Probe::mouseReleaseEvent); }

private:
    // The handler is a pointer to a vlImageItem member and is called on this object, so the item's
    // own handlers run without a view or event loop.
    void send(QEvent::Type type, const QPointF &p, void (vlImageItem::*handler)(QGraphicsSceneMouseEvent *))
    {
        QGraphicsSceneMouseEvent e(type);
        e.setPos(p);
        e.setScenePos(p);
        e.setButton(Qt::LeftButton);
        // A release carries no held buttons, while a press or move holds the left button, as Qt
        // reports them during a real drag.
        e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        (this->*handler)(&e);
    }
};

// RGB32 has no alpha, so every pixel is exactly the fill colour; cutStaysInsideThePicture relies
// on the white default when it compares pixels with qRgb(255, 255, 255).
QImage filled(int w, int h, const QColor &c = Qt::white)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

} // namespace

// Cropping to print sizes: the frame, its proportions on a turned photo, edge
// drags, the size check and the cut itself.
class tst_vlCrop : public QObject
{
    Q_OBJECT
private slots:
    void frameOfA4000x3000Photo();
    void proportionOnTurnedPhoto_data();
    void proportionOnTurnedPhoto();
    void edgeDragKeepsTheOppositeEdge_data();
    void edgeDragKeepsTheOppositeEdge();
    void frameDraggedAcrossItselfStaysPositive_data();
    void frameDraggedAcrossItselfStaysPositive();
    void frameStopsAtItsMinimumSide_data();
    void frameStopsAtItsMinimumSide();
    void frameMovesFlushWithTheBorder();
    void cutStaysInsideThePicture();
    void emptyFrameIsRefused();
    void sizeCheck_data();
    void sizeCheck();
    void dialogCancelEndsTheCrop_data();
    void dialogCancelEndsTheCrop();
};

void tst_vlCrop::frameOfA4000x3000Photo()
{
    vlCanvasScene scene;
    QVERIFY(scene.setPhoto(filled(4000, 3000)));
    vlImageItem *photo = scene.photoItem();
    photo->setCropMode(true);
    // Before any aspect is set, the frame covers 80 % of each side, centred: 3200 of 4000 at x 400
    // and 2400 of 3000 at y 300.
    QCOMPARE(photo->cropRect(), QRectF(400, 300, 3200, 2400));
    scene.setCropAspect(vlRazorDialog::printSize(0).proportion);
    // The width fills 95 % of the photo (3800 of 4000), and the 2659 rows are centred vertically:
    // (3000 - 2659) / 2 = 170.5.
    QCOMPARE(photo->cropRect(), QRectF(100, 170.5, 3800, 2659));
    QVERIFY(scene.isCropping());
    scene.finishCrop(true);
    QVERIFY(!scene.isCropping());
    // finishCrop(true) replaces the image with the cut, so its size is the frame's size.
    QCOMPARE(photo->imageRef().size(), QSize(3800, 2659));
    // Centred on the origin again.
    QCOMPARE(photo->pos(), QPointF(-1900, -1329));
}

void tst_vlCrop::proportionOnTurnedPhoto_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("horizontal");
    // Negative angles are included so that -90 and 270 are both checked to give the same turned
    // size.
    for (int angle : {0, 90, 180, 270, -90, -270}) {
        for (bool horizontal : {true, false}) {
            QTest::addRow("%d %s", angle, horizontal ? "Hor" : "Ver") << angle << horizontal;
        }
    }
}

void tst_vlCrop::proportionOnTurnedPhoto()
{
    QFETCH(int, angle);
    QFETCH(bool, horizontal);
    vlCanvasScene scene;
    QVERIFY(scene.setPhoto(filled(600, 400)));
    // With the zoom at 1 and a turn applied, the scene shows the photo turned while the crop frame
    // lives in the item's unturned coordinates.
    scene.setAngle(angle);
    scene.setZoom(1.0, 1.0);
    vlImageItem *photo = scene.photoItem();
    // The dialog is given the size as shown, so for 90 and 270 it sees 400 x 600 instead of 600 x
    // 400.
    const QSize shownPhoto = photo->orientedSize();
    vlRazorDialog dialog(shownPhoto.width(), shownPhoto.height());
    // The dialog's second argument, whether the size is enough, is ignored here; only the aspect
    // reaches the scene.
    connect(&dialog, &vlRazorDialog::sig_aspectChanged, &scene,
            [&](float f, bool) { scene.setCropAspect(f); });
    photo->setCropMode(true);
    dialog.setSelection(1, horizontal); // "6S"
    // The frame as the screen shows it has the chosen orientation.
    const QRectF onScreen = photo->mapRectToScene(photo->cropRect());
    const double ratio = onScreen.width() / onScreen.height();
    QVERIFY2(qAbs(ratio - (horizontal ? 1.5 : 2.0 / 3.0)) < 0.01, qPrintable(QString::number(ratio)));
    // Half a pixel of slack on each side allows for rounding when the frame is mapped through the
    // turn.
    QVERIFY(photo->sceneBoundingRect().adjusted(-0.5, -0.5, 0.5, 0.5).contains(onScreen));
}

void tst_vlCrop::edgeDragKeepsTheOppositeEdge_data()
{
    // From a 4:3 frame (400, 300, 3200, 2400) centred on a 4000 x 3000 photo.
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QPointF>("drag");
    QTest::addColumn<QRectF>("expected");
    // The left edge stays at 400 and the width drops to 3100, so the height is 3100 * 3 / 4 =
    // 2325, and the frame stays centred vertically: 300 + (2400 - 2325) / 2 = 337.5.
    QTest::newRow("right edge 100 in") << u"right"_s << QPointF(-100, 0) << QRectF(400, 337.5, 3100, 2325);
    // The left edge goes from 400 to 300, so the width is 3300 and the height 2475, centred: 300 -
    // (2475 - 2400) / 2 = 262.5.
    QTest::newRow("left edge 100 out") << u"left"_s << QPointF(-100, 0) << QRectF(300, 262.5, 3300, 2475);
    // Dragged past the border: the edge stops on it, flush, and the frame is
    // not moved back to the middle.
    QTest::newRow("left edge past the border") << u"left"_s << QPointF(-900, 0) << QRectF(0, 150, 3600, 2700);
    // The bottom would reach 3600 but stops at 3000, so the height is 2700 from y 300, the width
    // is 3600, and it is centred: 400 - 200 = 200.
    QTest::newRow("bottom edge past the border")
        << u"bottom"_s << QPointF(0, 900) << QRectF(200, 300, 3600, 2700);
    // The top goes from 300 to 600, so the height is 2100 and the width 2800, centred: 400 + (3200
    // - 2800) / 2 = 600.
    QTest::newRow("top edge 300 down") << u"top"_s << QPointF(0, 300) << QRectF(600, 600, 2800, 2100);
}

void tst_vlCrop::edgeDragKeepsTheOppositeEdge()
{
    QFETCH(QString, edge);
    QFETCH(QPointF, drag);
    QFETCH(QRectF, expected);
    Probe photo;
    photo.setImage(filled(4000, 3000));
    photo.setCropMode(true);
    photo.setCropAspect(4.0 / 3.0);
    photo.setCropRect(QRectF(400, 300, 3200, 2400));
    const QRectF c = photo.cropRect();
    // The grab point is the middle of the chosen edge, so the press lands on that edge's handle.
    const QPointF at = edge == u"left"_s ? QPointF(c.left(), c.center().y())
        : edge == u"right"_s             ? QPointF(c.right(), c.center().y())
        : edge == u"top"_s               ? QPointF(c.center().x(), c.top())
                                         : QPointF(c.center().x(), c.bottom());
    photo.press(at);
    // Moving halfway first means the final result must come from a sequence of moves, not from a
    // single jump.
    photo.move(at + drag / 2);
    photo.move(at + drag);
    photo.release(at + drag);
    QCOMPARE(photo.cropRect(), expected);
    // Every row must keep the 4:3 aspect exactly, including the rows where the frame is clamped.
    QVERIFY(qAbs(photo.cropRect().width() / photo.cropRect().height() - 4.0 / 3.0) < 1e-9);
}

void tst_vlCrop::frameDraggedAcrossItselfStaysPositive_data()
{
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QPointF>("step");
    QTest::newRow("left to the right") << u"left"_s << QPointF(150, 0);
    QTest::newRow("right to the left") << u"right"_s << QPointF(-150, 0);
    QTest::newRow("top downwards") << u"top"_s << QPointF(0, 150);
    QTest::newRow("bottom upwards") << u"bottom"_s << QPointF(0, -150);
}

void tst_vlCrop::frameDraggedAcrossItselfStaysPositive()
{
    QFETCH(QString, edge);
    QFETCH(QPointF, step);
    Probe photo;
    photo.setImage(filled(1000, 800));
    photo.setCropMode(true);
    photo.setCropAspect(1.5);
    const QRectF c = photo.cropRect();
    QPointF at = edge == u"left"_s ? QPointF(c.left(), c.center().y())
        : edge == u"right"_s       ? QPointF(c.right(), c.center().y())
        : edge == u"top"_s         ? QPointF(c.center().x(), c.top())
                                   : QPointF(c.center().x(), c.bottom());
    // Twelve steps of 150 make 1800 in total, well past the opposite edge of any frame that fits
    // in 1000 x 800.
    photo.press(at);
    // Far across the opposite edge, in steps.
    for (int i = 0; i < 12; ++i) {
        at += step;
        photo.move(at);
        const QRectF r = photo.cropRect();
        // These checks run after every move, so no step in the drag may produce a frame below the
        // minimum side or outside the image.
        QVERIFY(r.width() >= vlImageItem::MinCropSide && r.height() >= vlImageItem::MinCropSide);
        QVERIFY(QRectF(0, 0, 1000, 800).contains(r));
    }
    photo.release(at);
    // The cut after the drag must still succeed and give an image of at least 16 pixels on each
    // side.
    QVERIFY(photo.applyCrop());
    QVERIFY(photo.imageRef().width() >= 16 && photo.imageRef().height() >= 16);
}

void tst_vlCrop::frameStopsAtItsMinimumSide_data()
{
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QString>("edge");
    QTest::newRow("across, right edge in") << 1.5 << u"right"_s;
    QTest::newRow("across, top edge down") << 1.5 << u"top"_s;
    QTest::newRow("upright, left edge in") << 2.0 / 3.0 << u"left"_s;
    QTest::newRow("upright, bottom edge up") << 2.0 / 3.0 << u"bottom"_s;
}

void tst_vlCrop::frameStopsAtItsMinimumSide()
{
    // An edge dragged, a pixel at a time, to just below the smallest frame:
    // the frame stops with its short side exactly at the minimum.
    QFETCH(double, aspect);
    QFETCH(QString, edge);
    Probe photo;
    photo.setImage(filled(1000, 800));
    photo.setCropMode(true);
    // The starting frame is four pixels above the minimum on its short side, so only a few
    // one-pixel moves are needed to reach the limit.
    const double shortSide = vlImageItem::MinCropSide + 4;
    const QSizeF start
        = aspect >= 1 ? QSizeF(shortSide * aspect, shortSide) : QSizeF(shortSide, shortSide / aspect);
    photo.setCropAspect(aspect);
    photo.setCropRect(QRectF(QPointF(300, 300), start));
    const QRectF c = photo.cropRect();
    const bool widthDrag = edge == u"left"_s || edge == u"right"_s;
    // Left and top edges move inward with positive steps, and right and bottom edges with negative
    // ones.
    const double sign = edge == u"left"_s || edge == u"top"_s ? 1 : -1;
    const QPointF at = edge == u"left"_s ? QPointF(c.left(), c.center().y())
        : edge == u"right"_s             ? QPointF(c.right(), c.center().y())
        : edge == u"top"_s               ? QPointF(c.center().x(), c.top())
                                         : QPointF(c.center().x(), c.bottom());
    // The dragged side shrinks by one pixel per move; its short side goes to
    // the minimum, then one pixel below it.
    const double steps = widthDrag
        ? start.width() - vlImageItem::MinCropSide * (aspect >= 1 ? aspect : 1) + 1
        : start.height() - vlImageItem::MinCropSide * (aspect >= 1 ? 1 : 1 / aspect) + 1;
    // Example: at aspect 1.5, dragging the right edge starts with width (Min + 4) * 1.5 and stops
    // at Min * 1.5, so steps = 6 + 1 = 7; at aspect 2/3, dragging the left edge gives 4 + 1 = 5.
    // The ceil covers fractional counts.
    photo.press(at);
    for (int i = 1; i <= int(std::ceil(steps)); ++i)
        photo.move(at + (widthDrag ? QPointF(sign * i, 0) : QPointF(0, sign * i)));
    const QRectF r = photo.cropRect();
    // The last move asks for one pixel less than the minimum, so an exact match shows the frame
    // stopped at the limit instead of going under it.
    QCOMPARE(qMin(r.width(), r.height()), vlImageItem::MinCropSide);
    QVERIFY(qAbs(r.width() / r.height() - aspect) < 1e-9);
    // The edge held still stays where it was.
    if (edge == u"left"_s)
        QCOMPARE(r.right(), c.right());
    else if (edge == u"right"_s)
        QCOMPARE(r.left(), c.left());
    else if (edge == u"top"_s)
        QCOMPARE(r.bottom(), c.bottom());
    else
        QCOMPARE(r.top(), c.top());
    photo.release(at);
}

void tst_vlCrop::frameMovesFlushWithTheBorder()
{
    Probe photo;
    photo.setImage(filled(1000, 800));
    photo.setCropMode(true);
    photo.setCropRect(QRectF(100, 100, 300, 200));
    // The press lands inside the frame, at its centre (250, 200), so the drag moves the whole
    // frame without resizing it.
    photo.press(QPointF(250, 200));
    photo.move(QPointF(160, 200)); // left edge to 10
    QCOMPARE(photo.cropRect().topLeft(), QPointF(10, 100));
    photo.move(QPointF(150, 200)); // to 0: flush with the border
    QCOMPARE(photo.cropRect().topLeft(), QPointF(0, 100));
    photo.move(QPointF(100, 50)); // past it: held on the border, the other axis follows
    QCOMPARE(photo.cropRect().topLeft(), QPointF(0, 0));
    // This move is 650 right and 700 down from the last point, which would carry the frame past
    // both far borders, so it stops with its bottom-right corner on (1000, 800).
    photo.move(QPointF(900, 900)); // the far corner, flush
    QCOMPARE(photo.cropRect().bottomRight(), QPointF(1000, 800));
    QCOMPARE(photo.cropRect().size(), QSizeF(300, 200));
    photo.release(QPointF(900, 900));
}

void tst_vlCrop::cutStaysInsideThePicture()
{
    vlImageItem photo;
    photo.setImage(filled(100, 100));
    photo.setCropMode(true);
    // Rounded, this reaches one pixel past the right edge.
    photo.setCropRect(QRectF(50.5, 0, 50, 100));
    // The left edge rounds to 51, so only columns 51 to 99 exist: 49 columns, not the 50 the frame
    // asks for.
    QVERIFY(photo.applyCrop());
    const QImage cut = photo.imageRef();
    QCOMPARE(cut.size(), QSize(49, 100));
    // Every pixel must be the fill colour, so no pixel of the cut may come from outside the source
    // image.
    for (int y = 0; y < cut.height(); ++y) {
        for (int x = 0; x < cut.width(); ++x)
            QCOMPARE(cut.pixel(x, y), qRgb(255, 255, 255));
    }
}

void tst_vlCrop::emptyFrameIsRefused()
{
    vlImageItem photo;
    photo.setImage(filled(100, 100));
    QVERIFY(!photo.applyCrop()); // not cropping
    photo.setCropMode(true);
    // A negative width gives an empty frame, which applyCrop() must refuse.
    photo.setCropRect(QRectF(10, 10, -5, 20));
    QVERIFY(!photo.applyCrop());
    QCOMPARE(photo.imageRef().size(), QSize(100, 100));
    // A refused cut leaves both the image and crop mode unchanged, so the user can go on adjusting
    // the frame.
    QVERIFY(photo.cropMode());
}

void tst_vlCrop::sizeCheck_data()
{
    // Decided on the frame the user gets (the largest of the print's
    // proportion in 95 % of the photo) in the orientation chosen.
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("enough");
    QTest::newRow("16S 2048x1953: frame 1945x1459") << 7 << QSize(2048, 1953) << true << false;
    QTest::newRow("16S 2049x1000 too low") << 7 << QSize(2049, 1000) << true << false;
    QTest::newRow("16S upright 1953x2048, Ver: frame 1459x1945") << 7 << QSize(1953, 2048) << false << false;
    QTest::newRow("16S upright 1953x2048, Hor: frame 1855x1391") << 7 << QSize(1953, 2048) << true << false;
    QTest::newRow("16S 2742x2100, Hor: frame 2604x1953") << 7 << QSize(2742, 2100) << true << true;
    QTest::newRow("16S 2741x2100, Hor: frame 2603x1952") << 7 << QSize(2741, 2100) << true << false;
    QTest::newRow("16S 2742x2100, Ver: frame 1496x1995") << 7 << QSize(2742, 2100) << false << false;
    QTest::newRow("16S 2100x2742, Ver: frame 1953x2604") << 7 << QSize(2100, 2742) << false << true;
    // 95 % of 903 is 857.85, so the frame is 857 wide; at 902 it is 856 x 599. A single pixel of
    // photo width decides the result in this pair.
    QTest::newRow("5S 903x1000, Hor: frame 857x600") << 0 << QSize(903, 1000) << true << true;
    QTest::newRow("5S 902x1000, Hor: frame 856x599") << 0 << QSize(902, 1000) << true << false;
    QTest::newRow("5S 1000x903, Ver: frame 600x857") << 0 << QSize(1000, 903) << false << true;
    QTest::newRow("5S 1000x902, Ver: frame 599x856") << 0 << QSize(1000, 902) << false << false;
    QTest::newRow("5S 800x600: frame 760x531") << 0 << QSize(800, 600) << true << false;
    QTest::newRow("40S 4000x3000: frame 3800x2849") << 12 << QSize(4000, 3000) << true << true;
    QTest::newRow("40S 3500x3000") << 12 << QSize(3500, 3000) << true << false;
}

void tst_vlCrop::sizeCheck()
{
    QFETCH(int, index);
    QFETCH(QSize, photo);
    QFETCH(bool, horizontal);
    QFETCH(bool, enough);
    vlRazorDialog dialog(photo.width(), photo.height());
    QSignalSpy sent(&dialog, &vlRazorDialog::sig_aspectChanged);
    dialog.setSelection(index, horizontal);
    QCOMPARE(dialog.sizeIsEnough(), enough);
    QVERIFY(!sent.isEmpty());
    // The signal's second argument repeats sizeIsEnough(), and its first is the proportion for
    // horizontal or its inverse for vertical.
    QCOMPARE(sent.last().at(1).toBool(), enough);
    const float p = vlRazorDialog::printSize(index).proportion;
    QCOMPARE(sent.last().at(0).toFloat(), horizontal ? p : 1.0f / p);
    // The tips label is empty exactly when the size is enough, so a warning is shown only for a
    // photo that is too small.
    QCOMPARE(vlFormChild<QLabel>(&dialog, "lblTips")->text().isEmpty(), enough);
}

void tst_vlCrop::dialogCancelEndsTheCrop_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << u"cancel"_s;
    QTest::newRow("the title's close") << u"close"_s;
    QTest::newRow("Escape") << u"escape"_s;
}

void tst_vlCrop::dialogCancelEndsTheCrop()
{
    QFETCH(QString, how);
    vlCanvasScene scene;
    QVERIFY(scene.setPhoto(filled(400, 300)));
    scene.photoItem()->setCropMode(true);
    vlRazorDialog dialog(400, 300);
    QSignalSpy terminal(&dialog, &vlRazorDialog::sig_terminal);
    // Only the ok flag is passed to finishCrop(), so a cancel ends the crop without cutting.
    connect(&dialog, &vlRazorDialog::sig_terminal, &scene, [&](bool ok, bool) { scene.finishCrop(ok); });
    dialog.show();
    // The clicks and the key press are sent only after the window is exposed, so they reach a
    // dialog that is actually shown.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (how == u"cancel"_s)
        QTest::mouseClick(vlFormChild<vlPushButton>(&dialog, "btnCancel"), Qt::LeftButton);
    else if (how == u"close"_s)
        QTest::mouseClick(vlFormChild<vlTitleBar>(&dialog, "title")->closeButton(), Qt::LeftButton);
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!terminal.isEmpty());
    // All three ways of leaving the dialog must report false as the first terminal argument, then
    // hide the dialog and leave the 400 x 300 image uncut.
    QCOMPARE(terminal.first().at(0).toBool(), false);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!scene.isCropping());
    QCOMPARE(scene.photoItem()->imageRef().size(), QSize(400, 300));
}

// QTEST_MAIN creates the application object that the widget tests need and runs every private slot
// as a test.
QTEST_MAIN(tst_vlCrop)
#include "tst_vlCrop.moc"
