/*
 * Drives the main window through its widgets the way a user would. Each test builds a fresh window
 * over a vlTestWorkDir whose system.ini points the site at a port nobody answers, then clicks
 * panel and bottom-bar parts found by object name. A vlModalDriver answers any modal box the
 * window opens; it is set up before the triggering call, because that call blocks until the box is
 * answered. Files under data/ are seeded before a window is made and read back after it closes, so
 * construction and close are where state crosses between windows. The relative paths used here
 * name the same files that m_dir reads.
 */
#include "photos/vlFileList.h"
#include "ui/vlMainWnd.h"
#include "ui/vlStatusBar.h"
#include "ui/vlToolPanel.h"
#include "viewer/vlPlayer.h"
#include "vlModalDriver.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"
#include "widgets/vlPushButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The button's inner pixels (away from the picture's rounded, transparent corners)
// are those of the picture.
bool showsPicture(QWidget *button, const QString &picture)
{
    // grab() renders the widget as it is currently drawn. Both images are converted to ARGB32 so
    // that pixel() compares values in one format, however the PNG was stored.
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = QImage(picture).convertToFormat(QImage::Format_ARGB32);
    // A size mismatch means the button is not drawn at the picture's natural size. Returning early
    // also keeps the pixel loops inside both images.
    if (shown.size() != expected.size())
        return false;
    // The 4-pixel margin skips the corners. For a 60x25 widget, x runs from 4 to 55 and y from 4
    // to 20.
    for (int y = 4; y < shown.height() - 4; ++y)
        for (int x = 4; x < shown.width() - 4; ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y))
                return false;
    return true;
}
// A part of a panel's form, found by its object name.
template<class T = QWidget> T *part(QObject *panel, const char *name)
{
    // findChild searches every descendant, not only direct children. It returns nullptr when no
    // object of type T has that name.
    return panel->findChild<T *>(QLatin1String(name));
}
} // namespace

// The main window without the network: frame, list commands, view modes, paste,
// the close sequence, the deferred-upload list and the upload log files.
class tst_vlMainWnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void frame();
    void removeAll_data();
    void removeAll();
    void removeAllOnEmptyListAsksNothing();
    void viewModes();
    void viewButtonPopsUpTheMenu();
    void playModeRunsTheSlideshow();
    void paste_data();
    void paste();
    void uploadControls();
    void closeWithEmptyListSavesLogWithoutQuestion();
    void closeWithPhotos_data();
    void closeWithPhotos();
    void closeByOtherMeansSavesLog();
    void deferredListComesBackAtStart();
    void logLinesAtStartAndClose();

private:
    QString makePhoto(const QString &name, int seed = 1);
    std::unique_ptr<vlMainWnd> makeWindow();

    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlMainWnd::init()
{
    // A new work dir for each test, so no log or deferred list from an earlier test is seen.
    m_dir = std::make_unique<vlTestWorkDir>();
    // No site answers on this port: requests fail at once and change nothing.
    QVERIFY(m_dir->writeFile(u"system.ini"_s, "[server]\nsiteHost=127.0.0.1:9\n"));
    // data/ is created relative to the current directory; the close sequence writes log.dat and
    // nextload.dat there.
    QDir().mkpath(u"data"_s);
}

void tst_vlMainWnd::cleanup()
{
    // The test's window is already destroyed when its function returns. Clearing the global here
    // leaves no pointer to it for the next test.
    g_mainWnd = nullptr;
    m_dir.reset();
}

QString tst_vlMainWnd::makePhoto(const QString &name, int seed)
{
    vlTestJpeg::write(m_dir->filePath(name), vlTestJpeg::jpeg(64, 48, 90, seed));
    // The returned path is the one the list later reports through absoluteFilePath and writes to
    // nextload.dat.
    return m_dir->filePath(name);
}

std::unique_ptr<vlMainWnd> tst_vlMainWnd::makeWindow()
{
    auto window = std::make_unique<vlMainWnd>();
    // The global is set before show(), so anything run while showing that reads g_mainWnd finds
    // this window.
    g_mainWnd = window.get();
    window->show();
    return window;
}

