/*
 * Checks vlUploadJournal, which records upload runs and each photo's steps in a SQLite database
 * and keeps newer steps in a step log of size-prefixed, checksummed records until the database
 * takes them in. Every test opens a vlTestWorkDir first, so the journal at defaultPath() starts
 * with no runs. Most tests drive the journal through beginRun and the note calls, then read it
 * back through interrupted(), steps() or uploadedBefore(), often after ending one journal's scope
 * and opening another as the next start would. Other tests damage, lock or replace the database or
 * the log from outside, using separately named QSqlDatabase connections or vlStepLog, then check
 * the journal's refusal, repair or failure signal. Each named connection is closed and its handle
 * dropped before QSqlDatabase::removeDatabase is called.
 */
#include "upload/vlJournalFile.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUtcStamp.h"
#include "vlFileSizeLimit.h"
#include "vlTestWorkDir.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;
using Step = vlJournalPhoto::Step;

// QTest runs each private slot as one test; a slot ending in _data fills the row table, and the
// slot of the same name without that suffix runs once per row.
class tst_vlUploadJournal : public QObject
{
    Q_OBJECT
private slots:
    void lastStepOfEachPhotoSurvivesReopening_data();
    void lastStepOfEachPhotoSurvivesReopening();
    void closedRunsAreNotBroughtBack();
    void pathsCarriedIntoANewRun();
    void logFoldedInTheBackground();
    void stepLogTakenInTwiceAddsNothing();
    void stepLogLeftByAKillIsTakenIn_data();
    void stepLogLeftByAKillIsTakenIn();
    void stepLogRecordsKeepTheirFormat();
    void stepTimesAreIsoUtc_data();
    void stepTimesAreIsoUtc();
    void unusableFileIsMovedAsideAndReplaced_data();
    void unusableFileIsMovedAsideAndReplaced();
    void olderSchemaIsMigrated();
    void oldFinishedRunsArePruned();
    void failedWriteStopsEverything_data();
    void failedWriteStopsEverything();
    void registrationWaitsForItsStepOnDisk();
    void stepLogEndsThatCannotBeRead_data();
    void stepLogEndsThatCannotBeRead();
    void journalGoingAwayTellsNoOne();
    void logNotReadBackIsKept();
    void latestStepWinsAcrossRuns();
    void runSettledAcrossDatabaseAndLog_data();
    void runSettledAcrossDatabaseAndLog();
    void baselineCountsLaterRegistrations();
};

namespace {

// The run description most tests begin runs with; its third field comes back as albumName and its
// fifth as userId, as lastStepOfEachPhotoSurvivesReopening checks.
const vlUploadJournal::Run run {u"1001"_s, u"2026-12-16"_s, u"Trip"_s, u"tester@example.com"_s, 1};

} // namespace

// Each row gives how many of the four note calls photo a gets, in order, and the step it must then
// report; zero leaves it at the Queued step that beginRun records.
void tst_vlUploadJournal::lastStepOfEachPhotoSurvivesReopening_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("expected");
    QTest::newRow("queued") << 0 << int(Step::Queued);
    QTest::newRow("path issued") << 1 << int(Step::PathIssued);
    QTest::newRow("stored") << 2 << int(Step::Stored);
    QTest::newRow("registering") << 3 << int(Step::Registering);
    QTest::newRow("registered") << 4 << int(Step::Registered);
}

void tst_vlUploadJournal::lastStepOfEachPhotoSurvivesReopening()
{
    QFETCH(int, steps);
    QFETCH(int, expected);
    vlTestWorkDir dir;
    const QString a = u"/photos/a.jpg"_s, b = u"/photos/b.jpg"_s;
    qint64 id = 0;
    {
        vlUploadJournal journal;
        QVERIFY(journal.isOpen());
        // beginRun returns the new run's id, positive on success, and records each listed source
        // at Queued.
        id = journal.beginRun(run, {a, b});
        QVERIFY(id > 0);
        if (steps >= 1)
            journal.notePath(id, a, u"/2026/12/16/00ff.jpg"_s, u"1001"_s);
        if (steps >= 2)
            journal.noteStored(id, a, u"d41d8cd98f00b204e9800998ecf8427e"_s, u"a"_s, 64, 48, 2048);
        if (steps >= 3)
            journal.noteRegistering(id, a);
        if (steps >= 4)
            journal.noteRegistered(id, a, 77);
    }
    // A new connection, as the next start makes.
    vlUploadJournal journal;
    // Photos come back in the order their sources were given to beginRun, so a is first and b,
    // never advanced, second.
    const QList<vlJournalPhoto> photos = journal.interrupted();
    QCOMPARE(photos.size(), 2);
    QCOMPARE(photos.at(0).source, a);
    QCOMPARE(int(photos.at(0).step), expected);
    QCOMPARE(photos.at(1).source, b);
    QCOMPARE(photos.at(1).step, Step::Queued);
    QCOMPARE(photos.at(0).albumName, u"Trip"_s);
    QCOMPARE(photos.at(0).userId, 1);
    // Each field is checked only once the step that carries it was noted.
    if (steps >= 1) {
        QCOMPARE(photos.at(0).path, u"/2026/12/16/00ff.jpg"_s);
        QCOMPARE(photos.at(0).pathAlbumId, u"1001"_s);
    }
    if (steps >= 2) {
        QCOMPARE(photos.at(0).md5, u"d41d8cd98f00b204e9800998ecf8427e"_s);
        QCOMPARE(photos.at(0).photoName, u"a"_s);
        QCOMPARE(photos.at(0).width, 64);
        QCOMPARE(photos.at(0).height, 48);
        QCOMPARE(photos.at(0).bytes, 2048);
    }
    if (steps >= 4)
        QCOMPARE(photos.at(0).photoId, 77);
    // beginRun's Queued step plus one per note call: the registered row gives 1 + 4 = 5 entries.
    QCOMPARE(journal.steps(id, a).size(), steps + 1);
}

