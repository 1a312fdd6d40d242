#include "editor/vlAddText.h"
#include "editor/vlCanvasScene.h"
#include "editor/vlCanvasView.h"
#include "editor/vlCavas.h"
#include "editor/vlImageItem.h"
#include "editor/vlTextItem.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "vlEditorTestKit.h"
#include "vlFormChild.h"
#include "vlModalDriver.h"
#include "vlOffscreenScreen.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlTitleBar.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vlEditorTestKit;

namespace {

const QColor kYellow(255, 255, 0);

vlCanvasView *viewOf(vlCavas *ed)
{
    return vlFormChild<vlCanvasView>(ed, "view");
}

// A Ctrl+wheel turn of `notches` over the viewport point `at`.
void ctrlWheel(vlCavas *ed, const QPoint &at, int notches)
{
    QWidget *viewport = viewOf(ed)->viewport();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
}

// The photo pixel (in the photo's own picture) under a viewport point.
QPointF pixelUnder(vlCavas *ed, const QPoint &at)
{
    return ed->scene()->photoItem()->mapFromScene(viewOf(ed)->mapToScene(at));
}

// The bounding box of the pixels close to `color`.
QRect boxOf(const QImage &image, const QColor &color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (qAbs(qRed(p) - color.red()) < 60 && qAbs(qGreen(p) - color.green()) < 60
                && qAbs(qBlue(p) - color.blue()) < 60)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

// The editor's canvas as a photographer uses it, through the real dialog:
// Ctrl+wheel zoom about the pointer, a window that resizes and maximizes with
// the view following, overlays that start at a size that reads and turn with
// the photo, captions changed by a double click, and "Fit" kept by a turn.
class tst_editorCanvas : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ctrlWheelKeepsThePixelUnderThePointer_data();
    void ctrlWheelKeepsThePixelUnderThePointer();
    void ctrlWheelStepsLikeTheButtons();
    void windowResizesAndMaximizes();
    void captionReadsOnAFittedBigPhoto();
    void turnKeepsACaptionOnThePhoto_data();
    void turnKeepsACaptionOnThePhoto();
    void doubleClickReopensTheCaption();
    void fitHoldsAcrossATurn();

private:
    std::unique_ptr<vlCavas> open(const QByteArray &jpeg);

    std::unique_ptr<vlTestWorkDir> m_dir;
    std::unique_ptr<vlFileList> m_list;
};

void tst_editorCanvas::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    m_list = std::make_unique<vlFileList>();
}

void tst_editorCanvas::cleanup()
{
    m_list.reset();
    m_dir.reset();
}

std::unique_ptr<vlCavas> tst_editorCanvas::open(const QByteArray &jpeg)
{
    vlFileNode *node = addPhoto(m_list.get(), writePhoto(u"photo.jpg"_s, jpeg));
    if (!node)
        return nullptr;
    auto editor = std::make_unique<vlCavas>(node, nullptr, u"demo"_s);
    if (!openAndWait(editor.get()) || !editor->hasPhoto())
        return nullptr;
    return editor;
}

void tst_editorCanvas::ctrlWheelKeepsThePixelUnderThePointer_data()
{
    QTest::addColumn<QString>("zoom"); // the zoom text to start from
    QTest::addColumn<QPoint>("at"); // viewport point, from the top left
    QTest::addColumn<int>("notches");
    QTest::newRow("in, near the top left") << u"100%"_s << QPoint(120, 90) << 1;
    QTest::newRow("in twice, lower right") << u"100%"_s << QPoint(600, 420) << 2;
    QTest::newRow("out, middle") << u"150%"_s << QPoint(300, 250) << -1;
}

