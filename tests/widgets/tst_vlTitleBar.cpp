/*
 * Places a vlTitleBar inside a plain QWidget and checks its painted background and title through
 * grabbed pixels, and its window buttons through the bar's accessors and the Closed signal.
 */
#include "vlGradientProbe.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlTitleBar.h"

#include <QSignalSpy>
#include <QTest>

// The frameless title bar of the dialogs: background, title and window buttons.
class tst_vlTitleBar : public QObject
{
    Q_OBJECT
private slots:
    void background();
    void buttons();
};

void tst_vlTitleBar::background()
{
    QWidget dialog;
    dialog.resize(300, 60);
    auto *bar = new vlTitleBar(&dialog);
    bar->resize(300, 30);
    bar->setButtons(0);
    dialog.show();
    // Without setBackground the bar paints a vertical gradient, checked down column 150;
    // setBackground then replaces it with one flat colour.
    vlGradientProbe::check(bar, 150, {{0, QColor(244, 253, 253)}, {1, QColor(208, 229, 247)}});
    bar->setBackground(QColor(25, 164, 223));
    const QImage flat = bar->grab().toImage();
    QCOMPARE(flat.pixelColor(150, 2), QColor(25, 164, 223));
    QCOMPARE(flat.pixelColor(150, 27), QColor(25, 164, 223));
    // The title is drawn in white from x 5.
    bar->setTitle(QStringLiteral("Login"));
    const QImage titled = bar->grab().toImage();
    bool white = false;
    // Passing needs a single near-white pixel, within tolerance 40, anywhere in x 5 to 59 and y 5
    // to 22, so antialiasing and font do not matter.
    for (int x = 5; x < 60 && !white; ++x)
        for (int y = 5; y < 23 && !white; ++y)
            white = vlGradientProbe::near(titled.pixelColor(x, y), Qt::white, 40);
    QVERIFY(white);
}

void tst_vlTitleBar::buttons()
{
    QWidget dialog;
    dialog.resize(300, 100);
    auto *bar = new vlTitleBar(&dialog);
    bar->setGeometry(0, 0, 300, 30);
    // With 4, only the close button shows; it is 25 by 20 and flush with the bar's right edge.
    bar->setButtons(4);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!bar->minButton()->isVisible() && !bar->minButton()->isEnabled());
    QVERIFY(!bar->maxButton()->isVisible());
    QVERIFY(bar->closeButton()->isVisible() && bar->closeButton()->isEnabled());
    QCOMPARE(bar->closeButton()->size(), QSize(25, 20));
    QCOMPARE(bar->closeButton()->geometry().right(), bar->width() - 1);

    QSignalSpy closed(bar, &vlTitleBar::Closed);
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);

    // With 7 the minimize and maximize buttons show too; each showMaxRestore() call flips the
    // maximized state.
    bar->setButtons(7);
    QVERIFY(bar->minButton()->isVisible() && bar->maxButton()->isVisible());
    bar->showMaxRestore();
    QVERIFY(bar->isMaximizedState());
    bar->showMaxRestore();
    QVERIFY(!bar->isMaximizedState());
}

QTEST_MAIN(tst_vlTitleBar)
#include "tst_vlTitleBar.moc"
