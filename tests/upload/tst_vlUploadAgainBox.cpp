/*
 * Exercises the "upload again?" dialog on a vlFileNode built from a real JPEG. init and cleanup
 * give each test call its own work directory. vlModalDriver answers the dialog's modal loop by
 * button or key name. Grabbed pixels are compared with fixed colours and resource pictures, and
 * vlMarkupProbe checks that markup in a file name is shown as plain text.
 */
#include "photos/vlFileNode.h"
#include "upload/vlUploadAgainBox.h"
#include "vlMarkupProbe.h"
#include "vlModalDriver.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"
#include "widgets/vlTitleBar.h"

#include "widgets/vlPushButton.h"
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <memory>

// The "upload again?" question on real widgets: its four answers, the title
// bar's close, its texts, the photo's thumbnail and its painting.
class tst_vlUploadAgainBox : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void answers_data();
    void answers();
    void textsAndLook();
    void thumbnailFitted_data();
    void thumbnailFitted();
    void photoWithoutThumbnail();
    void markupInNameShownAsText();

private:
    // A photo whose thumbnail has been decoded.
    std::unique_ptr<vlFileNode> photo(const QString &name, int width, int height)
    {
        // If the JPEG cannot be written, an empty pointer is returned, so the caller's
        // QVERIFY(node) stops the test.
        const QString path = m_dir->filePath(name);
        if (!vlTestJpeg::write(path, vlTestJpeg::jpeg(width, height, 90, 4)))
            return {};
        auto node = std::make_unique<vlFileNode>();
        node->setFile(QFileInfo(path));
        // The thumbnail is decoded before any dialog is built, because the dialog's picture is
        // read straight after construction without showing it.
        node->loadThumbnail();
        return node;
    }

    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlUploadAgainBox::answers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    // The answer codes: 0 is yes, 1 yes all, 2 no, 3 no all. Both ways of closing, the title bar
    // button and Escape, must give 3 and be rejected.
    const int accepted = QDialog::Accepted, rejected = QDialog::Rejected;
    QTest::newRow("yes") << QStringLiteral("btnYes") << 0 << accepted;
    QTest::newRow("yes all") << QStringLiteral("btnYesAll") << 1 << accepted;
    QTest::newRow("no") << QStringLiteral("btnNo") << 2 << rejected;
    QTest::newRow("no all") << QStringLiteral("btnNoAll") << 3 << rejected;
    QTest::newRow("title bar close is no all") << QStringLiteral("btnClose") << 3 << rejected;
    QTest::newRow("escape is no all, not yes") << QStringLiteral("Escape") << 3 << rejected;
}

void tst_vlUploadAgainBox::answers()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(int, result);
    auto node = photo(QStringLiteral("IMG_0001.JPG"), 400, 300);
    QVERIFY(node);
    vlUploadAgainBox dialog(node.get());
    // Before exec the answer holds 0, the same code as yes. For the yes row, only exec returning
    // Accepted shows that a button was pressed.
    QCOMPARE(dialog.answer(), 0);
    vlModalDriver answers;
    // The driver is armed before exec, because exec blocks until the dialog's modal loop ends.
    answers.answerMessageBox(button);
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.answer(), answer);
}