void tst_vlMainWnd::frame()
{
    auto window = makeWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), QSize(800, 550));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window->centralWidget()->objectName(), u"centralwidget"_s);
    const QRect panel = window->panel()->geometry();
    const QRect list = window->photoList()->geometry();
    const QRect bar = window->bottomBar()->geometry();
    // Panel, list and bar are stacked with no gaps inside a 1-pixel border. For the 550-pixel
    // height the bar ends at row 548, leaving row 549 for the border.
    QCOMPARE(panel.topLeft(), QPoint(1, 1));
    QCOMPARE(list.top(), panel.bottom() + 1);
    QCOMPARE(bar.top(), list.bottom() + 1);
    QCOMPARE(bar.bottom(), window->height() - 2);
    QCOMPARE(window->photoList()->mode(), vlViewMode::SmallIcons);
    QVERIFY(part<QAction>(window->panel(), "actSmallIcon")->isChecked());
    QVERIFY(window->photoList()->addPhotoButton()->isVisible());
    QVERIFY(part<QLabel>(window->panel(), "lblLoginInfo")->text().startsWith(u"Welcome to "_s));
}

void tst_vlMainWnd::removeAll_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("left");
    // OK empties the two-photo list, while Cancel leaves both photos.
    QTest::newRow("OK clears") << u"btnOK"_s << 0;
    QTest::newRow("Cancel keeps") << u"btnCancel"_s << 2;
}

void tst_vlMainWnd::removeAll()
{
    QFETCH(QString, answer);
    QFETCH(int, left);
    auto window = makeWindow();
    window->photoList()->addFiles({QFileInfo(makePhoto(u"a.jpg"_s)), QFileInfo(makePhoto(u"b.jpg"_s))},
                                  false);
    QString shown;
    vlModalDriver answers;
    // The driver is registered before the click, because the click opens the question modally.
    // shown receives the box text.
    answers.answerMessageBox(answer, &shown);
    QTest::mouseClick(part(window->bottomBar(), "lblDeleteAll"), Qt::LeftButton);
    QCOMPARE(shown, u"Do you want clear all photo?"_s);
    QCOMPARE(window->photoCount(), left);
}

void tst_vlMainWnd::removeAllOnEmptyListAsksNothing()
{
    auto window = makeWindow();
    bool asked = false;
    vlModalDriver answers;
    // The watch lasts 300 ms. The qWait(350) after the call outlasts it, so a box opened late
    // would still set asked.
    answers.whenModal(
        [&](QWidget *modal) {
            asked = true;
            QTest::keyClick(modal, Qt::Key_Escape);
        },
        300);
    // The slot is called directly, skipping the label, to show that the check for an empty list is
    // inside the slot.
    window->slot_DeleteAll();
    QTest::qWait(350);
    QVERIFY(!asked);
}

void tst_vlMainWnd::viewModes()
{
    auto window = makeWindow();
    vlToolPanel *panel = window->panel();
    auto *small = part<QAction>(panel, "actSmallIcon");
    auto *big = part<QAction>(panel, "actBigIcon");
    auto *list = part<QAction>(panel, "actList");
    QSignalSpy none(window->photoList(), &vlFileList::sig_countChanged);
    // Clicking the already selected small mode twice leaves it selected rather than toggling it
    // off.
    QTest::mouseClick(part(window->bottomBar(), "lblSmall"), Qt::LeftButton);
    QTest::mouseClick(part(window->bottomBar(), "lblSmall"), Qt::LeftButton);
    QCOMPARE(window->photoList()->mode(), vlViewMode::SmallIcons);
    QVERIFY(small->isChecked());

    QTest::mouseClick(part(window->bottomBar(), "lblBig"), Qt::LeftButton);
    QCOMPARE(window->photoList()->mode(), vlViewMode::BigIcons);
    QVERIFY(big->isChecked() && !small->isChecked());

    // This step switches through the panel's menu action instead of the bar label; both paths keep
    // the checked state in step.
    list->trigger();
    QCOMPARE(window->photoList()->mode(), vlViewMode::List);
    QVERIFY(list->isChecked() && !big->isChecked());
    // Choosing the checked mode again keeps it checked.
    list->trigger();
    QVERIFY(list->isChecked());
    QCOMPARE(window->photoList()->mode(), vlViewMode::List);

    small->trigger();
    QCOMPARE(window->photoList()->mode(), vlViewMode::SmallIcons);
    QVERIFY(small->isChecked() && !list->isChecked());
}

