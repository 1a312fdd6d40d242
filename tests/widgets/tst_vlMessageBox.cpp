/*
 * Drives vlMessageBox through its modal loop and checks the answer each button or key gives, the
 * box's fixed form and colours, dragging by its title bar, and how its message text is shown. A
 * vlModalDriver is armed before exec() or the static ask/tell call, so that once the box is modal
 * it presses a named button or Escape and can report what the box showed. Each X_data slot
 * supplies the rows that the slot X fetches by column name. Tests that grab the box into an image
 * and read single pixels wait for the window to be exposed first.
 */
#include "vlMarkupProbe.h"
#include "vlModalDriver.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlTitleBar.h"

#include <QLabel>
#include <QTest>

using Answer = vlMessageBox::Answer;

class tst_vlMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void askAndTell_data();
    void askAndTell();
    void formAndColours();
    void buttonImagesCanBeReplaced();
    void titleBarDragsTheBox();
    void textShownLiterally();
};

void tst_vlMessageBox::answers_data()
{
    // Each row gives the constructor flags, the object name of the button to press (or Escape),
    // the int that exec() must return and the Answer the box must then report; Escape is expected
    // to end the box like Cancel, with 0 and Answer::Cancel.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("expected");
    QTest::addColumn<Answer>("result");
    QTest::newRow("notice OK") << 8 << QStringLiteral("btnOK") << 1 << Answer::OK;
    QTest::newRow("notice Escape") << 8 << QStringLiteral("Escape") << 0 << Answer::Cancel;
    QTest::newRow("question OK") << 24 << QStringLiteral("btnOK") << 1 << Answer::OK;
    QTest::newRow("question Cancel") << 24 << QStringLiteral("btnCancel") << 0 << Answer::Cancel;
    QTest::newRow("question Escape") << 24 << QStringLiteral("Escape") << 0 << Answer::Cancel;
    // Only this row presses btnOKAll, so it is the only row reaching Answer::OKAll, yet exec()
    // still returns 1 as it does for OK.
    QTest::newRow("OK all") << 40 << QStringLiteral("btnOKAll") << 1 << Answer::OKAll;
}

void tst_vlMessageBox::answers()
{
    QFETCH(int, flags);
    QFETCH(QString, answer);
    QFETCH(int, expected);
    QFETCH(Answer, result);
    vlMessageBox box(flags, QStringLiteral("Tips"), QStringLiteral("Do you want clear all photo?"));
    QString shown;
    // Armed before exec() starts its loop, because exec() does not return until a button is
    // pressed; the driver also fills shown with the text the box displays.
    vlModalDriver answers;
    answers.answerMessageBox(answer, &shown);
    QCOMPARE(box.exec(), expected);
    QCOMPARE(box.answer(), result);
    QCOMPARE(box.result(), expected); // QDialog's own result is not hidden
    QCOMPARE(shown, QStringLiteral("Do you want clear all photo?"));
}

void tst_vlMessageBox::askAndTell_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("press");
    QTest::addColumn<Answer>("expected");
    QTest::newRow("ask OK") << true << QStringLiteral("btnOK") << Answer::OK;
    QTest::newRow("ask Cancel") << true << QStringLiteral("btnCancel") << Answer::Cancel;
    QTest::newRow("ask Escape") << true << QStringLiteral("Escape") << Answer::Cancel;
    QTest::newRow("tell OK") << false << QStringLiteral("btnOK") << Answer::OK;
    QTest::newRow("tell Escape") << false << QStringLiteral("Escape") << Answer::Cancel;
}

// The usual question and notice: titled "Tips", with OK and Cancel or OK alone.
void tst_vlMessageBox::askAndTell()
{
    QFETCH(bool, question);
    QFETCH(QString, press);
    QFETCH(Answer, expected);
    QWidget parent;
    QString title;
    QList<bool> shown; // OK, OK all, Cancel
    vlModalDriver answers;
    // The callback runs while ask() or tell() is inside its modal loop, so the title and the
    // button visibility are read from the live box before the press ends it.
    answers.whenModal([&](QWidget *modal) {
        title = modal->findChild<vlTitleBar *>(QStringLiteral("widget"))->title();
        for (const char *name : {"btnOK", "btnOKAll", "btnCancel"})
            shown.append(modal->findChild<vlPushButton *>(QLatin1String(name))->isVisible());
        if (press == QLatin1String("Escape"))
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            vlModalDriver::clickButton(modal, press);
    });
    const Answer answer = question ? vlMessageBox::ask(&parent, QStringLiteral("Go on?"))
                                   : vlMessageBox::tell(&parent, QStringLiteral("Done."));
    QCOMPARE(answer, expected);
    QCOMPARE(title, QStringLiteral("Tips"));
    // OK is expected visible for both calls, OK all hidden for both, and Cancel only for ask(); a
    // tell row therefore expects {true, false, false}.
    QCOMPARE(shown, QList<bool>({true, false, question}));
}

