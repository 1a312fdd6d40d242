#include "site/vlLogin.h"
#include "support/vlModalDriver.h"
#include "support/vlTestWorkDir.h"
#include "vlSiteTestKit.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The site test kit's watchdog closes every modal widget left open. The first
// case fails on purpose while the login dialog's message box is open over the
// dialog; the case after it must run and pass. Registered with CTest as
// expected to fail (tests/harness/CMakeLists.txt).
class tst_harnessLoginWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void failsWithMessageBoxOpen();
    void nextLoginTestRuns();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_harnessLoginWatchdog::failsWithMessageBoxOpen()
{
    vlLogin dialog;
    vlModalDriver answers;
    const int result = vlSiteTestKit::runModal(
        dialog,
        [&] {
            // Login with an empty form opens a message box over the dialog;
            // its answer fails before pressing anything.
            answers.whenModal([](QWidget *) { QFAIL("deliberate failure with a message box open"); }, 10000,
                              &dialog);
            vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
        },
        500);
    QCOMPARE(result, int(QDialog::Rejected));
}

void tst_harnessLoginWatchdog::nextLoginTestRuns()
{
    vlLogin dialog;
    QString shown;
    vlModalDriver answers;
    const int result = vlSiteTestKit::runModal(dialog, [&] {
        answers.whenModal(
            [&](QWidget *box) {
                shown = box->findChild<QLabel *>(u"label"_s)->text();
                vlModalDriver::clickButton(box, u"btnOK"_s);
            },
            10000, &dialog);
        vlModalDriver::clickButton(&dialog, u"btnLogin"_s);
        vlModalDriver::clickButton(&dialog, u"btnCancel"_s);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(shown, u"Please enter you Email!"_s);
}

QTEST_MAIN(tst_harnessLoginWatchdog)
#include "tst_harnessLoginWatchdog.moc"