void tst_editorCanvas::ctrlWheelKeepsThePixelUnderThePointer()
{
    QFETCH(QString, zoom);
    QFETCH(QPoint, at);
    QFETCH(int, notches);
    // Larger than the view at these zooms, so the view scrolls.
    auto ed = open(vlTestJpeg::encode(vlTestJpeg::quarters(2400, 1800), 85));
    QVERIFY(ed);
    auto *zoomText = vlFormChild<QComboBox>(ed.get(), "comboBox");
    zoomText->setCurrentIndex(zoomText->findText(zoom));
    // Somewhere other than the middle the view starts at.
    viewOf(ed.get())->horizontalScrollBar()->setValue(viewOf(ed.get())->horizontalScrollBar()->value() - 137);
    viewOf(ed.get())->verticalScrollBar()->setValue(viewOf(ed.get())->verticalScrollBar()->value() + 61);
    const double factor = ed->scene()->photoScaleX();
    const QPointF pixel = pixelUnder(ed.get(), at);
    ctrlWheel(ed.get(), at, notches);
    QVERIFY(qAbs(ed->scene()->photoScaleX() - (factor + notches * 0.1)) < 1e-6);
    const QPointF now = pixelUnder(ed.get(), at);
    // The same pixel, to within the one-pixel steps the scroll bars take.
    const double tolerance = 1.0 / ed->scene()->photoScaleX();
    QVERIFY2(qAbs(now.x() - pixel.x()) <= tolerance && qAbs(now.y() - pixel.y()) <= tolerance,
             qPrintable(u"%1,%2 became %3,%4"_s.arg(pixel.x()).arg(pixel.y()).arg(now.x()).arg(now.y())));
}

void tst_editorCanvas::ctrlWheelStepsLikeTheButtons()
{
    auto ed = open(flatJpeg(2400, 1800));
    QVERIFY(ed);
    auto *zoomText = vlFormChild<QComboBox>(ed.get(), "comboBox");
    const double fitted = ed->scene()->photoScaleX();
    // Finer wheels add up to a notch.
    const QPoint middle = viewOf(ed.get())->viewport()->rect().center();
    QWidget *viewport = viewOf(ed.get())->viewport();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, 40), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    QVERIFY(qAbs(ed->scene()->photoScaleX() - (fitted + 0.1)) < 1e-6);
    QCOMPARE(zoomText->currentText(), vlCavas::percentText(ed->scene()->photoScaleX()));
    // The limits of the buttons hold.
    ctrlWheel(ed.get(), middle, -30);
    QVERIFY(qAbs(ed->scene()->photoScaleX() - 0.10000000149011612) < 1e-9);
    ctrlWheel(ed.get(), middle, 40);
    QCOMPARE(ed->scene()->photoScaleX(), 2.0);
    QCOMPARE(zoomText->currentText(), u"200%"_s);
    // Without Ctrl the wheel scrolls and leaves the zoom alone.
    QScrollBar *v = viewOf(ed.get())->verticalScrollBar();
    const int top = v->value();
    QWheelEvent plain(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &plain);
    QCOMPARE(ed->scene()->photoScaleX(), 2.0);
    QVERIFY(v->value() > top);
}

void tst_editorCanvas::windowResizesAndMaximizes()
{
    auto ed = open(flatJpeg(3000, 2000));
    QVERIFY(ed);
    QCOMPARE(ed->size(), QSize(1000, 600)); // where it opens
    const QSize viewBefore = viewOf(ed.get())->viewport()->size();
    const double fittedBefore = ed->scene()->photoScaleX();

    // Dragged larger by its corner, the view follows and "Fit" fits again.
    auto *grip = vlFormChild<QSizeGrip>(ed.get(), "sizeGrip");
    QVERIFY(grip->isVisible());
    QCOMPARE(grip->geometry().bottomRight(), ed->rect().bottomRight());
    const QPoint from = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, from);
    QTest::mouseMove(grip, from + QPoint(150, 120));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, from + QPoint(150, 120));
    QTRY_COMPARE(ed->size(), QSize(1150, 720));
    QTRY_VERIFY(viewOf(ed.get())->viewport()->width() == viewBefore.width() + 150);
    QTRY_VERIFY(ed->scene()->photoScaleX() > fittedBefore);
    const QRectF shown = ed->scene()->photoItem()->sceneBoundingRect();
    const QSize box = viewOf(ed.get())->viewport()->size();
    QVERIFY(qAbs(shown.width() - box.width()) <= 1 || qAbs(shown.height() - box.height()) <= 1);

    // The title bar's maximize button, and back.
    vlTitleBar *title = vlFormChild<vlTitleBar>(ed.get(), "title");
    QVERIFY(title->maxButton()->isVisible());
    QTest::mouseClick(title->maxButton(), Qt::LeftButton);
    QTRY_VERIFY(ed->isMaximized());
    QTest::mouseClick(title->maxButton(), Qt::LeftButton);
    QTRY_VERIFY(!ed->isMaximized());
}

