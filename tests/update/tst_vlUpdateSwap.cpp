#include "elements/vlAddElement.h"
#include "support/vlFtpStandIn.h"
#include "support/vlModalDriver.h"
#include "update/vlUpdateFetcher.h"
#include "update/vlUpdateSwap.h"
#include "vlUpdateFixture.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <csignal>

using namespace vlUpdateFixture;

namespace {

const QByteArray newA = bytes(2000, 'A');
const QByteArray newB = bytes(5000, 'B');
const QByteArray newC = bytes(300000, 'C');

// The server offers a.png, b.png and c.png; the folder holds older a.png and
// c.png (b.png is new to it) unless it is made fresh by the update.
bool serve(vlFtpStandIn &ftp)
{
    return ftp.addFile(QStringLiteral("update/element/a.png"), newA)
        && ftp.addFile(QStringLiteral("update/element/b.png"), newB)
        && ftp.addFile(QStringLiteral("update/element/c.png"), newC) && ftp.start() && ftp.writeSettings();
}

bool writeOld(const vlTestWorkDir &wd)
{
    return wd.writeFile(target + QStringLiteral("/a.png"), "old a")
        && wd.writeFile(target + QStringLiteral("/c.png"), "old c");
}

QString file(const QString &name)
{
    return target + QLatin1Char('/') + name;
}

QStringList typeNames(vlAddElement &lib)
{
    auto *box = lib.findChild<QComboBox *>(QStringLiteral("comboBox"));
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Putting the fetched files in place is all or nothing: a failed rename, a
// cancel and a crash in the middle never leave old and new files mixed.
class tst_vlUpdateSwap : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void failedRenameRestoresAll_data();
    void failedRenameRestoresAll();
    void blockedUndoFinishedAtNextStart();
    void cancelDuringSwapWaits();
    void crashRecovered_data();
    void crashRecovered();
    void forgedJournalTouchesNothing_data();
    void forgedJournalTouchesNothing();
};

void tst_vlUpdateSwap::cleanup()
{
    vlUpdateSwap::setStepHook({});
}

void tst_vlUpdateSwap::failedRenameRestoresAll_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inTheWay"); // a folder made there just before that rename
    QTest::addColumn<QString>("reason");
    // a.png is new by then, b.png had no old file; c.png is the last.
    QTest::newRow("placing b fails") << int(vlUpdateSwap::BeforePlace) << QStringLiteral("b.png")
                                     << QStringLiteral("b.png")
                                     << QStringLiteral("b.png could not be put in place");
    QTest::newRow("setting c aside fails")
        << int(vlUpdateSwap::BeforeAside) << QStringLiteral("c.png") << QStringLiteral("c.png.tmp")
        << QStringLiteral("c.png could not be set aside");
}

