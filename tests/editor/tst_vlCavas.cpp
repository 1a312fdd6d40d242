/*
 * Drives the photo editor dialog end to end on a real vlFileList and its loader thread. Each test
 * writes a JPEG into a fresh work directory, adds it to the list, opens a vlCavas on its node and
 * waits for the photo. It then presses form buttons and checks the scene, the composed image and
 * the saved copy. Modal dialogs, such as the crop dialog and message boxes, are answered by
 * vlModalDriver handlers armed before the click that opens them. Helpers place overlays by photo
 * pixel, read the EXIF thumbnail with libexif, and cap the process's file size so that a save
 * fails part-way.
 */
#include "app/vlServerSettings.h"
#include "editor/vlCanvasScene.h"
#include "editor/vlCanvasView.h"
#include "editor/vlCavas.h"
#include "editor/vlImageItem.h"
#include "editor/vlTextItem.h"
#include "elements/vlAddElement.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "vlEditorTestKit.h"
#include "vlFormChild.h"
#include "vlModalDriver.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlTitleBar.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <csignal>
#include <memory>

#include <libexif/exif-data.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace vlEditorTestKit;

namespace {

// The photo is grey and the overlays are red, so counting red pixels in the composed image finds
// the overlays and nothing of the photo.
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A red square sticker file.
QString stickerFile(int side = 20)
{
    QImage sticker(side, side, QImage::Format_ARGB32);
    sticker.fill(kRed);
    const QString path = QDir::current().absoluteFilePath(u"sticker.png"_s);
    sticker.save(path, "PNG");
    return path;
}

// Puts an overlay's local origin over the photo pixel `at`.
void placeOver(vlCanvasScene *scene, QGraphicsItem *item, const QPointF &at)
{
    // Maps a photo pixel into the scene through the photo's shown rectangle: with the 400 x 300
    // photo shown as 200 x 150 at (10, 5), pixel (10, 10) becomes (15, 10).
    const QRectF shown = scene->photoItem()->sceneBoundingRect();
    // orientedSize is the size after the photo's turn, so it matches the shape of the shown
    // rectangle.
    const QSize s = scene->photoItem()->orientedSize();
    const QPointF wanted
        = shown.topLeft() + QPointF(at.x() * shown.width() / s.width(), at.y() * shown.height() / s.height());
    // Shifts the item by the scene distance between where its origin is now and where it is
    // wanted.
    item->setPos(item->pos() + wanted - item->scenePos());
}

// The thumbnail an EXIF reader finds in a JPEG (libexif, as file managers use it).
QByteArray exifThumbnail(const QByteArray &jpeg)
{
    // libexif returns null when it finds no EXIF data; otherwise data and size describe the
    // thumbnail it found, if there is one.
    ExifData *data = exif_data_new_from_data(reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                             unsigned(jpeg.size()));
    if (!data)
        return {};
    const QByteArray thumbnail = data->data && data->size
        ? QByteArray(reinterpret_cast<const char *>(data->data), qsizetype(data->size))
        : QByteArray();
    // The QByteArray constructor has already copied the thumbnail bytes, so the parsed data can be
    // released before returning.
    exif_data_unref(data);
    return thumbnail;
}

// A file size limit for this process while it lives (writes past it fail
// with EFBIG instead of raising SIGXFSZ); the previous limit comes back after.
class vlFileSizeLimit
{
public:
    explicit vlFileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored first, so exceeding the limit makes the write fail instead of ending
        // the process; the old handler is kept for the destructor.
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit changes, and the hard limit is copied from the current one. m_set
        // stays false if reading or setting the limit fails, and the test checks it through isSet.
        m_set = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = m_set && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~vlFileSizeLimit()
    {
        // The old limit is restored only if it was replaced, but the signal handler is restored
        // either way.
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old {};
    bool m_set = false;
    void (*m_oldSignal)(int) = nullptr;
};

QGraphicsItem *onlyOverlay(vlCanvasScene *scene)
{
    // Returns the first item that is not the photo, or null when there is none; tests call it with
    // a single overlay, so scene order does not matter.
    for (QGraphicsItem *item : scene->items()) {
        if (item != scene->photoItem())
            return item;
    }
    return nullptr;
}

} // namespace

// The editor dialog on a real photo list with its real loader thread.
class tst_vlCavas : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formAndTitle();
    void fitNeverEnlarges_data();
    void fitNeverEnlarges();
    void zoomSteps_data();
    void zoomSteps();
    void quarterTurns_data();
    void quarterTurns();
    void zoomTextSurvivesATurn();
    void overlayStaysOnItsPixel();
    void overlayDraggedToTheCorner();
    void captionKeepsItsLines();
    void overlayControls();
    void stickerFromTheLibrary();
    void tooSmallForThePrintSize();
    void okAndCancelWhileCropping_data();
    void okAndCancelWhileCropping();
    void uprightByExif_data();
    void uprightByExif();
    void save_data();
    void save();
    void sameNamesGetTwoCopies();
    void failedWriteKeepsThePhoto();
    void writeFailingPartWayLeavesNothing();
    void editedCopyDropsTheOldThumbnail_data();
    void editedCopyDropsTheOldThumbnail();
    void undecodablePhoto();
    void lateArrivalKeepsTheWork();
    void closingDropsTheFullSizeRequest();

private:
    std::unique_ptr<vlCavas> open(const QString &name, int w = 400, int h = 300, const QColor &c = kGrey,
                                  qint64 size = 0);

