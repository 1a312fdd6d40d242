#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "support/vlMarkupProbe.h"
#include "support/vlModalDriver.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"
#include "ui/vlMainWnd.h"
#include "viewer/vlFullScreen.h"
#include "viewer/vlPhotoViewers.h"
#include "widgets/vlPushButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

bool near(QColor a, QColor b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

const QColor kPhoto(220, 30, 30);

// The label Qt shows a tool tip in, while one is shown.
QLabel *visibleToolTip()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible())
            return qobject_cast<QLabel *>(w);
    return nullptr;
}

} // namespace

// The item widget shown for each photo: layouts, painting (on grabbed pixels),
// mouse behaviour and buttons, on real widgets in a real list.
class tst_vlFileNodeUI : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void iconModeGeometryAndThumbnail_data();
    void iconModeGeometryAndThumbnail();
    void progressBand();
    void failedPhotoShowsTextWithoutThumbnail();
    void listModeLayoutAndPainting();
    void clickMarksAndSelects();
    void clickDuringUploadOnlySelects();
    void hoverShowsButtonsInIconMode();
    void buttonsAskTheList();
    void checkBoxListTogglesAndReportsSize();
    void tickPictures();
    void uploadedBeforeIsMarked();
    void longNameIsElidedInTheMiddle();
    void wholeNameInToolTipAsText();
    void thumbnailIsAveragedDown();

private:
    vlFileNode *addPhoto(const QString &name, QSize size, bool checkBoxes = false);
    QImage grabFace(vlFileNode *node);
    bool laidOut(vlFileNode *node);

    std::unique_ptr<vlTestWorkDir> work;
    std::unique_ptr<vlFileList> list;
};

void tst_vlFileNodeUI::init()
{
    work = std::make_unique<vlTestWorkDir>();
    // Keep the pointer away from the items: hovering is tested on purpose only.
    QCursor::setPos(3000, 3000);
    list = std::make_unique<vlFileList>();
    vlPhotoViewers::serve(list.get());
    list->resize(700, 500);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
}

void tst_vlFileNodeUI::cleanup()
{
    list.reset();
    work.reset();
}

vlFileNode *tst_vlFileNodeUI::addPhoto(const QString &name, QSize size, bool checkBoxes)
{
    QImage flat(size, QImage::Format_RGB32);
    flat.fill(kPhoto);
    const QString path = work->filePath(name);
    vlTestJpeg::write(path, vlTestJpeg::encode(flat, 95));
    list->addFiles({QFileInfo(path)}, checkBoxes);
    return list->node(list->count() - 1);
}

bool tst_vlFileNodeUI::laidOut(vlFileNode *node)
{
    // The view lays its items out when it gets to it. List-mode rows are as
    // wide as the view.
    const QSize box = node->sizeHint();
    return QTest::qWaitFor([&] {
        const QSize now = node->widget()->size();
        return node->widget()->isVisible() && now.height() == box.height()
            && (node->viewMode() == vlViewMode::List || now.width() == box.width());
    });
}

