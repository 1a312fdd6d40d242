#include "editor/vlCanvasScene.h"
#include "editor/vlCanvasView.h"
#include "editor/vlCavas.h"
#include "editor/vlImageItem.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "support/vlFormChild.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"
#include "viewer/vlFittedPicture.h"
#include "viewer/vlFullScreen.h"
#include "viewer/vlPaintWnd.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest>

#include <memory>

namespace {

// A photo of one-pixel black and white columns: its own detail survives only
// when it is shown one photo pixel to one device pixel.
QString stripes(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return vlTestJpeg::write(path, vlTestJpeg::encode(image, 100)) ? path : QString();
}

// How many neighbouring device pixels along the middle row of `rect` differ
// strongly: nearly all of them for the stripes at their own detail, none for
// a picture decoded at logical size and stretched.
double stripeContrast(const QImage &device, const QRect &rect)
{
    const int y = rect.center().y();
    int strong = 0;
    for (int x = rect.left(); x < rect.right(); ++x)
        strong += qAbs(qGray(device.pixel(x, y)) - qGray(device.pixel(x + 1, y))) > 120 ? 1 : 0;
    return double(strong) / (rect.width() - 1);
}

QImage deviceGrab(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// On a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2) the slideshow, the
// full-screen view and the editor show a photo's own detail, one photo pixel
// to one device pixel where it fits, while sizes on screen stay the logical
// sizes of a 1x screen.
class tst_hiDpiViews : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void screenIsTwoX();
    void slideshowAreaShowsDetail();
    void smallPhotoKeepsItsLogicalSize();
    void fullScreenShowsDetail();
    void editorShowsDetail();

private:
    std::unique_ptr<vlTestWorkDir> work;
};

void tst_hiDpiViews::init()
{
    work = std::make_unique<vlTestWorkDir>();
}

void tst_hiDpiViews::cleanup()
{
    work.reset();
}

void tst_hiDpiViews::screenIsTwoX()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void tst_hiDpiViews::slideshowAreaShowsDetail()
{
    vlPaintWnd area;
    area.resize(400, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setImagePath(stripes(work->filePath(QStringLiteral("s.jpg")), QSize(800, 600)));
    QTRY_VERIFY(area.picture()->isSettled());
    const QImage shown = deviceGrab(&area);
    QCOMPARE(shown.size(), QSize(800, 600));
    QVERIFY2(stripeContrast(shown, QRect(100, 100, 600, 400)) > 0.9,
             qPrintable(QString::number(stripeContrast(shown, QRect(100, 100, 600, 400)))));
}

void tst_hiDpiViews::smallPhotoKeepsItsLogicalSize()
{
    // 100 x 80 shows as 100 x 80 logical pixels, as on a 1x screen: 200 x 160
    // device pixels, centred.
    QImage flat(100, 80, QImage::Format_RGB32);
    flat.fill(QColor(40, 60, 220));
    const QString path = work->filePath(QStringLiteral("small.jpg"));
    QVERIFY(vlTestJpeg::write(path, vlTestJpeg::encode(flat, 95)));
    vlPaintWnd area;
    area.resize(400, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setImagePath(path);
    QTRY_VERIFY(area.picture()->isSettled());
    const QImage shown = deviceGrab(&area);
    const QRect expected(300, 220, 200, 160);
    auto blue = [&](const QPoint &p) { return shown.pixelColor(p).blue() > 150; };
    QVERIFY(blue(expected.topLeft() + QPoint(1, 1)) && blue(expected.bottomRight() - QPoint(1, 1)));
    QVERIFY(!blue(expected.topLeft() - QPoint(2, 2)) && !blue(expected.bottomRight() + QPoint(2, 2)));
}

void tst_hiDpiViews::fullScreenShowsDetail()
{
    vlFullScreen view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // As wide as the screen in device pixels: fitted, it is shown at its own pixels.
    const QSize screen = view.size() * 2;
    view.setImagePath(
        stripes(work->filePath(QStringLiteral("s.jpg")), QSize(screen.width(), screen.height() * 3 / 4)));
    QTRY_VERIFY(view.picture()->isSettled());
    const QImage shown = deviceGrab(&view);
    QCOMPARE(shown.size(), screen);
    const QRect middle(screen.width() / 4, screen.height() * 3 / 8, screen.width() / 2, screen.height() / 4);
    QVERIFY2(stripeContrast(shown, middle) > 0.9, qPrintable(QString::number(stripeContrast(shown, middle))));
}

void tst_hiDpiViews::editorShowsDetail()
{
    vlFileList list;
    list.addFiles({QFileInfo(stripes(work->filePath(QStringLiteral("e.jpg")), QSize(800, 600)))}, false);
    vlFileNode *node = list.node(0);
    QVERIFY(node);
    vlCavas editor(node, nullptr);
    editor.show();
    QVERIFY(QTest::qWaitFor([&] { return editor.hasPhoto(); }, 10000));
    // At 50 % a photo pixel is half a logical pixel: one device pixel.
    auto *zoom = vlFormChild<QComboBox>(&editor, "comboBox");
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("50%")));
    auto *view = vlFormChild<vlCanvasView>(&editor, "view");
    const QRect onScreen
        = view->mapFromScene(editor.scene()->photoItem()->sceneBoundingRect()).boundingRect();
    QCOMPARE(onScreen.size(), QSize(401, 301)); // logical, as the Parts give sizes
    const QImage shown = deviceGrab(view->viewport());
    const QRect device(onScreen.topLeft() * 2 + QPoint(20, 20), QSize(700, 500));
    QVERIFY2(stripeContrast(shown, device) > 0.9, qPrintable(QString::number(stripeContrast(shown, device))));
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    tst_hiDpiViews test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hiDpiViews.moc"
