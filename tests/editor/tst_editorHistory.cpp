/*
 * Drives the photo editor dialog through its undo history and its close paths. Each test opens a
 * generated photo in a fresh work directory and file list, then changes it by buttons, keys, mouse
 * or direct slot calls. It then checks the composed picture, the undo and redo buttons and
 * hasChanges(). Modal dialogs (crop frame, caption, the unsaved-work question) are answered by
 * vlModalDriver handlers, which must be registered before the click that opens the dialog. The
 * last two tests shrink the history budget to check that crops share the installed pixels and that
 * the oldest steps drop out.
 */
#include "editor/vlAddText.h"
#include "editor/vlCanvasScene.h"
#include "editor/vlCanvasView.h"
#include "editor/vlCavas.h"
#include "editor/vlEditHistory.h"
#include "editor/vlImageItem.h"
#include "editor/vlRazorDialog.h"
#include "editor/vlTextItem.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "vlEditorTestKit.h"
#include "vlFormChild.h"
#include "vlModalDriver.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlTitleBar.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vlEditorTestKit;

namespace {

// The caption colour used for the "caption changed" case.
const QColor kRed(255, 0, 0);

// Writes a 40x30 solid green PNG to the current directory and returns its absolute path. Each call
// overwrites the same file.
QString stickerFile()
{
    QImage sticker(40, 30, QImage::Format_ARGB32);
    sticker.fill(QColor(20, 200, 60));
    const QString path = QDir::current().absoluteFilePath(u"sticker.png"_s);
    sticker.save(path, "PNG");
    return path;
}

// The overlay with the highest z value, taken to be the newest. On a tie the first in overlays()
// order wins; with no overlays it is null.
QGraphicsItem *newestOverlay(vlCanvasScene *scene)
{
    QGraphicsItem *newest = nullptr;
    for (QGraphicsItem *item : scene->overlays()) {
        if (!newest || item->zValue() > newest->zValue())
            newest = item;
    }
    return newest;
}

// QGraphicsView::mapFromScene gives viewport coordinates, so the result can go straight to mouse
// events sent to the viewport.
QPoint onScreen(vlCavas *ed, const QPointF &scenePoint)
{
    return vlFormChild<vlCanvasView>(ed, "view")->mapFromScene(scenePoint);
}

} // namespace

// The editor's history and its ways out, through the real dialog: every kind
// of change undone and redone by keys and buttons (the composed picture back
// pixel for pixel), the question before unsaved work is lost, and Escape
// during a crop.
class tst_editorHistory : public QObject
{
    Q_OBJECT
private slots:
    // Each test function gets its own work directory and file list. This keeps photos written by
    // one test out of the next.
    void init();
    void cleanup();

    void undoRestoresThePicture_data();
    void undoRestoresThePicture();
    void buttonsFollowTheHistory();
    void questionBeforeWorkIsLost_data();
    void questionBeforeWorkIsLost();
    void noQuestionWithoutChanges_data();
    void noQuestionWithoutChanges();
    void escapeDuringACropLeavesTheCropOnly();
    void twentyCropsUndoneWithinBudget();
    void oldestStepsLeavePastTheBudget();

private:
    std::unique_ptr<vlCavas> open(int w = 1200, int h = 900);
    void press(vlCavas *ed, const QKeySequence &keys);

    std::unique_ptr<vlTestWorkDir> m_dir;
    std::unique_ptr<vlFileList> m_list;
};

void tst_editorHistory::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    m_list = std::make_unique<vlFileList>();
}

void tst_editorHistory::cleanup()
{
    // The list is released before the directory, the reverse of the order init() creates them.
    m_list.reset();
    m_dir.reset();
}

// Returns null on any failure, so every caller starts with QVERIFY on the result.
std::unique_ptr<vlCavas> tst_editorHistory::open(int w, int h)
{
    // Four quarters, so that a turn or a cut shows in every pixel.
    const QString path = writePhoto(u"photo.jpg"_s, vlTestJpeg::encode(vlTestJpeg::quarters(w, h), 92));
    vlFileNode *node = addPhoto(m_list.get(), path);
    if (!node)
        return nullptr;
    auto editor = std::make_unique<vlCavas>(node, nullptr, u"demo"_s);
    if (!openAndWait(editor.get()) || !editor->hasPhoto())
        return nullptr;
    // press() sends keys to the active window, so the editor must be active before a test starts.
    editor->activateWindow();
    if (!QTest::qWaitForWindowActive(editor.get()))
        return nullptr;
    return editor;
}