    // Both are made new for each test in init, and cleanup drops the list before the work
    // directory.
    std::unique_ptr<vlTestWorkDir> m_dir;
    std::unique_ptr<vlFileList> m_list;
};

void tst_vlCavas::init()
{
    // init runs before every test function and every data row, so each row gets its own directory
    // and list.
    m_dir = std::make_unique<vlTestWorkDir>();
    m_list = std::make_unique<vlFileList>();
}

void tst_vlCavas::cleanup()
{
    // The list, with its loader thread, goes before the directory its files live in.
    m_list.reset();
    m_dir.reset();
}

std::unique_ptr<vlCavas> tst_vlCavas::open(const QString &name, int w, int h, const QColor &c, qint64 size)
{
    // When size is positive it is the file size the photo is written with; save checks that the
    // node reports exactly that size.
    vlFileNode *node = addPhoto(m_list.get(), writePhoto(name, flatJpeg(w, h, c, size)));
    if (!node)
        return nullptr;
    // The third argument is the user name that appears in the title.
    auto editor = std::make_unique<vlCavas>(node, nullptr, u"demo"_s);
    // Returns null when the photo cannot be added or the editor does not finish opening, so every
    // caller starts with QVERIFY on the result.
    if (!openAndWait(editor.get()))
        return nullptr;
    return editor;
}

void tst_vlCavas::formAndTitle()
{
    auto ed = open(u"a.jpg"_s);
    QVERIFY(ed);
    QCOMPARE(ed->objectName(), u"vlCavasClass"_s);
    // The title joins a greeting, the user name given in open and the site domain from
    // vlServerSettings.
    QCOMPARE(vlFormChild<vlTitleBar>(ed.get(), "title")->title(),
             u"Hi,demoWelcome to use "_s + vlServerSettings::siteDomain() + u" photograph editer"_s);
    // The zoom box is hidden but still holds the eight zoom entries.
    QCOMPARE(vlFormChild<QComboBox>(ed.get(), "comboBox")->isVisible(), false);
    QStringList entries;
    for (int i = 0; i < vlFormChild<QComboBox>(ed.get(), "comboBox")->count(); ++i)
        entries << vlFormChild<QComboBox>(ed.get(), "comboBox")->itemText(i);
    QCOMPARE(
        entries,
        QStringList({u"Fit"_s, u"10%"_s, u"25%"_s, u"50%"_s, u"75%"_s, u"100%"_s, u"150%"_s, u"200%"_s}));
    // The operations the form left without controls have buttons, with their pictures.
    for (const char *name : {"btnRazor", "btnAddText", "btnAddElement", "btnDelete", "btnBig", "btnSmall",
                             "btnAdapt", "btnLeft", "btnRight", "btnOk", "btnCancel"}) {
        auto *b = ed->findChild<vlPushButton *>(QLatin1String(name));
        QVERIFY2(b && b->isVisible(), name);
    }
    // The red-eye button is not created at all.
    QVERIFY(!ed->findChild<QWidget *>(u"btnRedEyes"_s));
    QCOMPARE(ed->size(), QSize(1000, 600));
}

void tst_vlCavas::fitNeverEnlarges_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::newRow("smaller than the view") << QSize(200, 100);
    QTest::newRow("larger than the view") << QSize(2400, 1600);
}

void tst_vlCavas::fitNeverEnlarges()
{
    QFETCH(QSize, photo);
    auto ed = open(u"p.jpg"_s, photo.width(), photo.height());
    QVERIFY(ed && ed->hasPhoto());
    const QSize box = vlFormChild<vlCanvasView>(ed.get(), "view")->viewport()->size();
    const double s = ed->scene()->photoScaleX();
    // A photo smaller than the viewport in both directions is shown at scale 1. Otherwise the
    // scale drops below 1 until the scene fits the viewport and meets it on at least one side.
    if (photo.width() < box.width() && photo.height() < box.height()) {
        QCOMPARE(s, 1.0);
    } else {
        QVERIFY(s < 1.0);
        const QRectF r = ed->scene()->sceneRect();
        QVERIFY(r.width() <= box.width() && r.height() <= box.height());
        QVERIFY(r.width() == box.width() || r.height() == box.height());
    }
    // The fit button does the same and leaves the zoom text alone.
    ed->scene()->setZoom(0.5, 0.5);
    // After a manual zoom of 0.5, Fit returns to the scale found on opening and sets the zoom text
    // to "Fit".
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnAdapt"_s));
    QCOMPARE(ed->scene()->photoScaleX(), s);
    QCOMPARE(vlFormChild<QComboBox>(ed.get(), "comboBox")->currentText(), u"Fit"_s);
}

void tst_vlCavas::zoomSteps_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("clicks"); // positive: zoom in
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("text");
    // The rows show a step of 0.1 per click between a floor of 0.1 and a ceiling of 2.0: from 0.3,
    // ten zoom-ins give 1.3 and five zoom-outs stop at 0.1.
    QTest::newRow("ten zoom-ins from 0.3") << 0.3 << 10 << 1.3000000015 << u"130%"_s;
    QTest::newRow("ceiling") << 1.3 << 10 << 2.0 << u"200%"_s;
    QTest::newRow("floor") << 0.3 << -5 << 0.10000000149011612 << u"10%"_s;
    QTest::newRow("rounded to tens") << 1.0 << 1 << 1.1000000015 << u"110%"_s;
}

