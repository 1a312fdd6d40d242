// What a screen reader is told: every control of the main window and of each
// dialog, found by walking the accessibility tree, has a name and a
// description in the window's language; the selection dialog's photos are
// checkable rows that Space ticks; Escape cancels every dialog.
#include "editor/vlAddText.h"
#include "editor/vlCavas.h"
#include "editor/vlRazorDialog.h"
#include "elements/vlAddElement.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlSelectFiles.h"
#include "site/vlLogin.h"
#include "site/vlNewAlbums.h"
#include "ui/vlMainWnd.h"
#include "ui/vlProgram.h"
#include "update/vlUpdate.h"
#include "upload/vlUploadAgainBox.h"
#include "upload/vlUploadComplete.h"
#include "upload/vlUploadFailed.h"
#include "viewer/vlPhotoInfo.h"
#include "viewer/vlPlayer.h"
#include "vlFormChild.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"
#include "widgets/vlMessageBox.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These are the roles the walk treats as interactive controls, each needing a name and a
// description. Other roles, such as labels and panes, are only descended through.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// These are the item roles of list, tree and table views, which need a name but no description.
bool isRow(QAccessible::Role role)
{
    return role == QAccessible::ListItem || role == QAccessible::TreeItem || role == QAccessible::Cell;
}

// Identifies a fault: the role in hex, then the object's class and object name, or "row" for an
// item with no QObject of its own.
QString describe(QAccessibleInterface *a)
{
    QObject *o = a->object();
    return QString::number(a->role(), 16) + u' '
        + (o ? QString::fromLatin1(o->metaObject()->className()) + u'/' + o->objectName() : u"row"_s);
}

// Controls in sight without a name or a description, and (when `translated`)
// names still in English: whatever holds no Chinese letter. Rows show file
// and folder names; they need a name only.
void walk(QAccessibleInterface *a, bool translated, QStringList *faults)
{
    // An invisible node is skipped with its whole subtree, so hidden controls are never reported.
    if (!a || a->state().invisible)
        return;
    const QAccessible::Role role = a->role();
    QObject *o = a->object();
    // A combo box's or spin box's text field is read as part of its box.
    const bool part = o && o->parent()
        && (qobject_cast<QComboBox *>(o->parent()) || qobject_cast<QAbstractSpinBox *>(o->parent()));
    // Rows are checked even though they are not controls. The embedded text field of a combo box
    // or spin box is not checked on its own.
    if ((isControl(role) && !part) || isRow(role)) {
        // Qt names a combo box on Linux by its value (the screen reader takes
        // the label from the box's own name through a relation): its own name.
        const auto *w = qobject_cast<QWidget *>(o);
        const QString name
            = role == QAccessible::ComboBox && w ? w->accessibleName() : a->text(QAccessible::Name);
        // A name of "false" or "true" is treated like no name at all.
        if (name.isEmpty() || name == u"false"_s || name == u"true"_s)
            faults->append(u"no name: "_s + describe(a));
        // Only controls must have a description; a row passes with a name alone.
        if (isControl(role) && a->text(QAccessible::Description).isEmpty())
            faults->append(u"no description: "_s + describe(a) + u" ("_s + name + u')');
        // This is the CJK Unified Ideographs block, U+4E00 to U+9FFF. One such character anywhere
        // in the name is enough to pass. The expression is static, so it is compiled once.
        static const QRegularExpression chinese(u"[\\x{4e00}-\\x{9fff}]"_s);
        if (translated && isControl(role) && !name.contains(chinese))
            faults->append(u"not translated: "_s + describe(a) + u" ("_s + name + u')');
    }
    // At most 100 children of each node are visited, which bounds the walk over long lists and
    // tables.
    const int count = qMin(a->childCount(), 100);
    for (int i = 0; i < count; ++i)
        walk(a->child(i), translated, faults);
}

// Collects the faults of w and of all its visible accessible descendants.
QStringList faultsOf(QWidget *w, bool translated)
{
    QStringList faults;
    walk(QAccessible::queryAccessibleInterface(w), translated, &faults);
    return faults;
}

} // namespace

class tst_accessibility : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void pickedPhotosAreCheckableRowsSpaceTicks();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_accessibility::init()
{
    // Each test gets its own working folder, made current, and the window reads the system.ini and
    // photos written here from it.
    m_dir = std::make_unique<vlTestWorkDir>();
    QVERIFY(m_dir->writeFile(u"system.ini"_s, "[server]\nsiteHost=127.0.0.1:9\n"));
    QDir().mkpath(u"data"_s);
    QVERIFY(m_dir->writeFile(u"photos/one.jpg"_s, vlTestJpeg::jpeg(64, 48)));
}

void tst_accessibility::cleanup()
{
    // The window this pointed at was destroyed when the test function ended, so the global is
    // cleared before the next test.
    g_mainWnd = nullptr;
    m_dir.reset();
}

