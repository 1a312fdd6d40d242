#include "app/vlIniParser.h"
#include "support/vlFtpStandIn.h"
#include "update/vlCurlFtp.h"
#include "update/vlUpdateFetcher.h"
#include "vlUpdateFixture.h"
#include "widgets/vlTitleBar.h"

#include <QProgressBar>
#include <QSignalSpy>

#include <csignal>
#include <sys/resource.h>

using namespace vlUpdateFixture;

namespace {

// Lowers the largest file this process may write, as a full disk would stop it.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of killing
    // the test. Only the soft limit is lowered, and the old limits are kept for the destructor to
    // restore.
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old {};
};

} // namespace

// The update dialog against a real FTP server (the stand-in) on loopback.
class tst_vlUpdate : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void look();
    void placesEveryFile_data();
    void placesEveryFile();
    void hostileNamesStayInside();
    void failuresLeaveOldFiles_data();
    void failuresLeaveOldFiles();
    void refusedListings_data();
    void refusedListings();
    void emptyFolderWaitsForCancel();
    void gbkNameSavedReadable();
    void cancelMidFileLeavesNoPart();
    void closeAndEscapeCancel_data();
    void closeAndEscapeCancel();
};

// failuresLeaveOldFiles shortens the stall timeout to 1500 ms for one row; setting 60000 again
// after each test keeps that short value out of later tests.
void tst_vlUpdate::cleanup()
{
    vlCurlFtp::setStallTimeoutMs(60000);
}

// No server is needed here: checks the dialog's fixed size, its first status text, and a frameless
// window whose title bar shows only the close button.
void tst_vlUpdate::look()
{
    vlTestWorkDir wd;
    vlUpdate dlg(QStringLiteral("element"), target);
    QCOMPARE(dlg.size(), QSize(343, 127));
    QCOMPARE(status(dlg), QStringLiteral("Check download..."));
    auto *title = dlg.findChild<vlTitleBar *>(QStringLiteral("title"));
    QVERIFY(title->closeButton()->isVisibleTo(title));
    QVERIFY(!title->minButton()->isVisibleTo(title));
    QVERIFY(!title->maxButton()->isVisibleTo(title));
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
}

// The same files are fetched once through MLSD and once with --no-mlsd, the row named as the LIST
// fallback.
void tst_vlUpdate::placesEveryFile_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::newRow("machine listing") << QStringList();
    QTest::newRow("LIST fallback") << QStringList {QStringLiteral("--no-mlsd")};
}

void tst_vlUpdate::placesEveryFile()
{
    QFETCH(QStringList, switches);
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    o.extraArguments = switches;
    vlFtpStandIn ftp(o);
    const QByteArray a = bytes(70000, 'a'), b = bytes(150000, 'b'), c = bytes(3, 'c');
    QVERIFY(ftp.addFile(QStringLiteral("update/element/b.png"), b));
    QVERIFY(ftp.addFile(QStringLiteral("update/element/a.png"), a));
    // A name with a space and capitals must be saved exactly as it is listed.
    QVERIFY(ftp.addFile(QStringLiteral("update/element/C d.PNG"), c));
    // A file in a subfolder and one under another kind are on the server but must not reach the
    // target.
    QVERIFY(ftp.addFile(QStringLiteral("update/element/folder/inner.png"), c));
    QVERIFY(ftp.addFile(QStringLiteral("update/other/notme.png"), c));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    // The old a.png is there to be replaced; keep.png is not on the server and must survive the
    // update.
    QVERIFY(wd.writeFile(target + QStringLiteral("/a.png"), "old a"));
    QVERIFY(wd.writeFile(target + QStringLiteral("/keep.png"), "untouched"));

    vlUpdate dlg(QStringLiteral("element"), target);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // A full update closes the dialog by itself, as Accepted.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, waitMs);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));

    QCOMPARE(wd.readFile(target + QStringLiteral("/a.png")), a); // the old version replaced
    QCOMPARE(wd.readFile(target + QStringLiteral("/b.png")), b);
    QCOMPARE(wd.readFile(target + QStringLiteral("/C d.PNG")), c);
    QCOMPARE(wd.readFile(target + QStringLiteral("/keep.png")), QByteArray("untouched"));
    QVERIFY(!QFileInfo::exists(wd.filePath(target + QStringLiteral("/folder")))); // folders are not fetched
    QVERIFY2(leftovers(wd).isEmpty(), qPrintable(leftovers(wd).join(u' ')));
    // The total counts only the three fetched files: 70000 + 150000 + 3 = 220003 bytes.
    QCOMPARE(dlg.totalBytes(), qint64(a.size() + b.size() + c.size()));
    QCOMPARE(dlg.doneBytes(), dlg.totalBytes());
    auto *bar = dlg.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QCOMPARE(bar->value(), bar->maximum());
    // The bar counts KiB rounded up: (220003 + 1023) / 1024 = 215.
    QCOMPARE(bar->maximum(), int((dlg.totalBytes() + 1023) / 1024));
}

