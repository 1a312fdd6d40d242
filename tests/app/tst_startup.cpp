/*
 * Checks what the program does at startup. It deletes JPEG files from the TempImages folder,
 * finishes a pending self-update swap through vlSelfUpdate::finishPendingSwap and its Outcome
 * flags, and keeps a single running copy through the lock file "tavrel" in XDG_RUNTIME_DIR. The
 * in-process tests run inside a vlTestWorkDir, so relative paths and QDir::current() point at a
 * fresh folder. The process tests start the executable named by VELMORA_EXE through startProgram.
 * Copies that share one runtime folder compete for the same lock, and each copy's own working
 * folder shows what it created.
 */
#include "app/vlSelfUpdate.h"
#include "app/vlTempImages.h"
#include "vlTestWorkDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class tst_startup : public QObject
{
    Q_OBJECT
private slots:
    void tempImagesCleanUp();
    void tempImagesFolderIsCreated();
    void noPendingUpdateTouchesNothing();
    void pendingUpdateReplacesExecutable_data();
    void pendingUpdateReplacesExecutable();
    void failedDeleteKeepsPendingFile();
    void secondCopyExitsAtOnce();
    void terminateWhileStartingClosesOrderly();
    void lockOfACrashedCopyDoesNotBlock();

private:
    QProcess *startProgram(const QString &workDir, const QString &runtimeDir);
};

void tst_startup::tempImagesCleanUp()
{
    vlTestWorkDir dir;
    // Files to be deleted: every .jpg or .jpeg directly in TempImages, whatever the case of the
    // extension.
    const QStringList gone = {QStringLiteral("TempImages/a.jpg"), QStringLiteral("TempImages/B.JPG"),
                              QStringLiteral("TempImages/c.jpeg"), QStringLiteral("TempImages/d.JpEg")};
    // Files to be kept: another extension, a subfolder, a name that only contains ".jpg", and a
    // JPEG outside TempImages.
    const QStringList kept = {QStringLiteral("TempImages/e.png"), QStringLiteral("TempImages/sub/f.jpg"),
                              QStringLiteral("TempImages/g.jpg.txt"), QStringLiteral("h.jpg")};
    for (const QString &f : gone + kept)
        QVERIFY(dir.writeFile(f, "x"));
    // cleanUp returns how many files it deleted, here 4.
    QCOMPARE(vlTempImages::cleanUp(), int(gone.size()));
    for (const QString &f : gone)
        QVERIFY2(!QFile::exists(f), qPrintable(f));
    for (const QString &f : kept)
        QVERIFY2(QFile::exists(f), qPrintable(f));
}

void tst_startup::tempImagesFolderIsCreated()
{
    vlTestWorkDir dir;
    // With no TempImages folder there is nothing to delete, so it returns 0, but the folder is
    // still created.
    QCOMPARE(vlTempImages::cleanUp(), 0);
    QVERIFY(QDir(QStringLiteral("TempImages")).exists());
}

void tst_startup::noPendingUpdateTouchesNothing()
{
    vlTestWorkDir dir;
    QVERIFY(dir.writeFile(QStringLiteral("velmora"), "old"));
    // A stray .tmp file is not touched while there is no .newVersion file.
    QVERIFY(dir.writeFile(QStringLiteral("velmora.tmp"), "older"));
    const vlSelfUpdate::Outcome o = vlSelfUpdate::finishPendingSwap(QDir::current());
    // No .newVersion file means no pending swap, so all three flags stay false.
    QVERIFY(!o.pending && !o.renamed && !o.deleteFailed);
    QCOMPARE(dir.readFile(QStringLiteral("velmora")), QByteArray("old"));
    QCOMPARE(dir.readFile(QStringLiteral("velmora.tmp")), QByteArray("older"));
}

void tst_startup::pendingUpdateReplacesExecutable_data()
{
    QTest::addColumn<bool>("withOld");
    QTest::newRow("old executable present") << true;
    QTest::newRow("no old executable") << false;
}

void tst_startup::pendingUpdateReplacesExecutable()
{
    QFETCH(bool, withOld);
    vlTestWorkDir dir;
    if (withOld)
        QVERIFY(dir.writeFile(QStringLiteral("velmora"), "old"));
    // The old .tmp file is expected to be gone after a successful swap.
    QVERIFY(dir.writeFile(QStringLiteral("velmora.tmp"), "older"));
    QVERIFY(dir.writeFile(QStringLiteral("velmora.newVersion"), "new"));
    const vlSelfUpdate::Outcome o = vlSelfUpdate::finishPendingSwap(QDir::current());
    QVERIFY(o.pending);
    QVERIFY(o.renamed);
    QVERIFY(!o.deleteFailed);
    QCOMPARE(dir.readFile(QStringLiteral("velmora")), QByteArray("new"));
    QVERIFY(!QFile::exists(QStringLiteral("velmora.tmp")));
    QVERIFY(!QFile::exists(QStringLiteral("velmora.newVersion")));
    // The new executable must keep the executable permission, or the next start would fail.
    QVERIFY(QFileInfo(QStringLiteral("velmora")).isExecutable());
}