void tst_accessibility::everyControlIsNamed_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English") << false;
    QTest::newRow("Chinese") << true;
}

void tst_accessibility::everyControlIsNamed()
{
    QFETCH(bool, chinese);
    QTranslator translator, qtTranslator;
    // Only the Chinese row installs a translation, from the file that VELMORA_QM names. The
    // English row checks the untranslated texts.
    if (chinese) {
        QVERIFY(vlProgram::installTranslation(translator, qtTranslator, qEnvironmentVariable("VELMORA_QM")));
    }
    // This runs on every exit, a failed QVERIFY included, so the next row and the next test start
    // untranslated with the C locale.
    auto forget = qScopeGuard([&] {
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::removeTranslator(&qtTranslator);
        vlProgram::installTranslation(translator, qtTranslator, u"none"_s);
        QLocale::setDefault(QLocale::c());
    });

    auto window = std::make_unique<vlMainWnd>();
    g_mainWnd = window.get();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The window is walked twice, with an empty list here and again after a photo is added, so
    // controls that appear only with photos are covered.
    QStringList faults = faultsOf(window.get(), chinese);
    window->photoList()->addFiles({QFileInfo(m_dir->filePath(u"photos/one.jpg"_s))}, false);
    // The canvas and upload-again dialogs below need this node.
    vlFileNode *node = window->photoList()->node(0);
    QVERIFY(node);
    faults += faultsOf(window.get(), chinese);

    // Every dialog, shown over the window.
    const std::function<QWidget *()> dialogs[] = {
        [&]() -> QWidget * { return new vlSelectFiles(window.get()); },
        [&]() -> QWidget * { return new vlLogin(window.get()); },
        [&]() -> QWidget * { return new vlNewAlbums(u"http://127.0.0.1:9/"_s, 1, window.get()); },
        [&]() -> QWidget * { return new vlCavas(node, window.get()); },
        [&]() -> QWidget * { return new vlAddText(window.get()); },
        [&]() -> QWidget * { return new vlRazorDialog(400, 300, window.get()); },
        [&]() -> QWidget * { return new vlAddElement(window.get()); },
        [&]() -> QWidget * { return new vlUploadComplete(3, u"Trip"_s, window.get()); },
        [&]() -> QWidget * { return new vlUploadFailed(window.get()); },
        [&]() -> QWidget * { return new vlUploadAgainBox(node, window.get()); },
        [&]() -> QWidget * { return new vlPhotoInfo(window.get()); },
        [&]() -> QWidget * { return new vlPlayer(window.get(), window->photoList()->allNodes()); },
        [&]() -> QWidget * {
            return new vlUpdate(u"element"_s, m_dir->filePath(u"Elements"_s), window.get());
        },
        [&]() -> QWidget * {
            return new vlMessageBox(vlMessageBox::OK | vlMessageBox::Cancel, u"Tips"_s, u"?"_s, window.get());
        },
    };
    // The unique_ptr deletes each dialog before the next one is built, whether or not Escape
    // closed it.
    for (const auto &make : dialogs) {
        std::unique_ptr<QWidget> dialog(make());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        faults += faultsOf(dialog.get(), chinese);
        // Escape is Cancel in every dialog.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        // A dialog that hides on Escape passes; one still visible is recorded by its class name.
        if (dialog->isVisible())
            faults.append(u"Escape leaves open: "_s + QLatin1String(dialog->metaObject()->className()));
    }
    // Controls reached in both walks of the main window would otherwise be listed twice.
    faults.removeDuplicates();
    // All faults are gathered first and reported together in one failure message, one per line.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void tst_accessibility::pickedPhotosAreCheckableRowsSpaceTicks()
{
    vlSelectFiles dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Points the dialog at the photos folder written in init, which holds only one.jpg.
    dialog.slot_URLChanged(m_dir->filePath(u"photos"_s));
    auto *list = vlFormChild<vlFileList>(&dialog, "fileList");
    // The count is polled rather than checked once, since the list may fill after slot_URLChanged
    // returns.
    QTRY_COMPARE(list->count(), 1);

    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
    QVERIFY(view && view->tableInterface());
    // The row is reached through the table interface, as a screen reader would reach it. Its name
    // is the bare file name, not the path.
    QAccessibleInterface *row = view->tableInterface()->cellAt(0, 0);
    QVERIFY(row);
    QCOMPARE(row->text(QAccessible::Name), u"one.jpg"_s);
    QVERIFY(row->state().checkable);
    QVERIFY(!row->state().checked);

    // The list needs focus and a current row so that Space acts on row 0.
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->checkedCount(), 1);
    QVERIFY(view->tableInterface()->cellAt(0, 0)->state().checked);
    // A second Space unticks the row, so Space toggles.
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->checkedCount(), 0);
}

QTEST_MAIN(tst_accessibility)
#include "tst_accessibility.moc"
