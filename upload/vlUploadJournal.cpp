/*
 * Records upload runs and each photo's steps so that an interrupted run can be picked up again.
 * Steps go into a step log kept next to the database file. The log is written once control returns
 * to the event loop, or earlier when a request waits on it, and it is later taken into the
 * database and emptied. Rows for runs, closing and baselines go straight to the database inside
 * one transaction, which flush() commits before it writes the log. whenOnDisk holds a caller's
 * request until the syncer has those writes on disk. The first write error marks the journal
 * broken and emits sig_failed; recover() tries again.
 */
#include "upload/vlUploadJournal.h"

#include "upload/vlJournalCheckpointer.h"
#include "upload/vlJournalFile.h"
#include "upload/vlJournalReader.h"
#include "upload/vlStepLogSyncer.h"
#include "upload/vlUtcStamp.h"
#include "upload/vlWorkFolderLock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

QVariant text(const QString &s)
{
    // A null QString would bind as SQL NULL; it is stored as empty text instead.
    return QVariant(s.isNull() ? QStringLiteral("") : s);
}

// Taken in before the step log grows past a few megabytes, run or no run.
constexpr int kStepsPerTakeIn = 20000;
// Without steps for that long, the journal takes its log in: after a run,
// while its window is idle, not inside the run's last moments.
constexpr int kIdleBeforeTakeIn = 1000;

} // namespace

struct vlUploadJournal::Statements
{
    // Both queries belong to the journal's connection. They are prepared once and reused by
    // closeRun and uploadedBefore.
    explicit Statements(const QSqlDatabase &db)
        : findUpload(db)
        , closeRun(db)
    {
    }

    bool prepare()
    {
        // Gives the newest upload (highest rowid) recorded for a content hash.
        return findUpload.prepare(QStringLiteral(
                   "SELECT album_name, at, source FROM uploads WHERE hash = ? ORDER BY rowid DESC LIMIT 1"))
            && closeRun.prepare(QStringLiteral("UPDATE runs SET closed = 1 WHERE id = ?"));
    }

    QSqlQuery findUpload;
    QSqlQuery closeRun;
};

