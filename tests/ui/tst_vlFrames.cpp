/*
 * Tests the frameless main window's frame: the tool panel at the top and the status bar at the
 * bottom, each built inside a plain parent widget, and the main window that holds both. Checks
 * cover form (fixed sizes, texts, link colours, a vertical gradient sampled through
 * vlGradientProbe), the one signal each control raises, and double-click and drag against the
 * panel's maximized state. They also cover the album chooser, the view-mode menu and the main
 * window's geometry across maximize and restore. init gives every test a fresh temporary working
 * folder, current while it runs.
 */
#include "ui/vlMainWnd.h"
#include "ui/vlStatusBar.h"
#include "ui/vlToolPanel.h"
#include "vlGradientProbe.h"
#include "vlTestWorkDir.h"
#include "widgets/vlWindowDrag.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Stop = vlGradientProbe::Stop;
using namespace Qt::StringLiterals;

namespace {
// A part of a panel's form, found by its object name.
template<class T = QWidget> T *part(QObject *panel, const char *name)
{
    // findChild searches recursively, so parts nested in layouts or sub-widgets are found too; a
    // missing name gives nullptr.
    return panel->findChild<T *>(QLatin1String(name));
}
} // namespace

class tst_vlFrames : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void toolPanelFormAndGradient();
    void toolPanelDoubleClickTogglesMaximize();
    void toolPanelDragMovesWindowUnlessMaximized();
    void toolPanelLoginState();
    void toolPanelAlbumChooser();
    void toolPanelViewMode();
    void statusBarFormAndGradient();
    void panelSignals_data();
    void panelSignals();
    void mainWindowFrame();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlFrames::toolPanelFormAndGradient()
{
    QWidget window;
    window.resize(800, 100);
    auto *panel = new vlToolPanel(&window);
    // The panel gets an explicit 800-pixel width, so the fixed sizes below are checked at a set
    // geometry.
    panel->setGeometry(0, 0, 800, 79);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(part(panel, "btnLogin")->size(), QSize(44, 17));
    QCOMPARE(part(panel, "btnRegister")->size(), QSize(44, 17));
    QCOMPARE(part(panel, "btnHelp")->size(), QSize(44, 17));
    QCOMPARE(part(panel, "btnMin")->size(), QSize(25, 20));
    QCOMPARE(part(panel, "btnClose")->size(), QSize(25, 20));
    QCOMPARE(part(panel, "btnSelectFile")->size(), QSize(85, 25));
    QCOMPARE(part(panel, "btnUpload")->size(), QSize(85, 25));
    // The album box has only a lower bound on its width, unlike the fixed-size buttons.
    QVERIFY(part(panel, "comboBox")->width() >= 150);
    auto *label = part<QLabel>(panel, "label");
    auto *create = part<QLabel>(panel, "lblCreate");
    QCOMPARE(label->text(), QStringLiteral("Photo upload to:"));
    QCOMPARE(create->text(), QStringLiteral("Create Album"));
    QVERIFY(create->font().underline());
    // Create Album is drawn as a link: underlined, pure blue while active and grey when disabled.
    QCOMPARE(create->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(create->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(106, 104, 100));
    QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(120, 120, 120));
    QVERIFY(part<QLabel>(panel, "lblLoginInfo")->text().startsWith(QStringLiteral("Welcome to ")));
    // The view menu holds four actions. Small icons is checked at the start, and Play is a plain
    // command rather than a checkable mode.
    QCOMPARE(part<QMenu>(panel, "viewMenu")->actions().size(), 4);
    QVERIFY(part<QAction>(panel, "actSmallIcon")->isChecked());
    QVERIFY(!part<QAction>(panel, "actPlay")->isCheckable());
    // Samples column 400 down the panel: (158,219,246) at the top, (99,195,237) halfway and
    // (35,168,224) at the bottom.
    vlGradientProbe::check(
        panel, 400, {{0, QColor(158, 219, 246)}, {0.5, QColor(99, 195, 237)}, {1, QColor(35, 168, 224)}});
}