QImage tst_vlFileNodeUI::grabFace(vlFileNode *node)
{
    if (!laidOut(node))
        return {};
    return node->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void tst_vlFileNodeUI::iconModeGeometryAndThumbnail_data()
{
    QTest::addColumn<vlViewMode>("mode");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRect>("picture");
    QTest::newRow("small icons, landscape")
        << vlViewMode::SmallIcons << QSize(4000, 3000) << QSize(130, 150) << QRect(3, 37, 124, 93);
    QTest::newRow("small icons, portrait")
        << vlViewMode::SmallIcons << QSize(3000, 4000) << QSize(130, 150) << QRect(18, 6, 93, 124);
    QTest::newRow("big icons, landscape")
        << vlViewMode::BigIcons << QSize(4000, 3000) << QSize(220, 260) << QRect(3, 60, 214, 160);
    QTest::newRow("small photo kept small")
        << vlViewMode::SmallIcons << QSize(100, 50) << QSize(130, 150) << QRect(15, 80, 100, 50);
}

void tst_vlFileNodeUI::iconModeGeometryAndThumbnail()
{
    QFETCH(vlViewMode, mode);
    QFETCH(QSize, photo);
    QFETCH(QSize, box);
    QFETCH(QRect, picture);
    vlFileNode *node = addPhoto(QStringLiteral("p.jpg"), photo);
    list->setMode(mode);
    QTRY_VERIFY(!node->thumbnail().isNull());
    vlFileNodeUI *face = node->widget();
    QTRY_COMPARE(face->size(), box);
    QCOMPARE(node->sizeHint(), box);
    QCOMPARE(face->viewMode(), mode);
    // The name sits on the bottom edge, 3 pixels in; the buttons are hidden.
    QCOMPARE(face->nameEdit()->geometry(), QRect(3, box.height() - 3 - 16, box.width() - 6, 16));
    QCOMPARE(face->nameEdit()->text(), QStringLiteral("p"));
    QVERIFY(!face->nameEdit()->isEnabled());
    QVERIFY(face->editButton()->isHidden());

    const QImage shot = grabFace(node);
    QCOMPARE(shot.size(), box);
    const int mx = picture.center().x(), my = picture.center().y();
    // Inside the picture at its four edges, and just outside them.
    QVERIFY(near(shot.pixelColor(picture.left(), my), kPhoto));
    QVERIFY(near(shot.pixelColor(picture.right(), my), kPhoto));
    QVERIFY(near(shot.pixelColor(mx, picture.top()), kPhoto));
    QVERIFY(near(shot.pixelColor(mx, picture.bottom()), kPhoto));
    QVERIFY(!near(shot.pixelColor(picture.left() - 1, my), kPhoto, 60));
    QVERIFY(!near(shot.pixelColor(picture.right() + 1, my), kPhoto, 60));
    QVERIFY(!near(shot.pixelColor(mx, picture.top() - 1), kPhoto, 60));
    QVERIFY(!near(shot.pixelColor(mx, picture.bottom() + 1), kPhoto, 60));
}

void tst_vlFileNodeUI::progressBand()
{
    vlFileNode *node = addPhoto(QStringLiteral("p.jpg"), QSize(4000, 3000));
    QTRY_VERIFY(!node->thumbnail().isNull());
    vlFileNodeUI *face = node->widget();

    face->setProgress(0, 200);
    QVERIFY(!near(grabFace(node).pixelColor(10, 80), Qt::white, 2));

    face->setProgress(50, 200);
    const QImage shot = grabFace(node);
    const QColor bar(181, 197, 230);
    // White band from y 75 to 104 over the whole width.
    QCOMPARE(shot.pixelColor(0, 75), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(129, 104), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(0, 90), QColor(Qt::white));
    QVERIFY(shot.pixelColor(5, 105) != QColor(Qt::white));
    // The bar covers x 1..32 and y 76..103: 25 % of 130.
    QCOMPARE(shot.pixelColor(1, 76), bar);
    QCOMPARE(shot.pixelColor(32, 103), bar);
    QCOMPARE(shot.pixelColor(33, 80), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(32, 104), QColor(Qt::white));
    // "25%" is written in black in the middle of the band.
    int dark = 0;
    for (int x = 40; x < 90; ++x)
        for (int y = 78; y < 102; ++y)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    QVERIFY2(dark > 10, qPrintable(QString::number(dark)));
}

void tst_vlFileNodeUI::failedPhotoShowsTextWithoutThumbnail()
{
    // A photo without thumbnail yet shows no picture, but a failure shows.
    vlFileNode *node = addPhoto(QStringLiteral("p.jpg"), QSize(400, 300));
    QTRY_VERIFY(!node->thumbnail().isNull());
    list->clearAll();
    vlTestJpeg::write(work->filePath(QStringLiteral("broken.jpg")), "not a photo");
    list->addFiles({QFileInfo(work->filePath(QStringLiteral("broken.jpg")))}, false);
    node = list->node(0);
    QTRY_COMPARE(node->width(), 1920);
    QVERIFY(node->thumbnail().isNull());
    node->setState(vlFileNode::Failed);
    const QImage shot = grabFace(node);
    QCOMPARE(shot.size(), QSize(130, 150));
    int red = 0, photo = 0;
    for (int x = 0; x < 130; ++x)
        for (int y = 0; y < 150; ++y) {
            const QColor c = shot.pixelColor(x, y);
            red += (y < 17 && c.red() > 150 && c.green() < 100) ? 1 : 0;
            photo += (y > 30 && near(c, kPhoto, 20)) ? 1 : 0;
        }
    QVERIFY2(red > 10, qPrintable(QString::number(red)));
    QCOMPARE(photo, 0);
}

void tst_vlFileNodeUI::listModeLayoutAndPainting()
{
    vlFileNode *first = addPhoto(QStringLiteral("a.jpg"), QSize(400, 300));
    vlFileNode *second = addPhoto(QStringLiteral("b.jpg"), QSize(400, 300));
    list->setMode(vlViewMode::List);
    QCOMPARE(first->sizeHint(), QSize(300, 25));
    vlFileNodeUI *face = second->widget();
    QVERIFY(laidOut(second));
    QCOMPARE(face->height(), 25);
    QVERIFY(face->editButton()->isVisible());
    QVERIFY(face->removeButton()->isVisible());
    QVERIFY(face->infoButton()->isVisible());
    QCOMPARE(face->nameEdit()->maximumWidth(), 200);
    QVERIFY(face->nameEdit()->x() == 0);

    // Row colours alternate; no thumbnail is drawn in list mode.
    const QImage even = grabFace(first);
    const QImage odd = grabFace(second);
    QCOMPARE(even.pixelColor(260, 20), QColor(197, 212, 223));
    QCOMPARE(odd.pixelColor(260, 20), QColor(200, 221, 239));

    // A transfer paints a blue bar after the name and its percentage.
    second->setState(vlFileNode::Transferring);
    face->setProgress(1, 2);
    const QImage busy = grabFace(second);
    const int nameWidth = face->nameEdit()->width();
    const int end = nameWidth + face->width() / 2;
    QCOMPARE(busy.pixelColor(nameWidth + 1, 5), QColor(Qt::blue));
    QCOMPARE(busy.pixelColor(end, 5), QColor(Qt::blue));
    QVERIFY(busy.pixelColor(end + 1, 5) != QColor(Qt::blue));
    QVERIFY(busy.pixelColor(nameWidth + 5, 24) != QColor(Qt::blue));

    // A selected row gets a blue frame.
    second->setState(vlFileNode::New);
    QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(290, 12));
    QVERIFY(second->isSelected());
    const QImage selected = grabFace(second);
    QCOMPARE(selected.pixelColor(260, 0), QColor(Qt::blue));
    QCOMPARE(selected.pixelColor(face->width() - 1, 12), QColor(Qt::blue));
    QCOMPARE(selected.pixelColor(260, 12), QColor(200, 221, 239));
}