void tst_vlUploadJournal::closedRunsAreNotBroughtBack()
{
    vlTestWorkDir dir;
    vlUploadJournal journal;
    const qint64 first = journal.beginRun(run, {u"/p/1.jpg"_s});
    const qint64 second = journal.beginRun(run, {u"/p/2.jpg"_s});
    const qint64 third = journal.beginRun(run, {u"/p/3.jpg"_s});
    // Closing one of three open runs leaves the other two photos interrupted.
    journal.closeRun(first);
    QCOMPARE(journal.interrupted().size(), 2);
    // Closes every open run not listed, here only the second, so only the third run's photo
    // remains.
    journal.closeRunsExcept({third});
    const QList<vlJournalPhoto> left = journal.interrupted();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.constFirst().run, third);
    QVERIFY(second > first && third > second);
}

void tst_vlUploadJournal::pathsCarriedIntoANewRun()
{
    vlTestWorkDir dir;
    vlUploadJournal journal;
    // The optional third and fourth lists run parallel to the sources; a null QString at an index
    // gives that photo no path, as for the second photo.
    journal.beginRun(run, {u"/p/1.jpg"_s, u"/p/2.jpg"_s}, {u"/2026/12/16/aa.jpg"_s, QString()},
                     {u"1001"_s, QString()});
    const QList<vlJournalPhoto> photos = journal.interrupted();
    QCOMPARE(photos.size(), 2);
    QCOMPARE(photos.at(0).path, u"/2026/12/16/aa.jpg"_s);
    QCOMPARE(photos.at(0).pathAlbumId, u"1001"_s);
    QVERIFY(photos.at(1).path.isEmpty());
}

// The steps of a run wait in the step log, one write each, and the database
// takes them in when the run closes. The writing connection never checkpoints
// (a checkpoint syncs the disk, and a sync can wait long while photos are
// written): the checkpointer thread folds the database's log into its file.
void tst_vlUploadJournal::logFoldedInTheBackground()
{
    vlTestWorkDir dir;
    // 120 photos give 600 steps: 120 Queued from beginRun plus four notes each.
    constexpr int kPhotos = 120;
    QStringList sources;
    for (int i = 0; i < kPhotos; ++i)
        sources.append(u"/photos/p%1.jpg"_s.arg(i));
    vlUploadJournal journal;
    const qint64 id = journal.beginRun(run, sources);
    for (const QString &source : std::as_const(sources)) {
        journal.notePath(id, source, u"/2026/12/17/"_s + source.section(u'/', -1), u"1001"_s);
        journal.noteStored(id, source, u"d41d8cd98f00b204e9800998ecf8427e"_s, u"p"_s, 64, 48, 2048);
        journal.noteRegistering(id, source);
        journal.noteRegistered(id, source, 5);
    }
    // flush writes the pending steps to the step log and reports whether that worked; the log must
    // then be non-empty.
    QVERIFY(journal.flush());
    const QString log = vlJournalFile::stepLogPath(vlUploadJournal::defaultPath());
    QVERIFY(QFileInfo(log).size() > 0);
    // Read before closeRun, so only a checkpoint made after it raises the count.
    const int before = journal.checkpoints();
    journal.closeRun(id);
    // Once the journal has been idle for a moment.
    QTRY_VERIFY(journal.checkpoints() > before);
    QCOMPARE(QFileInfo(log).size(), 0);

    // The database file alone, without its logs, holds every step and the
    // closed run: both logs were folded in while the journal stayed open.
    const QString alone = u"alone.sqlite"_s;
    // QFile::copy takes only the main database file, not its -wal file or the step log, so the
    // copy shows only what was folded into that file.
    QVERIFY(QFile::copy(vlUploadJournal::defaultPath(), alone));
    vlUploadJournal copy(alone);
    QVERIFY(copy.isOpen());
    QVERIFY(copy.interrupted().isEmpty());
    QCOMPARE(
        copy.steps(id, sources.last()),
        (QList<Step> {Step::Queued, Step::PathIssued, Step::Stored, Step::Registering, Step::Registered}));
}