void tst_vlCavas::zoomSteps()
{
    QFETCH(double, start);
    QFETCH(int, clicks);
    QFETCH(double, expected);
    QFETCH(QString, text);
    auto ed = open(u"z.jpg"_s);
    QVERIFY(ed);
    ed->scene()->setZoom(start, start);
    for (int i = 0; i < qAbs(clicks); ++i)
        QVERIFY(vlModalDriver::clickButton(ed.get(), clicks > 0 ? u"btnBig"_s : u"btnSmall"_s));
    // The 1e-6 tolerance absorbs the small float residue in the expected values; the floor row's
    // value is 0.1 as a float holds it.
    QVERIFY(qAbs(ed->scene()->photoScaleX() - expected) < 1e-6);
    QVERIFY(qAbs(ed->scene()->photoScaleY() - expected) < 1e-6);
    // The zoom text is the scale as a whole percentage. The scene width checked next is the 400
    // pixel photo at that scale, truncated: at 1.3 it is 520.
    QCOMPARE(vlFormChild<QComboBox>(ed.get(), "comboBox")->currentText(), text);
    // The scene is the zoomed photo.
    QCOMPARE(ed->scene()->sceneRect().width(), std::trunc(400 * ed->scene()->photoScaleX()));
}

void tst_vlCavas::quarterTurns_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("angles");
    // Each row turns four times in one direction; left turns count down to -270 and then come back
    // to 0.
    QTest::newRow("right") << u"btnRight"_s << QList<int>({90, 180, 270, 0});
    QTest::newRow("left") << u"btnLeft"_s << QList<int>({-90, -180, -270, 0});
}

void tst_vlCavas::quarterTurns()
{
    QFETCH(QString, button);
    QFETCH(QList<int>, angles);
    // At 1600 x 800 the photo is wider than the viewport, so every turn refits it.
    auto ed = open(u"t.jpg"_s, 1600, 800);
    QVERIFY(ed);
    const QSize box = vlFormChild<vlCanvasView>(ed.get(), "view")->viewport()->size();
    for (int angle : angles) {
        QVERIFY(vlModalDriver::clickButton(ed.get(), button));
        QCOMPARE(ed->scene()->photoAngle(), angle);
        // "Fit" fits the turned photo.
        const bool upright = angle % 180 == 0;
        // Quarter turns swap the oriented size. The photo is then fitted, so its shown rectangle
        // stays within the viewport, allowing one pixel for rounding, and it is wider than high
        // only when upright.
        const QSize oriented = ed->scene()->photoItem()->orientedSize();
        QCOMPARE(oriented, upright ? QSize(1600, 800) : QSize(800, 1600));
        const QRectF shown = ed->scene()->photoItem()->sceneBoundingRect();
        QVERIFY(shown.width() <= box.width() + 1 && shown.height() <= box.height() + 1);
        QCOMPARE(shown.width() > shown.height(), upright);
    }
}

void tst_vlCavas::zoomTextSurvivesATurn()
{
    auto ed = open(u"t.jpg"_s);
    QVERIFY(ed);
    // Choosing a zoom entry sets the scale directly.
    vlFormChild<QComboBox>(ed.get(), "comboBox")->setCurrentIndex(6); // "150%"
    QCOMPARE(ed->scene()->photoScaleX(), 1.5);
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRight"_s));
    // The turn keeps the chosen 150 % instead of refitting, so the scene becomes the turned 300 x
    // 400 photo at 1.5, which is 450 x 600.
    QCOMPARE(ed->scene()->photoScaleX(), 1.5);
    QCOMPARE(ed->scene()->sceneRect().size(), QSizeF(450, 600));
}

void tst_vlCavas::overlayStaysOnItsPixel()
{
    auto ed = open(u"o.jpg"_s);
    QVERIFY(ed);
    // stickerFile gives a 20 x 20 red square, which is placed with its corner on photo pixel (10,
    // 10).
    ed->slot_addElement(stickerFile());
    QGraphicsItem *sticker = onlyOverlay(ed->scene());
    QVERIFY(sticker);
    placeOver(ed->scene(), sticker, QPointF(10, 10));
    // Zoom changes from factors other than 1.0 must not move it on the photo.
    for (const char *b : {"btnBig", "btnBig", "btnSmall", "btnBig"}) {
        QVERIFY(vlModalDriver::clickButton(ed.get(), QLatin1String(b)));
        // composedPosition gives the overlay's place in photo pixels, which must stay within 0.01
        // of (10, 10) at every zoom.
        const QPointF at = ed->scene()->composedPosition(sticker);
        QVERIFY2(qAbs(at.x() - 10) < 0.01 && qAbs(at.y() - 10) < 0.01, b);
    }
    // The composed image has the photo's own size at any zoom. Red covers pixels 10 to 29 on both
    // axes, so 12 and 29 are inside the sticker and 8 and 31 are outside it.
    const QImage composed = ed->scene()->composeImage();
    QCOMPARE(composed.size(), QSize(400, 300));
    QCOMPARE(QColor(composed.pixel(12, 12)), kRed);
    QCOMPARE(QColor(composed.pixel(29, 29)), kRed);
    QVERIFY(QColor(composed.pixel(8, 8)) != kRed);
    QVERIFY(QColor(composed.pixel(31, 31)) != kRed);
}

