#include "photos/vlFileList.h"
#include "ui/vlMainWnd.h"
#include "vlUploadFixture.h"
#include "widgets/vlMessageBox.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The upload fixture's answers belong to the fixture. The first case fails on
// purpose while its answers are still queued; the cases after it must run and
// pass, untouched by those answers. Registered with CTest as expected to fail
// (tests/harness/CMakeLists.txt).
class tst_harnessUploadAnswers : public QObject
{
    Q_OBJECT
private slots:
    void failsWithAnswersQueued();
    void laterDialogGetsNoLeftoverAnswer();
    void nextRunGetsItsOwnAnswers();
    void unansweredDialogIsClosed();
};

void tst_harnessUploadAnswers::failsWithAnswersQueued()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);
    // Two answers for a run that shows one dialog at most, and the test ends
    // before the run does.
    f.upload({u"btnOK"_s, u"btnOK"_s});
    QFAIL("deliberate failure with the fixture's answers still queued");
}

void tst_harnessUploadAnswers::laterDialogGetsNoLeftoverAnswer()
{
    // A leftover "btnOK" would accept this box at once; nothing here answers it
    // before the timer rejects it.
    vlMessageBox box(8, u"Tips"_s, u"Nobody answers this"_s);
    QTimer::singleShot(500, &box, &QDialog::reject);
    QCOMPARE(box.exec(), 0);
    QCOMPARE(box.result(), int(QDialog::Rejected));
}

void tst_harnessUploadAnswers::nextRunGetsItsOwnAnswers()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);
    f.upload({u"btnClose"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadCompleteClass"_s}));
    QCOMPARE(f.sitePhotos().size(), 1);
}

// A dialog the test has no answer for is closed and reported instead of
// holding the program in its exec().
void tst_harnessUploadAnswers::unansweredDialogIsClosed()
{
    vlUploadFixture f;
    QVERIFY(f.start());
    f.window()->photoList()->addFiles({QFileInfo(f.photo(u"one.jpg"_s))}, false);
    f.upload({});
    QVERIFY(!f.waitForRunEnd(60000));
    QCOMPARE(f.dialogsShown, QStringList({u"vlUploadCompleteClass (unanswered)"_s}));
    QCOMPARE(f.sitePhotos().size(), 1);
}

QTEST_MAIN(tst_harnessUploadAnswers)
#include "tst_harnessUploadAnswers.moc"