// A kill after the database took the log in, before the log was emptied,
// adds nothing twice at the next start.
void tst_vlUploadJournal::stepLogTakenInTwiceAddsNothing()
{
    vlTestWorkDir dir;
    const QString log = vlJournalFile::stepLogPath(vlUploadJournal::defaultPath());
    qint64 id = 0;
    // Keeps the log's bytes as they were before the journal took them in.
    QByteArray written;
    {
        vlUploadJournal journal;
        id = journal.beginRun(run, {u"/p/a.jpg"_s});
        journal.notePath(id, u"/p/a.jpg"_s, u"/2026/12/17/a.jpg"_s, u"1001"_s);
        // Registered follows PathIssued with no Registering in between; the journal accepts it and
        // steps() lists just the three.
        journal.noteRegistered(id, u"/p/a.jpg"_s, 9);
        journal.noteUploaded(u"c0ffee"_s, u"/p/a.jpg"_s, u"1001"_s, u"Trip"_s, 9);
        QVERIFY(journal.flush());
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        written = file.readAll();
        QVERIFY(!written.isEmpty());
        // Answered from the log before the database holds it.
        QCOMPARE(journal.uploadedBefore(u"c0ffee"_s).value_or(vlUploadJournal::Previous {}).albumName,
                 u"Trip"_s);
    }
    // Ending the journal took the log in and emptied it.
    QCOMPARE(QFileInfo(log).size(), 0);
    QFile file(log);
    // Writing the saved bytes back recreates a log whose records the database already holds.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(written);
    file.close();
    {
        vlUploadJournal journal;
        // Each step appears once, so records already taken in are not added again.
        QCOMPARE(journal.steps(id, u"/p/a.jpg"_s),
                 (QList<Step> {Step::Queued, Step::PathIssued, Step::Registered}));
        QVERIFY(journal.uploadedBefore(u"c0ffee"_s).has_value());
        QCOMPARE(QFileInfo(log).size(), 0);
    }
    {
        // A plain connection counts the uploads rows directly: one row shows the upload record was
        // not taken in twice either.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"count"_s);
        db.setDatabaseName(vlUploadJournal::defaultPath());
        QVERIFY(db.open());
        QSqlQuery uploads(db);
        QVERIFY(uploads.exec(u"SELECT COUNT(*) FROM uploads"_s) && uploads.next());
        QCOMPARE(uploads.value(0).toInt(), 1);
        uploads.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"count"_s);
}

// Steps a kill left in the log are taken in at the next start, up to a record
// cut short (a power cut, a full disk): the whole records before it count, and
// steps written after that start are read back.
void tst_vlUploadJournal::stepLogLeftByAKillIsTakenIn_data()
{
    QTest::addColumn<bool>("firstWhole");
    QTest::addColumn<QList<Step>>("taken");
    // Cutting the last 20 bytes tears the second record, so only the first record's PathIssued is
    // taken in after Queued.
    QTest::newRow("second record cut") << true << QList<Step> {Step::Queued, Step::PathIssued};
    // Keeping just the first 20 bytes leaves no whole record, so only beginRun's Queued, already
    // in the database, remains.
    QTest::newRow("only a torn record") << false << QList<Step> {Step::Queued};
}

void tst_vlUploadJournal::stepLogLeftByAKillIsTakenIn()
{
    QFETCH(bool, firstWhole);
    QFETCH(QList<Step>, taken);
    vlTestWorkDir dir;
    qint64 id = 0;
    {
        vlUploadJournal journal;
        // The journal is gone before the log is written, so the next journal finds the records as
        // a kill would leave them.
        id = journal.beginRun(run, {u"/p/a.jpg"_s});
    }
    const QString log = vlJournalFile::stepLogPath(vlUploadJournal::defaultPath());
    {
        vlStepLog left;
        // open and write return an empty QString on success.
        QCOMPARE(left.open(log), QString());
        for (const Step step : {Step::PathIssued, Step::Registering}) {
            vlStepLog::Record record;
            // Each record gets its own sequence number; run and source tie it to the photo
            // beginRun queued.
            record.seq = 1000 + int(step);
            record.run = id;
            record.step = int(step);
            record.source = u"/p/a.jpg"_s;
            record.path = u"/2026/12/17/a.jpg"_s;
            record.pathAlbumId = u"1001"_s;
            left.add(record);
        }
        QCOMPARE(left.write(), QString());
        QCOMPARE(left.readAll().size(), 2);
    }
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // firstWhole cuts 20 bytes off the end; otherwise the file keeps only its first 20 bytes.
    QVERIFY(file.resize(firstWhole ? file.size() - 20 : 20));
    file.close();
    {
        vlUploadJournal journal;
        QVERIFY(journal.isOpen());
        const QList<vlJournalPhoto> photos = journal.interrupted();
        QCOMPARE(photos.size(), 1);
        // The photo stands at the last whole record's step, or at Queued when none survived.
        QCOMPARE(photos.at(0).step, taken.last());
        // A step written after the repaired start goes to the log like any other.
        journal.noteStored(id, u"/p/a.jpg"_s, u"d41d8cd98f00b204e9800998ecf8427e"_s, u"a"_s, 64, 48, 2048);
    }
    vlUploadJournal journal;
    // Reopening shows the recovered steps followed by Stored, so the log stayed usable after its
    // torn end was handled.
    QCOMPARE(journal.steps(id, u"/p/a.jpg"_s), taken + QList<Step> {Step::Stored});
}