void tst_vlUploadAgainBox::textsAndLook()
{
    auto node = photo(QStringLiteral("Beach.Day.jpg"), 400, 300);
    QVERIFY(node);
    vlUploadAgainBox dialog(node.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.objectName(), QStringLiteral("vlUploadAgainBoxClass"));
    // The pixel positions sampled below depend on this fixed size.
    QCOMPARE(dialog.size(), QSize(413, 203));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->title(), QStringLiteral("Tips"));
    QCOMPARE(dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->background(), QColor(25, 164, 223));
    QVERIFY(dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->closeButton()->isVisible());
    QVERIFY(!dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->minButton()->isVisible());
    QVERIFY(!dialog.findChild<vlTitleBar *>(QStringLiteral("title"))->maxButton()->isVisible());
    // Only the last suffix is dropped from the name: "Beach.Day.jpg" is shown as "Beach.Day".
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("Beach.Day\nThis photo has been upload.Do you want upload again?"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblImage"))->size(), QSize(122, 122));
    QCOMPARE(dialog.findChild<vlPushButton *>(QStringLiteral("btnYesAll"))->text(),
             QStringLiteral("Yes all"));
    QCOMPARE(dialog.findChild<vlPushButton *>(QStringLiteral("btnNoAll"))->text(), QStringLiteral("No all"));

    // The area below the title bar, and each button's own picture on it.
    const QImage pixels = dialog.grab().toImage();
    // The first sample lies inside the title bar. The second lies just below it, on the left edge,
    // and the third in the bottom-right corner; both must show the body colour.
    QCOMPARE(pixels.pixelColor(dialog.width() / 2, 3), QColor(25, 164, 223));
    QCOMPARE(pixels.pixelColor(3, 40), QColor(235, 240, 247));
    QCOMPARE(pixels.pixelColor(dialog.width() - 3, dialog.height() - 3), QColor(235, 240, 247));
    const QList<QPair<vlPushButton *, QString>> buttons
        = {{dialog.findChild<vlPushButton *>(QStringLiteral("btnYes")), QStringLiteral("yes")},
           {dialog.findChild<vlPushButton *>(QStringLiteral("btnYesAll")), QStringLiteral("allYes")},
           {dialog.findChild<vlPushButton *>(QStringLiteral("btnNo")), QStringLiteral("no")},
           {dialog.findChild<vlPushButton *>(QStringLiteral("btnNoAll")), QStringLiteral("allNo")}};
    for (const auto &[button, picture] : buttons) {
        QCOMPARE(button->size(), QSize(85, 25));
        QVERIFY(button->isVisible());
        // The expected button is the resource picture drawn over the body colour at 85×25. Both
        // images are converted to premultiplied ARGB, so the format of the grab cannot cause a
        // mismatch.
        QImage expected(85, 25, QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(235, 240, 247));
        QPainter(&expected).drawImage(
            0, 0, QImage(QStringLiteral(":/Resources/") + picture + QStringLiteral(".png")));
        // mapTo gives the button's corner in dialog coordinates, which is used to crop its area
        // from the grab.
        const QImage shown = pixels.copy(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size()))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(shown == expected, qPrintable(picture));
    }
}

void tst_vlUploadAgainBox::thumbnailFitted_data()
{
    QTest::addColumn<QSize>("photoSize");
    QTest::addColumn<QSize>("shown");
    // The photo is fitted into a 122-pixel box keeping its shape: 400×300 scales by 122/400,
    // giving 122×91.5, shown as 122×91. A photo smaller than the box is not enlarged.
    QTest::newRow("landscape") << QSize(400, 300) << QSize(122, 91);
    QTest::newRow("portrait") << QSize(300, 400) << QSize(91, 122);
    QTest::newRow("small stays small") << QSize(100, 50) << QSize(100, 50);
}

void tst_vlUploadAgainBox::thumbnailFitted()
{
    QFETCH(QSize, photoSize);
    QFETCH(QSize, shown);
    auto node = photo(QStringLiteral("p.jpg"), photoSize.width(), photoSize.height());
    QVERIFY(node);
    QVERIFY(!node->thumbnail().isNull());
    vlUploadAgainBox dialog(node.get());
    const QPixmap pixmap = dialog.findChild<QLabel *>(QStringLiteral("lblImage"))->pixmap();
    QCOMPARE(pixmap.size(), shown);
    // Fast scaling: every shown pixel is one of the thumbnail's, not a blend.
    const QImage thumb = node->thumbnail();
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // The expected picture is the thumbnail stretched to exactly the shown size with nearest-pixel
    // scaling; both sides are converted to ARGB32 before comparing.
    const QImage expected = thumb.scaled(shown, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QCOMPARE(image, expected.convertToFormat(QImage::Format_ARGB32));
}

void tst_vlUploadAgainBox::photoWithoutThumbnail()
{
    vlFileNode node;
    // The file was never written and no thumbnail was loaded, so the dialog shows no picture but
    // still names the photo from its base name.
    node.setFile(QFileInfo(m_dir->filePath(QStringLiteral("not yet.jpg"))));
    vlUploadAgainBox dialog(&node);
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lblImage"))->pixmap().isNull());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("not yet\nThis photo has been upload.Do you want upload again?"));
}

// The photo's name comes from its file and is shown as it is.
void tst_vlUploadAgainBox::markupInNameShownAsText()
{
    QImage(300, 300, QImage::Format_RGB32).save(m_dir->filePath(QStringLiteral("probe.png")));
    auto node = photo(vlMarkupProbe::text() + QStringLiteral(".jpg"), 40, 30);
    QVERIFY(node);
    vlUploadAgainBox dialog(node.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The label must begin with the probe name exactly as it is, followed by the line break,
    // before the probe checks how it is drawn.
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("label"))
                ->text()
                .startsWith(vlMarkupProbe::text() + QLatin1Char('\n')));
    QVERIFY(vlMarkupProbe::shownLiterally(dialog.findChild<QLabel *>(QStringLiteral("label"))));
}

QTEST_MAIN(tst_vlUploadAgainBox)
#include "tst_vlUploadAgainBox.moc"