void tst_editorCanvas::captionReadsOnAFittedBigPhoto()
{
    // 24 megapixels, fitted to the view at about an eighth of its size.
    auto ed = open(flatJpeg(6000, 4000, QColor(40, 60, 120)));
    QVERIFY(ed);
    QVERIFY(ed->scene()->photoScaleX() < 0.15);
    vlModalDriver driver;
    driver.whenModal([](QWidget *modal) {
        QTest::keyClicks(vlFormChild<QPlainTextEdit>(modal, "textEdit"), u"Summer"_s);
        vlModalDriver::clickButton(modal, u"btnOk"_s); // 16 points, yellow
    });
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnAddText"_s));
    auto *caption = dynamic_cast<vlTextItem *>(ed->scene()->overlays().value(0));
    QVERIFY(caption);
    QCOMPARE(caption->font().pointSize(), 16);
    // On screen it is as tall as its own 16-point lines: it reads.
    const QRectF onScreen = caption->sceneBoundingRect();
    QCOMPARE(onScreen.height(), caption->boundingRect().height());
    QVERIFY(onScreen.height() >= 16);

    // The saved picture keeps what the screen shows, in proportion: the
    // letters' height against the photo's, on screen and in the file.
    const QRectF photoOnScreen = ed->scene()->photoItem()->sceneBoundingRect();
    const QImage screen
        = viewOf(ed.get())->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inkOnScreen = boxOf(screen, kYellow);
    QVERIFY(inkOnScreen.height() >= 8);
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnOk"_s));
    QVERIFY(!ed->isVisible());
    const QImage saved = QImage(ed->savedPath()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), QSize(6000, 4000));
    const QRect ink = boxOf(saved, kYellow);
    QVERIFY(!ink.isEmpty());
    const double savedShare = double(ink.height()) / saved.height();
    const double screenShare = inkOnScreen.height() / photoOnScreen.height();
    QVERIFY2(qAbs(savedShare / screenShare - 1) < 0.15,
             qPrintable(u"%1 against %2"_s.arg(savedShare).arg(screenShare)));
    // And it starts where the caption starts on screen: at the photo's centre.
    QVERIFY(qAbs(ink.left() - 3000) < 60 && ink.top() >= 4000 / 2 && ink.top() < 4000 / 2 + 250);
}

void tst_editorCanvas::turnKeepsACaptionOnThePhoto_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("right") << u"btnRight"_s;
    QTest::newRow("left") << u"btnLeft"_s;
}

void tst_editorCanvas::turnKeepsACaptionOnThePhoto()
{
    QFETCH(QString, button);
    auto ed = open(flatJpeg(800, 400, QColor(40, 60, 120)));
    QVERIFY(ed);
    QFont font(u"DejaVu Sans"_s);
    font.setPointSize(14);
    ed->slot_addText(u"Corner"_s, font, kYellow);
    QGraphicsItem *caption = ed->scene()->overlays().value(0);
    QVERIFY(caption);
    // Near the right end of a wide photo: off the photo if it stayed put while
    // the photo turned upright.
    const QRectF photo = ed->scene()->photoItem()->sceneBoundingRect();
    caption->setPos(caption->pos() + QPointF(photo.right() - 80, 0) - caption->sceneBoundingRect().topLeft());
    QVERIFY(vlModalDriver::clickButton(ed.get(), button));
    const QRectF turned = ed->scene()->photoItem()->sceneBoundingRect();
    QVERIFY(turned.height() > turned.width());
    QVERIFY(turned.adjusted(-1, -1, 1, 1).contains(caption->sceneBoundingRect()));
    // It turned with the photo, as one picture.
    QCOMPARE(asBaseItem(caption)->itemAngle(), button == u"btnRight"_s ? 90 : -90);
    const QImage composed = ed->scene()->composeImage();
    QCOMPARE(composed.size(), QSize(400, 800));
    QVERIFY(colorCount(composed, kYellow, 60) > 20);
}

