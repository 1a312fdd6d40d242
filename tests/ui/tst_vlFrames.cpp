#include "ui/vlMainWnd.h"
#include "ui/vlStatusBar.h"
#include "ui/vlToolPanel.h"
#include "vlGradientProbe.h"
#include "vlTestWorkDir.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Stop = vlGradientProbe::Stop;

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
    void statusBarFormAndGradient();
    void mainWindowFrame();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlFrames::toolPanelFormAndGradient()
{
    QWidget window;
    window.resize(800, 100);
    auto *panel = new vlToolPanel(&window);
    panel->setGeometry(0, 0, 800, 79);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(panel->ui.btnLogin->size(), QSize(32, 17));
    QCOMPARE(panel->ui.btnRegister->size(), QSize(32, 17));
    QCOMPARE(panel->ui.btnHelp->size(), QSize(32, 17));
    QCOMPARE(panel->ui.btnMin->size(), QSize(25, 20));
    QCOMPARE(panel->ui.btnClose->size(), QSize(25, 20));
    QCOMPARE(panel->ui.btnSelectFile->size(), QSize(85, 25));
    QCOMPARE(panel->ui.btnUpload->size(), QSize(85, 25));
    QVERIFY(panel->ui.comboBox->width() >= 150);
    QCOMPARE(panel->ui.label->text(), QStringLiteral("Photo upload to:"));
    QCOMPARE(panel->ui.lblCreate->text(), QStringLiteral("Create Album"));
    QVERIFY(panel->ui.lblCreate->font().underline());
    QCOMPARE(panel->ui.lblCreate->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(panel->ui.lblCreate->palette().color(QPalette::Disabled, QPalette::WindowText),
             QColor(106, 104, 100));
    QCOMPARE(panel->ui.label->palette().color(QPalette::Disabled, QPalette::WindowText),
             QColor(120, 120, 120));
    QVERIFY(panel->ui.lblLoginInfo->text().startsWith(QStringLiteral("Welcome to ")));
    QCOMPARE(panel->viewMenu->actions().size(), 4);
    QVERIFY(panel->actSmallIcon->isChecked());
    QVERIFY(!panel->actPlay->isCheckable());
    vlGradientProbe::check(
        panel, 400, {{0, QColor(158, 219, 246)}, {0.5, QColor(99, 195, 237)}, {1, QColor(35, 168, 224)}});
}

void tst_vlFrames::toolPanelDoubleClickTogglesMaximize()
{
    QWidget window;
    auto *panel = new vlToolPanel(&window);
    QSignalSpy showMax(panel, &vlToolPanel::showMax);
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(400, 5));
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(400, 5));
    QCOMPARE(showMax.count(), 2);
    QCOMPARE(showMax.at(0).at(0).toBool(), true);
    QCOMPARE(showMax.at(1).at(0).toBool(), false);
    QTest::mouseClick(panel->ui.btnNormal, Qt::LeftButton);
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
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), panel->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
    };
    const QPoint start = window.pos();
    drag(QPoint(400, 5), QPoint(430, 25));
    QCOMPARE(window.pos(), start + QPoint(30, 20));
    panel->slot_normal(); // maximized state: dragging does nothing
    const QPoint held = window.pos();
    drag(QPoint(400, 5), QPoint(450, 45));
    QCOMPARE(window.pos(), held);
}

void tst_vlFrames::toolPanelLoginState()
{
    QWidget window;
    auto *panel = new vlToolPanel(&window);
    panel->ui.comboBox->addItem(QStringLiteral("Trip(12P)"));
    panel->slot_loginStateChanged(false);
    QCOMPARE(panel->ui.lblLoginInfo->text(), QStringLiteral("Hi, Welcome "));
    QCOMPARE(panel->ui.comboBox->count(), 0);
    panel->slot_loginStateChanged(true);
    QCOMPARE(panel->ui.lblLoginInfo->text(), QStringLiteral("Hi, Welcome ")); // no main window: no user name
}

void tst_vlFrames::statusBarFormAndGradient()
{
    QWidget window;
    window.resize(800, 60);
    auto *bar = new vlStatusBar(&window);
    bar->setGeometry(0, 0, 800, 45);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(bar->ui.label_3->text(), QStringLiteral("Mode:"));
    QCOMPARE(bar->ui.lblSmall->text(), QStringLiteral("Small"));
    QCOMPARE(bar->ui.lblBig->text(), QStringLiteral("Big"));
    QCOMPARE(bar->ui.lblDeleteAll_2->text(), QStringLiteral("Remove Selected"));
    QCOMPARE(bar->ui.lblDeleteAll->text(), QStringLiteral("Remove All"));
    QVERIFY(!bar->ui.lblSmall->font().underline());
    QCOMPARE(bar->ui.label->size(), QSize(14, 16));
    const QList<Stop> stops
        = {{0, QColor(148, 214, 246)}, {0.5, QColor(85, 190, 235)}, {1, QColor(29, 165, 223)}};
    vlGradientProbe::check(bar, 400, stops);
    // A partial repaint (a link under the mouse) continues the band's gradient:
    // only that rectangle is painted, and its rows keep the whole band's colours.
    // grab() would repaint the whole band, so the rectangle is rendered alone.
    const QRect part(380, 10, 40, 20);
    QImage partial(bar->size(), QImage::Format_ARGB32);
    partial.fill(Qt::magenta);
    bar->render(&partial, part.topLeft(), QRegion(part), QWidget::DrawWindowBackground);
    int checked = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        if (bar->childAt(400, y))
            continue;
        const QColor got = partial.pixelColor(400, y);
        const QColor want = vlGradientProbe::colorAt(stops, y, 0, bar->height());
        QVERIFY2(vlGradientProbe::near(got, want),
                 qPrintable(QStringLiteral("row %1: got %2 want %3").arg(y).arg(got.name(), want.name())));
        ++checked;
    }
    QVERIFY(checked > 0);
    QCOMPARE(partial.pixelColor(400, part.bottom() + 2), QColor(Qt::magenta));
}

void tst_vlFrames::mainWindowFrame()
{
    vlMainWnd window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(800, 550));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.panel()->geometry().topLeft(), QPoint(1, 1));
    QCOMPARE(window.bottomBar()->geometry().bottom(), window.height() - 2);

    // Maximize, restore, move, maximize and restore again: back to the first geometry.
    const QRect first = window.geometry();
    window.slot_showMax(true);
    QCOMPARE(window.geometry().topLeft(), QPoint(0, 0));
    window.slot_showMax(false);
    QCOMPARE(window.geometry(), first);
    window.move(first.topLeft() + QPoint(40, 30));
    window.slot_showMax(true);
    window.slot_showMax(false);
    QCOMPARE(window.geometry(), first);
}

QTEST_MAIN(tst_vlFrames)
#include "tst_vlFrames.moc"
