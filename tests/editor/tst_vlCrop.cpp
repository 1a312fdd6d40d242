#include "editor/vlCanvasScene.h"
#include "editor/vlImageItem.h"
#include "editor/vlRazorDialog.h"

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
    void press(const QPointF &p) { send(QEvent::GraphicsSceneMousePress, p, &Probe::mousePressEvent); }
    void move(const QPointF &p) { send(QEvent::GraphicsSceneMouseMove, p, &Probe::mouseMoveEvent); }
    void release(const QPointF &p) { send(QEvent::GraphicsSceneMouseRelease, p, &Probe::mouseReleaseEvent); }

private:
    void send(QEvent::Type type, const QPointF &p, void (vlImageItem::*handler)(QGraphicsSceneMouseEvent *))
    {
        QGraphicsSceneMouseEvent e(type);
        e.setPos(p);
        e.setScenePos(p);
        e.setButton(Qt::LeftButton);
        e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        (this->*handler)(&e);
    }
};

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
    void edgeDragReCentres();
    void frameDraggedAcrossItselfStaysPositive_data();
    void frameDraggedAcrossItselfStaysPositive();
    void frameMoveStopsShortOfTheBorder();
    void cutStaysInsideThePicture();
    void emptyFrameIsRefused();
    void sizeCheck_data();
    void sizeCheck();
    void dialogCancelEndsTheCrop();
};

void tst_vlCrop::frameOfA4000x3000Photo()
{
    vlCanvasScene scene;
    QVERIFY(scene.setPhoto(filled(4000, 3000)));
    vlImageItem *photo = scene.photoItem();
    photo->setCropMode(true);
    QCOMPARE(photo->cropRect(), QRectF(400, 300, 3200, 2400));
    scene.setCropAspect(vlRazorDialog::printSize(0).proportion);
    QCOMPARE(photo->cropRect(), QRectF(100, 170.5, 3800, 2659));
    QVERIFY(scene.isCropping());
    scene.finishCrop(true);
    QVERIFY(!scene.isCropping());
    QCOMPARE(photo->imageRef().size(), QSize(3800, 2659));
    // Centred on the origin again.
    QCOMPARE(photo->pos(), QPointF(-1900, -1329));
}

void tst_vlCrop::proportionOnTurnedPhoto_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("horizontal");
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
    scene.setAngle(angle);
    scene.setZoom(1.0, 1.0);
    vlImageItem *photo = scene.photoItem();
    const QSize shownPhoto = photo->orientedSize();
    vlRazorDialog dialog(shownPhoto.width(), shownPhoto.height());
    connect(&dialog, &vlRazorDialog::sig_aspectChanged, &scene,
            [&](float f, bool) { scene.setCropAspect(f); });
    photo->setCropMode(true);
    dialog.setSelection(1, horizontal); // "6S"
    // The frame as the screen shows it has the chosen orientation.
    const QRectF onScreen = photo->mapRectToScene(photo->cropRect());
    const double ratio = onScreen.width() / onScreen.height();
    QVERIFY2(qAbs(ratio - (horizontal ? 1.5 : 2.0 / 3.0)) < 0.01, qPrintable(QString::number(ratio)));
    QVERIFY(photo->sceneBoundingRect().adjusted(-0.5, -0.5, 0.5, 0.5).contains(onScreen));
}

void tst_vlCrop::edgeDragReCentres()
{
    Probe photo;
    photo.setImage(filled(4000, 3000));
    photo.setCropMode(true);
    photo.setCropAspect(4.0 / 3.0);
    const QRectF before = photo.cropRect();
    const QPointF rightEdge(before.right(), before.center().y());
    photo.press(rightEdge);
    photo.move(rightEdge + QPointF(-100, 0));
    photo.release(rightEdge + QPointF(-100, 0));
    const QRectF after = photo.cropRect();
    QCOMPARE(after.width(), before.width() - 100);
    // Both sides moved: the frame is centred again.
    QCOMPARE(after.center(), QPointF(2000, 1500));
    QVERIFY(qAbs(after.width() / after.height() - 4.0 / 3.0) < 0.01);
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
    photo.press(at);
    // Far across the opposite edge, in steps.
    for (int i = 0; i < 12; ++i) {
        at += step;
        photo.move(at);
        const QRectF r = photo.cropRect();
        QVERIFY(r.width() >= vlImageItem::MinCropSide && r.height() >= vlImageItem::MinCropSide);
        QVERIFY(QRectF(0, 0, 1000, 800).contains(r));
    }
    photo.release(at);
    QVERIFY(photo.applyCrop());
    QVERIFY(photo.imageRef().width() >= 16 && photo.imageRef().height() >= 16);
}