// A history file that cannot be used is put aside (the date in its name) and
// a new one takes its place; the user is told what happened.
// A record's bytes: size, CRC-16 (ISO 3309) and a QDataStream body, as
// logs left by a kill hold them. Written and read the same, whatever the text.
void tst_vlUploadJournal::stepLogRecordsKeepTheirFormat()
{
    vlTestWorkDir dir;
    // The records cover text beyond ASCII, including a character outside the Basic Multilingual
    // Plane, a size past the 32-bit range, an upload record with an empty source, and one left at
    // defaults.
    QList<vlStepLog::Record> records(3);
    records[0].seq = 41;
    records[0].run = 7;
    records[0].step = int(Step::Stored);
    records[0].source = u"/home/анна/Фото/über 写真 \U0001F600.jpg"_s;
    records[0].path = u"/2026/12/17/a.jpg"_s;
    records[0].md5 = u"d41d8cd98f00b204e9800998ecf8427e"_s;
    records[0].width = 4000;
    records[0].height = 3000;
    records[0].bytes = 5'000'000'000;
    records[0].at = vlUtcStamp::now();
    records[1].kind = vlStepLog::Record::Upload;
    records[1].seq = 42;
    records[1].source = u""_s; // empty, not null
    records[1].albumName = u"Trip"_s;
    records[1].photoId = 99;
    records[2].seq = 43; // nothing but nulls
    // The expected bytes are built here by hand, apart from vlStepLog, and the written log must
    // match them exactly.
    QByteArray expected;
    for (const vlStepLog::Record &r : std::as_const(records)) {
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        // Pinning the stream version keeps the body's encoding fixed whichever Qt version runs.
        out.setVersion(QDataStream::Qt_6_0);
        // The body's field order; a change to it in vlStepLog makes this comparison fail.
        out << quint8(r.kind) << r.seq << r.run << r.step << r.source << r.path << r.pathAlbumId << r.md5
            << r.photoName << r.width << r.height << r.bytes << r.photoId << r.cause << r.at << r.contentHash
            << r.albumName;
        // Header of 6 bytes: the body length as 4 big-endian bytes, then the body's qChecksum as 2
        // big-endian bytes.
        char header[6];
        qToBigEndian<quint32>(quint32(body.size()), header);
        qToBigEndian<quint16>(qChecksum(body), header + 4);
        expected.append(header, 6).append(body);
    }
    {
        vlStepLog log;
        QCOMPARE(log.open(u"written"_s), QString());
        for (const vlStepLog::Record &r : std::as_const(records))
            log.add(r);
        QCOMPARE(log.write(), QString());
    }
    QFile written(u"written"_s);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected);
    // The same bytes, now in a file vlStepLog did not write, must read back into equal records.
    QVERIFY(dir.writeFile(u"left"_s, expected));
    vlStepLog left;
    QCOMPARE(left.open(u"left"_s), QString());
    const QList<vlStepLog::Record> read = left.readAll();
    QCOMPARE(read.size(), records.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        QCOMPARE(read[i].kind, records[i].kind);
        QCOMPARE(read[i].seq, records[i].seq);
        QCOMPARE(read[i].source, records[i].source);
        // QDataStream keeps a null QString apart from an empty one, so record 1's empty source
        // must not come back null, nor record 2's null one empty.
        QCOMPARE(read[i].source.isNull(), records[i].source.isNull());
        QCOMPARE(read[i].bytes, records[i].bytes);
        QCOMPARE(read[i].at, records[i].at);
        QCOMPARE(read[i].albumName, records[i].albumName);
    }
}

void tst_vlUploadJournal::stepTimesAreIsoUtc_data()
{
    QTest::addColumn<qint64>("ms");
    // Builds the milliseconds since the epoch for a UTC date and time.
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int z) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, z), Qt::UTC).toMSecsSinceEpoch();
    };
    QTest::newRow("the epoch") << qint64(0);
    QTest::newRow("a leap day") << at(2024, 2, 29, 12, 0, 0, 5);
    QTest::newRow("the year's last millisecond") << at(2026, 12, 31, 23, 59, 59, 999);
    QTest::newRow("the next year's first") << at(2027, 1, 1, 0, 0, 0, 0);
    // A negative input must still format as the last millisecond of the day before the epoch, as
    // QDateTime formats it.
    QTest::newRow("before the epoch") << qint64(-1);
    // A century year without a leap day, so a date that came out one day off would show.
    QTest::newRow("no leap day in 2100") << at(2100, 3, 1, 7, 8, 9, 10);
}

void tst_vlUploadJournal::stepTimesAreIsoUtc()
{
    QFETCH(qint64, ms);
    // vlUtcStamp::of must match QDateTime's ISO 8601 text with milliseconds in UTC, character for
    // character.
    QCOMPARE(vlUtcStamp::of(ms), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs));
}

void tst_vlUploadJournal::unusableFileIsMovedAsideAndReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a database") << u"garbage"_s;
    QTest::newRow("locked by another process") << u"locked"_s;
}

void tst_vlUploadJournal::unusableFileIsMovedAsideAndReplaced()
{
    QFETCH(QString, kind);
    vlTestWorkDir dir;
    const QString path = vlUploadJournal::defaultPath();
    {
        vlUploadJournal first;
        // A first journal creates the database with one open run, which the replacement file must
        // not show.
        first.beginRun(run, {u"/p/1.jpg"_s});
    }
    // Declared outside the branch so the exclusive lock lasts while the journal below opens.
    QSqlDatabase holder;
    if (kind == u"garbage"_s) {
        // 8192 bytes of 'x' are not a SQLite file; removing the -wal file leaves nothing of the
        // old database beside it.
        QVERIFY(dir.writeFile(path, QByteArray(8192, 'x')));
        QFile::remove(path + u"-wal"_s);
    } else {
        holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
        holder.setDatabaseName(path);
        QVERIFY(holder.open());
        // BEGIN EXCLUSIVE keeps every other connection from reading or writing the file until
        // ROLLBACK.
        QVERIFY(QSqlQuery(holder).exec(u"BEGIN EXCLUSIVE"_s));
    }
    {
        vlUploadJournal journal;
        // The journal opens anyway, on a new file; if it does not, openProblem's text is shown.
        QVERIFY2(journal.isOpen(), qPrintable(journal.openProblem()));
        QVERIFY(!journal.openProblem().isEmpty());
        // The file moved aside carries the current date in yyyy-MM-dd form and still exists.
        QVERIFY(journal.movedAsideTo().contains(QDate::currentDate().toString(u"yyyy-MM-dd"_s)));
        QVERIFY(QFileInfo::exists(journal.movedAsideTo()));
        QVERIFY(journal.interrupted().isEmpty());
        QVERIFY(journal.beginRun(run, {u"/p/2.jpg"_s}) > 0);
        QVERIFY(!journal.isBroken());
    }
    if (holder.isOpen()) {
        QSqlQuery(holder).exec(u"ROLLBACK"_s);
        holder.close();
    }
    // The handle is dropped before removeDatabase, so the connection is no longer in use.
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"holder"_s);
    vlUploadJournal again;
    QVERIFY(again.openProblem().isEmpty());
    // With the lock gone, a plain reopen reports no problem and finds the run begun on the new
    // file.
    QCOMPARE(again.interrupted().size(), 1);
}