vlUploadJournal::vlUploadJournal(const QString &path, QObject *parent)
    : QObject(parent)
    , m_connection(QStringLiteral("journal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // With no path nothing is recorded, and whenOnDisk lets every request through at once.
    if (path.isEmpty()) {
        m_recording = false;
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_lock = std::make_unique<vlWorkFolderLock>(QFileInfo(path).absolutePath()
                                                + QStringLiteral("/history.lock"));
    // Another process holds the folder lock, so nothing is opened and every write is refused.
    if (!m_lock->isHeld()) {
        m_inUse = true;
        m_openProblem = m_writeProblem = QStringLiteral("another program works in this folder");
        return;
    }
    const vlJournalFile::Outcome outcome = vlJournalFile::open(path, m_connection);
    m_openProblem = outcome.problem;
    m_movedTo = outcome.movedTo;
    m_newer = outcome.newer;
    // Even when opening fails, m_openProblem, m_movedTo and m_newer still describe what happened.
    if (!outcome.open) {
        m_writeProblem = outcome.problem;
        return;
    }
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    m_statements = std::make_unique<Statements>(db);
    if (!m_statements->prepare()) {
        m_writeProblem = m_statements->findUpload.lastError().text();
        m_statements.reset();
        return;
    }
    if (const QString problem = m_log.open(vlJournalFile::stepLogPath(path)); !problem.isEmpty()) {
        m_openProblem = m_writeProblem = problem;
        return;
    }
    m_lostStepsIn = m_log.movedAside();
    m_syncer = std::make_unique<vlStepLogSyncer>(m_log.handle(), path + QStringLiteral("-wal"));
    connect(m_syncer.get(), &vlStepLogSyncer::sig_failed, this, &vlUploadJournal::fail);
    // Numbering continues from the highest seq in either the database or the log. For example, if
    // the database ends at 40 and a crash left 41 to 45 in the log, the next record gets 46, so no
    // seq is ever reused.
    m_lastSeq = vlJournalFile::lastSeq(db);
    for (const vlStepLog::Record &record : m_log.readAll())
        m_lastSeq = qMax(m_lastSeq, record.seq);
    m_checkpointer = std::make_unique<vlJournalCheckpointer>(path);
    m_open = true;
    // flush() restarts this single-shot timer after every write, so the log is taken in 1000 ms
    // after the last write.
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleBeforeTakeIn);
    connect(&m_idle, &QTimer::timeout, this, &vlUploadJournal::takeInLog);
    // Steps a crash or kill left in the log.
    takeInLog();
}

vlUploadJournal::~vlUploadJournal()
{
    // Whoever listens may be going away too; a log not taken in now is taken
    // in at the next start. Steps a broken journal kept get a last chance.
    const QSignalBlocker quiet(this);
    // Steps held back by a broken journal are written before the final take-in.
    if (m_broken)
        recover();
    takeInLog();
    // The syncer and the prepared queries are released before the connection is closed and
    // removed, because Qt warns about queries still using a connection that is being removed.
    m_syncer.reset();
    m_statements.reset();
    {
        // The braces end this local handle before removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
    // Last: its final checkpoint folds everything written above.
    m_checkpointer.reset();
}

int vlUploadJournal::checkpoints() const
{
    return m_checkpointer ? m_checkpointer->done() : 0;
}

void vlUploadJournal::fail(const QString &problem)
{
    // Only the first failure is recorded and announced; later ones are ignored until recover()
    // succeeds.
    if (m_broken)
        return;
    m_broken = true;
    m_writeProblem = problem.isEmpty() ? QStringLiteral("unknown error") : problem;
    // No registration leaves on a step that may not be on the disk.
    if (m_syncer)
        m_syncer->refuseAll();
    emit sig_failed(m_writeProblem);
}

void vlUploadJournal::whenOnDisk(QObject *context, std::function<void(bool)> then)
{
    if (!m_recording) {
        then(true); // a journal that records nothing (measurements)
        return;
    }
    // Commits the transaction and writes the log first, so the wait covers every step noted so
    // far. A failed flush answers false at once.
    if (!flush()) {
        then(false);
        return;
    }
    // m_writeMark goes up with each commit and each log write. The syncer calls `then` once writes
    // up to this mark are on disk.
    m_syncer->wait(m_writeMark, context, std::move(then));
}

bool vlUploadJournal::recover()
{
    if (!m_broken)
        return true;
    // A journal that never opened, or one flagged m_newer, stays broken.
    if (!m_open || m_newer)
        return false;
    // Whatever a failed write left open is dropped; the steps are in the log.
    if (std::exchange(m_inTransaction, false))
        QSqlDatabase::database(m_connection).rollback();
    // Rewrites the log's unwritten records. If that fails, the journal stays broken.
    if (!m_log.write().isEmpty())
        return false;
    // Counts as a write, so marks handed out afterwards cover the rewritten records.
    ++m_writeMark;
    m_broken = false;
    const QSignalBlocker quiet(this); // told once already
    takeInLog();
    // takeInLog can fail again and set m_broken; the problem text is cleared only when it
    // succeeded.
    if (!m_broken)
        m_writeProblem.clear();
    return !m_broken;
}

bool vlUploadJournal::beginWrite()
{
    if (!m_open || m_broken)
        return false;
    // One transaction spans every database write until the next flush.
    if (m_inTransaction)
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.transaction()) {
        fail(db.lastError().text());
        return false;
    }
    m_inTransaction = true;
    // Schedules the commit for when control returns to the event loop.
    flushLater();
    return true;
}

void vlUploadJournal::flushLater()
{
    // At most one queued flush is pending at any time.
    if (m_flushPosted)
        return;
    m_flushPosted = true;
    // Written once control is back in the event loop, unless a request that
    // must follow these steps flushes them first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_flushPosted = false;
            flush();
        },
        Qt::QueuedConnection);
}

qint64 vlUploadJournal::insert(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // Returns 0 on failure; callers such as beginRun treat an id of 0 or less as failure.
    return exec(q) ? q.lastInsertId().toLongLong() : 0;
}

bool vlUploadJournal::exec(QSqlQuery &q)
{
    if (q.exec())
        return true;
    fail(q.lastError().text());
    return false;
}

bool vlUploadJournal::flush()
{
    // The runs a step names are committed before the step.
    if (m_inTransaction) {
        // Cleared before the commit, so a failed commit does not leave the flag pointing at the
        // transaction that is rolled back below.
        m_inTransaction = false;
        QSqlDatabase db = QSqlDatabase::database(m_connection);
        if (m_broken || !db.commit()) {
            fail(db.lastError().text());
            db.rollback();
            return false;
        }
        ++m_writeMark;
        if (m_syncer)
            m_syncer->databaseWritten();
    }
    // With nothing left to write, this succeeds unless the journal is broken.
    if (m_broken || !m_log.hasUnwritten())
        return !m_broken;
    if (const QString problem = m_log.write(); !problem.isEmpty()) {
        fail(problem);
        return false;
    }
    ++m_writeMark;
    // Once 20000 records have been written, the log is taken in at once. Otherwise the idle timer
    // is restarted.
    if (m_log.written() >= kStepsPerTakeIn)
        takeInLog();
    else
        m_idle.start();
    return !m_broken;
}

