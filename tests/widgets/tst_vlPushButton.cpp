/*
 * Checks vlPushButton and vlClickLabel from the outside: which mouse and key actions emit the
 * custom Clicked signal or QAbstractButton::clicked, how the hover picture swaps in and out, and
 * the fixed size set by the constructor. init() and cleanup() run around every test, giving each
 * one a fresh vlTestWorkDir in m_dir, where picture() writes solid-colour PNGs. Reading one pixel
 * of a grabbed button then tells which of those pictures is drawn.
 */
#include "vlTestWorkDir.h"
#include "widgets/vlClickLabel.h"
#include "widgets/vlPushButton.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Image buttons and click labels: only a mouse release reports a click.
class tst_vlPushButton : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void releaseInsideOrOutsideEmits_data();
    void releaseInsideOrOutsideEmits();
    void keyboardClicks();
    void disabledEmitsNothingAndKeepsItsPicture();
    void hoverShowsHoverPicture();
    void emptyHoverPathUsesNormalPicture();
    void fixedSizeConstructor();
    void clickLabel();

private:
    QString picture(const QString &name, const QColor &color);
    // Recreated by init() before each test and released by cleanup() after it, so pictures written
    // by one test are not seen by the next.
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlPushButton::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
}

void tst_vlPushButton::cleanup()
{
    m_dir.reset();
}

QString tst_vlPushButton::picture(const QString &name, const QColor &color)
{
    // One colour over the whole 20 by 10 image, so the pixel at (10, 5) that the tests read
    // identifies which file the button is drawing.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(color);
    const QString path = m_dir->filePath(name);
    image.save(path, "PNG");
    return path;
}

void tst_vlPushButton::releaseInsideOrOutsideEmits_data()
{
    QTest::addColumn<QPoint>("releaseAt");
    QTest::newRow("inside") << QPoint(10, 5);
    // (300, 200) lies inside the 400 by 300 window but outside the 40 by 20 button, yet Clicked is
    // still expected exactly once.
    QTest::newRow("outside") << QPoint(300, 200);
}

void tst_vlPushButton::releaseInsideOrOutsideEmits()
{
    QFETCH(QPoint, releaseAt);
    QWidget window;
    window.resize(400, 300);
    auto *button = new vlPushButton(40, 20, QString(), QString(), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(button, &vlPushButton::Clicked);
    QSignalSpy plainClicked(button, &QPushButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 5));
    // The pressed button holds the mouse, so the release reaches it wherever it is.
    QTest::mouseRelease(button, Qt::LeftButton, {}, releaseAt);
    QCOMPARE(clicked.count(), 1);
    // A mouse press and release emits only Clicked, not QPushButton::clicked, and leaves the
    // button no longer down.
    QCOMPARE(plainClicked.count(), 0);
    QVERIFY(!button->isDown());
}

// Space presses a focused button as a click does, once: also when clicked()
// has a receiver of its own (Designer's slots), which then is the one run.
void tst_vlPushButton::keyboardClicks()
{
    vlPushButton button(40, 20, QString(), QString());
    button.show();
    button.setFocus();
    QSignalSpy clicked(&button, &vlPushButton::Clicked);
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
    // Attaching this spy gives clicked a receiver, after which the second Space is counted on
    // clicked while Clicked stays at one.
    QSignalSpy plainClicked(&button, &QAbstractButton::clicked);
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(plainClicked.count(), 1);
    QCOMPARE(clicked.count(), 1);
    // Once disabled, Space must emit nothing at all.
    button.setEnabled(false);
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(plainClicked.count(), 1);
}

void tst_vlPushButton::disabledEmitsNothingAndKeepsItsPicture()
{
    vlPushButton button(20, 10, picture(QStringLiteral("n.png"), Qt::red),
                        picture(QStringLiteral("h.png"), Qt::green));
    button.show();
    button.setEnabled(false);
    QSignalSpy clicked(&button, &vlPushButton::Clicked);
    // The enter event is sent straight to the button instead of moving a real cursor, so the
    // result does not depend on where the pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!button.isHovered());
    // Red is the normal picture: a disabled button neither counts as hovered nor switches to the
    // green hover picture.
    QCOMPARE(button.grab().toImage().pixelColor(10, 5), QColor(Qt::red));
}

void tst_vlPushButton::hoverShowsHoverPicture()
{
    vlPushButton button(20, 10, picture(QStringLiteral("n.png"), Qt::red),
                        picture(QStringLiteral("h.png"), Qt::green));
    button.show();
    QCOMPARE(button.grab().toImage().pixelColor(10, 5), QColor(Qt::red));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    QVERIFY(button.isHovered());
    QCOMPARE(button.grab().toImage().pixelColor(10, 5), QColor(Qt::green));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    QCOMPARE(button.grab().toImage().pixelColor(10, 5), QColor(Qt::red));
}

void tst_vlPushButton::emptyHoverPathUsesNormalPicture()
{
    vlPushButton button(20, 10, QString(), QString());
    button.show();
    // An empty hover path means the normal picture is kept on hover, so blue is still read after
    // the enter event.
    button.setImages(picture(QStringLiteral("n.png"), Qt::blue), QString());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    QCOMPARE(button.grab().toImage().pixelColor(10, 5), QColor(Qt::blue));
}

void tst_vlPushButton::fixedSizeConstructor()
{
    vlPushButton button(85, 25, QString(), QString());
    QCOMPARE(button.minimumSize(), QSize(85, 25));
    QCOMPARE(button.maximumSize(), QSize(85, 25));
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
}

void tst_vlPushButton::clickLabel()
{
    vlClickLabel label;
    label.setText(QStringLiteral("Remove All"));
    label.show();
    QSignalSpy clicked(&label, &vlClickLabel::Clicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    label.setEnabled(false);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(tst_vlPushButton)
#include "tst_vlPushButton.moc"