void tst_vlFrames::toolPanelDoubleClickTogglesMaximize()
{
    QWidget window;
    auto *panel = new vlToolPanel(&window);
    QSignalSpy showMax(panel, &vlToolPanel::showMax);
    // The panel starts out not maximized, so the first double click emits showMax(true) and the
    // second showMax(false).
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(400, 5));
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(400, 5));
    QCOMPARE(showMax.count(), 2);
    QCOMPARE(showMax.at(0).at(0).toBool(), true);
    QCOMPARE(showMax.at(1).at(0).toBool(), false);
    // btnNormal emits a third showMax and leaves the panel in its maximized state. No window is
    // shown here; the events go to the panel directly.
    QTest::mouseClick(part(panel, "btnNormal"), Qt::LeftButton);
    QCOMPARE(showMax.count(), 3);
    QVERIFY(panel->isMaximizedState());
}

void tst_vlFrames::toolPanelDragMovesWindowUnlessMaximized()
{
    QWidget window;
    window.resize(800, 100);
    window.move(50, 50);
    auto *panel = new vlToolPanel(&window);
    panel->setGeometry(0, 0, 800, 79);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A drag is a press, one move sent as a QMouseEvent with the left button held, and a release
    // at the end point.
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), panel->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
    };
    int asked = 0;
    // The observer counts each request to the window system to move the window. The guard removes
    // it on every exit, so other tests run without it.
    vlWindowDrag::setSystemMoveObserver([&](QWidget *, bool) { ++asked; });
    auto forget = qScopeGuard([] { vlWindowDrag::setSystemMoveObserver({}); });
    const QPoint start = window.pos();
    // Within the drag distance a press stays a click.
    drag(QPoint(400, 5), QPoint(402, 6));
    QCOMPARE(window.pos(), start);
    QCOMPARE(asked, 0);
    // Past it the window system is asked first; offscreen it declines and the
    // window moves itself.
    drag(QPoint(400, 5), QPoint(430, 25));
    QCOMPARE(asked, 1);
    QCOMPARE(window.pos(), start + QPoint(30, 20));
    panel->slot_normal(); // maximized state: dragging does nothing
    // In that state a drag of 50 by 40 pixels must leave the position as it is.
    const QPoint held = window.pos();
    drag(QPoint(400, 5), QPoint(450, 45));
    QCOMPARE(window.pos(), held);
}

void tst_vlFrames::toolPanelLoginState()
{
    QWidget window;
    auto *panel = new vlToolPanel(&window);
    // Albums are set first, so the check below shows that logging out empties the chooser.
    panel->setAlbums({QStringLiteral("Trip(12P)")});
    panel->slot_loginStateChanged(false);
    QCOMPARE(part<QLabel>(panel, "lblLoginInfo")->text(), QStringLiteral("Hi, Welcome "));
    QCOMPARE(part<QComboBox>(panel, "comboBox")->count(), 0);
    panel->slot_loginStateChanged(true);
    // No main window: no user name.
    QCOMPARE(part<QLabel>(panel, "lblLoginInfo")->text(), QStringLiteral("Hi, Welcome "));
}

// The session's album announcements as the chooser shows them, and the
// chooser's current entry reported back.
void tst_vlFrames::toolPanelAlbumChooser()
{
    QWidget window;
    auto *panel = new vlToolPanel(&window);
    auto *box = part<QComboBox>(panel, "comboBox");
    QSignalSpy chosen(panel, &vlToolPanel::sig_albumChosen);
    // Setting a list selects its first entry and reports index 0.
    panel->setAlbums({QStringLiteral("Trip(12P)"), QStringLiteral("Home(0P)")});
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(chosen.last().at(0).toInt(), 0);

    // An added album is appended and becomes current: with two entries already, it is reported as
    // index 2.
    panel->addAlbum(QStringLiteral("New"));
    QCOMPARE(box->itemText(2), QStringLiteral("New"));
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(chosen.last().at(0).toInt(), 2);

    chosen.clear();
    // Only entry 0 is renamed. Indexes 3 and -1 are out of range and ignored, and a rename never
    // reports a choice.
    panel->setAlbumEntry(0, QStringLiteral("Trip(13P)"));
    panel->setAlbumEntry(3, QStringLiteral("none")); // no such entry: nothing changes
    panel->setAlbumEntry(-1, QStringLiteral("none"));
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QStringLiteral("Trip(13P)"));
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(chosen.count(), 0);

    box->setCurrentIndex(1); // the user's choice
    QCOMPARE(chosen.last().at(0).toInt(), 1);

    // An empty list leaves no current entry, which is reported as -1.
    panel->setAlbums({});
    QCOMPARE(box->count(), 0);
    QCOMPARE(chosen.last().at(0).toInt(), -1);
}