// A history written before the schema had a version keeps its runs and gets
// what the current one adds.
void tst_vlUploadJournal::olderSchemaIsMigrated()
{
    vlTestWorkDir dir;
    // The database is created here before any journal, so its data directory must exist first.
    QDir().mkpath(u"data"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"old"_s);
        db.setDatabaseName(vlUploadJournal::defaultPath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Tables as an older program made them: no user_version is set and nothing the current
        // schema adds is present.
        for (const char *sql :
             {"CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, album_id TEXT, album_date TEXT, "
              "album_name TEXT, user TEXT, user_id INTEGER, started TEXT, closed INTEGER NOT NULL DEFAULT 0)",
              "CREATE TABLE steps (seq INTEGER PRIMARY KEY AUTOINCREMENT, run INTEGER NOT NULL, source TEXT "
              "NOT "
              "NULL, step INTEGER NOT NULL, path TEXT, path_album TEXT, md5 TEXT, name TEXT, width INTEGER, "
              "height INTEGER, bytes INTEGER, photo_id INTEGER, cause TEXT, at TEXT, content TEXT)",
              "CREATE TABLE uploads (hash TEXT NOT NULL, source TEXT, album_id TEXT, album_name TEXT, "
              "photo_id "
              "INTEGER, at TEXT)",
              "INSERT INTO runs (album_id, album_name, user_id, started) VALUES ('1001', 'Trip', 1, "
              "'2026-12-01T10:00:00.000Z')",
              "INSERT INTO steps (run, source, step, path, path_album) VALUES (1, '/p/a.jpg', 1, "
              "'/2026/12/01/aa.jpg', '1001')"})
            QVERIFY2(q.exec(QString::fromLatin1(sql)), sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"old"_s);
    // Opening migrates the file: no problem is reported and the old run and its path come back.
    vlUploadJournal journal;
    QVERIFY(journal.isOpen());
    QVERIFY(journal.openProblem().isEmpty());
    const QList<vlJournalPhoto> photos = journal.interrupted();
    QCOMPARE(photos.size(), 1);
    QCOMPARE(photos.at(0).path, u"/2026/12/01/aa.jpg"_s);
    // Baselines work after migration, so the current schema's additions are present.
    journal.noteBaseline(u"1001"_s, 7);
    QCOMPARE(journal.latestBaseline(u"1001"_s).value_or(vlUploadJournal::Baseline {}).count, 7);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(vlUploadJournal::defaultPath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // user_version is raised to the current SchemaVersion.
        QVERIFY(q.exec(u"PRAGMA user_version"_s) && q.next());
        QCOMPARE(q.value(0).toInt(), vlJournalFile::SchemaVersion);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"check"_s);
}

// Steps of runs finished more than 90 days ago go; the content hashes that
// answer "uploaded before?" stay, and so do unfinished runs.
void tst_vlUploadJournal::oldFinishedRunsArePruned()
{
    vlTestWorkDir dir;
    qint64 old = 0, open = 0;
    {
        vlUploadJournal journal;
        // Two runs; only old is closed, and an upload is recorded for its photo.
        old = journal.beginRun(run, {u"/p/old.jpg"_s});
        open = journal.beginRun(run, {u"/p/open.jpg"_s});
        journal.noteUploaded(u"abc"_s, u"/p/old.jpg"_s, u"1001"_s, u"Trip"_s, 5);
        journal.closeRun(old);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"age"_s);
        db.setDatabaseName(vlUploadJournal::defaultPath());
        QVERIFY(db.open());
        // No WHERE clause: both runs get the same old start, so only being closed sets old apart.
        QVERIFY(QSqlQuery(db).exec(u"UPDATE runs SET started = '2026-01-01T00:00:00.000Z'"_s));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"age"_s);
    vlUploadJournal journal;
    // The closed run's steps, its Queued included, are gone after reopening.
    QVERIFY(journal.steps(old, u"/p/old.jpg"_s).isEmpty());
    // The open run keeps its single Queued step whatever its age.
    QCOMPARE(journal.steps(open, u"/p/open.jpg"_s).size(), 1);
    QVERIFY(journal.uploadedBefore(u"abc"_s).has_value());
}

void tst_vlUploadJournal::failedWriteStopsEverything_data()
{
    QTest::addColumn<bool>("databaseHeld");
    QTest::newRow("another process holds the database") << true;
    QTest::newRow("the step log cannot grow") << false;
}

