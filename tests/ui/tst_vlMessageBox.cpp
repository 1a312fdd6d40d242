/*
 * Exercises vlMessageBox on its own: its answers, form, colours, replaceable button images,
 * title-bar dragging and literal text. Each exec call is preceded by a vlModalDriver that presses
 * the named button or Escape once the box is modal, and records the box text. exec's return value
 * and result() are checked separately, because they carry different information. exec gives 1 for
 * OK or OK-all and 0 otherwise, while result() tells which button was pressed: 2 for Cancel, 1 for
 * OK-all, 0 otherwise.
 */
#include "ui/vlMessageBox.h"
#include "ui/vlPushButton.h"
#include "ui/vlTitleBar.h"
#include "vlMarkupProbe.h"
#include "vlModalDriver.h"

#include <QLabel>
#include <QTest>

class tst_vlMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void formAndColours();
    void buttonImagesCanBeReplaced();
    void titleBarDragsTheBox();
    void textShownLiterally();
};

void tst_vlMessageBox::answers_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("result");
    // Columns are the flag value, the button pressed (or Escape), exec's return value, and
    // result().
    QTest::newRow("notice OK") << 8 << QStringLiteral("btnOK") << 1 << 0;
    QTest::newRow("notice Escape") << 8 << QStringLiteral("Escape") << 0 << 0;
    QTest::newRow("question OK") << 24 << QStringLiteral("btnOK") << 1 << 0;
    QTest::newRow("question Cancel") << 24 << QStringLiteral("btnCancel") << 0 << 2;
    QTest::newRow("question Escape") << 24 << QStringLiteral("Escape") << 0 << 0;
    QTest::newRow("OK all") << 40 << QStringLiteral("btnOKAll") << 1 << 1;
}

void tst_vlMessageBox::answers()
{
    QFETCH(int, flags);
    QFETCH(QString, answer);
    QFETCH(int, expected);
    QFETCH(int, result);
    vlMessageBox box(flags, QStringLiteral("Tips"), QStringLiteral("Do you want clear all photo?"));
    QString shown;
    vlModalDriver answers;
    answers.answerMessageBox(answer, &shown);
    // exec blocks until the driver answers.
    QCOMPARE(box.exec(), expected);
    QCOMPARE(box.result(), result);
    QCOMPARE(shown, QStringLiteral("Do you want clear all photo?"));
}

void tst_vlMessageBox::formAndColours()
{
    // The form is checked for both flag values used in the answers rows.
    for (int flags : {8, 24}) {
        vlMessageBox box(flags, QStringLiteral("Tips"), QStringLiteral("text"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.objectName(), QStringLiteral("vlMessageBoxClass"));
        QCOMPARE(box.size(), QSize(279, 133));
        QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(box.ui.btnOK->isVisible(), true);
        // Only flag value 24 shows Cancel, and the OK-all button stays hidden for both values.
        QCOMPARE(box.ui.btnCancel->isVisible(), flags == 24);
        QCOMPARE(box.ui.btnOKAll->isVisible(), false);
        QCOMPARE(box.ui.btnOK->size(), QSize(85, 25));

        vlTitleBar *bar = box.ui.widget;
        QCOMPARE(bar->title(), QStringLiteral("Tips"));
        QCOMPARE(bar->height(), 30);
        QCOMPARE(bar->background(), QColor(25, 164, 223));
        // The title bar's own minimize, maximize and close buttons are hidden, so only the box
        // buttons answer it.
        QVERIFY(!bar->minButton()->isVisible() && !bar->maxButton()->isVisible()
                && !bar->closeButton()->isVisible());

        const QImage pixels = box.grab().toImage();
        // Samples a point inside the 30-pixel title band near the right edge, and one near the
        // bottom of the body.
        QCOMPARE(pixels.pixelColor(box.width() - 5, 15), QColor(25, 164, 223)); // flat title bar
        QCOMPARE(pixels.pixelColor(5, box.height() - 3), QColor(235, 240, 247)); // body
    }
}

void tst_vlMessageBox::buttonImagesCanBeReplaced()
{
    vlMessageBox box(24, QStringLiteral("Tips"), QStringLiteral("Do you want upload photos next time?"));
    box.setButtonImages(8, QStringLiteral(":/Resources/autoLoad.png"),
                        QStringLiteral(":/Resources/autoLoad_hover.png"));
    box.setButtonImages(16, QStringLiteral(":/Resources/noLoad.png"),
                        QStringLiteral(":/Resources/noLoad_hover.png"));
    // A flag value with no matching button is ignored.
    box.setButtonImages(32, QString(), QString()); // no such button: nothing happens
    vlModalDriver answers;
    answers.answerMessageBox(QStringLiteral("btnOK"));
    // With replaced images, OK still returns 1.
    QCOMPARE(box.exec(), 1);
}

void tst_vlMessageBox::titleBarDragsTheBox()
{
    vlMessageBox box(8, QStringLiteral("Tips"), QStringLiteral("text"));
    box.move(100, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    vlTitleBar *bar = box.ui.widget;
    const QPoint start = box.pos();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 10));
    // The move is sent straight to the bar with the left button held, as a drag would be.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), bar->mapToGlobal(QPointF(60, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 40));
    // The press at (20,10) and the move to (60,40) differ by (40,30), and the box moves by exactly
    // that.
    QCOMPARE(box.pos(), start + QPoint(40, 30));
}

// A message may name a photo or an album; its text is never read as markup.
void tst_vlMessageBox::textShownLiterally()
{
    vlMessageBox box(vlMessageBox::OK, QStringLiteral("Tips"), vlMarkupProbe::text());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *label = box.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->text(), vlMarkupProbe::text());
    // The text must be drawn as given, not just stored.
    QVERIFY(vlMarkupProbe::shownLiterally(label));
}

QTEST_MAIN(tst_vlMessageBox)
#include "tst_vlMessageBox.moc"
