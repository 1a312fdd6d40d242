// "Open with": the files a start names go into the list as a drop's do, and a
// second start for the same working folder hands its files to the running copy
// and leaves with 0.
#include "app/vlHandOver.h"
#include "ui/vlMainWnd.h"
#include "ui/vlOpenedFiles.h"
#include "vlModalDriver.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"
#include "widgets/vlMessageBox.h"

#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_openWith : public QObject
{
    Q_OBJECT
private slots:
    void fileArguments_data();
    void fileArguments();
    void secondStartHandsItsFilesOver();
    void filesWaitWhileARunOrADialogBlocks();
};

// Each row pairs a command line, without the program name, with the names fileArguments must keep.
// --workdir takes its value in either form, and Qt's own switches, such as -platform with its
// value and -reverse, are dropped.
void tst_openWith::fileArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    // Names pass through unchanged: spaces, non-ASCII letters, relative and absolute paths alike.
    QTest::newRow("files") << QStringList {u"a b.jpg"_s, u"/x/ü.png"_s}
                           << QStringList {u"a b.jpg"_s, u"/x/ü.png"_s};
    QTest::newRow("workdir") << QStringList {u"--workdir"_s, u"w"_s, u"p.jpg"_s} << QStringList {u"p.jpg"_s};
    QTest::newRow("workdir=") << QStringList {u"--workdir=w"_s, u"p.jpg"_s} << QStringList {u"p.jpg"_s};
    QTest::newRow("qt switches") << QStringList {u"-platform"_s, u"wayland"_s, u"-reverse"_s, u"p.jpg"_s}
                                 << QStringList {u"p.jpg"_s};
    QTest::newRow("nothing") << QStringList {} << QStringList {};
}

void tst_openWith::fileArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QCOMPARE(vlHandOver::fileArguments(arguments), files);
}

void tst_openWith::secondStartHandsItsFilesOver()
{
    vlTestWorkDir dir;
    const QString spaced = u"photo one.jpg"_s;
    const QString foreign = u"фото ü 照片.jpg"_s;
    QVERIFY(dir.writeFile(spaced, vlTestJpeg::jpeg(64, 48, 90, 1)));
    QVERIFY(dir.writeFile(foreign, vlTestJpeg::jpeg(64, 48, 90, 2)));
    // notes.txt and dscf0001.raf are the files the running copy should not take; the last check
    // expects both of them in one dialog line.
    QVERIFY(dir.writeFile(u"notes.txt"_s, "not a photo"));
    QVERIFY(dir.writeFile(u"dscf0001.raf"_s, "FUJIFILMCCD-RAW 0201"));

    // Private runtime and home folders, no session bus address and no activation token, so the two
    // starts can find only each other.
    QTemporaryDir runtime, home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    env.remove(u"XDG_ACTIVATION_TOKEN"_s);
    // VELMORA_OPENPROBE names the openprobe program, which reports the list, the token and dialogs
    // on stdout.
    const QString probe = qEnvironmentVariable("VELMORA_OPENPROBE");

    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(dir.path());
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray out;
    // Output is gathered as it arrives, since the first copy keeps running through the whole test.
    connect(&first, &QProcess::readyReadStandardOutput, &first,
            [&] { out += first.readAllStandardOutput(); });
    first.start(probe, {spaced});
    // Kills the first copy if a check fails before the orderly terminate at the end.
    auto stop = qScopeGuard([&] {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(10000);
        }
    });
    const QString firstList = u"list: "_s + dir.filePath(spaced);
    // The first copy is ready once its list shows the one file, which was given as a relative name
    // and is reported as an absolute path.
    QTRY_VERIFY2_WITH_TIMEOUT(QString::fromUtf8(out).contains(firstList), out.constData(), 20000);

    // The second start: from another folder, by absolute and relative names.
    QProcess second;
    // Only the second start carries a token; the expected lines check that the running copy then
    // holds it.
    env.insert(u"XDG_ACTIVATION_TOKEN"_s, u"token-of-the-second-start"_s);
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(dir.path());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The second start mixes an absolute path with relative names, all of them resolved against
    // the same working folder.
    second.start(probe, {dir.filePath(foreign), u"notes.txt"_s, u"dscf0001.raf"_s});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The second copy must exit with 0 without ever printing "started", that is, without opening
    // its own window.
    QVERIFY2(!second.readAllStandardOutput().contains("started"), "the second start opened a window");

    // The dialog line is awaited before the lines are compared, since it is expected to come last.
    QTRY_VERIFY2_WITH_TIMEOUT(QString::fromUtf8(out).contains(u"dialog: "_s), out.constData(), 20000);
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    // The first "token: " has nothing after it because the first copy started with no token; after
    // the hand-over the list holds both photos.
    const QStringList expected {
        u"started"_s,
        firstList,
        u"token: "_s,
        firstList + u"|"_s + dir.filePath(foreign),
        u"token: token-of-the-second-start"_s,
    };
    QCOMPARE(lines.mid(0, expected.size()), expected);
    // One message names both files not taken.
    QCOMPARE(lines.size(), expected.size() + 1);
    QVERIFY2(lines.last().contains(u"|notes.txt|dscf0001.raf"_s), qPrintable(lines.last()));

    // The first copy must also exit normally with code 0 when terminated.
    first.terminate();
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
}

// Files that come while a run goes or a dialog is open wait for its end, then
// go in as a drop's would.
void tst_openWith::filesWaitWhileARunOrADialogBlocks()
{
    vlTestWorkDir dir;
    QVERIFY(dir.writeFile(u"system.ini"_s, "[server]\nsiteHost=127.0.0.1:9\n"));
    QDir().mkpath(u"data"_s);
    QVERIFY(dir.writeFile(u"a b.jpg"_s, vlTestJpeg::jpeg(64, 48, 90, 1)));
    QVERIFY(dir.writeFile(u"ü.jpg"_s, vlTestJpeg::jpeg(64, 48, 90, 2)));
    vlMainWnd window;
    g_mainWnd = &window;
    auto forget = qScopeGuard([] { g_mainWnd = nullptr; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    vlOpenedFiles opened(&window);

    // While an upload runs, an opened file is held back: the count stays 0 until uploading ends,
    // then the file goes in.
    window.setUploading(true);
    opened.open({dir.filePath(u"a b.jpg"_s)});
    QVERIFY(opened.isWaiting());
    QCOMPARE(window.photoCount(), 0);
    window.setUploading(false);
    QTRY_COMPARE(window.photoCount(), 1);

    bool added = true, waiting = false;
    vlModalDriver driver;
    // The callback runs while the message box is modal, inside tell's event loop. It opens a file
    // there, records whether it was added or is waiting, and rejects the box so tell returns.
    driver.whenModal([&](QWidget *modal) {
        opened.open({dir.filePath(u"ü.jpg"_s)});
        added = window.photoCount() == 2;
        waiting = opened.isWaiting();
        static_cast<QDialog *>(modal)->reject();
    });
    vlMessageBox::tell(&window, u"a question"_s);
    // Inside the dialog the file was only waiting; it goes in once tell has returned.
    QVERIFY(!added && waiting);
    QTRY_COMPARE(window.photoCount(), 2);
    QVERIFY(!opened.isWaiting());
}

QTEST_MAIN(tst_openWith)
#include "tst_openWith.moc"
