/*
 * Checks the two dialogs shown after an upload run. vlUploadComplete takes a photo count and an
 * album name and offers three radio choices; vlUploadFailed takes success and failure counts and
 * offers Yes and No. A vlModalDriver answers each dialog once it turns modal, and the test reads
 * answer() after exec returns. Other tests fix texts, sizes and colours, and check that markup in
 * an album name is not rendered. Each test gets its own work dir, so the system.ini written by
 * completeTextsAndLook stays local.
 */
#include "upload/vlUploadComplete.h"
#include "upload/vlUploadFailed.h"
#include "vlMarkupProbe.h"
#include "vlModalDriver.h"
#include "vlTestWorkDir.h"
#include "widgets/vlTitleBar.h"

#include "widgets/vlPushButton.h"
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <memory>

class tst_outcomeDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void completeAnswers_data();
    void completeAnswers();
    void completeTextsAndLook();
    void failedAnswers_data();
    void failedAnswers();
    void failedCountsText();
    void markupInAlbumNameShownAsText();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

// Answer codes: untouched gives 1, because the first radio starts checked; radioButton_3 gives 3,
// radioButton_2 gives 2, and the title-bar close gives 0.
void tst_outcomeDialogs::completeAnswers_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("answer");
    QTest::newRow("untouched: visit") << QString() << 1;
    QTest::newRow("print photograph") << QStringLiteral("radioButton_3") << 3;
    QTest::newRow("continue to upload") << QStringLiteral("radioButton_2") << 2;
    QTest::newRow("title bar close") << QStringLiteral("close") << 0;
}

void tst_outcomeDialogs::completeAnswers()
{
    QFETCH(QString, choice);
    QFETCH(int, answer);
    vlUploadComplete dialog(12, QStringLiteral("Trip"));
    vlModalDriver answers;
    // choice is captured by value because the callback runs later, once exec has made the dialog
    // modal. Clicking at (8, 8) lands near the radio's left edge.
    answers.whenModal([choice](QWidget *modal) {
        if (choice == QLatin1String("close")) {
            vlModalDriver::clickButton(modal, QStringLiteral("btnClose"));
            return;
        }
        if (!choice.isEmpty())
            QTest::mouseClick(modal->findChild<QRadioButton *>(choice), Qt::LeftButton, {}, QPoint(8, 8));
        vlModalDriver::clickButton(modal, QStringLiteral("btnOK"));
    });
    // exec returns Accepted even for the title-bar close; the choice is carried only by answer().
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.answer(), answer);
}

void tst_outcomeDialogs::completeTextsAndLook()
{
    // siteDomain must be written before the dialog is built, because the first radio's text comes
    // from it.
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"), "[server]\nsiteDomain=photos.example.org\n"));
    vlUploadComplete dialog(12, QStringLiteral("Trip"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.objectName(), QStringLiteral("vlUploadCompleteClass"));
    QCOMPARE(dialog.size(), QSize(438, 199));
    // The text is matched exactly as the dialog renders it, spelling and missing spaces included.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("Congraturations!You have uploaded 12photographs to \"Trip\". You can select:"));
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("radioButton"))->text(),
             QStringLiteral("visit photos.example.org"));
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("radioButton"))->isChecked());
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_3"))->text(),
             QStringLiteral("print photograph"));
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->text(),
             QStringLiteral("continue to upload"));
    QCOMPARE(dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->title(),
             QStringLiteral("Upload complete"));
    QVERIFY(dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->closeButton()->isVisible());
    QVERIFY(!dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->minButton()->isVisible());
    QCOMPARE(dialog.findChild<vlPushButton *>(QStringLiteral("btnOK"))->size(), QSize(85, 25));
    // The OK button sits in the light band across the bottom 34 pixels.
    QVERIFY(dialog.findChild<vlPushButton *>(QStringLiteral("btnOK"))->geometry().top()
            >= dialog.height() - 34);

    // Sampled pixels: white body at (3, 40), the light bottom band 10 pixels above the bottom
    // edge, and the title bar's blue at the top centre.
    const QImage pixels = dialog.grab().toImage();
    QCOMPARE(pixels.pixelColor(3, 40), QColor(Qt::white));
    QCOMPARE(pixels.pixelColor(3, dialog.height() - 10), QColor(164, 221, 248));
    QCOMPARE(pixels.pixelColor(dialog.width() / 2, 3), QColor(25, 164, 223));
}

// Yes gives 1; No, the title-bar close and Escape all give 0.
void tst_outcomeDialogs::failedAnswers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("re-upload") << QStringLiteral("btnYes") << 1;
    QTest::newRow("cancel") << QStringLiteral("btnNo") << 0;
    QTest::newRow("title bar close cancels") << QStringLiteral("btnClose") << 0;
    QTest::newRow("escape") << QStringLiteral("Escape") << 0;
}

void tst_outcomeDialogs::failedAnswers()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    vlUploadFailed dialog;
    dialog.setCounts(3, 1);
    vlModalDriver answers;
    // The answer is registered before exec so it fires when the message box turns modal; exec's
    // return value is not checked.
    answers.answerMessageBox(button);
    dialog.exec();
    QCOMPARE(dialog.answer(), answer);
}

void tst_outcomeDialogs::failedCountsText()
{
    vlUploadFailed dialog;
    dialog.setCounts(3, 1);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("Successed upload3 photo,has1 failed"));
    QCOMPARE(dialog.size(), QSize(312, 107));
    QCOMPARE(dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->title(),
             QStringLiteral("Upload complete"));
    // An invalid background means this title bar draws no background image.
    QVERIFY(!dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->background().isValid());
    QCOMPARE(dialog.findChild<vlPushButton *>(QStringLiteral("btnYes"))->size(), QSize(85, 25));
}

// The album's name comes from the site and is shown as it is.
void tst_outcomeDialogs::markupInAlbumNameShownAsText()
{
    // The 300×300 image is written into the work dir before the dialog shows the probe text.
    QImage(300, 300, QImage::Format_RGB32).save(m_dir->filePath(QStringLiteral("probe.png")));
    vlUploadComplete dialog(3, vlMarkupProbe::text());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("label"))->text().contains(vlMarkupProbe::text()));
    // The probe's characters must appear in the label's text, and the label must display them as
    // they are rather than interpret them.
    QVERIFY(vlMarkupProbe::shownLiterally(dialog.findChild<QLabel *>(QStringLiteral("label"))));
}

QTEST_MAIN(tst_outcomeDialogs)
#include "tst_outcomeDialogs.moc"