void tst_vlCrop::frameMoveStopsShortOfTheBorder()
{
    Probe photo;
    photo.setImage(filled(1000, 800));
    photo.setCropMode(true);
    photo.setCropRect(QRectF(100, 100, 300, 200));
    photo.press(QPointF(250, 200));
    photo.move(QPointF(160, 200)); // left edge to 10
    QCOMPARE(photo.cropRect().topLeft(), QPointF(10, 100));
    photo.move(QPointF(150, 200)); // to 0: refused for that axis
    QCOMPARE(photo.cropRect().topLeft(), QPointF(10, 100));
    QCOMPARE(photo.cropRect().size(), QSizeF(300, 200));
}

void tst_vlCrop::cutStaysInsideThePicture()
{
    vlImageItem photo;
    photo.setImage(filled(100, 100));
    photo.setCropMode(true);
    // Rounded, this reaches one pixel past the right edge.
    photo.setCropRect(QRectF(50.5, 0, 50, 100));
    QVERIFY(photo.applyCrop());
    const QImage cut = photo.imageRef();
    QCOMPARE(cut.size(), QSize(49, 100));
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
    photo.setCropRect(QRectF(10, 10, -5, 20));
    QVERIFY(!photo.applyCrop());
    QCOMPARE(photo.imageRef().size(), QSize(100, 100));
    QVERIFY(photo.cropMode());
}

void tst_vlCrop::sizeCheck_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("enough");
    QTest::newRow("16S 2048x1953 exactly") << 7 << QSize(2048, 1953) << true << true;
    QTest::newRow("16S 2049x1000 too low") << 7 << QSize(2049, 1000) << true << false;
    QTest::newRow("16S 2047x1953 too narrow") << 7 << QSize(2047, 1953) << true << false;
    QTest::newRow("16S upright 1953x2048, Ver") << 7 << QSize(1953, 2048) << false << true;
    QTest::newRow("16S upright 1953x2048, Hor") << 7 << QSize(1953, 2048) << true << true;
    QTest::newRow("5S 800x600") << 0 << QSize(800, 600) << true << true;
    QTest::newRow("5S 799x600") << 0 << QSize(799, 600) << false << false;
    QTest::newRow("40S 4000x3000") << 12 << QSize(4000, 3000) << true << true;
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
    QCOMPARE(sent.last().at(1).toBool(), enough);
    const float p = vlRazorDialog::printSize(index).proportion;
    QCOMPARE(sent.last().at(0).toFloat(), horizontal ? p : 1.0f / p);
    QCOMPARE(dialog.ui.lblTips->text().isEmpty(), enough);
}

void tst_vlCrop::dialogCancelEndsTheCrop()
{
    vlCanvasScene scene;
    QVERIFY(scene.setPhoto(filled(400, 300)));
    scene.photoItem()->setCropMode(true);
    vlRazorDialog dialog(400, 300);
    QSignalSpy terminal(&dialog, &vlRazorDialog::sig_terminal);
    connect(&dialog, &vlRazorDialog::sig_terminal, &scene, [&](bool ok, bool) { scene.finishCrop(ok); });
    dialog.show();
    dialog.ui.title->closeButton()->click();
    QTest::mouseClick(dialog.ui.btnCancel, Qt::LeftButton);
    QVERIFY(!terminal.isEmpty());
    QCOMPARE(terminal.first().at(0).toBool(), false);
    QVERIFY(!scene.isCropping());
    QCOMPARE(scene.photoItem()->imageRef().size(), QSize(400, 300));
}

QTEST_MAIN(tst_vlCrop)
#include "tst_vlCrop.moc"
