// The program on a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2, set
// before the application starts, as a user would): the skinned controls show
// the pictures drawn at 2x pixel for pixel, in the loaded language, and a
// photo's thumbnail keeps its own detail. The widgets' sizes stay the 1x sizes.

#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "ui/vlStatusBar.h"
#include "ui/vlToolPanel.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlSkinPicture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// Pixels of `shown` that differ from `expected` where the picture is opaque
// (elsewhere the widget's background shows through). Both in device pixels.
int differingOpaquePixels(const QImage &shown, const QImage &expected)
{
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (qAlpha(b.pixel(x, y)) == 255 && a.pixel(x, y) != b.pixel(x, y))
                ++differing;
    return differing;
}

// The device pixels of a widget as it paints itself on this screen.
QImage devicePixels(QWidget *w)
{
    const QPixmap grabbed = w->grab();
    return grabbed.toImage();
}

} // namespace

class tst_skinHighDpi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void screenIsTwiceAsFine();
    void buttonsShowTheSharpDrawing_data();
    void buttonsShowTheSharpDrawing();
    void labelsShowTheSharpDrawing();
    void thumbnailKeepsItsDetail_data();
    void thumbnailKeepsItsDetail();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_skinHighDpi::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    QCursor::setPos(3000, 3000);
}

void tst_skinHighDpi::cleanup()
{
    vlSkinPicture::setLanguage(QString());
    m_dir.reset();
}

void tst_skinHighDpi::screenIsTwiceAsFine()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void tst_skinHighDpi::buttonsShowTheSharpDrawing_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QString();
    QTest::newRow("Chinese") << QStringLiteral("zh_CN");
}

void tst_skinHighDpi::buttonsShowTheSharpDrawing()
{
    QFETCH(QString, language);
    vlSkinPicture::setLanguage(language);
    const QString folder = language.isEmpty() ? QString() : QStringLiteral("zh/");

    // The message box's answers and the tool panel's buttons: 1x sizes, 2x pixels.
    vlMessageBox box(vlMessageBox::OK | vlMessageBox::Cancel, QStringLiteral("Tips"), QStringLiteral("?"));
    box.show();
    QWidget window;
    window.resize(800, 100);
    auto *panel = new vlToolPanel(&window);
    panel->setGeometry(0, 0, 800, 79);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const struct
    {
        QWidget *owner;
        const char *button;
        const char *picture;
        QSize size;
        bool worded;
    } cases[] = {
        {&box, "btnOK", "ok", {85, 25}, true},
        {&box, "btnCancel", "cancel", {85, 25}, true},
        {panel, "btnLogin", "login", {44, 17}, true},
        {panel, "btnHelp", "help", {44, 17}, true},
        {panel, "btnSelectFile", "addPhoto", {85, 25}, true},
        {panel, "btnClose", "closeWnd", {25, 20}, false},
    };
    for (const auto &c : cases) {
        auto *button = c.owner->findChild<vlPushButton *>(QLatin1String(c.button));
        QVERIFY2(button, c.button);
        QCOMPARE(button->size(), c.size);
        const QString picture = QStringLiteral(":/Resources/") + (c.worded ? folder : QString())
            + QLatin1String(c.picture) + QStringLiteral("@2x.png");
        const QImage expected(picture);
        QVERIFY2(!expected.isNull(), qPrintable(picture));
        const QImage shown = devicePixels(button);
        QCOMPARE(shown.size(), c.size * 2);
        QVERIFY2(differingOpaquePixels(shown, expected) == 0, qPrintable(picture));
    }
}

void tst_skinHighDpi::labelsShowTheSharpDrawing()
{
    vlStatusBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto *label = bar.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    const QPixmap shown = label->pixmap();
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(14, 16));
    QCOMPARE(
        shown.toImage().convertToFormat(QImage::Format_ARGB32),
        QImage(QStringLiteral(":/Resources/uploadfailed@2x.png")).convertToFormat(QImage::Format_ARGB32));
}

void tst_skinHighDpi::thumbnailKeepsItsDetail_data()
{
    QTest::addColumn<vlViewMode>("mode");
    QTest::addColumn<QRect>("picture"); // where the thumbnail is drawn, in the widget's (1x) pixels
    QTest::newRow("small icons") << vlViewMode::SmallIcons << QRect(3, 37, 124, 93);
    QTest::newRow("big icons") << vlViewMode::BigIcons << QRect(3, 60, 214, 160);
}

void tst_skinHighDpi::thumbnailKeepsItsDetail()
{
    // A photo of fine stripes, one pixel of its 244-pixel thumbnail each: in
    // small icons a 2x screen has the pixels to show them (124 x 2 = 248), so
    // neighbouring screen pixels must still alternate between dark and light.
    // In big icons the thumbnail is enlarged (214 x 2 = 428 > 244) and the
    // stripes widen, but the picture still fills its place.
    QFETCH(vlViewMode, mode);
    QFETCH(QRect, picture);
    QImage stripes(244, 183, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixelColor(x, y, x % 2 ? QColor(20, 20, 20) : QColor(235, 235, 235));
    const QString path = m_dir->filePath(QStringLiteral("stripes.jpg"));
    vlTestJpeg::write(path, vlTestJpeg::encode(stripes, 100));

    vlFileList list;
    list.resize(700, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.addFiles({QFileInfo(path)}, false);
    list.setMode(mode);
    vlFileNode *node = list.node(0);
    QTRY_VERIFY(!node->thumbnail().isNull());
    QCOMPARE(node->thumbnail().size(), QSize(244, 183));
    QTRY_COMPARE(node->widget()->size(), vlItemSize(mode));

    const QImage shot = devicePixels(node->widget()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), vlItemSize(mode) * 2);
    // Along a row through the middle of the picture, in device pixels.
    const int y = picture.center().y() * 2;
    int steps = 0, dark = 0, light = 0;
    for (int x = picture.left() * 2 + 4; x < picture.right() * 2 - 4; ++x) {
        const int a = qGray(shot.pixel(x, y)), b = qGray(shot.pixel(x + 1, y));
        steps += qAbs(a - b) > 100 ? 1 : 0;
        dark += a < 90 ? 1 : 0;
        light += a > 165 ? 1 : 0;
    }
    const int width = picture.width() * 2 - 9;
    if (mode == vlViewMode::SmallIcons) {
        // Nearly every pair of neighbours is a full stripe apart.
        QVERIFY2(steps > width * 8 / 10, qPrintable(QStringLiteral("%1 steps in %2").arg(steps).arg(width)));
    } else {
        QVERIFY2(dark > width / 5 && light > width / 5,
                 qPrintable(QStringLiteral("%1 dark, %2 light in %3").arg(dark).arg(light).arg(width)));
    }
    // It rests on the bottom of its square and keeps its place's width within
    // a pixel or two: the background starts at most 2 screen pixels outside.
    const QRgb background = shot.pixel(1, y);
    const int bottom = (picture.bottom() + 1) * 2 - 1;
    QVERIFY(shot.pixel(picture.center().x() * 2, bottom) != background);
    QCOMPARE(shot.pixel(picture.center().x() * 2, bottom + 1), background);
    int first = 0;
    while (first < shot.width() && shot.pixel(first, y) == background)
        ++first;
    QVERIFY2(first >= picture.left() * 2 && first <= picture.left() * 2 + 2,
             qPrintable(QString::number(first)));
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    tst_skinHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_skinHighDpi.moc"