void tst_vlFileNodeUI::clickMarksAndSelects()
{
    vlFileNode *a = addPhoto(QStringLiteral("a.jpg"), QSize(400, 300));
    vlFileNode *b = addPhoto(QStringLiteral("b.jpg"), QSize(400, 300));
    QTRY_VERIFY(!a->thumbnail().isNull());
    QVERIFY(laidOut(a) && laidOut(b));
    QVERIFY(!a->isMarked());
    QTest::mouseClick(a->widget(), Qt::LeftButton, {}, QPoint(60, 60));
    QVERIFY(a->isMarked());
    QVERIFY(a->isSelected());
    QTest::mouseClick(b->widget(), Qt::LeftButton, {}, QPoint(60, 60));
    QVERIFY(b->isSelected());
    QVERIFY(!a->isSelected());
    QTest::mouseClick(a->widget(), Qt::LeftButton, {}, QPoint(60, 60));
    QVERIFY(!a->isMarked());
    // A double click selects and opens the photo full screen.
    bool opened = false;
    vlModalDriver driver;
    driver.whenModal([&](QWidget *modal) {
        opened = qobject_cast<vlFullScreen *>(modal) != nullptr;
        modal->close();
    });
    // What a hand's double click sends: press, release, double click, release.
    QVERIFY(b->isMarked());
    const QPointF at(60, 60);
    const QPointF global = b->widget()->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(b->widget(), &event);
    }
    QVERIFY(b->isSelected());
    QVERIFY(opened);
    // Looking at a photo leaves its mark for removal as it was.
    QVERIFY(b->isMarked());
    QVERIFY(!a->isMarked());
}

