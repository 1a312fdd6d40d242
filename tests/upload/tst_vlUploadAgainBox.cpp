#include "photos/vlFileNode.h"
#include "upload/vlUploadAgainBox.h"
#include "vlModalDriver.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class tst_vlUploadAgainBox : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void answers_data();
    void answers();
    void formTextsAndPicture();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlUploadAgainBox::answers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << u"btnYes"_s << 0 << int(QDialog::Accepted);
    QTest::newRow("Yes all") << u"btnYesAll"_s << 1 << int(QDialog::Accepted);
    QTest::newRow("No") << u"btnNo"_s << 2 << int(QDialog::Rejected);
    QTest::newRow("No all") << u"btnNoAll"_s << 3 << int(QDialog::Rejected);
    QTest::newRow("title bar close is No all") << u"btnClose"_s << 3 << int(QDialog::Rejected);
    QTest::newRow("Escape is No all") << u"Escape"_s << 3 << int(QDialog::Rejected);
}

void tst_vlUploadAgainBox::answers()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(int, result);
    vlFileNode node;
    node.setFile(QFileInfo(m_dir->filePath(u"IMG_1.JPG"_s)));
    vlUploadAgainBox dialog(&node);
    vlModalDriver::answerMessageBox(button);
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.answer(), answer);
}

void tst_vlUploadAgainBox::formTextsAndPicture()
{
    const QString path = m_dir->filePath(u"holiday.photo.jpg"_s);
    QVERIFY(vlTestJpeg::write(path, vlTestJpeg::jpeg(400, 300)));
    vlFileNode node;
    node.setFile(QFileInfo(path));
    node.loadThumbnail();
    QVERIFY(!node.thumbnail().isNull());

    vlUploadAgainBox dialog(&node);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.objectName(), u"vlUploadAgainBoxClass"_s);
    QCOMPARE(dialog.size(), QSize(413, 203));
    QCOMPARE(dialog.ui.label->text(), u"holiday.photo\nThis photo has been upload.Do you want upload again?"_s);
    QCOMPARE(dialog.ui.lblImage->size(), QSize(122, 122));
    QCOMPARE(dialog.ui.lblImage->pixmap().size(), QSize(122, 91));
    QCOMPARE(dialog.ui.title->title(), u"Tips"_s);
    QVERIFY(dialog.ui.title->closeButton()->isVisible() && !dialog.ui.title->minButton()->isVisible());
    for (vlPushButton *b : {dialog.ui.btnYes, dialog.ui.btnYesAll, dialog.ui.btnNo, dialog.ui.btnNoAll})
        QCOMPARE(b->size(), QSize(85, 25));
    const QImage pixels = dialog.grab().toImage();
    QCOMPARE(pixels.pixelColor(3, 40), QColor(235, 240, 247));
    QCOMPARE(pixels.pixelColor(dialog.width() / 2, 3), QColor(25, 164, 223));
}

QTEST_MAIN(tst_vlUploadAgainBox)
#include "tst_vlUploadAgainBox.moc"