// Names given with --extra-entry appear only in the listing, so each must be skipped or refused.
// ok.png is also a real file and so is listed twice.
void tst_vlUpdate::hostileNamesStayInside()
{
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    for (const char *name :
         {"..%2Fx", "a%2Fb", "..", ".", "bad%01name", "..%2F..%2Fvelmora.newVersion", "ok.png",
          "evil.png.newVersion", "zero%00byte.png", "ok.png.tmp", ".velmora-update"})
        o.extraArguments << QStringLiteral("--extra-entry") << QString::fromLatin1(name);
    // A 300-byte name is past the 244 bytes a name may take.
    o.extraArguments << QStringLiteral("--extra-entry") << QString(300, u'x');
    vlFtpStandIn ftp(o);
    QVERIFY(ftp.addFile(QStringLiteral("update/element/ok.png"), "real"));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    QVERIFY(QDir().mkpath(target));

    vlUpdate dlg(QStringLiteral("element"), target);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // On a timeout the dialog's log lines are printed to show why.
    QTRY_VERIFY2_WITH_TIMEOUT(finished.size() == 1, qPrintable(dlg.loggedLines().join(u' ')), waitMs);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    // Only the one plain name was saved (once, from the first listing of it),
    // and nothing anywhere else.
    QCOMPARE(tree(wd).filter(QRegularExpression(QStringLiteral("^(?!error.txt$)"))),
             (QStringList {target + QStringLiteral("/ok.png"), QStringLiteral("system.ini")}));
    QCOMPARE(wd.readFile(target + QStringLiteral("/ok.png")), QByteArray("real"));
    const QString log = dlg.loggedLines().join(u'\n');
    QVERIFY2(log.contains(QStringLiteral("skipped listed name ..%2Fx")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("ok.png: listed twice")));
    QVERIFY(log.contains(QStringLiteral("skipped listed name zero%00byte.png: control character")));
    QVERIFY(log.contains(QStringLiteral("skipped listed name %1: too long").arg(QString(300, u'x'))));
    QVERIFY(log.contains(QStringLiteral("skipped listed name .velmora-update: reserved name")));
}

