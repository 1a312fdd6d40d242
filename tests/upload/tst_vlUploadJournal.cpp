#include "upload/vlUploadJournal.h"
#include "vlTestWorkDir.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using Step = vlJournalPhoto::Step;

class tst_vlUploadJournal : public QObject
{
    Q_OBJECT
private slots:
    void lastStepOfEachPhotoSurvivesReopening_data();
    void lastStepOfEachPhotoSurvivesReopening();
    void closedRunsAreNotBroughtBack();
    void pathsCarriedIntoANewRun();
    void logFoldedInTheBackground();
};

namespace {

const vlUploadJournal::Run run {u"1001"_s, u"2026-12-16"_s, u"Trip"_s, u"tester@example.com"_s, 1};

} // namespace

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
    const QList<vlJournalPhoto> photos = journal.interrupted();
    QCOMPARE(photos.size(), 2);
    QCOMPARE(photos.at(0).source, a);
    QCOMPARE(int(photos.at(0).step), expected);
    QCOMPARE(photos.at(1).source, b);
    QCOMPARE(photos.at(1).step, Step::Queued);
    QCOMPARE(photos.at(0).albumName, u"Trip"_s);
    QCOMPARE(photos.at(0).userId, 1);
    if (steps >= 1) {
        QCOMPARE(photos.at(0).path, u"/2026/12/16/00ff.jpg"_s);
        QCOMPARE(photos.at(0).pathAlbumId, u"1001"_s);
    }
    if (steps >= 2) {
        QCOMPARE(photos.at(0).md5, u"d41d8cd98f00b204e9800998ecf8427e"_s);
        QCOMPARE(photos.at(0).photoName, u"a"_s);
        QCOMPARE(photos.at(0).width, 64);
        QCOMPARE(photos.at(0).bytes, 2048);
    }
    if (steps >= 4)
        QCOMPARE(photos.at(0).photoId, 77);
    QCOMPARE(journal.steps(id, a).size(), steps + 1);
}

void tst_vlUploadJournal::closedRunsAreNotBroughtBack()
{
    vlTestWorkDir dir;
    vlUploadJournal journal;
    const qint64 first = journal.beginRun(run, {u"/p/1.jpg"_s});
    const qint64 second = journal.beginRun(run, {u"/p/2.jpg"_s});
    const qint64 third = journal.beginRun(run, {u"/p/3.jpg"_s});
    journal.closeRun(first);
    QCOMPARE(journal.interrupted().size(), 2);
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
    journal.beginRun(run, {u"/p/1.jpg"_s, u"/p/2.jpg"_s}, {u"/2026/12/16/aa.jpg"_s, QString()},
                     {u"1001"_s, QString()});
    const QList<vlJournalPhoto> photos = journal.interrupted();
    QCOMPARE(photos.size(), 2);
    QCOMPARE(photos.at(0).path, u"/2026/12/16/aa.jpg"_s);
    QCOMPARE(photos.at(0).pathAlbumId, u"1001"_s);
    QVERIFY(photos.at(1).path.isEmpty());
}

// The writing connection never checkpoints (a checkpoint syncs the disk, and
// a sync can wait long while photos are written): the checkpointer thread
// folds the log into the database file as it grows and when a run closes.
void tst_vlUploadJournal::logFoldedInTheBackground()
{
    vlTestWorkDir dir;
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
    // 600 steps: a checkpoint was asked for on the way.
    QTRY_VERIFY(journal.checkpoints() >= 1);
    const int before = journal.checkpoints();
    journal.closeRun(id);
    QTRY_VERIFY(journal.checkpoints() > before);

    // The database file alone, without its log, holds every step and the
    // closed run: the log was folded in while the journal stayed open.
    const QString alone = u"alone.sqlite"_s;
    QVERIFY(QFile::copy(vlUploadJournal::defaultPath(), alone));
    vlUploadJournal copy(alone);
    QVERIFY(copy.isOpen());
    QVERIFY(copy.interrupted().isEmpty());
    QCOMPARE(
        copy.steps(id, sources.last()),
        (QList<Step> {Step::Queued, Step::PathIssued, Step::Stored, Step::Registering, Step::Registered}));
}

QTEST_MAIN(tst_vlUploadJournal)
#include "tst_vlUploadJournal.moc"