// A write that cannot be made (another process holds the database beyond the
// wait, the disk is full) breaks the journal once, loudly, and nothing is
// written after it.
void tst_vlUploadJournal::failedWriteStopsEverything()
{
    QFETCH(bool, databaseHeld);
    vlTestWorkDir dir;
    vlUploadJournal journal;
    const qint64 id = journal.beginRun(run, {u"/p/a.jpg"_s});
    QVERIFY(journal.flush());
    // The spy starts after the successful flush, so it counts only the failure below.
    QSignalSpy failed(&journal, &vlUploadJournal::sig_failed);
    if (databaseHeld) {
        QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
        holder.setDatabaseName(vlUploadJournal::defaultPath());
        QVERIFY(holder.open());
        // BEGIN IMMEDIATE takes the write lock, so the journal cannot write the baseline before
        // ROLLBACK.
        QVERIFY(QSqlQuery(holder).exec(u"BEGIN IMMEDIATE"_s));
        journal.noteBaseline(u"1001"_s, 3);
        QVERIFY(!journal.flush());
        QSqlQuery(holder).exec(u"ROLLBACK"_s);
        holder.close();
    } else {
        // The step log may grow only 10 bytes past its present size, too little for the notePath
        // record.
        const vlFileSizeLimit full(
            QFileInfo(vlJournalFile::stepLogPath(vlUploadJournal::defaultPath())).size() + 10);
        // ok() reports that the limit took effect.
        QVERIFY(full.ok());
        journal.notePath(id, u"/p/a.jpg"_s, u"/2026/12/17/a.jpg"_s, u"1001"_s);
        QVERIFY(!journal.flush());
    }
    QSqlDatabase::removeDatabase(u"holder"_s);
    // One signal, the broken state and a message describe the failure.
    QCOMPARE(failed.size(), 1);
    QVERIFY(journal.isBroken());
    QVERIFY(!journal.writeProblem().isEmpty());
    // Once broken, later steps are not written: flush still fails and no second signal is sent.
    journal.noteRegistering(id, u"/p/a.jpg"_s);
    QVERIFY(!journal.flush());
    QCOMPARE(failed.size(), 1);
}

// A registration leaves only once its step is synced, which happens on the
// syncer's thread (never inside the call); a journal that cannot write says
// no at once, keeps its steps, and writes them when it can again.
void tst_vlUploadJournal::registrationWaitsForItsStepOnDisk()
{
    vlTestWorkDir dir;
    vlUploadJournal journal;
    const qint64 id = journal.beginRun(run, {u"/p/a.jpg"_s, u"/p/b.jpg"_s});
    // Context object for whenOnDisk, alive to the end of the test.
    QObject context;
    QList<bool> answers;
    journal.noteRegistering(id, u"/p/a.jpg"_s);
    // whenOnDisk answers later, once the pending Registering step is synced, never during the
    // call.
    journal.whenOnDisk(&context, [&answers](bool onDisk) { answers.append(onDisk); });
    QVERIFY(answers.isEmpty());
    // QTRY_COMPARE runs the event loop until the syncer's true arrives.
    QTRY_COMPARE(answers, QList<bool> {true});
    {
        // With the log limited, b's Registering step cannot be written.
        const vlFileSizeLimit full(
            QFileInfo(vlJournalFile::stepLogPath(vlUploadJournal::defaultPath())).size() + 10);
        QVERIFY(full.ok());
        journal.noteRegistering(id, u"/p/b.jpg"_s);
        journal.whenOnDisk(&context, [&answers](bool onDisk) { answers.append(onDisk); });
        // A journal that cannot write answers false at once, inside the call, and is broken.
        QCOMPARE(answers, (QList<bool> {true, false}));
        QVERIFY(journal.isBroken());
        // recover fails while the limit still holds.
        QVERIFY(!journal.recover());
    }
    // Past the limit's scope recover succeeds and writes b's kept Registering step after its
    // Queued.
    QVERIFY(journal.recover());
    QVERIFY(!journal.isBroken());
    QCOMPARE(journal.steps(id, u"/p/b.jpg"_s), (QList<Step> {Step::Queued, Step::Registering}));
}

void tst_vlUploadJournal::stepLogEndsThatCannotBeRead_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a record that cannot be read") << u"crc"_s;
    QTest::newRow("a record kind of a newer program") << u"kind"_s;
    QTest::newRow("a schema of a newer program") << u"schema"_s;
}

// The step log's unreadable end is kept aside (not cut) and its run's stored
// photos become unknown; a newer program's journal is refused and left
// exactly as it is, for that program.
void tst_vlUploadJournal::stepLogEndsThatCannotBeRead()
{
    QFETCH(QString, damage);
    vlTestWorkDir dir;
    qint64 id = 0;
    {
        vlUploadJournal journal;
        id = journal.beginRun(run, {u"/p/a.jpg"_s});
    }
    const QString log = vlJournalFile::stepLogPath(vlUploadJournal::defaultPath());
    {
        vlStepLog left;
        QCOMPARE(left.open(log), QString());
        // Two records follow the Queued already in the database; with kind damage, the second gets
        // a record kind the program does not know.
        for (const Step step : {Step::Stored, Step::Registering}) {
            vlStepLog::Record record;
            record.seq = 1000 + int(step);
            record.run = id;
            record.step = int(step);
            record.source = u"/p/a.jpg"_s;
            if (damage == u"kind"_s && step == Step::Registering)
                record.kind = vlStepLog::Record::Kind(9);
            left.add(record);
        }
        QCOMPARE(left.write(), QString());
    }
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Both records hold the same strings and differ only in values of fixed-size fields, so half
    // the log's length is where the second record begins.
    const qsizetype second = bytes.size() / 2;
    if (damage == u"crc"_s) {
        // Flipping bits in the last byte damages the second record's body so its checksum no
        // longer matches; the first stays whole.
        bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x55);
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    file.close();
    if (damage == u"schema"_s) {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"newer"_s);
        db.setDatabaseName(vlUploadJournal::defaultPath());
        QVERIFY(db.open());
        // A user_version above the program's SchemaVersion marks the database as a newer
        // program's.
        QVERIFY(QSqlQuery(db).exec(u"PRAGMA user_version=99"_s));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"newer"_s);
    // Snapshots of the database bytes and the data directory's file names, to show the refusing
    // journal changed nothing.
    const QByteArray database = dir.readFile(vlUploadJournal::defaultPath());
    const QStringList before = QDir(u"data"_s).entryList(QDir::Files);

    vlUploadJournal journal;
    // Kind and schema damage both mean a newer program: the journal stays closed and broken, and
    // the log, the database and the directory stay exactly as they were.
    if (damage != u"crc"_s) {
        QVERIFY(!journal.isOpen());
        QVERIFY(journal.isNewer());
        QVERIFY(journal.isBroken());
        QCOMPARE(dir.readFile(log), bytes);
        QCOMPARE(dir.readFile(vlUploadJournal::defaultPath()), database);
        QCOMPARE(QDir(u"data"_s).entryList(QDir::Files), before);
        return;
    }
    QVERIFY(journal.isOpen());
    // lostStepsIn names a file holding exactly the unreadable tail, the second record, while the
    // whole first record is taken in.
    QVERIFY(!journal.lostStepsIn().isEmpty());
    QCOMPARE(dir.readFile(journal.lostStepsIn()), bytes.mid(second));
    const QList<vlJournalPhoto> photos = journal.interrupted();
    QCOMPARE(photos.size(), 1);
    // So the photo stands at Stored, from the first record; Registering is not taken in.
    QCOMPARE(photos.at(0).step, Step::Stored);
}