void tst_vlCavas::overlayDraggedToTheCorner()
{
    auto ed = open(u"o.jpg"_s);
    QVERIFY(ed);
    ed->slot_addElement(stickerFile());
    QGraphicsItem *sticker = onlyOverlay(ed->scene());
    QVERIFY(sticker);
    // Two zoom-ins come first, so screen distances and photo pixels differ.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnBig"_s));
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnBig"_s));
    // Drag it with the mouse until its corner is on the photo's corner.
    QWidget *viewport = vlFormChild<vlCanvasView>(ed.get(), "view")->viewport();
    const QPoint from
        = vlFormChild<vlCanvasView>(ed.get(), "view")->mapFromScene(sticker->sceneBoundingRect().center());
    // The drag distance is the scene offset from the sticker's origin to the photo's corner, added
    // to the press point at the sticker's centre.
    const QPointF delta = ed->scene()->photoItem()->sceneBoundingRect().topLeft() - sticker->scenePos();
    const QPoint to = from + delta.toPoint();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The press is followed by a small move, then the move to the target, and the button is
    // released there.
    QTest::mouseMove(viewport, from + QPoint(3, 3));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    const QPointF at = ed->scene()->composedPosition(sticker);
    // Mouse positions are whole pixels, so a one-pixel error is allowed.
    QVERIFY2(qAbs(at.x()) <= 1 && qAbs(at.y()) <= 1, qPrintable(u"%1,%2"_s.arg(at.x()).arg(at.y())));
    const QImage composed = ed->scene()->composeImage();
    // The 20 pixel sticker then covers pixels 0 to 19: red at 1 and 18, but not at 23.
    QCOMPARE(QColor(composed.pixel(1, 1)), kRed);
    QCOMPARE(QColor(composed.pixel(18, 18)), kRed);
    QVERIFY(QColor(composed.pixel(23, 23)) != kRed);
}

void tst_vlCavas::captionKeepsItsLines()
{
    auto ed = open(u"c.jpg"_s, 600, 400);
    QVERIFY(ed);
    QFont font(u"DejaVu Sans"_s);
    font.setPointSize(28);
    // Two lines of red text are added on a grey 600 x 400 photo.
    ed->slot_addText(u"Top line\nBottom line"_s, font, kRed);
    auto *caption = dynamic_cast<vlTextItem *>(onlyOverlay(ed->scene()));
    QVERIFY(caption);
    // A new caption sits at position (0, 0) and is selected at once.
    QCOMPARE(caption->pos(), QPointF(0, 0));
    QVERIFY(caption->isSelected());
    const QImage composed = ed->scene()->composeImage();
    // colorBands counts separate red bands, so a count of two shows the line break was kept.
    QCOMPARE(colorBands(composed, kRed), 2);
    // Below and to the right of the photo's centre, as on screen.
    const QPointF at = ed->scene()->composedPosition(caption);
    // Position (0, 0) is the photo's centre here, pixel (300, 200) of 600 x 400. No red appears in
    // the top half, so the text lies below the centre.
    QVERIFY(qAbs(at.x() - 300) < 1 && qAbs(at.y() - 200) < 1);
    QCOMPARE(colorCount(composed.copy(0, 0, 600, 200), kRed), 0);
}

void tst_vlCavas::overlayControls()
{
    // Larger than the view, so the photo is shown below 100 %.
    auto ed = open(u"o.jpg"_s, 1600, 1200);
    QVERIFY(ed);
    // The two spin boxes control the selected overlay and are hidden while nothing is selected.
    auto *scale = vlFormChild<QSpinBox>(ed.get(), "sbxScale");
    auto *angle = vlFormChild<QSpinBox>(ed.get(), "sbxAngle");
    QVERIFY(!scale->isVisible());
    ed->slot_addElement(stickerFile());
    QGraphicsItem *sticker = onlyOverlay(ed->scene());
    auto *base = asBaseItem(sticker);
    // The photo is shown below 0.9, yet the sticker's own scale is 1.0 and the size box reads 100.
    QVERIFY(ed->scene()->photoScaleX() < 0.9);
    QVERIFY(scale->isVisible() && angle->isVisible());
    // A sticker starts at its own size on screen; the size box counts from there.
    QCOMPARE(base->itemScaleX(), 1.0);
    QCOMPARE(scale->value(), 100);
    QCOMPARE(angle->value(), 0);
    // Size runs from 10 to 400 percent, and the angle from -180 to 180 degrees.
    QCOMPARE(scale->minimum(), 10);
    QCOMPARE(scale->maximum(), 400);
    QCOMPARE(angle->minimum(), -180);
    QCOMPARE(angle->maximum(), 180);
    const QPointF centre = sticker->sceneBoundingRect().center();
    // 200 in the size box gives an item scale of 2.0, and 45 in the angle box gives 45 degrees.
    scale->setValue(200);
    QCOMPARE(base->itemScaleX(), 2.0);
    angle->setValue(45);
    QCOMPARE(base->itemAngle(), 45);
    // Both about the sticker's own centre.
    const QPointF after = sticker->sceneBoundingRect().center();
    // Neither change moves the sticker's centre by half a pixel or more.
    QVERIFY(qAbs(after.x() - centre.x()) < 0.5 && qAbs(after.y() - centre.y()) < 0.5);
    // Clearing the selection hides the boxes, and selecting the sticker again loads its values
    // back into them.
    ed->scene()->clearSelection();
    QVERIFY(!scale->isVisible());
    sticker->setSelected(true);
    QCOMPARE(scale->value(), 200);
    QCOMPARE(angle->value(), 45);
    // The Delete key removes the selected overlay, never the photo.
    QTest::keyClick(vlFormChild<vlCanvasView>(ed.get(), "view"), Qt::Key_Delete);
    // Only the photo is left in the scene.
    QCOMPARE(ed->scene()->items().size(), 1);
    QVERIFY(ed->scene()->hasPhoto());
}