void tst_vlFileNodeUI::clickDuringUploadOnlySelects()
{
    // One photo is in the list when the run starts, the other comes during it:
    // the list tells both.
    vlFileNode *before = addPhoto(QStringLiteral("before.jpg"), QSize(400, 300));
    list->setUploading(true);
    vlFileNode *during = addPhoto(QStringLiteral("during.jpg"), QSize(400, 300));
    QSignalSpy edits(list.get(), &vlFileList::sig_editNode);
    for (vlFileNode *a : {before, during}) {
        QVERIFY(laidOut(a));
        QTest::mouseClick(a->widget(), Qt::LeftButton, {}, QPoint(60, 60));
        QVERIFY(a->isSelected());
        QVERIFY(!a->isMarked());
        a->widget()->slot_edit();
        a->widget()->slot_remove();
        a->widget()->slot_info(); // would block on a modal dialog if it opened
        QCOMPARE(edits.size(), 0);
        // Hovering shows no buttons while uploading.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(a->widget(), &enter);
        QVERIFY(a->widget()->editButton()->isHidden());
    }
    // After the run a click marks again.
    list->setUploading(false);
    QTest::mouseClick(before->widget(), Qt::LeftButton, {}, QPoint(60, 60));
    QVERIFY(before->isMarked());
}

void tst_vlFileNodeUI::hoverShowsButtonsInIconMode()
{
    vlFileNode *a = addPhoto(QStringLiteral("a.jpg"), QSize(400, 300));
    vlFileNodeUI *face = a->widget();
    QVERIFY(laidOut(a));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(face, &enter);
    QVERIFY(face->isHovered());
    QVERIFY(face->editButton()->isVisible());
    QVERIFY(face->infoButton()->isVisible());
    QVERIFY(face->removeButton()->isVisible());
    // Top right: edit, info, remove, 3 pixels in.
    QCOMPARE(face->removeButton()->geometry().right(), 130 - 3 - 1);
    QCOMPARE(face->removeButton()->y(), 3 + (25 - 13) / 2);
    QVERIFY(face->editButton()->x() < face->infoButton()->x());
    QVERIFY(face->infoButton()->x() < face->removeButton()->x());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(face, &leave);
    QVERIFY(!face->isHovered());
    QVERIFY(face->editButton()->isHidden());
}

void tst_vlFileNodeUI::buttonsAskTheList()
{
    vlFileNode *a = addPhoto(QStringLiteral("a.jpg"), QSize(400, 300));
    QVERIFY(laidOut(a));
    QSignalSpy edits(list.get(), &vlFileList::sig_editNode);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(a->widget(), &enter);
    QTest::mouseClick(a->widget()->editButton(), Qt::LeftButton);
    QTest::mouseClick(a->widget()->removeButton(), Qt::LeftButton);
    QCOMPARE(edits.size(), 2);
    QCOMPARE(edits.at(0).at(0).value<vlFileNode *>(), a);
    QCOMPARE(edits.at(0).at(1).toBool(), false);
    QCOMPARE(edits.at(1).at(1).toBool(), true);
    QVERIFY(a->isSelected());
}