void tst_vlUpdateSwap::failedRenameRestoresAll()
{
    QFETCH(int, step);
    QFETCH(QString, name);
    QFETCH(QString, inTheWay);
    QFETCH(QString, reason);
    vlTestWorkDir wd;
    vlFtpStandIn ftp;
    QVERIFY2(serve(ftp), qPrintable(ftp.errorString()));
    QVERIFY(writeOld(wd));
    // Another program takes the name in the middle of the swap.
    const QString blocker = wd.filePath(file(inTheWay));
    vlUpdateSwap::setStepHook([=](vlUpdateSwap::Step s, const QString &n) {
        if (s == vlUpdateSwap::Step(step) && n == name)
            QDir().mkdir(blocker);
    });

    vlUpdate dlg(QStringLiteral("element"), target);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QTRY_COMPARE_WITH_TIMEOUT(status(dlg), failedText, waitMs);
    QVERIFY(QFileInfo(blocker).isDir());
    QVERIFY2(dlg.loggedLines().join(u'\n').contains(reason), qPrintable(dlg.loggedLines().join(u'\n')));
    QCOMPARE(wd.readFile(file(QStringLiteral("a.png"))), QByteArray("old a"));
    QCOMPARE(wd.readFile(file(QStringLiteral("c.png"))), QByteArray("old c"));
    QVERIFY(!QFileInfo(file(QStringLiteral("b.png"))).isFile());
    QCOMPARE(tree(wd).filter(target),
             (QStringList {file(QStringLiteral("a.png")), file(QStringLiteral("c.png"))}));
    clickCancel(dlg);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

// The old c.png is set aside and something takes its name: it cannot return
// yet, so it stays set aside under the journal, a second update leaves that
// journal alone, and the next start puts c.png back once the name is free.
void tst_vlUpdateSwap::blockedUndoFinishedAtNextStart()
{
    vlTestWorkDir wd;
    vlFtpStandIn ftp;
    QVERIFY2(serve(ftp), qPrintable(ftp.errorString()));
    QVERIFY(writeOld(wd));
    const QString blocker = wd.filePath(file(QStringLiteral("c.png")));
    vlUpdateSwap::setStepHook([=](vlUpdateSwap::Step s, const QString &n) {
        if (s == vlUpdateSwap::BeforePlace && n == QLatin1String("c.png"))
            QDir().mkdir(blocker);
    });
    {
        vlUpdate dlg(QStringLiteral("element"), target);
        dlg.open();
        QTRY_COMPARE_WITH_TIMEOUT(status(dlg), failedText, waitMs);
        const QString log = dlg.loggedLines().join(u'\n');
        QVERIFY2(log.contains(QStringLiteral("c.png could not be put in place"))
                     && log.contains(QStringLiteral("could not all be put back")),
                 qPrintable(log));
        clickCancel(dlg);
    }
    QCOMPARE(wd.readFile(file(QStringLiteral("a.png"))), QByteArray("old a"));
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("b.png"))));
    QCOMPARE(wd.readFile(file(QStringLiteral("c.png.tmp"))), QByteArray("old c"));
    QVERIFY(QFileInfo::exists(file(QStringLiteral(".velmora-update"))));

    const QByteArray journal = wd.readFile(file(QStringLiteral(".velmora-update")));

    // Update pressed again, the server gone: the journal is the only record
    // of where the old c.png is, so nothing may replace it; the user is told
    // what is in the way.
    ftp.stop();
    {
        vlUpdate dlg(QStringLiteral("element"), target);
        QString notice;
        vlModalDriver answers;
        answers.whenModal(
            [&notice](QWidget *box) {
                notice = box->findChild<QLabel *>(QStringLiteral("label"))->text();
                vlModalDriver::clickButton(box, QStringLiteral("btnOK"));
            },
            waitMs, &dlg);
        dlg.open();
        QTRY_COMPARE_WITH_TIMEOUT(status(dlg), failedText, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!notice.isEmpty(), waitMs);
        QVERIFY2(notice.contains(QFileInfo(blocker).absoluteFilePath())
                     && notice.contains(QStringLiteral("in the way")),
                 qPrintable(notice));
        clickCancel(dlg);
    }
    QCOMPARE(wd.readFile(file(QStringLiteral(".velmora-update"))), journal);
    QCOMPARE(wd.readFile(file(QStringLiteral("c.png.tmp"))), QByteArray("old c"));
    // A start while the name is still taken changes nothing.
    {
        vlAddElement library;
    }
    QCOMPARE(wd.readFile(file(QStringLiteral("c.png.tmp"))), QByteArray("old c"));
    QCOMPARE(wd.readFile(file(QStringLiteral(".velmora-update"))), journal);
    QVERIFY(QDir().rmdir(blocker));
    vlAddElement library;
    QCOMPARE(wd.readFile(file(QStringLiteral("c.png"))), QByteArray("old c"));
    QCOMPARE(tree(wd).filter(target),
             (QStringList {file(QStringLiteral("a.png")), file(QStringLiteral("c.png"))}));
}