void tst_vlUpdate::failuresLeaveOldFiles_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<bool>("shortStall");
    QTest::addColumn<bool>("noTarget");
    QTest::addColumn<QString>("reason"); // in the error log, when given
    const QString element = QStringLiteral("element");
    QTest::newRow("login refused") << QStringList {QStringLiteral("--fail-login")} << element << false
                                   << false << false << QString();
    QTest::newRow("folder missing") << QStringList() << QStringLiteral("nothere") << false << false << false
                                    << QString();
    QTest::newRow("file vanished") << QStringList {QStringLiteral("--vanish"), QStringLiteral("b.png")}
                                   << element << false << false << false << QString();
    QTest::newRow("transfer dropped") << QStringList {QStringLiteral("--drop"), QStringLiteral("b.png")}
                                      << element << false << false << false << QString();
    // The stalled transfer fails once the stall timeout, shortened to 1500 ms for this row, runs
    // out.
    QTest::newRow("transfer stalls") << QStringList {QStringLiteral("--stall"), QStringLiteral("b.png")}
                                     << element << false << true << false << QString();
    // The 100000-byte file size cap stops the 300000-byte b.png.
    QTest::newRow("target full") << QStringList() << element << true << false << false << QString();
    // No file can be made: nothing would ever come.
    QTest::newRow("target folder missing")
        << QStringList() << element << false << false << true << QStringLiteral("cannot write");
    // The server reports success either way; the client stops writing at the
    // listed size and does not take a short file.
    QTest::newRow("sends more than listed")
        << QStringList {QStringLiteral("--longer"), QStringLiteral("b.png")} << element << false << false
        << false << QStringLiteral("b.png failed: the server sent more than the listed 300000 bytes");
    // Half of b.png comes and the server reports success, yet the short file is still not taken.
    QTest::newRow("sends less than listed")
        << QStringList {QStringLiteral("--shorter"), QStringLiteral("b.png")} << element << false << false
        << false << QStringLiteral("b.png: 150000 of 300000 bytes written");
}

void tst_vlUpdate::failuresLeaveOldFiles()
{
    QFETCH(QStringList, switches);
    QFETCH(QString, kind);
    QFETCH(bool, fullDisk);
    QFETCH(bool, shortStall);
    QFETCH(bool, noTarget);
    QFETCH(QString, reason);
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    o.extraArguments = switches;
    vlFtpStandIn ftp(o);
    QVERIFY(ftp.addFile(QStringLiteral("update/element/a.png"), bytes(1000, 'a')));
    QVERIFY(ftp.addFile(QStringLiteral("update/element/b.png"), bytes(300000, 'b')));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    // With noTarget the dialog writes to Elements/missing, which is never made. The old files
    // still sit in target and are checked there.
    const QString folder = noTarget ? QStringLiteral("Elements/missing") : target;
    QVERIFY(wd.writeFile(target + QStringLiteral("/a.png"), "old a"));
    QVERIFY(wd.writeFile(target + QStringLiteral("/b.png"), "old b"));
    if (shortStall)
        vlCurlFtp::setStallTimeoutMs(1500);
    // The cap lasts only until the failure is seen, so the file reads below and later tests are
    // not capped.
    std::unique_ptr<FileSizeLimit> limit;
    if (fullDisk)
        limit = std::make_unique<FileSizeLimit>(100000);

    vlUpdate dlg(kind, folder);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // The status turns to failedText while the dialog stays open.
    QTRY_COMPARE_WITH_TIMEOUT(status(dlg), failedText, waitMs);
    limit.reset();
    QCOMPARE(dlg.outcome(), int(vlUpdateFetcher::Failed));
    QVERIFY(finished.isEmpty()); // the failure waits for Cancel
    // Both old files are untouched and leftovers() finds nothing, whichever step failed.
    QCOMPARE(wd.readFile(target + QStringLiteral("/a.png")), QByteArray("old a"));
    QCOMPARE(wd.readFile(target + QStringLiteral("/b.png")), QByteArray("old b"));
    QVERIFY2(leftovers(wd).isEmpty(), qPrintable(leftovers(wd).join(u' ')));
    clickCancel(dlg);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    // The reason is logged, the password never.
    const QString log = dlg.loggedLines().join(u'\n');
    // The logged lines begin with "update" followed by the kind.
    QVERIFY2(log.startsWith(QStringLiteral("update ") + kind), qPrintable(log));
    QVERIFY2(log.contains(reason), qPrintable(log));
    QVERIFY(!log.contains(ftp.options().password));
}