void tst_vlMessageBox::formAndColours()
{
    // The notice layout (8) and the question layout (24) must share the same fixed 279 by 133
    // frameless form.
    for (int flags : {8, 24}) {
        vlMessageBox box(flags, QStringLiteral("Tips"), QStringLiteral("text"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.objectName(), QStringLiteral("vlMessageBoxClass"));
        QCOMPARE(box.size(), QSize(279, 133));
        QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
        auto *ok = box.findChild<vlPushButton *>(QStringLiteral("btnOK"));
        QCOMPARE(ok->isVisible(), true);
        QCOMPARE(box.findChild<vlPushButton *>(QStringLiteral("btnCancel"))->isVisible(), flags == 24);
        QCOMPARE(box.findChild<vlPushButton *>(QStringLiteral("btnOKAll"))->isVisible(), false);
        QCOMPARE(ok->size(), QSize(85, 25));

        // The title bar is looked up by the object name "widget"; it must be 30 pixels high, use
        // the flat blue background and hide all three window buttons.
        auto *bar = box.findChild<vlTitleBar *>(QStringLiteral("widget"));
        QCOMPARE(bar->title(), QStringLiteral("Tips"));
        QCOMPARE(bar->height(), 30);
        QCOMPARE(bar->background(), QColor(25, 164, 223));
        QVERIFY(!bar->minButton()->isVisible() && !bar->maxButton()->isVisible()
                && !bar->closeButton()->isVisible());

        // Samples are taken 5 pixels in from the right at height 15, inside the 30 pixel bar, and
        // 3 pixels above the bottom edge for the body colour.
        const QImage pixels = box.grab().toImage();
        QCOMPARE(pixels.pixelColor(box.width() - 5, 15), QColor(25, 164, 223)); // flat title bar
        QCOMPARE(pixels.pixelColor(5, box.height() - 3), QColor(235, 240, 247)); // body
    }
}

void tst_vlMessageBox::buttonImagesCanBeReplaced()
{
    // Pictures are swapped on all three buttons before exec(); the test then only checks that the
    // box still answers OK with exec() returning 1.
    vlMessageBox box(24, QStringLiteral("Tips"), QStringLiteral("Do you want upload photos next time?"));
    box.setButtonImages(vlMessageBox::OK, QStringLiteral(":/Resources/autoLoad.png"),
                        QStringLiteral(":/Resources/autoLoad_hover.png"));
    box.setButtonImages(vlMessageBox::Cancel, QStringLiteral(":/Resources/noLoad.png"),
                        QStringLiteral(":/Resources/noLoad_hover.png"));
    // The third button takes pictures too (hidden in this box).
    box.setButtonImages(vlMessageBox::OKAll, QStringLiteral(":/Resources/discard.png"),
                        QStringLiteral(":/Resources/discard_hover.png"));
    vlModalDriver answers;
    answers.answerMessageBox(QStringLiteral("btnOK"));
    QCOMPARE(box.exec(), 1);
}

void tst_vlMessageBox::titleBarDragsTheBox()
{
    vlMessageBox box(8, QStringLiteral("Tips"), QStringLiteral("text"));
    box.move(100, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *bar = box.findChild<vlTitleBar *>(QStringLiteral("widget"));
    const QPoint start = box.pos();
    // Press at (20, 10) and move to (60, 40) in bar coordinates, so the box must follow by the
    // difference, (40, 30), from wherever it was actually placed.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), bar->mapToGlobal(QPointF(60, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 40));
    QCOMPARE(box.pos(), start + QPoint(40, 30));
}

// A message may name a photo or an album; its text is never read as markup.
void tst_vlMessageBox::textShownLiterally()
{
    // vlMarkupProbe supplies the text; the label must keep it unchanged and the probe must confirm
    // that it is displayed as plain characters.
    vlMessageBox box(vlMessageBox::OK, QStringLiteral("Tips"), vlMarkupProbe::text());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *label = box.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->text(), vlMarkupProbe::text());
    QVERIFY(vlMarkupProbe::shownLiterally(label));
}

QTEST_MAIN(tst_vlMessageBox)
#include "tst_vlMessageBox.moc"