void tst_vlCavas::stickerFromTheLibrary()
{
    // The library lists stickers found under Elements; one 30 pixel square picture is put there.
    QVERIFY(QDir().mkpath(u"Elements/Hearts"_s));
    const QString sticker = QDir::current().absoluteFilePath(u"Elements/Hearts/heart.png"_s);
    QVERIFY(QFile::rename(stickerFile(30), sticker));
    auto ed = open(u"e.jpg"_s);
    QVERIFY(ed);
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnAddElement"_s));
    // The library is a child of the editor, so it is found by type.
    auto *library = ed->findChild<vlAddElement *>();
    QVERIFY(library);
    // QTRY_VERIFY waits, in case the library is not yet visible when the click returns.
    QTRY_VERIFY(library->isVisible());
    // Shown without modality, centred over the view and 50 pixels below its top.
    QVERIFY(!library->isModal());
    const QPoint viewTop
        = vlFormChild<vlCanvasView>(ed.get(), "view")
              ->mapToGlobal(QPoint(vlFormChild<vlCanvasView>(ed.get(), "view")->width() / 2, 0));
    // The library's horizontal centre is the view's centre in global coordinates, and its top is
    // 50 pixels below the view's top.
    QCOMPARE(library->x(), viewTop.x() - library->width() / 2);
    QCOMPARE(library->y(), viewTop.y() + 50);

    auto *list = library->findChild<QListWidget *>();
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    // Each entry keeps the sticker's absolute path under Qt::UserRole.
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), sticker);
    // Emitting the double-click signal picks the entry: the library hides and a 30 x 30 image item
    // joins the scene.
    emit list->itemDoubleClicked(list->item(0));
    QVERIFY(!library->isVisible());

    auto *item = dynamic_cast<vlImageItem *>(onlyOverlay(ed->scene()));
    QVERIFY(item);
    // Centred on the 400 x 300 photo, the item's corner is at ((400 - 30) / 2, (300 - 30) / 2) =
    // (185, 135).
    QCOMPARE(item->imageRef().size(), QSize(30, 30));
    // Centred on the photo's centre.
    QCOMPARE(ed->scene()->composedPosition(item), QPointF(185, 135));
    // The same library comes back, not a second one.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnAddElement"_s));
    // A second click shows the existing library again, so the editor still has only one.
    QCOMPARE(ed->findChildren<vlAddElement *>().size(), 1);
    QTRY_VERIFY(library->isVisible());
    // Delete removes the overlay, leaving only the photo item.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnDelete"_s));
    QCOMPARE(ed->scene()->items().size(), 1);
}

void tst_vlCavas::tooSmallForThePrintSize()
{
    // 700 x 500 is below "5S" (800 x 600): the crop dialog says so, and so does the editor.
    auto ed = open(u"s.jpg"_s, 700, 500);
    QVERIFY(ed);
    QString tip, status;
    vlModalDriver driver;
    // The handler runs while the crop dialog is open. It reads the dialog's tip and the editor's
    // notice at that moment, then cancels.
    driver.whenModal([&](QWidget *razor) {
        tip = razor->findChild<QLabel *>(u"lblTips"_s)->text();
        status = vlFormChild<QLabel>(ed.get(), "lblNotice")->text();
        vlModalDriver::clickButton(razor, u"btnCancel"_s);
    });
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRazor"_s));
    QVERIFY(!tip.isEmpty());
    // After the dialog closes, the editor's status text is empty and no crop is in progress.
    QCOMPARE(status, u"Can not razor!"_s);
    QCOMPARE(ed->statusText(), QString());
    QVERIFY(!ed->scene()->isCropping());
}

void tst_vlCavas::okAndCancelWhileCropping_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("OK applies, then saves") << u"btnOk"_s;
    QTest::newRow("Cancel leaves the crop, then closes") << u"btnCancel"_s;
}