// The database cannot take the log in as the journal goes (another process
// holds it): nobody is told, since whoever listens may be going away too, and
// the steps are taken in at the next start.
void tst_vlUploadJournal::journalGoingAwayTellsNoOne()
{
    vlTestWorkDir dir;
    bool told = false;
    qint64 id = 0;
    {
        // Declared in the outer block so its lock outlives the journal's destruction at the end of
        // the inner one.
        QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
        {
            vlUploadJournal journal;
            // Records whether sig_failed fires at any point, during destruction included.
            QObject::connect(&journal, &vlUploadJournal::sig_failed, [&told] { told = true; });
            id = journal.beginRun(run, {u"/p/a.jpg"_s});
            journal.notePath(id, u"/p/a.jpg"_s, u"/2026/12/17/a.jpg"_s, u"1001"_s);
            // The PathIssued step reaches the log before the other connection takes the write
            // lock.
            QVERIFY(journal.flush());
            holder.setDatabaseName(vlUploadJournal::defaultPath());
            QVERIFY(holder.open());
            QVERIFY(QSqlQuery(holder).exec(u"BEGIN IMMEDIATE"_s));
        }
        QSqlQuery(holder).exec(u"ROLLBACK"_s);
        holder.close();
    }
    QSqlDatabase::removeDatabase(u"holder"_s);
    // The journal could not take its log in as it went, yet emitted nothing.
    QVERIFY(!told);
    vlUploadJournal journal;
    // The next start takes in the steps left in the log.
    QCOMPARE(journal.steps(id, u"/p/a.jpg"_s), (QList<Step> {Step::Queued, Step::PathIssued}));
}

// The log read back holds fewer records than were written (it was replaced
// under the journal): it is not emptied, and the journal stops, loudly.
void tst_vlUploadJournal::logNotReadBackIsKept()
{
    vlTestWorkDir dir;
    const QString log = vlJournalFile::stepLogPath(vlUploadJournal::defaultPath());
    vlUploadJournal journal;
    QSignalSpy failed(&journal, &vlUploadJournal::sig_failed);
    const qint64 id = journal.beginRun(run, {u"/p/a.jpg"_s});
    QVERIFY(journal.flush());
    // The real log moves aside and an empty file takes its name, so reading the log back finds
    // fewer records than the journal wrote.
    QVERIFY(QFile::rename(log, u"kept-steps"_s));
    QVERIFY(dir.writeFile(log, QByteArray()));
    // Closing the run leads to the intake, which waits until the journal is idle.
    journal.closeRun(id);
    // Taken in once the journal is idle.
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(journal.isBroken());
    // The moved log is left as it was, not emptied.
    QVERIFY(QFileInfo(u"kept-steps"_s).size() > 0);
}

// A photo that moved into a later run stands where that run left it, and is
// not brought back once that run is closed, whatever older runs still say.
void tst_vlUploadJournal::latestStepWinsAcrossRuns()
{
    vlTestWorkDir dir;
    vlUploadJournal journal;
    const QString a = u"/p/a.jpg"_s, b = u"/p/b.jpg"_s;
    const qint64 first = journal.beginRun(run, {a, b});
    // First run: a reaches Transferring, b Stored.
    journal.noteTransferring(first, a, vlJournalPhoto {});
    journal.noteStored(first, b, u"m"_s, u"b"_s, 64, 48, 2048);
    // A second run over the same photos queues both again; b then finishes in it.
    const qint64 second = journal.beginRun(run, {a, b});
    journal.noteRegistering(second, b);
    journal.noteRegistered(second, b, 9, u"/x.jpg"_s, u"1001"_s);
    QList<vlJournalPhoto> photos = journal.interrupted();
    QCOMPARE(photos.size(), 2);
    // a's newest step is the second run's Queued, which wins over the first run's Transferring,
    // and a is listed under the second run.
    QCOMPARE(photos.at(0).step, Step::Queued);
    QCOMPARE(photos.at(0).run, second);
    QCOMPARE(photos.at(1).step, Step::Registered);
    // The first run is settled: its photos' latest steps are in the second.
    QVERIFY(journal.closeIfSettled(first));
    journal.closeRun(second);
    // With the second run closed too, neither photo is brought back from the first run's older
    // steps.
    QVERIFY(journal.interrupted().isEmpty());
}