void tst_vlUpdate::refusedListings_data()
{
    QTest::addColumn<QStringList>("entries"); // made-up entries "NAME=SIZE" beside a.png and b.png
    QTest::addColumn<QString>("maxBytes"); // updateMaxBytes in system.ini; none when empty
    QTest::addColumn<QString>("reason"); // empty: the listing is taken
    const QString max64 = QStringLiteral("9223372036854775807");
    // ab is the 301000 bytes of a.png and b.png together.
    const int ab = 1000 + 300000;
    // A limit equal to the listing's total is accepted.
    QTest::newRow("at the setting") << QStringList() << QString::number(ab) << QString();
    QTest::newRow("past the setting")
        << QStringList() << QString::number(ab - 1)
        << QStringLiteral("more than the %1 allowed (updateMaxBytes)").arg(ab - 1);
    // huge.png is 209715200 - 301000 + 1 bytes, so the sum is one byte over the 200 MiB default.
    QTest::newRow("past the 200 MiB default")
        << QStringList {QStringLiteral("huge.png=%1").arg(200 * 1024 * 1024 - ab + 1)} << QString()
        << QStringLiteral("more than the 209715200 allowed");
    // An updateMaxBytes that is not a plain number falls back to the 200 MiB default.
    QTest::newRow("unreadable setting: the default")
        << QStringList {QStringLiteral("huge.png=%1").arg(200 * 1024 * 1024 - ab + 1)}
        << QStringLiteral("200MB") << QStringLiteral("more than the 209715200 allowed");
    // 2^62 bytes with the limit at the largest qint64: only the free space can refuse it.
    QTest::newRow("past the free space") << QStringList {QStringLiteral("huge.png=4611686018427387904")}
                                         << max64 << QStringLiteral("free in the target folder");
    // Two sizes whose sum does not fit 64 bits: wrapped, it would pass every limit.
    QTest::newRow("sum past 64 bits")
        << QStringList {QStringLiteral("h1.png=") + max64, QStringLiteral("h2.png=") + max64} << max64
        << QStringLiteral("more than the %1 allowed").arg(max64);
}

// A listing that would not fit is refused before a byte is fetched.
void tst_vlUpdate::refusedListings()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, maxBytes);
    QFETCH(QString, reason);
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    for (const QString &e : std::as_const(entries))
        o.extraArguments << QStringLiteral("--extra-entry") << e;
    vlFtpStandIn ftp(o);
    QVERIFY(ftp.addFile(QStringLiteral("update/element/a.png"), bytes(1000, 'a')));
    QVERIFY(ftp.addFile(QStringLiteral("update/element/b.png"), bytes(300000, 'b')));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    if (!maxBytes.isEmpty())
        QVERIFY(vlIniParser(QStringLiteral("system.ini"))
                    .writeString(QStringLiteral("server"), QStringLiteral("updateMaxBytes"), maxBytes));
    QVERIFY(wd.writeFile(target + QStringLiteral("/a.png"), "old a"));

    vlUpdate dlg(QStringLiteral("element"), target);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // An accepted listing replaces a.png with the server's 1000 bytes.
    if (reason.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, waitMs);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        QCOMPARE(wd.readFile(target + QStringLiteral("/a.png")), bytes(1000, 'a'));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(status(dlg), failedText, waitMs);
    const QString log = dlg.loggedLines().join(u'\n');
    QVERIFY2(log.contains(reason), qPrintable(log));
    // Nothing was fetched and nothing new was made in the target: only the old a.png is left, with
    // its old content.
    QCOMPARE(dlg.doneBytes(), 0);
    QCOMPARE(tree(wd).filter(target), QStringList {target + QStringLiteral("/a.png")});
    QCOMPARE(wd.readFile(target + QStringLiteral("/a.png")), QByteArray("old a"));
    clickCancel(dlg);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