void tst_startup::failedDeleteKeepsPendingFile()
{
    vlTestWorkDir dir;
    // A folder named like the executable cannot be removed by a file delete.
    QVERIFY(QDir().mkpath(QStringLiteral("velmora/inside")));
    QVERIFY(dir.writeFile(QStringLiteral("velmora.newVersion"), "new"));
    const vlSelfUpdate::Outcome o = vlSelfUpdate::finishPendingSwap(QDir::current());
    QVERIFY(o.pending);
    // The swap is attempted but stops at the delete, so no rename happens and the new version
    // stays in place for a later try.
    QVERIFY(o.deleteFailed);
    QVERIFY(!o.renamed);
    QCOMPARE(dir.readFile(QStringLiteral("velmora.newVersion")), QByteArray("new"));
}

QProcess *tst_startup::startProgram(const QString &workDir, const QString &runtimeDir)
{
    // The process has the test object as its parent, so Qt deletes it together with the test
    // object.
    auto *p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The lock file is created in this folder: a test that wants two copies to compete passes them
    // the same folder.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // The offscreen platform lets the GUI program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(workDir);
    // The program's stderr shows in the test output, while stdout stays in the unread channel.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(qEnvironmentVariable("VELMORA_EXE"), {});
    return p;
}

void tst_startup::secondCopyExitsAtOnce()
{
    QTemporaryDir runtime, first, second;
    QProcess *a = startProgram(first.path(), runtime.path());
    QVERIFY(a->waitForStarted());
    // The first copy has made its folders once it holds the lock and runs.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(QStringLiteral("tavrel"))), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QDir(first.filePath(QStringLiteral("data"))).exists(), 20000);
    QVERIFY(QFile::exists(first.filePath(QStringLiteral("error.txt"))));
    QVERIFY(QDir(first.filePath(QStringLiteral("TempImages"))).exists());

    QProcess *b = startProgram(second.path(), runtime.path());
    // The second copy finds the lock taken and is expected to exit quickly with code 0.
    QVERIFY(b->waitForFinished(20000));
    QCOMPARE(b->exitStatus(), QProcess::NormalExit);
    QCOMPARE(b->exitCode(), 0);
    // Its working folder stays empty: it exits before creating data, error.txt or TempImages.
    QVERIFY(QDir(second.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QCOMPARE(a->state(), QProcess::Running);

    // A terminate request closes the first copy the orderly way.
    QSignalSpy finished(a, &QProcess::finished);
    ::kill(pid_t(a->processId()), SIGTERM);
    // The state check covers a process that already finished before the spy could see the signal.
    QVERIFY(finished.wait(20000) || a->state() == QProcess::NotRunning);
    QCOMPARE(a->exitStatus(), QProcess::NormalExit);
    QCOMPARE(a->exitCode(), 0);
    // ... and keeps the upload history.
    QVERIFY(QFile::exists(first.filePath(QStringLiteral("data/log.dat"))));
}

// A terminate request that comes while the program is still starting (here as
// soon as it holds its lock, before the application object exists) waits for
// the handler and closes the window the orderly way.
void tst_startup::terminateWhileStartingClosesOrderly()
{
    QTemporaryDir runtime, work;
    QProcess *p = startProgram(work.path(), runtime.path());
    QVERIFY(p->waitForStarted());
    // Watched without sleeping, so the request lands within a moment of the lock.
    const QString lock = runtime.filePath(QStringLiteral("tavrel"));
    QElapsedTimer waited;
    waited.start();
    // A busy loop without the event loop, so SIGTERM is sent as soon as possible after the lock
    // file appears, while startup is still running.
    while (!QFile::exists(lock) && waited.elapsed() < 20000) { }
    QVERIFY(QFile::exists(lock));
    ::kill(pid_t(p->processId()), SIGTERM);
    QVERIFY(p->waitForFinished(20000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(QFile::exists(work.filePath(QStringLiteral("data/log.dat"))));
}

void tst_startup::lockOfACrashedCopyDoesNotBlock()
{
    QTemporaryDir runtime, first, second;
    QProcess *a = startProgram(first.path(), runtime.path());
    QTRY_VERIFY_WITH_TIMEOUT(QDir(first.filePath(QStringLiteral("data"))).exists(), 20000);
    a->kill();
    QVERIFY(a->waitForFinished(20000));
    QVERIFY(QFile::exists(runtime.filePath(QStringLiteral("tavrel"))));

    QProcess *b = startProgram(second.path(), runtime.path());
    // The stale lock file of a dead copy must not stop a new copy from starting and setting up.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(second.filePath(QStringLiteral("data"))).exists(), 20000);
    QCOMPARE(b->state(), QProcess::Running);
    b->terminate();
    QVERIFY(b->waitForFinished(20000));
}

QTEST_GUILESS_MAIN(tst_startup)
#include "tst_startup.moc"