void tst_vlFileNodeUI::checkBoxListTogglesAndReportsSize()
{
    vlFileNode *a = addPhoto(QStringLiteral("a.jpg"), QSize(400, 300), true);
    vlFileNodeUI *face = a->widget();
    QVERIFY(laidOut(a));
    QSignalSpy itemSpy(face, &vlFileNodeUI::sig_checkItem);
    QSignalSpy listSpy(list.get(), &vlFileList::sig_checkStatusChanged);
    QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(a->checkState(), Qt::Checked);
    QVERIFY(!a->isMarked());
    QCOMPARE(itemSpy.size(), 1);
    QCOMPARE(itemSpy.at(0).at(0).toBool(), true);
    QCOMPARE(itemSpy.at(0).at(1).toLongLong(), a->fileSize());
    QCOMPARE(listSpy.at(0).at(0).toInt(), 1);
    QCOMPARE(listSpy.at(0).at(1).toInt(), 1);
    QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(a->checkState(), Qt::Unchecked);
    QCOMPARE(itemSpy.at(1).at(0).toBool(), false);
    QCOMPARE(listSpy.at(1).at(0).toInt(), 0);
    // No buttons in a list with check boxes.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(face, &enter);
    QVERIFY(face->editButton()->isHidden());
}

void tst_vlFileNodeUI::tickPictures()
{
    // The ticks are 40 x 40 pictures drawn at their size in the middle of the
    // 130 x 130 square: x and y 45 to 84.
    const QImage selected(QStringLiteral(":/Resources/selected.png"));
    const QImage selecting(QStringLiteral(":/Resources/selecting.png"));
    QCOMPARE(selected.size(), QSize(40, 40));
    QCOMPARE(selecting.size(), QSize(40, 40));
    vlFileNode *a = addPhoto(QStringLiteral("a.jpg"), QSize(400, 300));
    QTRY_VERIFY(!a->thumbnail().isNull());
    const QImage plain = grabFace(a);
    QVERIFY(near(plain.pixelColor(65, 65), kPhoto));

    auto tickArea = [](const QImage &shot) { return shot.copy(45, 45, 40, 40); };
    auto outside = [](const QImage &shot) {
        return QList<QRgb> {shot.pixel(44, 65), shot.pixel(85, 65), shot.pixel(65, 44), shot.pixel(65, 85)};
    };

    a->setMarked(true);
    const QImage marked = grabFace(a);
    QVERIFY(tickArea(marked) != tickArea(plain));
    QCOMPARE(outside(marked), outside(plain));

    a->setMarked(false);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(a->widget(), &enter);
    const QImage hovered = grabFace(a);
    QVERIFY(tickArea(hovered) != tickArea(plain));
    QVERIFY(tickArea(hovered) != tickArea(marked));
    QCOMPARE(outside(hovered).at(0), outside(plain).at(0));

    // Leaving hides the hover tick; a marked photo keeps its own.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(a->widget(), &leave);
    QCOMPARE(tickArea(grabFace(a)), tickArea(plain));
    a->setMarked(true);
    QCOMPARE(tickArea(grabFace(a)), tickArea(marked));

    // A checked photo in a list with check boxes shows the same tick as a marked one.
    vlFileNode *b = addPhoto(QStringLiteral("b.jpg"), QSize(400, 300), true);
    QTRY_VERIFY(!b->thumbnail().isNull());
    b->setCheckState(Qt::Checked);
    QCOMPARE(tickArea(grabFace(b)), tickArea(marked));
}

void tst_vlFileNodeUI::uploadedBeforeIsMarked()
{
    vlFileNode *before = addPhoto(QStringLiteral("before.jpg"), QSize(400, 300));
    vlFileNode *fresh = addPhoto(QStringLiteral("fresh.jpg"), QSize(400, 300));
    const QSet<QString> uploaded {before->absoluteFilePath()};
    list->setUploadedPaths(&uploaded);
    QTRY_VERIFY(!before->thumbnail().isNull() && !fresh->thumbnail().isNull());
    // Both photos are one flat colour: only the red words on the picture differ.
    const auto redPixels = [](const QImage &face) {
        int red = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const QColor c = face.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        }
        return red;
    };
    QVERIFY(redPixels(grabFace(before)) > 10);
    QCOMPARE(redPixels(grabFace(fresh)), 0);
    list->setUploadedPaths(nullptr);
    QCOMPARE(redPixels(grabFace(before)), 0);
}