// Whether a run is settled, while part of its photo's steps is in the
// database and the newest are still in the step log: the log's step wins, and
// the answer does not wait for the log to be taken in.
void tst_vlUploadJournal::runSettledAcrossDatabaseAndLog_data()
{
    // taken steps are noted and then taken into the database by a query; inLog steps are noted
    // afterwards and stay in the log; movedOn queues the photo again in a later run; settled is
    // closeIfSettled's expected answer.
    QTest::addColumn<QList<Step>>("taken");
    QTest::addColumn<QList<Step>>("inLog");
    QTest::addColumn<bool>("movedOn"); // into a later run, in the log
    QTest::addColumn<bool>("settled");
    QTest::newRow("registering in the log")
        << QList<Step> {} << QList<Step> {Step::PathIssued, Step::Stored, Step::Registering} << false
        << false;
    QTest::newRow("registering taken in, registered in the log")
        << QList<Step> {Step::PathIssued, Step::Stored, Step::Registering} << QList<Step> {Step::Registered}
        << false << true;
    // The later run's Queued, still in the log, settles the first run although that run's own last
    // step is Stored.
    QTest::newRow("stored taken in, moved on in the log")
        << QList<Step> {Step::PathIssued, Step::Stored} << QList<Step> {} << true << true;
    QTest::newRow("stored taken in, nothing since")
        << QList<Step> {Step::PathIssued, Step::Stored} << QList<Step> {} << false << false;
    // A Failed step already taken in is overtaken by Transferring in the log, so the run is not
    // settled.
    QTest::newRow("failed taken in, sent again in the log")
        << QList<Step> {Step::Failed} << QList<Step> {Step::Transferring} << false << false;
}

void tst_vlUploadJournal::runSettledAcrossDatabaseAndLog()
{
    QFETCH(QList<Step>, taken);
    QFETCH(QList<Step>, inLog);
    QFETCH(bool, movedOn);
    QFETCH(bool, settled);
    vlTestWorkDir dir;
    vlUploadJournal journal;
    const QString a = u"/p/a.jpg"_s;
    const qint64 first = journal.beginRun(run, {a});
    // Maps each step to the journal call that notes it for photo a in the first run.
    const auto note = [&](Step step) {
        switch (step) {
        case Step::PathIssued:
            return journal.notePath(first, a, u"/2026/12/17/a.jpg"_s, u"1001"_s);
        case Step::Stored:
            return journal.noteStored(first, a, u"m"_s, u"a"_s, 64, 48, 2048);
        case Step::Transferring:
            return journal.noteTransferring(first, a, vlJournalPhoto {});
        case Step::Registering:
            journal.noteRegistering(first, a);
            return;
        case Step::Registered:
            return journal.noteRegistered(first, a, 9);
        case Step::Failed:
            return journal.noteFailed(first, a, u"refused"_s);
        default:
            QFAIL("no such step here");
        }
    };
    for (const Step step : std::as_const(taken))
        note(step);
    // A query takes the log in.
    QCOMPARE(journal.interrupted().size(), 1);
    const QString log = vlJournalFile::stepLogPath(vlUploadJournal::defaultPath());
    QCOMPARE(QFileInfo(log).size(), 0);
    for (const Step step : std::as_const(inLog))
        note(step);
    // Begins a later run holding a; its Queued goes to the log.
    if (movedOn)
        QVERIFY(journal.beginRun(run, {a}) > first);
    // closeIfSettled answers from the database and the log together.
    QCOMPARE(journal.closeIfSettled(first), settled);
    // closeIfSettled does not take the log in: it stays non-empty whenever anything was written
    // after the query.
    QCOMPARE(QFileInfo(log).size() > 0, !inLog.isEmpty() || movedOn);
    // Steps of the first run only: beginRun's Queued plus each noted step; a later run's Queued is
    // not counted.
    QCOMPARE(journal.steps(first, a).size(), 1 + taken.size() + inLog.size());
}

// The album's count taken at a run's start, and the registrations answered
// after it, in that album only.
void tst_vlUploadJournal::baselineCountsLaterRegistrations()
{
    vlTestWorkDir dir;
    vlUploadJournal journal;
    const qint64 id = journal.beginRun(run, {u"/p/a.jpg"_s, u"/p/b.jpg"_s, u"/p/c.jpg"_s});
    // a registers in album 1001 before the baseline, so it is not counted after it.
    journal.noteRegistered(id, u"/p/a.jpg"_s, 1, u"/a.jpg"_s, u"1001"_s);
    // Records count 12 for album 1001 together with the sequence point after which registrations
    // count.
    journal.noteBaseline(u"1001"_s, 12);
    journal.noteRegistered(id, u"/p/b.jpg"_s, 2, u"/b.jpg"_s, u"1001"_s);
    // c registers in another album, so album 1001 does not count it.
    journal.noteRegistered(id, u"/p/c.jpg"_s, 3, u"/c.jpg"_s, u"2002"_s);
    const std::optional<vlUploadJournal::Baseline> baseline = journal.latestBaseline(u"1001"_s);
    QVERIFY(baseline);
    QCOMPARE(baseline->count, 12);
    // Only b falls after the baseline in album 1001, giving 1.
    QCOMPARE(journal.countSince(Step::Registered, u"1001"_s, baseline->afterSeq), 1);
    // No baseline was noted for album 2002, so none is returned.
    QVERIFY(!journal.latestBaseline(u"2002"_s));
}

// QTEST_MAIN supplies main() and creates the application object that the event loop and the QTRY
// macros need; the moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_vlUploadJournal)
#include "tst_vlUploadJournal.moc"