void tst_editorHistory::press(vlCavas *ed, const QKeySequence &keys)
{
    // Keys go to the active window. A window manager gives the editor the
    // focus back when a dialog over it closes; the offscreen platform has none.
    if (!ed->isActiveWindow()) {
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed));
    }
    // Only the first key combination of the sequence is sent. Later chords of a multi-chord
    // sequence would be dropped.
    const QKeyCombination k = keys[0];
    QTest::keyClick(ed, k.key(), k.keyboardModifiers());
}

void tst_editorHistory::undoRestoresThePicture_data()
{
    QTest::addColumn<QString>("change");
    // Ten rows, one for each kind of change the history records.
    for (const char *change :
         {"turn right", "turn left", "crop", "caption added", "sticker added", "overlay moved",
          "overlay resized", "overlay turned", "overlay deleted", "caption changed"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void tst_editorHistory::undoRestoresThePicture()
{
    QFETCH(QString, change);
    auto ed = open();
    QVERIFY(ed);
    vlCanvasScene *scene = ed->scene();
    vlModalDriver driver;
    // Changes to an overlay need one first: a caption, itself undoable. A
    // turn and a crop carry one along, away from the middle.
    const bool carried = change == u"turn right"_s || change == u"crop"_s;
    if (change.startsWith(u"overlay"_s) || change == u"caption changed"_s || carried) {
        QFont font(u"DejaVu Sans"_s);
        font.setPointSize(20);
        // "caption changed" needs a caption to reopen. The other overlay cases use a sticker.
        if (change == u"caption changed"_s)
            ed->slot_addText(u"Before"_s, font, kRed);
        else
            ed->slot_addElement(stickerFile());
        QVERIFY(newestOverlay(scene));
        if (carried)
            newestOverlay(scene)->moveBy(-150, -100);
    }
    // Adding the overlay is itself a change. After one undo, hasChanges() must come back to this
    // value, not to false.
    const bool changedBefore = ed->hasChanges();
    const QImage before = scene->composeImage();
    QVERIFY(!before.isNull());

    QGraphicsItem *overlay = newestOverlay(scene);
    if (change == u"turn right"_s || change == u"turn left"_s) {
        QVERIFY(
            vlModalDriver::clickButton(ed.get(), change == u"turn right"_s ? u"btnRight"_s : u"btnLeft"_s));
    } else if (change == u"crop"_s) {
        // Handlers are set before the click that opens their dialog. Here the crop dialog takes
        // selection 1, horizontal, and is confirmed.
        driver.whenModal(
            [](QWidget *razor) {
                qobject_cast<vlRazorDialog *>(razor)->setSelection(1, true); // "6S", across
                vlModalDriver::clickButton(razor, u"btnOk"_s);
            },
            10000, ed.get());
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRazor"_s));
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnOk"_s)); // applies the crop
    } else if (change == u"caption added"_s) {
        driver.whenModal(
            [](QWidget *modal) {
                // Typed into the caption dialog's text box before its OK is pressed.
                QTest::keyClicks(vlFormChild<QPlainTextEdit>(modal, "textEdit"), u"Undo me"_s);
                vlModalDriver::clickButton(modal, u"btnOk"_s);
            },
            10000, ed.get());
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnAddText"_s));
    } else if (change == u"sticker added"_s) {
        ed->slot_addElement(stickerFile()); // what the library's pick calls
    } else if (change == u"overlay moved"_s) {
        QWidget *viewport = vlFormChild<vlCanvasView>(ed.get(), "view")->viewport();
        // The press starts at the overlay's centre so that the drag grabs it.
        const QPoint from = onScreen(ed.get(), overlay->sceneBoundingRect().center());
        // The drag is made of a press, a short move, a long move and a release ending 90 left and
        // 60 up from the start.
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, from + QPoint(4, 4));
        QTest::mouseMove(viewport, from + QPoint(-90, -60));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(-90, -60));
    } else if (change == u"overlay resized"_s) {
        // The scale and angle spin boxes are set directly, as if typed, rather than stepped.
        vlFormChild<QSpinBox>(ed.get(), "sbxScale")->setValue(180);
    } else if (change == u"overlay turned"_s) {
        vlFormChild<QSpinBox>(ed.get(), "sbxAngle")->setValue(35);
    } else if (change == u"overlay deleted"_s) {
        // Delete goes to the view, not the dialog, which is where it removes the overlay.
        QTest::keyClick(vlFormChild<vlCanvasView>(ed.get(), "view"), Qt::Key_Delete);
    } else if (change == u"caption changed"_s) {
        driver.whenModal(
            [](QWidget *modal) {
                auto *text = vlFormChild<QPlainTextEdit>(modal, "textEdit");
                text->selectAll();
                QTest::keyClicks(text, u"After, and longer"_s);
                vlModalDriver::clickButton(modal, u"btnOk"_s);
            },
            10000, ed.get());
        QWidget *viewport = vlFormChild<vlCanvasView>(ed.get(), "view")->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {},
                           onScreen(ed.get(), overlay->sceneBoundingRect().center()));
        // The handler runs inside the double click, so the new text is already there when the
        // click returns.
        QCOMPARE(dynamic_cast<vlTextItem *>(overlay)->toPlainText(), u"After, and longer"_s);
    }
    const QImage after = scene->composeImage();
    // A change that left the picture as it was could not show a failed undo.
    QVERIFY2(after != before, "the change shows in the picture");
    QVERIFY(ed->hasChanges());

    // Undone and redone by each key and each button, the picture follows pixel for pixel.
    press(ed.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Ctrl+Z is checked first, then Ctrl+Shift+Z and Ctrl+Y for redo, and then the buttons. Each
    // step compares the whole composed image.
    QCOMPARE(scene->composeImage(), before);
    QCOMPARE(ed->hasChanges(), changedBefore);
    press(ed.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(scene->composeImage(), after);
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnUndo"_s));
    QCOMPARE(scene->composeImage(), before);
    press(ed.get(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(scene->composeImage(), after);
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnUndo"_s));
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRedo"_s));
    QCOMPARE(scene->composeImage(), after);
    // A zoom between the change and its undo changes nothing of that.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnBig"_s));
    press(ed.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(scene->composeImage(), before);
}

void tst_editorHistory::buttonsFollowTheHistory()
{
    auto ed = open(400, 300);
    QVERIFY(ed);
    auto *undo = vlFormChild<vlPushButton>(ed.get(), "btnUndo");
    auto *redo = vlFormChild<vlPushButton>(ed.get(), "btnRedo");
    // Skin pictures, in the rotate buttons' style, with no word to translate.
    QCOMPARE(undo->size(), QSize(40, 40));
    QVERIFY(!QPixmap(u":/Resources/undo.png"_s).isNull()
            && !QPixmap(u":/Resources/redo_hover.png"_s).isNull());
    // A new editor has nothing to undo or redo. One turn enables undo, and undoing it moves the
    // enabled state to redo.
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRight"_s));
    QVERIFY(undo->isEnabled() && !redo->isEnabled());
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnUndo"_s));
    QVERIFY(!undo->isEnabled() && redo->isEnabled());
    // Undoing the turn puts the photo's angle back to 0.
    QCOMPARE(ed->scene()->photoAngle(), 0);
    // A zoom is not a change: nothing to undo, nothing to ask.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnBig"_s));
    QVERIFY(!undo->isEnabled());
    QVERIFY(!ed->hasChanges());
}

void tst_editorHistory::questionBeforeWorkIsLost_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("answer");
    // Four ways to close times three answers gives 12 rows. btnCancel means keep editing, btnOKAll
    // discard, and btnOK save.
    for (const char *how : {"Escape", "Cancel", "title close", "window close"}) {
        QTest::addRow("%s, Keep editing", how) << QString::fromLatin1(how) << u"btnCancel"_s;
        QTest::addRow("%s, Discard", how) << QString::fromLatin1(how) << u"btnOKAll"_s;
        QTest::addRow("%s, Save", how) << QString::fromLatin1(how) << u"btnOK"_s;
    }
}

void tst_editorHistory::questionBeforeWorkIsLost()
{
    QFETCH(QString, how);
    QFETCH(QString, answer);
    auto ed = open(400, 300);
    QVERIFY(ed);
    vlFileNode *node = ed->node();
    const QString original = node->absoluteFilePath();
    // The turn is the unsaved change that makes any close ask first.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRight"_s));

    QString asked;
    QStringList buttons;
    vlModalDriver driver;
    driver.whenModal([&](QWidget *modal) {
        auto *box = qobject_cast<vlMessageBox *>(modal);
        QVERIFY(box);
        asked = vlFormChild<QLabel>(box, "label")->text();
        // Records which of the three buttons show, in this order. The list is compared whole, so a
        // missing or reordered button fails.
        for (const char *name : {"btnOK", "btnOKAll", "btnCancel"}) {
            if (vlFormChild<vlPushButton>(box, name)->isVisible())
                buttons << QLatin1String(name);
        }
        // The handler answers with the button the row names, which decides which branch below must
        // hold.
        vlModalDriver::clickButton(box, answer);
    });
    if (how == u"Escape"_s)
        QTest::keyClick(ed.get(), Qt::Key_Escape);
    else if (how == u"Cancel"_s)
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnCancel"_s));
    else if (how == u"title close"_s)
        QTest::mouseClick(vlFormChild<vlTitleBar>(ed.get(), "title")->closeButton(), Qt::LeftButton);
    else
        ed->close(); // as the window manager closes it
    // QTRY_VERIFY keeps polling until the question has been shown and its handler has run.
    QTRY_VERIFY(!asked.isEmpty());
    QCOMPARE(buttons, QStringList({u"btnOK"_s, u"btnOKAll"_s, u"btnCancel"_s}));

    if (answer == u"btnCancel"_s) { // keep editing: nothing lost, nothing written
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->scene()->photoAngle(), 90);
        QCOMPARE(node->absoluteFilePath(), original);
    } else if (answer == u"btnOKAll"_s) { // discard
        QVERIFY(!ed->isVisible());
        QCOMPARE(ed->result(), int(QDialog::Rejected));
        QCOMPARE(node->absoluteFilePath(), original);
    } else { // save
        QVERIFY(!ed->isVisible());
        QCOMPARE(ed->result(), int(QDialog::Accepted));
        QVERIFY(node->absoluteFilePath() != original);
        // The 400x300 photo turned a quarter is saved as 300x400 under a new path.
        QCOMPARE(QImage(node->absoluteFilePath()).size(), QSize(300, 400));
    }
}

void tst_editorHistory::noQuestionWithoutChanges_data()
{
    QTest::addColumn<bool>("undoneFirst");
    QTest::newRow("nothing done") << false;
    QTest::newRow("everything undone") << true;
}

void tst_editorHistory::noQuestionWithoutChanges()
{
    QFETCH(bool, undoneFirst);
    auto ed = open(400, 300);
    QVERIFY(ed);
    if (undoneFirst) {
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnLeft"_s));
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnUndo"_s));
    }
    bool asked = false;
    vlModalDriver driver;
    // The handler waits at most 300 ms. If no dialog opens in that time, asked stays false.
    driver.whenModal(
        [&](QWidget *modal) {
            asked = true;
            modal->close();
        },
        300);
    // A question would hold the key press in its own loop until answered.
    QTest::keyClick(ed.get(), Qt::Key_Escape);
    QVERIFY(!asked);
    QVERIFY(!ed->isVisible());
    QCOMPARE(ed->result(), int(QDialog::Rejected));
}

void tst_editorHistory::escapeDuringACropLeavesTheCropOnly()
{
    auto ed = open(400, 300);
    QVERIFY(ed);
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRight"_s)); // a change, so a close would ask
    vlModalDriver driver;
    // The crop dialog's OK leaves the editor in its cropping state with the frame shown. Nothing
    // is cut until the editor's own OK.
    driver.whenModal([](QWidget *razor) { vlModalDriver::clickButton(razor, u"btnOk"_s); }, 10000, ed.get());
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRazor"_s));
    QVERIFY(ed->scene()->isCropping());
    bool asked = false;
    // If Escape asks a question, this handler closes it and marks it asked.
    driver.whenModal(
        [&](QWidget *modal) {
            asked = true;
            modal->close();
        },
        300, ed.get());
    // A question would hold the key press in its own loop until answered.
    QTest::keyClick(ed.get(), Qt::Key_Escape);
    // Escape ends the crop only. There is no question despite the earlier turn, and the editor
    // stays open.
    QVERIFY(!asked);
    QVERIFY(!ed->scene()->isCropping());
    QVERIFY(ed->isVisible());
    // The photo's picture keeps its 400x300 size, so no cut was applied. The earlier turn does not
    // show in imageRef()'s size either.
    QCOMPARE(ed->scene()->photoItem()->imageRef().size(), QSize(400, 300));
}

// Crops are recorded as rectangles and shown from the installed picture: with
// a budget no picture fits in, twenty of them still undo and redo pixel for
// pixel, and the photo shown never stops sharing the installed pixels.
void tst_editorHistory::twentyCropsUndoneWithinBudget()
{
    const QString path = writePhoto(u"photo.jpg"_s, vlTestJpeg::jpeg(1200, 900, 92, 7));
    auto ed = std::make_unique<vlCavas>(addPhoto(m_list.get(), path), nullptr, u"demo"_s);
    QVERIFY(openAndWait(ed.get()) && ed->hasPhoto());
    vlCanvasScene *scene = ed->scene();
    // A one-byte budget holds no picture, so undo can rely only on the recorded rectangles.
    ed->history()->setBudget(1);
    const QImage installed = scene->photoItem()->image();
    // first and end bound the installed image's pixel buffer. A crop that allocated its own pixels
    // would point outside it.
    const uchar *first = installed.constBits();
    const uchar *end = first + installed.sizeInBytes();
    const QImage before = scene->composeImage();
    QSize size = installed.size();
    vlModalDriver driver;
    for (int i = 0; i < 20; ++i) {
        driver.whenModal([](QWidget *razor) { vlModalDriver::clickButton(razor, u"btnOk"_s); }, 10000,
                         ed.get());
        // The slots are called directly. The razor handler is registered again each time because
        // each crop opens a new dialog.
        ed->on_btnRazor_clicked();
        ed->on_btnOk_clicked(); // the frame as the print size leaves it
        const QImage &shown = scene->photoItem()->imageRef();
        // Every crop must come out strictly narrower than the one before. The index in the message
        // shows which crop failed.
        QVERIFY2(shown.size().width() < size.width(), qPrintable(QString::number(i)));
        size = shown.size();
        QVERIFY2(shown.constBits() >= first && shown.constBits() < end, "a crop copied the picture");
    }
    const QImage after = scene->composeImage();
    for (int i = 0; i < 20; ++i)
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnUndo"_s));
    // Twenty undos restore the opened state exactly, so hasChanges() is false again.
    QCOMPARE(scene->composeImage(), before);
    QVERIFY(!ed->hasChanges());
    for (int i = 0; i < 20; ++i)
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRedo"_s));
    QCOMPARE(scene->composeImage(), after);
}

// Deleted stickers are held by their steps; past the budget the oldest steps
// leave the history (their stickers freed) and undo stops where it now begins.
void tst_editorHistory::oldestStepsLeavePastTheBudget()
{
    auto ed = open(400, 300);
    QVERIFY(ed);
    vlCanvasScene *scene = ed->scene();
    // A 512x512 ARGB32 picture takes 512 * 512 * 4 = 1,048,576 bytes. The unit, though, is
    // measured from the item's own image.
    QImage big(512, 512, QImage::Format_ARGB32);
    big.fill(QColor(20, 200, 60));
    const QString sticker = QDir::current().absoluteFilePath(u"big.png"_s);
    QVERIFY(big.save(sticker, "PNG"));
    qint64 unit = 0;
    for (int i = 0; i < 5; ++i) {
        ed->slot_addElement(sticker);
        QGraphicsItem *item = newestOverlay(scene);
        QVERIFY(item);
        if (!unit) {
            unit = dynamic_cast<vlImageItem *>(item)->imageRef().sizeInBytes();
            // The budget is set once, after the first sticker, at three stickers' worth. Each
            // deleted sticker is held by its delete step.
            ed->history()->setBudget(3 * unit);
        }
        // Only the new sticker is selected, so the delete removes it alone.
        scene->clearSelection();
        item->setSelected(true);
        ed->on_btnDelete_clicked();
        QVERIFY(scene->overlays().isEmpty());
    }
    // Three deletions fit; the two oldest additions and deletions left.
    QCOMPARE(ed->history()->heldBytes(), 3 * unit);
    int undone = 0;
    while (vlFormChild<vlPushButton>(ed.get(), "btnUndo")->isEnabled()) {
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnUndo"_s));
        ++undone;
    }
    QCOMPARE(undone, 6);
    // At the start of the trimmed history Ctrl+Z does nothing. The scene stays empty, and
    // hasChanges() stays true because this is not the state the editor opened with.
    press(ed.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(scene->overlays().isEmpty());
    QVERIFY(ed->hasChanges());
    // One redo brings back the third sticker, the first one the trimmed history still holds.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRedo"_s));
    QCOMPARE(scene->overlays().size(), 1);
}

QTEST_MAIN(tst_editorHistory)
#include "tst_editorHistory.moc"
