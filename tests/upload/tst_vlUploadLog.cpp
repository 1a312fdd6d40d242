/*
 * Checks two small file formats kept in the work folder. vlUploadLog reads and writes data/log.dat
 * as lines of five "||"-separated fields: ok flag, user, path, album and date. vlDeferredList
 * keeps one photo path per line in data/nextload.dat. Each test fills a vlTestWorkDir, loads or
 * appends, then saves and reloads to compare records, uploadedPaths() and the bytes on disk. A
 * line ends at a line feed, and one CR just before it is taken off. A field holding a line feed is
 * left out on save. One test runs the external writer named by VELMORA_LOGWRITER and kills it
 * while it saves.
 */
#include "upload/vlDeferredList.h"
#include "upload/vlUploadLog.h"
#include "vlTestWorkDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

class tst_vlUploadLog : public QObject
{
    Q_OBJECT
private slots:
    void linesOfFourFiveAndSixPieces();
    void keepsTheNewest5000();
    void saveWritesRecordsInOrder();
    void missingFileReadsEmpty();
    void fieldsWithLineBreaksAreNotWritten();
    void carriageReturnsInsideLinesAreKept();
    void killDuringSaveLeavesOldLogIntact();
    void deferredListSkipsMissingFilesAndStays();
    void deferredListSave();
    void deferredListKeepsCarriageReturns();
};

// Only lines that split into exactly five pieces are kept, so the four-piece and six-piece lines
// are dropped. The last line splits into "1", "", path, "", "" and is kept, so three records
// remain.
void tst_vlUploadLog::linesOfFourFiveAndSixPieces()
{
    vlTestWorkDir dir;
    QVERIFY(dir.writeFile(QStringLiteral("data/log.dat"),
                          "1||a@b.c||/p/one.jpg||Trip||2012.05.02\n"
                          "0||a@b.c||/p/two.jpg||Trip||2012.05.02\n"
                          "1||a@b.c||/p/four.jpg||Trip\n"
                          "1||a@b.c||/p/six.jpg||Trip||2012.05.02||x\n"
                          "1||||/p/empty-user.jpg||||\n"));
    vlUploadLog log;
    QVERIFY(log.load());
    QCOMPARE(log.records().size(), 3);
    // uploadedPaths() holds only paths whose flag is 1, so two.jpg, with flag 0, is not in it.
    QCOMPARE(log.uploadedPaths(),
             QSet<QString>({QStringLiteral("/p/one.jpg"), QStringLiteral("/p/empty-user.jpg")}));
    QCOMPARE(log.records().at(1).ok, false);
    QCOMPARE(log.records().at(1).path, QStringLiteral("/p/two.jpg"));
    QCOMPARE(log.records().at(0).album, QStringLiteral("Trip"));
    QCOMPARE(log.records().at(0).date, QStringLiteral("2012.05.02"));
    // Saving writes back only the kept records, so the dropped lines vanish from the file.
    QVERIFY(log.save());
    const QByteArray saved = dir.readFile(QStringLiteral("data/log.dat"));
    QVERIFY(!saved.contains("four.jpg"));
    QVERIFY(!saved.contains("six.jpg"));
}

void tst_vlUploadLog::keepsTheNewest5000()
{
    vlTestWorkDir dir;
    QByteArray text;
    for (int i = 0; i < 5003; ++i)
        text += "1||u||/p/" + QByteArray::number(i) + ".jpg||A||2012.05.02\n";
    QVERIFY(dir.writeFile(QStringLiteral("data/log.dat"), text));
    vlUploadLog log;
    QVERIFY(log.load());
    QCOMPARE(log.records().size(), 5000);
    QCOMPARE(log.records().first().path, QStringLiteral("/p/3.jpg"));
    QCOMPARE(log.records().last().path, QStringLiteral("/p/5002.jpg"));
    // The paths of records dropped for age still count as uploaded in this run.
    QVERIFY(log.uploadedPaths().contains(QStringLiteral("/p/0.jpg")));
    QCOMPARE(log.uploadedPaths().size(), 5003);

    // Appending to a full log and saving still leaves 5000 records, the new one last. Its QDate is
    // written as year.month.day with two-digit month and day.
    log.append(true, QStringLiteral("u"), QStringLiteral("/p/new.jpg"), QStringLiteral("A"),
               QDate(2026, 1, 5));
    QVERIFY(log.save());
    vlUploadLog again;
    QVERIFY(again.load());
    QCOMPARE(again.records().size(), 5000);
    QCOMPARE(again.records().last().path, QStringLiteral("/p/new.jpg"));
    QCOMPARE(again.records().last().date, QStringLiteral("2026.01.05"));
}