void vlUploadJournal::takeInLog()
{
    // The flush comes first, so the database already holds the runs the records name and the log
    // holds every step.
    if (!m_open || !flush() || m_log.written() == 0)
        return;
    const QList<vlStepLog::Record> records = m_log.readAll();
    // Emptying a log that could not be read back whole would lose steps.
    QString problem = records.size() == m_log.written()
        ? vlJournalFile::takeIn(QSqlDatabase::database(m_connection), records)
        : QStringLiteral("the step log could not be read back");
    if (problem.isEmpty())
        problem = m_log.clear();
    if (!problem.isEmpty()) {
        fail(problem);
        return;
    }
    // These memory caches are emptied because their entries now live in the database;
    // uploadedBefore then falls back to the findUpload query.
    m_uploadsInLog.clear();
    m_latestInLog.clear();
    m_idle.stop();
    m_checkpointer->request();
}

qint64 vlUploadJournal::beginRun(const Run &run, const QStringList &sources, const QStringList &paths,
                                 const QStringList &pathAlbums)
{
    if (!beginWrite())
        return 0;
    const qint64 id
        = insert(QStringLiteral("INSERT INTO runs (album_id, album_date, album_name, user, user_id, "
                                "started) VALUES (?, ?, ?, ?, ?, ?)"),
                 {text(run.albumId), text(run.albumDateStr), text(run.albumName), text(run.user), run.userId,
                  vlUtcStamp::now()});
    if (id <= 0)
        return 0;
    // Each source gets a Queued step with its known path and album. Missing entries in `paths` or
    // `pathAlbums` become empty strings through value(i), so three sources with one path give the
    // second and third an empty path.
    for (qsizetype i = 0; i < sources.size(); ++i) {
        vlJournalPhoto values;
        values.path = paths.value(i);
        values.pathAlbumId = pathAlbums.value(i);
        if (!append(id, sources.at(i), Step::Queued, values))
            return 0;
    }
    return id;
}

qint64 vlUploadJournal::append(qint64 run, const QString &source, Step step, const vlJournalPhoto &v)
{
    // A broken journal keeps its steps until it can write them (recover()).
    if (run <= 0 || !m_open)
        return 0;
    vlStepLog::Record r;
    // Each record, run step or upload, takes the next seq from the same counter.
    r.seq = ++m_lastSeq;
    r.run = run;
    r.step = qint32(step);
    r.source = source;
    r.path = v.path;
    r.pathAlbumId = v.pathAlbumId;
    r.md5 = v.md5;
    r.photoName = v.photoName;
    r.width = v.width;
    r.height = v.height;
    r.bytes = v.bytes;
    r.photoId = v.photoId;
    r.cause = v.cause;
    r.at = vlUtcStamp::now();
    r.contentHash = v.contentHash;
    m_log.add(r);
    // insert() replaces the earlier entry, so only each source's newest logged step is kept;
    // closeIfSettled relies on this.
    m_latestInLog.insert(source, LatestInLog {run, step});
    flushLater();
    return r.seq;
}

void vlUploadJournal::noteStored(qint64 run, const QString &source, const QString &md5,
                                 const QString &photoName, int width, int height, qint64 bytes,
                                 const QString &contentHash)
{
    vlJournalPhoto v;
    v.contentHash = contentHash;
    v.md5 = md5;
    v.photoName = photoName;
    v.width = width;
    v.height = height;
    v.bytes = bytes;
    append(run, source, Step::Stored, v);
}

void vlUploadJournal::noteRegistered(qint64 run, const QString &source, qint64 photoId, const QString &path,
                                     const QString &albumId)
{
    vlJournalPhoto v;
    v.photoId = photoId;
    v.path = path;
    v.pathAlbumId = albumId;
    append(run, source, Step::Registered, v);
}

void vlUploadJournal::noteFailed(qint64 run, const QString &source, const QString &cause, const QString &path,
                                 const QString &albumId)
{
    vlJournalPhoto v;
    v.cause = cause;
    v.path = path;
    // A failure with no path records no album, as setStoragePath does.
    v.pathAlbumId = path.isEmpty() ? QString() : albumId;
    append(run, source, Step::Failed, v);
}

void vlUploadJournal::closeRun(qint64 run)
{
    if (run <= 0 || !beginWrite())
        return;
    // The same prepared statement is reused; one value is bound for each call.
    QSqlQuery &q = m_statements->closeRun;
    q.addBindValue(run);
    exec(q);
}