void tst_vlUpdateSwap::cancelDuringSwapWaits()
{
    vlTestWorkDir wd;
    vlFtpStandIn ftp;
    QVERIFY2(serve(ftp), qPrintable(ftp.errorString()));
    QVERIFY(writeOld(wd));
    std::atomic<vlUpdateFetcher *> fetcher {nullptr};
    std::atomic<bool> reached {false};
    std::atomic<bool> sawCancel {false};
    vlUpdateSwap::setStepHook([&](vlUpdateSwap::Step s, const QString &n) {
        if (s != vlUpdateSwap::BeforePlace || n != QLatin1String("b.png"))
            return;
        reached = true;
        // Holds the swap, a.png already new, until the cancel has come.
        const QDeadlineTimer deadline(waitMs);
        while (!fetcher.load()->isCancelled() && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        sawCancel = fetcher.load()->isCancelled();
    });

    vlUpdate dlg(QStringLiteral("element"), target);
    fetcher = dlg.findChild<vlUpdateFetcher *>();
    QVERIFY(fetcher.load());
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QTRY_VERIFY_WITH_TIMEOUT(reached.load(), waitMs);
    clickCancel(dlg);
    QVERIFY(sawCancel.load());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QCOMPARE(dlg.outcome(), int(vlUpdateFetcher::Completed));
    QCOMPARE(status(dlg), QStringLiteral("Download Complete"));
    QCOMPARE(wd.readFile(file(QStringLiteral("a.png"))), newA);
    QCOMPARE(wd.readFile(file(QStringLiteral("b.png"))), newB);
    QCOMPARE(wd.readFile(file(QStringLiteral("c.png"))), newC);
    QVERIFY2(leftovers(wd).isEmpty(), qPrintable(leftovers(wd).join(u' ')));
}

void tst_vlUpdateSwap::crashRecovered_data()
{
    QTest::addColumn<QString>("step"); // "listing", "download": killed by the test while the server is silent
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("oldFiles");
    QTest::addColumn<bool>("byLibrary"); // the next start: the library opens, or the next update runs
    QTest::addColumn<bool>("expectNew");
    for (const bool library : {true, false}) {
        const char *next = library ? "library opens" : "next update";
        const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s, %s", what, next); };
        row("killed while listing into a new type")
            << QStringLiteral("listing") << QString() << false << library << false;
        row("killed mid-download into a new type")
            << QStringLiteral("download") << QString() << false << library << false;
        row("killed mid-download") << QStringLiteral("download") << QString() << true << library << false;
        row("killed before placing b")
            << QStringLiteral("place") << QStringLiteral("b.png") << true << library << false;
        // c.png is set aside and not yet replaced: the folder has no c.png at all.
        row("killed between setting c aside and placing it")
            << QStringLiteral("place") << QStringLiteral("c.png") << true << library << false;
        row("killed once all is in place")
            << QStringLiteral("commit") << QString() << true << library << true;
    }
}

// The program dies in the middle of an update; at the next start the folder is
// as before the update or as after it, never between, and holds no part.
void tst_vlUpdateSwap::crashRecovered()
{
    QFETCH(QString, step);
    QFETCH(QString, name);
    QFETCH(bool, oldFiles);
    QFETCH(bool, byLibrary);
    QFETCH(bool, expectNew);
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    const bool killedByTest = step == QLatin1String("listing") || step == QLatin1String("download");
    if (step == QLatin1String("listing"))
        o.extraArguments = QStringList {QStringLiteral("--stall-listing")};
    if (step == QLatin1String("download"))
        o.extraArguments = QStringList {QStringLiteral("--stall"), QStringLiteral("c.png")};
    vlFtpStandIn ftp(o);
    QVERIFY2(serve(ftp), qPrintable(ftp.errorString()));
    QVERIFY(QDir().mkpath(target));
    if (oldFiles)
        QVERIFY(writeOld(wd));
    QVERIFY(wd.writeFile(QStringLiteral("Elements/Hearts/h.png"), "another type"));

    QProcess child;
    child.setWorkingDirectory(wd.path());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args {QStringLiteral("element"), target};
    if (!killedByTest)
        args << step << name;
    child.start(qEnvironmentVariable("VELMORA_SWAPCHILD"), args);
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    if (step == QLatin1String("listing")) {
        // Connected and waiting for a listing that does not come.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file(QStringLiteral(".velmora-update"))), waitMs);
        ::kill(pid_t(child.processId()), SIGKILL);
    }
    if (step == QLatin1String("download")) {
        // Half of c.png has come and the server is silent.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file(QStringLiteral("c.png.newVersion"))).size() > 100000, waitMs);
        ::kill(pid_t(child.processId()), SIGKILL);
    }
    QVERIFY(child.waitForFinished(waitMs));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // What the crash left: the journal, and in the middle of a swap a mixed folder.
    QVERIFY(QFileInfo::exists(file(QStringLiteral(".velmora-update"))));
    if (step == QLatin1String("place"))
        QCOMPARE(wd.readFile(file(QStringLiteral("a.png"))), newA);
    if (name == QLatin1String("c.png"))
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("c.png"))));

    QStringList log;
    if (byLibrary) {
        vlAddElement library;
        QCOMPARE(typeNames(library).contains(QStringLiteral("2024-05-06")), oldFiles);
        QVERIFY(typeNames(library).contains(QStringLiteral("Hearts")));
    } else {
        // The next update recovers the folder before it asks the server anything.
        vlFtpStandIn::Options refusing;
        refusing.extraArguments = QStringList {QStringLiteral("--fail-login")};
        vlFtpStandIn next(refusing);
        QVERIFY2(next.start() && next.writeSettings(), qPrintable(next.errorString()));
        vlUpdate dlg(QStringLiteral("element"), target);
        dlg.open();
        QTRY_COMPARE_WITH_TIMEOUT(status(dlg), failedText, waitMs);
        log = dlg.loggedLines();
        QVERIFY2(log.join(u'\n').contains(QStringLiteral("an interrupted")), qPrintable(log.join(u'\n')));
        clickCancel(dlg);
    }

    QVERIFY2(leftovers(wd).isEmpty(), qPrintable(leftovers(wd).join(u' ')));
    QCOMPARE(wd.readFile(QStringLiteral("Elements/Hearts/h.png")), QByteArray("another type"));
    if (expectNew) {
        QCOMPARE(tree(wd).filter(target),
                 (QStringList {file(QStringLiteral("a.png")), file(QStringLiteral("b.png")),
                               file(QStringLiteral("c.png"))}));
        QCOMPARE(wd.readFile(file(QStringLiteral("a.png"))), newA);
        QCOMPARE(wd.readFile(file(QStringLiteral("b.png"))), newB);
        QCOMPARE(wd.readFile(file(QStringLiteral("c.png"))), newC);
    } else if (oldFiles) {
        QCOMPARE(tree(wd).filter(target),
                 (QStringList {file(QStringLiteral("a.png")), file(QStringLiteral("c.png"))}));
        QCOMPARE(wd.readFile(file(QStringLiteral("a.png"))), QByteArray("old a"));
        QCOMPARE(wd.readFile(file(QStringLiteral("c.png"))), QByteArray("old c"));
    } else {
        QVERIFY(tree(wd).filter(target).isEmpty());
        // The library removes the type the update had made and left empty.
        QCOMPARE(QFileInfo::exists(target), !byLibrary);
    }
}