// The view menu shows the list's mode: 1 list, 2 small icons, 3 big icons.
void tst_vlFrames::toolPanelViewMode()
{
    QWidget window;
    auto *panel = new vlToolPanel(&window);
    const QList<QAction *> modes = {part<QAction>(panel, "actList"), part<QAction>(panel, "actSmallIcon"),
                                    part<QAction>(panel, "actBigIcon")};
    // Each pass checks that exactly the matching action is checked; for mode 1, only actList (i =
    // 0) is.
    for (int mode : {3, 1, 2}) {
        panel->showViewMode(vlViewMode(mode));
        for (int i = 0; i < modes.size(); ++i)
            QCOMPARE(modes.at(i)->isChecked(), i + 1 == mode);
    }
}

void tst_vlFrames::statusBarFormAndGradient()
{
    QWidget window;
    window.resize(800, 60);
    auto *bar = new vlStatusBar(&window);
    bar->setGeometry(0, 0, 800, 45);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The status bar's link labels carry the texts the panelSignals rows click.
    QCOMPARE(part<QLabel>(bar, "label_3")->text(), QStringLiteral("Mode:"));
    QCOMPARE(part<QLabel>(bar, "lblSmall")->text(), QStringLiteral("Small"));
    QCOMPARE(part<QLabel>(bar, "lblBig")->text(), QStringLiteral("Big"));
    QCOMPARE(part<QLabel>(bar, "lblDeleteAll_2")->text(), QStringLiteral("Remove Selected"));
    QCOMPARE(part<QLabel>(bar, "lblDeleteAll")->text(), QStringLiteral("Remove All"));
    QVERIFY(!part(bar, "lblSmall")->font().underline());
    QCOMPARE(part(bar, "label")->size(), QSize(14, 16));
    // The status bar's own gradient is a little darker than the tool panel's.
    const QList<Stop> stops
        = {{0, QColor(148, 214, 246)}, {0.5, QColor(85, 190, 235)}, {1, QColor(29, 165, 223)}};
    vlGradientProbe::check(bar, 400, stops);
    // A partial repaint (a link under the mouse) continues the band's gradient:
    // only that rectangle is painted, and its rows keep the whole band's colours.
    // grab() would repaint the whole band, so the rectangle is rendered alone.
    const QRect part(380, 10, 40, 20);
    // Magenta marks every pixel the partial render leaves untouched.
    QImage partial(bar->size(), QImage::Format_ARGB32);
    partial.fill(Qt::magenta);
    // Only the 40 by 20 rectangle at (380,10) is painted, at the same place in a bar-sized image,
    // so image rows match bar rows.
    bar->render(&partial, part.topLeft(), QRegion(part), QWidget::DrawWindowBackground);
    int checked = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        // Rows where a child widget covers column 400 are skipped; only rows where the band itself
        // shows are compared.
        if (bar->childAt(400, y))
            continue;
        const QColor got = partial.pixelColor(400, y);
        // The expected colour comes from the whole bar's height, 0 to 45, not the rectangle's, so
        // a gradient restarted inside the rectangle would fail.
        const QColor want = vlGradientProbe::colorAt(stops, y, 0, bar->height());
        QVERIFY2(vlGradientProbe::near(got, want),
                 qPrintable(QStringLiteral("row %1: got %2 want %3").arg(y).arg(got.name(), want.name())));
        ++checked;
    }
    // At least one row must have been compared, or the loop would prove nothing.
    QVERIFY(checked > 0);
    // part.bottom() is 10 + 20 - 1 = 29, so row 31 lies outside the region and must still be
    // magenta.
    QCOMPARE(partial.pixelColor(400, part.bottom() + 2), QColor(Qt::magenta));
}