// The element folder holds only a subfolder, so there is nothing to fetch. The outcome is
// NothingToDownload, the dialog waits for Cancel and the target stays empty.
void tst_vlUpdate::emptyFolderWaitsForCancel()
{
    vlTestWorkDir wd;
    vlFtpStandIn ftp;
    QVERIFY(QDir().mkpath(ftp.root() + QStringLiteral("/update/element/only-a-folder")));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    QVERIFY(QDir().mkpath(target));

    vlUpdate dlg(QStringLiteral("element"), target);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QTRY_COMPARE_WITH_TIMEOUT(status(dlg), QStringLiteral("No files to download.Click cancel to continue!"),
                              waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(dlg.outcome(), int(vlUpdateFetcher::NothingToDownload), waitMs);
    QVERIFY(finished.isEmpty()); // the fetch is over and the dialog stays open
    clickCancel(dlg);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(QDir(target).isEmpty());
}

void tst_vlUpdate::gbkNameSavedReadable()
{
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    o.extraArguments = QStringList {QStringLiteral("--name-encoding"), QStringLiteral("gbk")};
    vlFtpStandIn ftp(o);
    const QString name = QStringLiteral(u"贴纸.png");
    QVERIFY(ftp.addFile(QStringLiteral("update/element/") + name, "sticker"));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    QVERIFY(QDir().mkpath(target));

    vlUpdate dlg(QStringLiteral("element"), target);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, waitMs);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QCOMPARE(wd.readFile(target + QLatin1Char('/') + name), QByteArray("sticker"));
}

void tst_vlUpdate::cancelMidFileLeavesNoPart()
{
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    o.extraArguments = QStringList {QStringLiteral("--stall"), QStringLiteral("big.png")};
    vlFtpStandIn ftp(o);
    QVERIFY(ftp.addFile(QStringLiteral("update/element/big.png"), bytes(400000, 'g')));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    QVERIFY(wd.writeFile(target + QStringLiteral("/big.png"), "old"));

    vlUpdate dlg(QStringLiteral("element"), target);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // Half the file has come and the server has stopped sending.
    QTRY_VERIFY_WITH_TIMEOUT(dlg.doneBytes() >= 100000, waitMs);
    // Exactly one part file exists while the transfer is still open.
    QCOMPARE(parts(wd).size(), 1);
    clickCancel(dlg);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY2(leftovers(wd).isEmpty(), qPrintable(leftovers(wd).join(u' ')));
    QCOMPARE(wd.readFile(target + QStringLiteral("/big.png")), QByteArray("old"));
}

void tst_vlUpdate::closeAndEscapeCancel_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("title close") << false;
    QTest::newRow("Escape") << true;
}

// Escape and the title bar's close button each cancel a running transfer. finished is checked at
// once, without waiting, and no part file may be left.
void tst_vlUpdate::closeAndEscapeCancel()
{
    QFETCH(bool, escape);
    vlTestWorkDir wd;
    vlFtpStandIn::Options o;
    o.extraArguments = QStringList {QStringLiteral("--stall"), QStringLiteral("big.png")};
    vlFtpStandIn ftp(o);
    QVERIFY(ftp.addFile(QStringLiteral("update/element/big.png"), bytes(400000, 'g')));
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
    QVERIFY(ftp.writeSettings());
    QVERIFY(QDir().mkpath(target));

    vlUpdate dlg(QStringLiteral("element"), target);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // Some bytes must have come first, so the cancel hits a transfer in progress.
    QTRY_VERIFY_WITH_TIMEOUT(dlg.doneBytes() > 0, waitMs);
    if (escape) {
        QTest::keyClick(&dlg, Qt::Key_Escape);
    } else {
        auto *title = dlg.findChild<vlTitleBar *>(QStringLiteral("title"));
        QTest::mouseClick(title->closeButton(), Qt::LeftButton);
    }
    // The cancel has taken effect before the click returns: finished was emitted once, as
    // Rejected.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY2(leftovers(wd).isEmpty(), qPrintable(leftovers(wd).join(u' ')));
}

QTEST_MAIN(tst_vlUpdate)
#include "tst_vlUpdate.moc"