void tst_editorCanvas::doubleClickReopensTheCaption()
{
    auto ed = open(flatJpeg(600, 400, QColor(40, 60, 120)));
    QVERIFY(ed);
    QFont font(u"DejaVu Sans"_s);
    font.setPointSize(24);
    font.setItalic(true);
    ed->slot_addText(u"Hello"_s, font, QColor(200, 30, 30));
    auto *caption = dynamic_cast<vlTextItem *>(ed->scene()->overlays().value(0));
    QVERIFY(caption);
    const QPointF placed = ed->scene()->composedPosition(caption);

    QString shownText;
    QColor shownColour;
    QString shownSize;
    bool shownItalic = false;
    QColor previewColour;
    vlModalDriver driver;
    driver.whenModal([&](QWidget *modal) {
        QVERIFY(qobject_cast<vlAddText *>(modal));
        auto *text = vlFormChild<QPlainTextEdit>(modal, "textEdit");
        shownText = text->toPlainText();
        shownColour = vlFormChild<QPushButton>(modal, "btnColor")->palette().color(QPalette::Window);
        shownSize = vlFormChild<QComboBox>(modal, "cbxSize")->currentText();
        shownItalic = vlFormChild<QPushButton>(modal, "btnItaly")->isChecked();
        previewColour = text->currentCharFormat().foreground().color();
        text->selectAll();
        QTest::keyClicks(text, u"Hello again"_s);
        vlModalDriver::clickButton(modal, u"btnOk"_s);
    });
    QWidget *viewport = viewOf(ed.get())->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {},
                       viewOf(ed.get())->mapFromScene(caption->sceneBoundingRect().center()));
    QCOMPARE(shownText, u"Hello"_s);
    QCOMPARE(shownColour, QColor(200, 30, 30));
    QCOMPARE(previewColour, QColor(200, 30, 30));
    QCOMPARE(shownSize, u"24"_s);
    QVERIFY(shownItalic);
    // The same caption, changed in place: still one overlay, where it was.
    QCOMPARE(ed->scene()->overlays().size(), 1);
    QCOMPARE(caption->toPlainText(), u"Hello again"_s);
    QCOMPARE(caption->defaultTextColor(), QColor(200, 30, 30));
    QVERIFY(caption->font().italic());
    QCOMPARE(ed->scene()->composedPosition(caption), placed);
}

void tst_editorCanvas::fitHoldsAcrossATurn()
{
    auto ed = open(flatJpeg(1600, 800));
    QVERIFY(ed);
    auto *zoomText = vlFormChild<QComboBox>(ed.get(), "comboBox");
    zoomText->setCurrentIndex(zoomText->findText(u"150%"_s));
    QCOMPARE(ed->scene()->photoScaleX(), 1.5);
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnAdapt"_s));
    QCOMPARE(zoomText->currentText(), u"Fit"_s);
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRight"_s));
    // Fitted again, upright now: the turned photo fills the view's height.
    const QRectF shown = ed->scene()->photoItem()->sceneBoundingRect();
    const QSize box = viewOf(ed.get())->viewport()->size();
    QVERIFY(shown.height() <= box.height() + 1 && shown.height() >= box.height() - 1);
    QVERIFY(ed->scene()->photoScaleX() < 1.0);
}

VL_TEST_MAIN_ON_SCREEN(tst_editorCanvas, 1920, 1200)
#include "tst_editorCanvas.moc"
