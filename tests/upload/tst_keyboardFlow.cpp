// The main flow with the keyboard alone, against the stand-in: Tab to "Add
// photos", Space; in the selection dialog Tab to the photos, Space ticks, the
// arrows move, Tab to Select, Space; Tab to Upload, Space; the closing dialog by
// Tab and Space too. Every photo ends on the site.
#include "app/vlIniParser.h"
#include "photos/vlFileList.h"
#include "ui/vlMainWnd.h"
#include "ui/vlToolPanel.h"
#include "vlUploadFixture.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Presses Tab in the target's window (brought to the front first: the
// offscreen platform does not always hand the activation back and forth as a
// window system does) until `target` has the focus; false when a round of the
// focus chain never reaches it.
bool tabTo(QWidget *target)
{
    QWidget *window = target->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return false;
    }
    QStringList seen;
    for (int i = 0; i < 60; ++i) {
        QWidget *focus = window->focusWidget();
        if (focus == target)
            return true;
        seen.append(focus ? focus->objectName() + u'/' + QLatin1String(focus->metaObject()->className())
                          : u"-"_s);
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
    }
    qWarning("Tab never reached %s: %s", qPrintable(target->objectName()), qPrintable(seen.join(u' ')));
    return false;
}

} // namespace

class tst_keyboardFlow : public QObject
{
    Q_OBJECT
private slots:
    void addTickUploadByKeyboard();
};

void tst_keyboardFlow::addTickUploadByKeyboard()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    f.photo(u"shots/a.jpg"_s, 64, 48, 1);
    f.photo(u"shots/b.jpg"_s, 64, 48, 2);
    f.photo(u"shots/c.jpg"_s, 64, 48, 3);
    // The dialog opens at the folder used last.
    vlIniParser(vlIniParser::systemIniPath())
        .writeString(u"recent.directory"_s, u"dir"_s, f.dir().filePath(u"shots"_s));
    QVERIFY(f.openWindow());
    vlMainWnd *window = f.window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    bool picked = false;
    vlModalDriver driver;
    driver.whenModal([&](QWidget *dialog) {
        auto *list = dialog->findChild<vlFileList *>(u"fileList"_s);
        QTRY_COMPARE(list->count(), 3);
        QVERIFY(tabTo(list));
        QCOMPARE(list->currentRow(), 0);
        QTest::keyClick(list, Qt::Key_Space); // a.jpg
        // The icons stand in a row; the arrow moves once the listed rows are laid out.
        QTRY_VERIFY((QTest::keyClick(list, Qt::Key_Right), list->currentRow() == 2));
        QTest::keyClick(list, Qt::Key_Space); // c.jpg
        QCOMPARE(list->checkedCount(), 2);
        QWidget *select = dialog->findChild<QWidget *>(u"btnOk"_s);
        QVERIFY(tabTo(select));
        picked = true;
        QTest::keyClick(select, Qt::Key_Space);
    });
    QWidget *add = window->panel()->findChild<QWidget *>(u"btnSelectFile"_s);
    QVERIFY(tabTo(add));
    QTest::keyClick(add, Qt::Key_Space);
    QVERIFY(picked);
    QTRY_COMPARE(window->photoCount(), 2);

    bool closed = false;
    driver.whenModal(
        [&](QWidget *dialog) {
            QWidget *ok = dialog->findChild<QWidget *>(u"btnOK"_s);
            QVERIFY(tabTo(ok));
            closed = true;
            QTest::keyClick(ok, Qt::Key_Space);
        },
        30000);
    QWidget *upload = window->panel()->findChild<QWidget *>(u"btnUpload"_s);
    QVERIFY(tabTo(upload));
    QTest::keyClick(upload, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(closed && !window->isUploading(), 30000);
    QCOMPARE(f.sitePhotos().size(), 2);
}

QTEST_MAIN(tst_keyboardFlow)
#include "tst_keyboardFlow.moc"