void tst_vlUpdateSwap::forgedJournalTouchesNothing_data()
{
    QTest::addColumn<QByteArray>("journal");
    const QByteArray zeros(64, '0');
    // The hash of the folder's own c.png: a journal that names it with it,
    // whole, would remove it as a file the update placed.
    const QByteArray realC = QCryptographicHash::hash("old c", QCryptographicHash::Sha256).toHex();
    const auto journal = [](const char *stage, const QByteArray &count, const QByteArray &lines, bool ended) {
        return "velmora-update 2\n" + QByteArray(stage) + '\n' + count + " entries\n" + lines
            + (ended ? "end\n" : "");
    };
    QTest::newRow("not a journal") << QByteArray("hello\n");
    QTest::newRow("an older form") << QByteArray("velmora-update 1\nswapping\nnew c.png\n");
    QTest::newRow("unknown stage") << journal("halfway", "1", "old 5 " + realC + " a.png\n", true);
    QTest::newRow("cut within a line") << journal("swapping", "1", "new 5 " + realC + " c.p", false);
    QTest::newRow("cut at a line end") << journal("swapping", "1", "new 5 " + realC + " c.png\n", false);
    QTest::newRow("count does not match") << journal("swapping", "2", "new 5 " + realC + " c.png\n", true);
    QTest::newRow("no hash past fetching") << journal("swapping", "1", "new 5 - c.png\n", true);
    // Well formed, but c.png is the user's own, not the file the journal placed.
    QTest::newRow("planted new file, other hash")
        << journal("swapping", "1", "new 5 " + zeros + " c.png\n", true);
    QTest::newRow("planted new file, other size")
        << journal("swapping", "1", "new 6 " + realC + " c.png\n", true);
    QTest::newRow("planted finished swap") << journal("committed", "1", "old 5 " + zeros + " a.png\n", true);
    // Undone, it would remove ../victim.png as a new file without an old one.
    QTest::newRow("name leaving the folder")
        << journal("swapping", "1", "new 8 " + zeros + " ../victim.png\n", true);
    // Finished, it would remove ../victim.png.tmp as a set-aside old file.
    QTest::newRow("set-aside name leaving the folder")
        << journal("committed", "1", "old 8 " + zeros + " ../victim.png\n", true);
    QTest::newRow("absolute name") << journal("fetching", "1", "new 1 - /tmp/x.png\n", true);
    QTest::newRow("control character") << journal("committed", "1", "old 1 " + zeros + " a\rb.png\n", true);
}

// A journal the program did not write, or one cut short, is removed and
// nothing it names is touched; one that reads whole touches only the files
// it placed, by size and hash.
void tst_vlUpdateSwap::forgedJournalTouchesNothing()
{
    QFETCH(QByteArray, journal);
    vlTestWorkDir wd;
    QVERIFY(wd.writeFile(QStringLiteral("Elements/victim.png"), "precious"));
    QVERIFY(wd.writeFile(QStringLiteral("Elements/victim.png.tmp"), "precious too"));
    QVERIFY(writeOld(wd));
    QVERIFY(wd.writeFile(file(QStringLiteral("a.png.tmp")), "someone's"));
    QVERIFY(wd.writeFile(file(QStringLiteral(".velmora-update")), journal));
    const QRegularExpression notTheLog(QStringLiteral("^(?!error.txt$)"));
    QStringList expected = tree(wd).filter(notTheLog);
    expected.removeOne(file(QStringLiteral(".velmora-update")));

    vlAddElement library;
    QVERIFY(typeNames(library).contains(QStringLiteral("2024-05-06")));
    QCOMPARE(tree(wd).filter(notTheLog), expected);
    QCOMPARE(wd.readFile(QStringLiteral("Elements/victim.png")), QByteArray("precious"));
    QCOMPARE(wd.readFile(QStringLiteral("Elements/victim.png.tmp")), QByteArray("precious too"));
}

QTEST_MAIN(tst_vlUpdateSwap)
#include "tst_vlUpdateSwap.moc"