void tst_vlCavas::okAndCancelWhileCropping()
{
    QFETCH(QString, button);
    auto ed = open(u"k.jpg"_s, 400, 300);
    QVERIFY(ed);
    vlFileNode *node = ed->node();
    const QString before = node->absoluteFilePath();
    vlModalDriver driver;
    // The crop dialog is accepted, which puts the scene into cropping mode.
    driver.whenModal([](QWidget *razor) { vlModalDriver::clickButton(razor, u"btnOk"_s); });
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRazor"_s));
    QVERIFY(ed->scene()->isCropping());
    // The first press of OK or Cancel only ends the cropping: OK applies the crop and Cancel drops
    // it. The editor stays open and the node's file is untouched.
    QVERIFY(vlModalDriver::clickButton(ed.get(), button));
    QVERIFY(!ed->scene()->isCropping());
    QVERIFY(ed->isVisible());
    const bool ok = button == u"btnOk"_s;
    // "5S" on 400 x 300: 380 x 265 (the height truncates just below 266).
    QCOMPARE(ed->scene()->photoItem()->imageRef().size(), ok ? QSize(380, 265) : QSize(400, 300));
    QCOMPARE(node->absoluteFilePath(), before);
    // The second press closes the editor: OK saves the cropped picture to a new file for the node,
    // and Cancel leaves the node's path as it was.
    QVERIFY(vlModalDriver::clickButton(ed.get(), button));
    QVERIFY(!ed->isVisible());
    QCOMPARE(ed->result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (ok)
        QCOMPARE(QImage(node->absoluteFilePath()).size(), QSize(380, 265));
    else
        QCOMPARE(node->absoluteFilePath(), before);
}

void tst_vlCavas::uprightByExif_data()
{
    QTest::addColumn<int>("orientation");
    // One row for each EXIF orientation value from 1 to 8.
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o;
}

void tst_vlCavas::uprightByExif()
{
    QFETCH(int, orientation);
    // quarters gives an 80 x 60 picture whose quarters can be told apart, and jpegWithOrientation
    // stores it with the given orientation tag.
    const QImage upright = vlTestJpeg::quarters(80, 60);
    vlFileNode *node = addPhoto(
        m_list.get(),
        writePhoto(u"o%1.jpg"_s.arg(orientation), vlTestJpeg::jpegWithOrientation(upright, orientation)));
    QVERIFY(node);
    vlCavas ed(node, nullptr);
    QVERIFY(openAndWait(&ed));
    // The editor works on what the list shows: the upright picture.
    const QImage shown = ed.scene()->photoItem()->imageRef();
    QCOMPARE(shown.size(), QSize(80, 60));
    QVERIFY(vlTestJpeg::showsQuartersUpright(shown, shown.rect()));
    QVERIFY(vlModalDriver::clickButton(&ed, u"btnOk"_s));
    // The copy's pixels are upright and its tag says so.
    QImageReader reader(node->absoluteFilePath());
    // Auto transform is off, so the stored pixels themselves are checked; a transformation of None
    // shows the saved tag asks for no turn.
    reader.setAutoTransform(false);
    const QImage saved = reader.read();
    QCOMPARE(saved.size(), QSize(80, 60));
    QVERIFY(vlTestJpeg::showsQuartersUpright(saved, saved.rect()));
    QCOMPARE(reader.transformation(), QImageIOHandler::TransformationNone);
}

void tst_vlCavas::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("fullQuality");
    QTest::addColumn<QString>("stem");
    // The rows place the quality change between 1,048,576 bytes, saved at quality 100, and one
    // byte more, saved at 80. A size of 0 leaves the file at its natural size.
    QTest::newRow("900 KB: quality 100") << u"IMG_0001.JPG"_s << qint64(900 * 1024) << true << u"IMG_0001"_s;
    QTest::newRow("3 MB: quality 80")
        << u"IMG_0002.JPG"_s << qint64(3 * 1024 * 1024) << false << u"IMG_0002"_s;
    QTest::newRow("exactly 1,048,576 bytes: quality 100")
        << u"IMG_0003.JPG"_s << qint64(1048576) << true << u"IMG_0003"_s;
    QTest::newRow("1,048,577 bytes: quality 80")
        << u"IMG_0004.JPG"_s << qint64(1048577) << false << u"IMG_0004"_s;
    // Only the last suffix is dropped from the name, so "archive.tar.gz" keeps the stem
    // "archive.tar".
    QTest::newRow("archive.tar.gz") << u"archive.tar.gz"_s << qint64(0) << true << u"archive.tar"_s;
}

void tst_vlCavas::save()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, fullQuality);
    QFETCH(QString, stem);
    // The photo is in a subfolder, which shows the copy goes to TempImages in the current
    // directory and not beside the photo.
    auto ed = open(u"photos/"_s + name, 64, 48, kGrey, size);
    QVERIFY(ed);
    vlFileNode *node = ed->node();
    if (size > 0)
        QCOMPARE(node->fileSize(), size);
    // The thumbnail comes from the loader thread, so the test waits for it.
    QTRY_VERIFY(!node->thumbnail().isNull());
    QCOMPARE(node->thumbnail().size(), QSize(64, 48));
    // A right turn before OK makes the saved copy 48 x 64, so the swapped size shows it is the
    // edited picture.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRight"_s));
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnOk"_s));
    QCOMPARE(ed->result(), int(QDialog::Accepted));

    // The node now points at the copy, named with the stem, an underscore and a .jpg ending; its
    // photo name is the stem alone.
    const QFileInfo copy(node->absoluteFilePath());
    QCOMPARE(copy.absoluteFilePath(), ed->savedPath());
    QCOMPARE(copy.dir().dirName(), u"TempImages"_s);
    QCOMPARE(copy.absolutePath(), QDir::current().absoluteFilePath(u"TempImages"_s));
    QVERIFY2(copy.fileName().startsWith(stem + u'_') && copy.fileName().endsWith(u".jpg"_s),
             qPrintable(copy.fileName()));
    QCOMPARE(node->photoName(), stem);
    const QByteArray bytes = fileBytes(copy.absoluteFilePath());
    // The quality chosen by file size is checked through fullQuality, and the date text must still
    // be present in the copy.
    QCOMPARE(vlEditorTestKit::fullQuality(bytes), fullQuality);
    QVERIFY(bytes.contains("2012:07:10 10:20:30"));
    QCOMPARE(QImage(copy.absoluteFilePath()).size(), QSize(48, 64));
    // The node's width and height follow the turned copy.
    QCOMPARE(node->width(), 48);
    QCOMPARE(node->height(), 64);
    // The thumbnail is made again from the edited file.
    QTRY_COMPARE(node->thumbnail().size(), QSize(48, 64));
    // The thumbnail is remade at the new size, and the node holds no full-size image afterwards.
    QVERIFY(node->bigImage().isNull());
}