void tst_vlFileNodeUI::longNameIsElidedInTheMiddle()
{
    // Longer than the field in every mode and than its 50 characters: the
    // start and the end show, the middle gives way to "…".
    const QString name
        = QStringLiteral("2024-07-14 Provence lavender fields at dawn, last frame of the roll");
    vlFileNode *node = addPhoto(name + QStringLiteral(".jpg"), QSize(40, 30));
    QLineEdit *edit = node->widget()->nameEdit();
    QString previous;
    // The field is 124, 200 and 214 pixels wide.
    for (const vlViewMode mode : {vlViewMode::SmallIcons, vlViewMode::List, vlViewMode::BigIcons}) {
        list->setMode(mode);
        QVERIFY(laidOut(node));
        const QString shown = edit->text();
        const qsizetype mark = shown.indexOf(QChar(0x2026));
        QVERIFY2(mark > 0 && mark < shown.size() - 1, qPrintable(shown));
        QVERIFY2(name.startsWith(shown.left(mark)), qPrintable(shown));
        QVERIFY2(name.endsWith(shown.mid(mark + 1)), qPrintable(shown));
        QVERIFY(shown.size() <= edit->maxLength());
        // It fits: the field shows it from its first letter, unscrolled.
        QVERIFY2(edit->fontMetrics().horizontalAdvance(shown) <= edit->contentsRect().width() - 4,
                 qPrintable(shown));
        QCOMPARE(edit->cursorPosition(), 0);
        // A wider field shows more of the name.
        if (!previous.isEmpty())
            QVERIFY2(shown.size() > previous.size(), qPrintable(previous + QStringLiteral(" / ") + shown));
        previous = shown;
    }
}

void tst_vlFileNodeUI::wholeNameInToolTipAsText()
{
    // The name comes from the disk: markup in it shows as the characters it is.
    const QString name = vlMarkupProbe::text() + QStringLiteral("  twice spaced and long enough to be cut");
    vlFileNode *node = addPhoto(name + QStringLiteral(".jpg"), QSize(40, 30));
    QVERIFY(laidOut(node));
    QVERIFY(node->widget()->nameEdit()->text() != name);
    // Asked over the (disabled) name field, as the mouse would.
    QLineEdit *edit = node->widget()->nameEdit();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &help);
    QLabel *tip = nullptr;
    QTRY_VERIFY((tip = visibleToolTip()) != nullptr);
    QTextDocument shown;
    if (Qt::mightBeRichText(tip->text()))
        shown.setHtml(tip->text());
    else
        shown.setPlainText(tip->text());
    QCOMPARE(shown.toPlainText(), name);
    QVERIFY2(tip->sizeHint().height() < 100, qPrintable(QString::number(tip->sizeHint().height())));
    QToolTip::hideText();
}

void tst_vlFileNodeUI::thumbnailIsAveragedDown()
{
    // A thumbnail of one-pixel stripes shrunk to half its size becomes an even
    // grey: every screen pixel averages the pixels it covers. Sampling the
    // thumbnail instead makes bands of light and dark (moiré).
    QImage stripes(244, 183, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixelColor(x, y, x % 2 ? QColor(20, 20, 20) : QColor(235, 235, 235));
    const QString path = work->filePath(QStringLiteral("stripes.jpg"));
    vlTestJpeg::write(path, vlTestJpeg::encode(stripes, 100));
    list->addFiles({QFileInfo(path)}, false);
    vlFileNode *node = list->node(0);
    QTRY_VERIFY(!node->thumbnail().isNull());
    const QImage shot = grabFace(node);
    // The picture is at (3, 37) 124 x 93; a row through its middle.
    int lowest = 255, highest = 0;
    for (int x = 8; x < 122; ++x) {
        const int g = qGray(shot.pixel(x, 83));
        lowest = std::min(lowest, g);
        highest = std::max(highest, g);
    }
    QVERIFY2(highest - lowest < 40,
             qPrintable(QStringLiteral("grey from %1 to %2").arg(lowest).arg(highest)));
}

QTEST_MAIN(tst_vlFileNodeUI)
#include "tst_vlFileNodeUI.moc"
