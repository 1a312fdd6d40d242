#include "editor/vlAddText.h"
#include "editor/vlCanvasScene.h"
#include "editor/vlCavas.h"
#include "editor/vlRazorDialog.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "ui/vlMainWnd.h"
#include "vlEditorTestKit.h"
#include "vlFormChild.h"
#include "vlTestJpeg.h"
#include "vlUploadFixture.h"
#include "widgets/vlPushButton.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vlEditorTestKit;

// The whole way of an edit through the real window: the edit button, a turn, a
// crop to "6S", a caption, OK, and an upload to the stand-in, which stores the
// edited picture under the photo's own name.
class tst_editorFlow : public QObject
{
    Q_OBJECT
private slots:
    void editThenUpload();
};

void tst_editorFlow::editThenUpload()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    const QString path = writePhoto(u"trip/beach.jpg"_s, flatJpeg(400, 300, QColor(60, 90, 140)));
    f.window()->photoList()->addFiles({QFileInfo(path)}, false);
    vlFileNode *node = f.window()->photoList()->node(0);
    QVERIFY(node);
    QTRY_VERIFY(!node->thumbnail().isNull());

    bool edited = false;
    vlModalDriver driver;
    driver.whenModal([&](QWidget *modal) {
        auto *editor = qobject_cast<vlCavas *>(modal);
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasPhoto());
        QVERIFY(vlModalDriver::clickButton(editor, u"btnRight"_s));
        driver.whenModal(
            [](QWidget *razor) {
                auto *dialog = qobject_cast<vlRazorDialog *>(razor);
                QVERIFY(dialog);
                dialog->setSelection(1, true); // "6S", horizontal
                QVERIFY(vlModalDriver::clickButton(dialog, u"btnOk"_s));
            },
            10000, editor);
        QVERIFY(vlModalDriver::clickButton(editor, u"btnRazor"_s));
        QVERIFY(vlModalDriver::clickButton(editor, u"btnOk"_s)); // applies the crop
        driver.whenModal(
            [](QWidget *text) {
                auto *dialog = qobject_cast<vlAddText *>(text);
                QVERIFY(dialog);
                vlFormChild<QComboBox>(dialog, "cbxSize")->setCurrentText(u"36"_s);
                QTest::keyClicks(vlFormChild<QPlainTextEdit>(dialog, "textEdit"), u"Beach"_s);
                QVERIFY(vlModalDriver::clickButton(dialog, u"btnOk"_s));
            },
            10000, editor);
        QVERIFY(vlModalDriver::clickButton(editor, u"btnAddText"_s));
        QCOMPARE(editor->scene()->items().size(), 2);
        QVERIFY(vlModalDriver::clickButton(editor, u"btnOk"_s)); // saves and closes
        edited = true;
    });
    // As a user does: wait for the photo to be shown in the list, point at it,
    // wait for its buttons to show, then press its edit button.
    QTRY_VERIFY(node->widget() && node->widget()->isVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(node->widget(), &enter);
    QTRY_VERIFY(vlFormChild<vlPushButton>(node->widget(), "editButton")->isVisible());
    QVERIFY(vlModalDriver::clickButton(node->widget(), u"editButton"_s));
    QVERIFY(edited);

    // Turned a quarter, then "6S" across: 285 x 190.
    const QSize expected(285, 190);
    QVERIFY(node->absoluteFilePath() != path);
    QCOMPARE(node->photoName(), u"beach"_s);
    QTRY_COMPARE(node->thumbnail().size(), QSize(244, 162));

    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    const QList<QJsonObject> registered = f.sitePhotos();
    QCOMPARE(registered.size(), 1);
    QCOMPARE(registered.at(0).value(u"name"_s).toString(), u"beach"_s);
    QCOMPARE(registered.at(0).value(u"width"_s).toInt(), expected.width());
    QCOMPARE(registered.at(0).value(u"height"_s).toInt(), expected.height());
    QFile stored(f.site().storedFile(registered.at(0).value(u"path"_s).toString()));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    QVERIFY(bytes.contains("2012:07:10 10:20:30"));
    QImage picture;
    QVERIFY(picture.loadFromData(bytes, "JPEG"));
    QCOMPARE(picture.size(), expected);
    // The caption's yellow is in the lower right quarter, where it was placed.
    QVERIFY(colorCount(picture.copy(142, 95, 143, 95), QColor(255, 255, 0), 70) > 40);
    QCOMPARE(colorCount(picture.copy(0, 0, 285, 90), QColor(255, 255, 0), 70), 0);
}

QTEST_MAIN(tst_editorFlow)
#include "tst_editorFlow.moc"