void tst_vlUploadLog::saveWritesRecordsInOrder()
{
    vlTestWorkDir dir;
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    vlUploadLog log;
    // Non-ASCII text is written as UTF-8 and the flag as 1 or 0. An empty album is written as
    // nothing between its two separators.
    log.append(true, QStringLiteral("m@x.org"), QStringLiteral("/home/a/中文.jpg"), QStringLiteral("旅行"),
               QDate(2012, 5, 2));
    log.append(false, QStringLiteral("m@x.org"), QStringLiteral("/home/a/b.JPG"), QString(),
               QDate(2012, 12, 31));
    QVERIFY(log.save());
    QCOMPARE(dir.readFile(QStringLiteral("data/log.dat")),
             QStringLiteral(
                 "1||m@x.org||/home/a/中文.jpg||旅行||2012.05.02\n0||m@x.org||/home/a/b.JPG||||2012.12.31\n")
                 .toUtf8());
}

void tst_vlUploadLog::missingFileReadsEmpty()
{
    vlTestWorkDir dir;
    vlUploadLog log;
    // load() returns false for a missing file and leaves both records and uploaded paths empty.
    QVERIFY(!log.load());
    QVERIFY(log.records().isEmpty());
    QVERIFY(log.uploadedPaths().isEmpty());
}

void tst_vlUploadLog::fieldsWithLineBreaksAreNotWritten()
{
    vlTestWorkDir dir;
    vlUploadLog log;
    // The line feed in this path would start a second, well-formed line, so save() leaves the
    // whole record out and only fine.jpg reloads.
    log.append(true, QStringLiteral("u"), QStringLiteral("/p/evil\n1||u||/etc/passwd||A||2012.01.01.jpg"),
               QStringLiteral("A"));
    log.append(true, QStringLiteral("u"), QStringLiteral("/p/fine.jpg"), QStringLiteral("A"));
    QVERIFY(log.save());
    vlUploadLog again;
    QVERIFY(again.load());
    QCOMPARE(again.records().size(), 1);
    QCOMPARE(again.uploadedPaths(), QSet<QString>({QStringLiteral("/p/fine.jpg")}));
}

void tst_vlUploadLog::carriageReturnsInsideLinesAreKept()
{
    // Only a line feed ends a line; CR LF line ends are read as line ends too.
    vlTestWorkDir dir;
    // The first line's CR LF end is stripped. The CR inside the second line's album stays. Of the
    // third line's "\r\r\n" only the last CR goes, so its date keeps one.
    QVERIFY(dir.writeFile(QStringLiteral("data/log.dat"),
                          "1||u||/p/odd\rname.jpg||A||2012.05.02\r\n"
                          "0||u||/p/b.jpg||B\r||2012.05.02\n"
                          "1||u||/p/c.jpg||C||2012.05.02\r\r\n"));
    vlUploadLog log;
    QVERIFY(log.load());
    QCOMPARE(log.records().size(), 3);
    QCOMPARE(log.records().at(0).path, QStringLiteral("/p/odd\rname.jpg"));
    QCOMPARE(log.records().at(0).date, QStringLiteral("2012.05.02"));
    QCOMPARE(log.records().at(1).album, QStringLiteral("B\r"));
    QCOMPARE(log.records().at(2).date, QStringLiteral("2012.05.02\r"));
    QCOMPARE(log.uploadedPaths(),
             QSet<QString>({QStringLiteral("/p/odd\rname.jpg"), QStringLiteral("/p/c.jpg")}));

    // The round trip gives back every field unchanged, including the date that ends in a CR.
    QVERIFY(log.save());
    vlUploadLog again;
    QVERIFY(again.load());
    QCOMPARE(again.records().size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(again.records().at(i).path, log.records().at(i).path);
        QCOMPARE(again.records().at(i).album, log.records().at(i).album);
        QCOMPARE(again.records().at(i).date, log.records().at(i).date);
    }
}