void tst_vlCavas::sameNamesGetTwoCopies()
{
    QStringList copies;
    // Two photos share a file name in different folders, one reddish and one bluish.
    for (const auto &[folder, colour] :
         {std::pair(u"day1"_s, QColor(200, 30, 30)), std::pair(u"day2"_s, QColor(30, 30, 200))}) {
        auto ed = open(folder + u"/IMG_0001.JPG"_s, 64, 48, colour);
        QVERIFY(ed);
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnOk"_s));
        copies << ed->node()->absoluteFilePath();
        QCOMPARE(ed->node()->photoName(), u"IMG_0001"_s);
        const QColor centre = QImage(copies.last()).pixelColor(32, 24);
        // JPEG encoding shifts colours a little, so each channel may differ by up to 11.
        QVERIFY(qAbs(centre.red() - colour.red()) < 12 && qAbs(centre.blue() - colour.blue()) < 12);
    }
    // The copies have different paths and both exist. The first is still red, so the second save
    // did not overwrite it.
    QVERIFY(copies.at(0) != copies.at(1));
    QVERIFY(QFileInfo::exists(copies.at(0)) && QFileInfo::exists(copies.at(1)));
    QVERIFY(QImage(copies.at(0)).pixelColor(32, 24).red() > 150);
}

void tst_vlCavas::failedWriteKeepsThePhoto()
{
    auto ed = open(u"w.jpg"_s);
    QVERIFY(ed);
    vlFileNode *node = ed->node();
    const QString before = node->absoluteFilePath();
    ed->slot_addText(u"kept"_s, QFont(), kRed);
    // A plain file where the folder should be: nothing can be written there.
    QVERIFY(m_dir->writeFile(u"TempImages"_s, "not a folder"));
    QString told;
    vlModalDriver driver;
    // Message boxes are answered with btnOK and their text is stored in told, which QTRY then
    // waits for.
    driver.answerMessageBox(u"btnOK"_s, &told);
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnOk"_s));
    QTRY_VERIFY(!told.isEmpty());
    // A failed save keeps the editor open, the node on its original file, and the scene holding
    // the photo and the caption.
    QVERIFY(ed->isVisible());
    QCOMPARE(node->absoluteFilePath(), before);
    QCOMPARE(ed->scene()->items().size(), 2);
    // Once the folder can be written, the same work is saved.
    QVERIFY(QFile::remove(m_dir->filePath(u"TempImages"_s)));
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnOk"_s));
    QVERIFY(!ed->isVisible());
    QVERIFY(node->absoluteFilePath() != before);
    QCOMPARE(QDir(m_dir->filePath(u"TempImages"_s)).entryList(QDir::Files).size(), 1);
}

void tst_vlCavas::writeFailingPartWayLeavesNothing()
{
    // The disk fills while the copy is written: a file size limit well below
    // the copy's size makes the write fail part-way, as a full disk does.
    auto ed = open(u"w.jpg"_s, 640, 480, kGrey);
    QVERIFY(ed);
    vlFileNode *node = ed->node();
    const QString before = node->absoluteFilePath();
    ed->slot_addText(u"kept"_s, QFont(), kRed);
    QVERIFY(QDir().mkpath(u"TempImages"_s));
    QString told;
    vlModalDriver driver;
    driver.answerMessageBox(u"btnOK"_s, &told);
    {
        // A 4096 byte limit applies to the click only. It ends with the block, before the message
        // is awaited and before the retry.
        vlFileSizeLimit limit(4096);
        QVERIFY(limit.isSet());
        QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnOk"_s));
    }
    QTRY_VERIFY(!told.isEmpty());
    // No partial file, the photo as it was, the work still open.
    QCOMPARE(QDir(m_dir->filePath(u"TempImages"_s)).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(ed->isVisible());
    QCOMPARE(node->absoluteFilePath(), before);
    // The caption overlay and the unsaved-changes flag survive the failure.
    QCOMPARE(ed->scene()->overlays().size(), 1);
    QVERIFY(ed->hasChanges());
    // With room again, the same work is saved whole.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnOk"_s));
    QVERIFY(!ed->isVisible());
    // The retry writes the whole 640 x 480 picture.
    QCOMPARE(QImage(node->absoluteFilePath()).size(), QSize(640, 480));
}

void tst_vlCavas::editedCopyDropsTheOldThumbnail_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("upright") << 1;
    QTest::newRow("orientation 6 (turned in the file)") << 6;
}