void tst_vlMainWnd::viewButtonPopsUpTheMenu()
{
    auto window = makeWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget *view = part(window->panel(), "btnView");
    auto *menu = part<QMenu>(window->panel(), "viewMenu");
    QCOMPARE(view->size(), QSize(60, 25));
    QTest::mouseClick(view, Qt::LeftButton);
    // The menu may show only after events are processed, so the check is retried.
    QTRY_VERIFY(menu->isVisible());
    // Hidden so the popup does not outlive the window.
    menu->hide();
}

void tst_vlMainWnd::playModeRunsTheSlideshow()
{
    auto window = makeWindow();
    auto *play = part<QAction>(window->panel(), "actPlay");
    // An empty list plays nothing.
    bool opened = false;
    {
        vlModalDriver answers;
        // This driver lives only inside the block. It is destroyed before the second one is set
        // up, so it cannot catch the slideshow dialog.
        answers.whenModal([&](QWidget *modal) {
            opened = true;
            modal->close();
        });
        play->trigger();
        QVERIFY(!opened);
    }

    window->photoList()->addFiles({QFileInfo(makePhoto(u"a.jpg"_s)), QFileInfo(makePhoto(u"b.jpg"_s, 2)),
                                   QFileInfo(makePhoto(u"c.jpg"_s, 3))},
                                  false);
    QString first, last;
    QPointer<QWidget> shown;
    vlModalDriver answers;
    answers.whenModal([&](QWidget *modal) {
        shown = modal;
        // A modal other than the player is closed so that exec returns; the comparisons below then
        // report the failure.
        auto *player = qobject_cast<vlPlayer *>(modal);
        if (!player) {
            modal->close();
            return;
        }
        auto *name = part<QLabel>(player, "lblName");
        // After one Next the label reads a.jpg. One Previous from there reads c.jpg, so stepping
        // back from the first photo wraps to the last of the three.
        player->on_btnNext_clicked();
        first = name->text();
        player->on_btnPre_clicked();
        last = name->text();
        // Exit deletes the dialog, and the QPointer then becomes null.
        vlModalDriver::clickButton(player, u"btnExit"_s);
    });
    play->trigger();
    // Every photo in list order; the dialog is gone afterwards.
    QCOMPARE(first, u"a.jpg"_s);
    QCOMPARE(last, u"c.jpg"_s);
    QVERIFY(shown.isNull());
}

void tst_vlMainWnd::paste_data()
{
    QTest::addColumn<bool>("uploading");
    QTest::addColumn<int>("added");
    QTest::newRow("no upload") << false << 2;
    QTest::newRow("during an upload") << true << 0;
}

void tst_vlMainWnd::paste()
{
    QFETCH(bool, uploading);
    QFETCH(int, added);
    auto window = makeWindow();
    auto *mime = new QMimeData;
    // There are two photos whose extensions differ only in case, plus an ini file. A count of 2
    // shows the ini file is refused and extension case is ignored.
    mime->setUrls({QUrl::fromLocalFile(makePhoto(u"p/one.jpg"_s)),
                   QUrl::fromLocalFile(makePhoto(u"p/TWO.JPG"_s)),
                   QUrl::fromLocalFile(m_dir->filePath(u"system.ini"_s))});
    // The clipboard takes ownership of mime.
    QApplication::clipboard()->setMimeData(mime);
    window->setUploading(uploading);
    // While an upload runs, Ctrl+V adds nothing.
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window->photoCount(), added);
    window->setUploading(false);
    // Shift+Insert also pastes. In the "no upload" row, pasting the same two files again leaves
    // the count at 2, so duplicates are not added. In the upload row, this paste is the first to
    // add them.
    QTest::keyClick(window.get(), Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(window->photoCount(), 2);
}