bool vlUploadJournal::closeIfSettled(qint64 run)
{
    if (run <= 0 || !m_open || m_broken || !flush())
        return false;
    // Answered without taking the log in, which a run's end would wait for:
    // a photo's step in the log is newer than any the database holds.
    for (const LatestInLog &latest : std::as_const(m_latestInLog)) {
        // A step for this run that is still pending and exists only in the log means the run is
        // not settled.
        if (latest.run == run && vlJournalReader::isPending(latest.step))
            return false;
    }
    // nullopt means the query failed, and the run is left open.
    const std::optional<QStringList> pending
        = vlJournalReader::pendingSources(QSqlDatabase::database(m_connection), run);
    if (!pending)
        return false;
    // A source that the database still shows as pending must have a newer step in the log;
    // otherwise the run stays open.
    for (const QString &source : *pending) {
        if (!m_latestInLog.contains(source))
            return false;
    }
    closeRun(run);
    return !m_broken;
}

void vlUploadJournal::closeRunsExcept(const QList<qint64> &keep)
{
    if (!beginWrite())
        return;
    QStringList ids;
    for (qint64 id : keep)
        ids.append(QString::number(id));
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("UPDATE runs SET closed = 1 WHERE closed = 0 AND id NOT IN (%1)")
                  .arg(ids.join(QLatin1Char(','))));
    exec(q);
}

void vlUploadJournal::noteBaseline(const QString &albumId, qint64 count)
{
    if (!beginWrite())
        return;
    // after_seq stores the last seq handed out, so countSince can count only the steps that follow
    // this baseline.
    insert(QStringLiteral("INSERT INTO baselines (album_id, count, after_seq, at) VALUES (?, ?, ?, ?)"),
           {albumId, count, m_lastSeq, vlUtcStamp::now()});
}

std::optional<vlUploadJournal::Baseline> vlUploadJournal::latestBaseline(const QString &albumId) const
{
    if (!m_open)
        return std::nullopt;
    return vlJournalReader::latestBaseline(QSqlDatabase::database(m_connection), albumId);
}

int vlUploadJournal::countSince(Step step, const QString &albumId, qint64 afterSeq) const
{
    if (!m_open)
        return 0;
    // Takes the log in first, so the query also sees steps that exist only in the log. Note that
    // this read can trigger a write.
    readable();
    return vlJournalReader::countSince(QSqlDatabase::database(m_connection), step, albumId, afterSeq);
}

QList<vlJournalPhoto> vlUploadJournal::interrupted() const
{
    if (!m_open)
        return {};
    readable();
    return vlJournalReader::interrupted(QSqlDatabase::database(m_connection));
}

QSet<QString> vlUploadJournal::keptAside() const
{
    if (!m_open)
        return {};
    readable();
    return vlJournalReader::keptAside(QSqlDatabase::database(m_connection));
}

QList<vlJournalPhoto::Step> vlUploadJournal::steps(qint64 run, const QString &source) const
{
    if (!m_open)
        return {};
    readable();
    return vlJournalReader::steps(QSqlDatabase::database(m_connection), run, source);
}

void vlUploadJournal::noteUploaded(const QString &contentHash, const QString &source, const QString &albumId,
                                   const QString &albumName, qint64 photoId)
{
    // Without a content hash there is nothing uploadedBefore could look up later.
    if (contentHash.isEmpty() || !m_open)
        return;
    vlStepLog::Record r;
    r.kind = vlStepLog::Record::Upload;
    r.seq = ++m_lastSeq;
    r.source = source;
    r.pathAlbumId = albumId;
    r.albumName = albumName;
    r.photoId = photoId;
    r.at = vlUtcStamp::now();
    r.contentHash = contentHash;
    m_log.add(r);
    // The cached date is today's local date, matching the database path below, which converts the
    // stored timestamp to local time.
    m_uploadsInLog.insert(contentHash, Previous {albumName, QDate::currentDate(), source});
    flushLater();
}

std::optional<vlUploadJournal::Previous> vlUploadJournal::uploadedBefore(const QString &contentHash) const
{
    if (!m_open || contentHash.isEmpty())
        return std::nullopt;
    // Asked for photo after photo during a run: the newest come from memory.
    if (const auto it = m_uploadsInLog.constFind(contentHash); it != m_uploadsInLog.constEnd())
        return *it;
    QSqlQuery &q = m_statements->findUpload;
    q.addBindValue(contentHash);
    // Finishes the query on every path, so the shared statement is ready for the next binding.
    if (!q.exec() || !q.next()) {
        q.finish();
        return std::nullopt;
    }
    const Previous previous {
        q.value(0).toString(),
        QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs).toLocalTime().date(),
        q.value(2).toString()};
    // Ends the read, so the shared statement holds no snapshot of the log.
    q.finish();
    return previous;
}

// A const read can still take the log in, and a failed take-in marks the journal broken.
void vlUploadJournal::readable() const
{
    // Taking the log in changes where the steps are, not what they say.
    const_cast<vlUploadJournal *>(this)->takeInLog();
}