void tst_vlFrames::panelSignals_data()
{
    // The toolPanel column chooses vlToolPanel or vlStatusBar for each row.
    QTest::addColumn<bool>("toolPanel");
    QTest::addColumn<QString>("control"); // a widget is clicked, an action triggered
    // The signal is kept as a SIGNAL() string, so one QSignalSpy constructor serves every row
    // whatever its arguments.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("mode"); // the view mode it carries; 0: none

    QTest::newRow("Select Files") << true << u"btnSelectFile"_s << QByteArray(SIGNAL(sig_selectFiles())) << 0;
    QTest::newRow("Upload") << true << u"btnUpload"_s << QByteArray(SIGNAL(sig_upload())) << 0;
    QTest::newRow("Login") << true << u"btnLogin"_s << QByteArray(SIGNAL(sig_login())) << 0;
    QTest::newRow("Register") << true << u"btnRegister"_s << QByteArray(SIGNAL(sig_register())) << 0;
    QTest::newRow("Help") << true << u"btnHelp"_s << QByteArray(SIGNAL(sig_help())) << 0;
    QTest::newRow("Close") << true << u"btnClose"_s << QByteArray(SIGNAL(sig_close())) << 0;
    QTest::newRow("Create Album") << true << u"lblCreate"_s << QByteArray(SIGNAL(sig_createAlbum())) << 0;
    // The menu's list, small and big actions carry modes 1, 2 and 3.
    QTest::newRow("menu: list") << true << u"actList"_s << QByteArray(SIGNAL(sig_viewMode(vlViewMode))) << 1;
    QTest::newRow("menu: small") << true << u"actSmallIcon"_s << QByteArray(SIGNAL(sig_viewMode(vlViewMode)))
                                 << 2;
    QTest::newRow("menu: big") << true << u"actBigIcon"_s << QByteArray(SIGNAL(sig_viewMode(vlViewMode)))
                               << 3;
    QTest::newRow("menu: play") << true << u"actPlay"_s << QByteArray(SIGNAL(sig_play())) << 0;
    QTest::newRow("Remove Selected") << false << u"lblDeleteAll_2"_s
                                     << QByteArray(SIGNAL(sig_removeSelected())) << 0;
    QTest::newRow("Remove All") << false << u"lblDeleteAll"_s << QByteArray(SIGNAL(sig_removeAll())) << 0;
    // The status bar's Small and Big labels report through the same sig_viewMode as the menu, with
    // 2 and 3.
    QTest::newRow("Small") << false << u"lblSmall"_s << QByteArray(SIGNAL(sig_viewMode(vlViewMode))) << 2;
    QTest::newRow("Big") << false << u"lblBig"_s << QByteArray(SIGNAL(sig_viewMode(vlViewMode))) << 3;
}

// Each control of the panels reports through the panel's own signal, once.
void tst_vlFrames::panelSignals()
{
    QFETCH(bool, toolPanel);
    QFETCH(QString, control);
    QFETCH(QByteArray, signal);
    QFETCH(int, mode);
    QWidget window;
    window.resize(800, 130);
    QWidget *panel = toolPanel ? static_cast<QWidget *>(new vlToolPanel(&window))
                               : static_cast<QWidget *>(new vlStatusBar(&window));
    // Both panels get the same geometry as in the form tests above.
    panel->setGeometry(0, 0, 800, toolPanel ? 79 : 45);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(panel, signal.constData());
    // isValid is false when the panel has no signal of that signature.
    QVERIFY(spy.isValid());
    // Actions are looked up first, since a menu action is not a widget that can be clicked; any
    // other name must be a widget, clicked at its centre.
    if (auto *action = panel->findChild<QAction *>(control)) {
        action->trigger();
    } else {
        QWidget *w = panel->findChild<QWidget *>(control);
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
    // Exactly one emission: a control that reported twice would fail here.
    QCOMPARE(spy.count(), 1);
    // Mode 0 marks rows whose signal has no view mode to compare.
    if (mode)
        QCOMPARE(int(spy.at(0).at(0).value<vlViewMode>()), mode);
}

void tst_vlFrames::mainWindowFrame()
{
    vlMainWnd window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window is 800 by 550 pixels. The panel starts at (1,1), and the bottom bar's last row is
    // height - 2, which leaves a 1-pixel border all round.
    QCOMPARE(window.size(), QSize(800, 550));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.panel()->geometry().topLeft(), QPoint(1, 1));
    QCOMPARE(window.bottomBar()->geometry().bottom(), window.height() - 2);

    // Maximize, restore, move, maximize and restore again: back to the first geometry.
    const QRect first = window.geometry();
    // Maximizing puts the window's top-left corner at (0,0).
    window.slot_showMax(true);
    QCOMPARE(window.geometry().topLeft(), QPoint(0, 0));
    window.slot_showMax(false);
    QCOMPARE(window.geometry(), first);
    // After a move of (40,30) while not maximized, a maximize and restore still returns the first
    // geometry, not the moved one.
    window.move(first.topLeft() + QPoint(40, 30));
    window.slot_showMax(true);
    window.slot_showMax(false);
    QCOMPARE(window.geometry(), first);
}

QTEST_MAIN(tst_vlFrames)
#include "tst_vlFrames.moc"