void tst_vlMainWnd::uploadControls()
{
    auto window = makeWindow();
    QWidget *panel = window->panel();
    QWidget *bar = window->bottomBar();
    window->setUploading(true);
    // During an upload, every control that changes the list, account or album is disabled. The
    // static_cast lets the initializer list deduce QWidget*.
    for (QWidget *w : {part(panel, "comboBox"), part(panel, "btnHelp"), part(panel, "btnRegister"),
                       part(panel, "btnSelectFile"), part(panel, "btnLogin"), part(panel, "lblCreate"),
                       part(bar, "lblDeleteAll"), part(bar, "lblDeleteAll_2"),
                       static_cast<QWidget *>(window->photoList()->addPhotoButton())})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // The upload button, now acting as cancel, stays enabled, as do the view switches and close.
    for (QWidget *w : {part(panel, "btnUpload"), part(bar, "lblSmall"), part(bar, "lblBig"),
                       part(panel, "btnClose"), part(panel, "btnView")})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(showsPicture(part(panel, "btnUpload"), u":/Resources/cancelUpload.png"_s));
    window->setUploading(false);
    QVERIFY(part(panel, "comboBox")->isEnabled() && part(bar, "lblDeleteAll")->isEnabled());
    QVERIFY(window->photoList()->addPhotoButton()->isEnabled());
    QVERIFY(showsPicture(part(panel, "btnUpload"), u":/Resources/upload.png"_s));
}