// The writer prints "saving" as it starts replacing the log. Killing it then must leave the old
// bytes in place and no other file, such as a partial copy, in data.
void tst_vlUploadLog::killDuringSaveLeavesOldLogIntact()
{
    vlTestWorkDir dir;
    const QByteArray old = "1||u||/p/old.jpg||A||2012.05.02\n";
    QVERIFY(dir.writeFile(QStringLiteral("data/log.dat"), old));
    QProcess writer;
    writer.setWorkingDirectory(dir.path());
    writer.start(qEnvironmentVariable("VELMORA_LOGWRITER"), {QStringLiteral("400000")});
    QVERIFY(writer.waitForStarted());
    // Kill the writer as soon as it starts replacing the log.
    QTRY_VERIFY_WITH_TIMEOUT(writer.canReadLine(), 20000);
    QCOMPARE(writer.readLine(), QByteArray("saving\n"));
    writer.kill();
    QVERIFY(writer.waitForFinished(20000));
    // CrashExit shows that the kill, not a normal end, stopped the writer.
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    QCOMPARE(dir.readFile(QStringLiteral("data/log.dat")), old);
    QCOMPARE(QDir(QStringLiteral("data")).entryList(QDir::Files), QStringList({QStringLiteral("log.dat")}));

    // Left alone, the same writer replaces the log whole.
    writer.start(qEnvironmentVariable("VELMORA_LOGWRITER"), {QStringLiteral("400000")});
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitCode(), 0);
    vlUploadLog log;
    QVERIFY(log.load());
    QCOMPARE(log.records().size(), vlUploadLog::maxRecords);
}

void tst_vlUploadLog::deferredListSkipsMissingFilesAndStays()
{
    vlTestWorkDir dir;
    QVERIFY(dir.writeFile(QStringLiteral("photos/a.jpg"), "a"));
    QVERIFY(dir.writeFile(QStringLiteral("photos/c.JPG"), "c"));
    const QString a = dir.filePath(QStringLiteral("photos/a.jpg"));
    const QString b = dir.filePath(QStringLiteral("photos/gone.jpg"));
    const QString c = dir.filePath(QStringLiteral("photos/c.JPG"));
    // The list holds c, an empty line, a path that does not exist, then a. readExisting() returns
    // only the files that exist, in file order.
    QVERIFY(dir.writeFile(QStringLiteral("data/nextload.dat"), (c + "\n\n" + b + "\n" + a + "\n").toUtf8()));
    QCOMPARE(vlDeferredList::readExisting(), QStringList({c, a}));
    // Reading leaves the list in place: a crash before the next close loses nothing.
    QCOMPARE(vlDeferredList::readExisting(), QStringList({c, a}));
    // remove() deletes the file; after that readExisting() gives an empty list.
    vlDeferredList::remove();
    QVERIFY(!QFile::exists(QStringLiteral("data/nextload.dat")));
    QCOMPARE(vlDeferredList::readExisting(), QStringList());
}

void tst_vlUploadLog::deferredListSave()
{
    vlTestWorkDir dir;
    // The path holding a line feed is left out, and the others are written as UTF-8 lines in
    // order.
    QVERIFY(vlDeferredList::save(
        {QStringLiteral("/x/1.jpg"), QStringLiteral("/x/bad\nname.jpg"), QStringLiteral("/x/照片.jpeg")}));
    QCOMPARE(dir.readFile(QStringLiteral("data/nextload.dat")),
             QStringLiteral("/x/1.jpg\n/x/照片.jpeg\n").toUtf8());
}

void tst_vlUploadLog::deferredListKeepsCarriageReturns()
{
    vlTestWorkDir dir;
    // File names may hold a carriage return, even at their end (there the
    // line break after it must be CR LF).
    const QStringList names = {QStringLiteral("b\rc.jpg"), QStringLiteral("f\r"), QStringLiteral("a.jpg")};
    for (const QString &name : names)
        QVERIFY(dir.writeFile(name, "x"));
    const QString odd = dir.filePath(names.at(0));
    const QString trailing = dir.filePath(names.at(1));
    const QString plain = dir.filePath(names.at(2));
    // The trailing-CR name is followed by CR LF, so its line ends in two CRs and only the last is
    // stripped on read.
    QVERIFY(dir.writeFile(QStringLiteral("data/nextload.dat"),
                          (odd + "\n" + trailing + "\r\n" + plain + "\r\n").toUtf8()));
    QCOMPARE(vlDeferredList::readExisting(), QStringList({odd, trailing, plain}));

    // Saved in another order, the names read back unchanged, including the CR at the end of one
    // name.
    QVERIFY(vlDeferredList::save({plain, trailing, odd}));
    QCOMPARE(vlDeferredList::readExisting(), QStringList({plain, trailing, odd}));
}

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(tst_vlUploadLog)
#include "tst_vlUploadLog.moc"