void tst_vlCavas::editedCopyDropsTheOldThumbnail()
{
    QFETCH(int, orientation);
    // The camera's thumbnail in IFD1 shows the picture before the edit.
    QImage thumb(16, 12, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    const QByteArray thumbnail = vlTestJpeg::encode(thumb, 80);
    const vlTestJpeg::Exif exif {u"Velmora"_s, u"Velmora Cam"_s, u"2012:07:10 10:20:30"_s};
    const QImage upright = vlTestJpeg::quarters(80, 60);
    // For orientation 6 the pixels are stored turned, and the tag says how to show them upright.
    const QByteArray photo = vlTestJpeg::withSegment(
        vlTestJpeg::encode(vlTestJpeg::storedForOrientation(upright, orientation), 95),
        vlTestJpeg::exifSegmentWithThumbnail(exif, orientation, thumbnail));
    // libexif finds the thumbnail in the source file, so its absence later comes from the save.
    QCOMPARE(exifThumbnail(photo), thumbnail); // what a file manager would show
    vlFileNode *node = addPhoto(m_list.get(), writePhoto(u"t.jpg"_s, photo));
    QVERIFY(node);
    vlCavas ed(node, nullptr);
    QVERIFY(openAndWait(&ed));
    // Turning and then saving means the old thumbnail would show a different picture from the
    // copy.
    QVERIFY(vlModalDriver::clickButton(&ed, u"btnRight"_s));
    QVERIFY(vlModalDriver::clickButton(&ed, u"btnOk"_s));
    const QByteArray copy = fileBytes(node->absoluteFilePath());
    // No thumbnail of the old picture; the camera's texts are still there.
    QCOMPARE(exifThumbnail(copy), QByteArray());
    QVERIFY(copy.contains("2012:07:10 10:20:30"));
    QVERIFY(copy.contains("Velmora Cam"));
    // The 80 x 60 upright picture turned once is 60 x 80 for both orientations.
    QCOMPARE(QImage(node->absoluteFilePath()).size(), QSize(60, 80));
}

void tst_vlCavas::undecodablePhoto()
{
    // Text bytes under a .jpg name, which no decoder reads.
    const QString path = writePhoto(u"broken.jpg"_s, "this is not a picture");
    vlFileNode *node = addPhoto(m_list.get(), path);
    QVERIFY(node);
    vlCavas ed(node, nullptr);
    // Opening still finishes; the editor marks the photo unusable and shows a notice.
    QVERIFY(openAndWait(&ed));
    QVERIFY(ed.photoUnusable());
    QVERIFY(!ed.hasPhoto());
    QVERIFY(!vlFormChild<QLabel>(&ed, "lblNotice")->text().isEmpty());
    // Every button still responds. OK has nothing to save, so the editor stays open afterwards.
    for (const char *b : {"btnBig", "btnSmall", "btnAdapt", "btnLeft", "btnRight", "btnOk"})
        QVERIFY(vlModalDriver::clickButton(&ed, QLatin1String(b)));
    ed.slot_addText(u"x"_s, QFont(), kRed);
    // Adding text does nothing, and the scene has no items at all, not even a photo item.
    QCOMPARE(ed.scene()->items().size(), 0);
    QVERIFY(ed.isVisible());
    QCOMPARE(node->absoluteFilePath(), path);
    // No copy was written: TempImages is either absent or empty.
    QVERIFY(!QDir(m_dir->filePath(u"TempImages"_s)).exists()
            || QDir(m_dir->filePath(u"TempImages"_s)).isEmpty());
    QVERIFY(vlModalDriver::clickButton(&ed, u"btnCancel"_s));
    QVERIFY(!ed.isVisible());
    QCOMPARE(ed.result(), int(QDialog::Rejected));
}

void tst_vlCavas::lateArrivalKeepsTheWork()
{
    auto ed = open(u"l.jpg"_s);
    QVERIFY(ed);
    vlFileNode *node = ed->node();
    QVERIFY(node->bigImage().isNull()); // the editor's copy is the only one
    ed->slot_addText(u"work"_s, QFont(), kRed);
    // Work is done before the second decode arrives: a caption and a right turn.
    QVERIFY(vlModalDriver::clickButton(ed.get(), u"btnRight"_s));
    // A full-size decode of the same photo arrives once more.
    QSignalSpy arrivals(node, &vlFileNode::sig_loadBigImageComplete);
    // Queues another full-size decode of the same node on the list's loader thread.
    m_list->threads()->loader()->addNodes({node}, _loadThread::FullSize);
    QTRY_COMPARE(arrivals.size(), 1);
    // The arrival does not replace the scene: the caption is still there and the turn is still 90
    // degrees. The node keeps no full-size image, either before or after rejecting.
    QCOMPARE(ed->scene()->items().size(), 2);
    QVERIFY(node->bigImage().isNull());
    QCOMPARE(ed->scene()->photoAngle(), 90);
    ed->reject();
    QVERIFY(node->bigImage().isNull());
}

void tst_vlCavas::closingDropsTheFullSizeRequest()
{
    // Others' thumbnails first, so the full-size request is still waiting.
    for (int i = 0; i < 3; ++i)
        addPhoto(m_list.get(), writePhoto(u"other%1.jpg"_s.arg(i), vlTestJpeg::jpeg(1600, 1200, 90, i + 1)));
    // The photo to edit is added last, behind three others, so its full-size request is still
    // queued and not yet taken.
    vlFileNode *node = addPhoto(m_list.get(), writePhoto(u"big.jpg"_s, vlTestJpeg::jpeg(2400, 1800, 90, 7)));
    _loadThread *loader = m_list->threads()->loader();
    {
        // The editor is made and rejected at once, without waiting for its photo, then destroyed
        // at the end of the block.
        vlCavas ed(node, nullptr);
        ed.reject();
    }
    QSignalSpy arrivals(node, &vlFileNode::sig_loadBigImageComplete);
    // No full-size request for that node may remain queued.
    for (const _loadThread::LoadRequest &r : loader->pendingRequests())
        QVERIFY(!(r.node == node && r.kind == _loadThread::FullSize));
    // Waits until the loader has nothing queued or in hand; processEvents then delivers any
    // signals still pending from its thread.
    QTRY_VERIFY(loader->pendingRequests().isEmpty() && !loader->busyNode());
    QCoreApplication::processEvents();
    // No full-size image arrived, and none is held.
    QCOMPARE(arrivals.size(), 0);
    QVERIFY(node->bigImage().isNull());
    // Its thumbnail still comes.
    QTRY_VERIFY(!node->thumbnail().isNull());
}

QTEST_MAIN(tst_vlCavas)
#include "tst_vlCavas.moc"