void tst_vlMainWnd::closeWithEmptyListSavesLogWithoutQuestion()
{
    // The log holds one line of five ||-separated pieces and one of four.
    QVERIFY(m_dir->writeFile(u"data/log.dat"_s, "1||u||/p/a.jpg||A||2012.05.02\n0||u||/p/b.jpg||A\n"));
    auto window = makeWindow();
    bool asked = false;
    vlModalDriver answers;
    answers.whenModal(
        [&](QWidget *modal) {
            asked = true;
            QTest::keyClick(modal, Qt::Key_Escape);
        },
        300);
    // With an empty list, Close hides the window without asking.
    QTest::mouseClick(part(window->panel(), "btnClose"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QTest::qWait(350);
    QVERIFY(!asked);
    // The line of four pieces is gone from the saved log.
    QCOMPARE(m_dir->readFile(u"data/log.dat"_s), QByteArray("1||u||/p/a.jpg||A||2012.05.02\n"));
    // With nothing to keep, no deferred list is written.
    QVERIFY(!QFile::exists(u"data/nextload.dat"_s));
}

void tst_vlMainWnd::closeWithPhotos_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("kept");
    // OK keeps the list for the next start; Cancel drops it.
    QTest::newRow("upload next time") << u"btnOK"_s << true;
    QTest::newRow("not now") << u"btnCancel"_s << false;
}

void tst_vlMainWnd::closeWithPhotos()
{
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    auto window = makeWindow();
    const QString a = makePhoto(u"x/a.jpg"_s), b = makePhoto(u"y/b.JPG"_s);
    window->photoList()->addFiles({QFileInfo(a), QFileInfo(b)}, false);
    QString shown;
    vlModalDriver answers;
    answers.answerMessageBox(answer, &shown);
    window->slot_Close();
    QCOMPARE(shown, u"Do you want upload photos next time?"_s);
    QVERIFY(!window->isVisible());
    QVERIFY(QFile::exists(u"data/log.dat"_s));
    QCOMPARE(QFile::exists(u"data/nextload.dat"_s), kept);
    if (kept)
        QCOMPARE(m_dir->readFile(u"data/nextload.dat"_s), (a + u'\n' + b + u'\n').toUtf8());
}

void tst_vlMainWnd::closeByOtherMeansSavesLog()
{
    auto window = makeWindow();
    const QString photo = makePhoto(u"a.jpg"_s);
    window->photoList()->addFiles({QFileInfo(photo)}, false);
    // The saved line shows a true flag written as 1 and the date in yyyy.MM.dd form.
    window->log().append(true, u"u"_s, u"/p/run.jpg"_s, u"A"_s, QDate(2026, 12, 16));
    window->setUploading(true);
    bool asked = false;
    vlModalDriver answers;
    answers.whenModal(
        [&](QWidget *modal) {
            asked = true;
            QTest::keyClick(modal, Qt::Key_Escape);
        },
        300);
    // QWidget::close(), unlike slot_Close, asks nothing. It still ends the upload, saves the log
    // and keeps the photos.
    QVERIFY(window->close());
    QTest::qWait(350);
    QVERIFY(!asked);
    QVERIFY(!window->isUploading());
    QCOMPARE(m_dir->readFile(u"data/log.dat"_s), QByteArray("1||u||/p/run.jpg||A||2026.12.16\n"));
    // Nobody was asked, so the photos are kept for the next start.
    QCOMPARE(m_dir->readFile(u"data/nextload.dat"_s), (photo + u'\n').toUtf8());
    // The first window is destroyed before the second is made, so the second reads the file the
    // first left behind.
    window.reset();
    auto next = makeWindow();
    QCOMPARE(next->photoCount(), 1);
    QCOMPARE(next->photoList()->node(0)->absoluteFilePath(), photo);
}

void tst_vlMainWnd::deferredListComesBackAtStart()
{
    const QString a = makePhoto(u"k/a.jpg"_s), c = makePhoto(u"k/c.jpeg"_s);
    // The deferred list includes a file that does not exist and an empty line. Both are skipped,
    // and the remaining order c, a is kept.
    QVERIFY(
        m_dir->writeFile(u"data/nextload.dat"_s,
                         (c + u'\n' + m_dir->filePath(u"k/gone.jpg"_s) + u"\n\n"_s + a + u'\n').toUtf8()));
    auto window = makeWindow();
    QCOMPARE(window->photoCount(), 2);
    QCOMPARE(window->photoList()->node(0)->absoluteFilePath(), c);
    QCOMPARE(window->photoList()->node(1)->absoluteFilePath(), a);
    // The add-photo button is hidden once the list has photos.
    QVERIFY(!window->photoList()->addPhotoButton()->isVisible());
    // The list stays until a close replaces it: a crash in between loses nothing.
    QVERIFY(QFile::exists(u"data/nextload.dat"_s));
    vlModalDriver answers;
    answers.answerMessageBox(u"btnCancel"_s);
    window->slot_Close();
    // A Cancel answer at close removes the list read at start.
    QVERIFY(!QFile::exists(u"data/nextload.dat"_s));
}

void tst_vlMainWnd::logLinesAtStartAndClose()
{
    QByteArray text;
    // 5003 log lines are written. Only the last 5000 (/p/3.jpg to /p/5002.jpg) survive, with the
    // new line appended after them.
    for (int i = 0; i < 5003; ++i)
        text += "1||u||/p/" + QByteArray::number(i) + ".jpg||A||2012.05.02\n";
    QVERIFY(m_dir->writeFile(u"data/log.dat"_s, text));
    auto window = makeWindow();
    // Paths in the log at start are known as uploaded, including the earliest line.
    QVERIFY(window->uploadedPaths().contains(u"/p/0.jpg"_s));
    window->log().append(false, u"u"_s, u"/p/new.jpg"_s, u"A"_s, QDate(2026, 12, 16));
    window->slot_Close();
    const QList<QByteArray> lines = m_dir->readFile(u"data/log.dat"_s).split('\n');
    QCOMPARE(lines.size(), 5002); // 5000 kept, the new one, and the empty piece after the last line end
    QCOMPARE(lines.first(), QByteArray("1||u||/p/3.jpg||A||2012.05.02"));
    QCOMPARE(lines.at(5000), QByteArray("0||u||/p/new.jpg||A||2026.12.16"));
}

QTEST_MAIN(tst_vlMainWnd)
#include "tst_vlMainWnd.moc"
