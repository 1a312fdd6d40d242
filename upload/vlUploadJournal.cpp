#include "upload/vlUploadJournal.h"

#include "upload/vlJournalCheckpointer.h"
#include "upload/vlJournalFile.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QVariant text(const QString &s)
{
    return QVariant(s.isNull() ? QStringLiteral("") : s);
}

// A few megabytes of log between checkpoints (a step writes about 14 KB).
constexpr int kWritesPerCheckpoint = 200;

// Steps whose photo is still on its way: the run must stay open for them.
constexpr const char *kPendingSteps = "(2, 3, 6)";

} // namespace

struct vlUploadJournal::Statements
{
    explicit Statements(const QSqlDatabase &db)
        : insertStep(db)
        , insertUpload(db)
        , findUpload(db)
        , closeRun(db)
    {
    }

    bool prepare()
    {
        return insertStep.prepare(QStringLiteral(
                   "INSERT INTO steps (run, source, step, path, path_album, md5, name, width, height, "
                   "bytes, photo_id, cause, at, content) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            && insertUpload.prepare(QStringLiteral("INSERT INTO uploads (hash, source, album_id, album_name, "
                                                   "photo_id, at) VALUES (?, ?, ?, ?, ?, ?)"))
            && findUpload.prepare(QStringLiteral(
                "SELECT album_name, at, source FROM uploads WHERE hash = ? ORDER BY rowid DESC LIMIT 1"))
            && closeRun.prepare(QStringLiteral("UPDATE runs SET closed = 1 WHERE id = ?"));
    }

    QSqlQuery insertStep;
    QSqlQuery insertUpload;
    QSqlQuery findUpload;
    QSqlQuery closeRun;
};

vlUploadJournal::vlUploadJournal(const QString &path, QObject *parent)
    : QObject(parent)
    , m_connection(QStringLiteral("journal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (path.isEmpty()) {
        m_recording = false;
        return;
    }
    const vlJournalFile::Outcome outcome = vlJournalFile::open(path, m_connection);
    m_openProblem = outcome.problem;
    m_movedTo = outcome.movedTo;
    if (!outcome.open) {
        m_writeProblem = outcome.problem;
        return;
    }
    m_statements = std::make_unique<Statements>(QSqlDatabase::database(m_connection));
    if (!m_statements->prepare()) {
        m_writeProblem = m_statements->insertStep.lastError().text();
        m_statements.reset();
        return;
    }
    m_checkpointer = std::make_unique<vlJournalCheckpointer>(path);
    m_open = true;
}

vlUploadJournal::~vlUploadJournal()
{
    flush();
    m_statements.reset();
    {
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
    if (m_broken)
        return;
    m_broken = true;
    m_writeProblem = problem.isEmpty() ? QStringLiteral("unknown error") : problem;
    emit sig_failed(m_writeProblem);
}

bool vlUploadJournal::beginWrite()
{
    if (!m_open || m_broken)
        return false;
    if (m_inTransaction)
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.transaction()) {
        fail(db.lastError().text());
        return false;
    }
    m_inTransaction = true;
    // Committed once control is back in the event loop, unless a request
    // that must follow these steps flushes them first.
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
    return true;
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
    if (!m_inTransaction)
        return !m_broken;
    m_inTransaction = false;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (m_broken || !db.commit()) {
        fail(db.lastError().text());
        db.rollback();
        return false;
    }
    if (m_writesSinceCheckpoint >= kWritesPerCheckpoint) {
        m_writesSinceCheckpoint = 0;
        m_checkpointer->request();
    }
    return true;
}

qint64 vlUploadJournal::beginRun(const Run &run, const QStringList &sources, const QStringList &paths,
                                 const QStringList &pathAlbums)
{
    if (!beginWrite())
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO runs (album_id, album_date, album_name, user, user_id, started) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(text(run.albumId));
    q.addBindValue(text(run.albumDateStr));
    q.addBindValue(text(run.albumName));
    q.addBindValue(text(run.user));
    q.addBindValue(run.userId);
    q.addBindValue(now());
    if (!exec(q))
        return 0;
    const qint64 id = q.lastInsertId().toLongLong();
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
    if (run <= 0 || !beginWrite())
        return 0;
    QSqlQuery &q = m_statements->insertStep;
    q.addBindValue(run);
    q.addBindValue(source);
    q.addBindValue(int(step));
    q.addBindValue(text(v.path));
    q.addBindValue(text(v.pathAlbumId));
    q.addBindValue(text(v.md5));
    q.addBindValue(text(v.photoName));
    q.addBindValue(v.width);
    q.addBindValue(v.height);
    q.addBindValue(v.bytes);
    q.addBindValue(v.photoId);
    q.addBindValue(text(v.cause));
    q.addBindValue(now());
    q.addBindValue(text(v.contentHash));
    ++m_writesSinceCheckpoint;
    return exec(q) ? q.lastInsertId().toLongLong() : 0;
}

void vlUploadJournal::notePath(qint64 run, const QString &source, const QString &path, const QString &albumId)
{
    vlJournalPhoto v;
    v.path = path;
    v.pathAlbumId = albumId;
    append(run, source, Step::PathIssued, v);
}

void vlUploadJournal::noteTransferring(qint64 run, const QString &source, const vlJournalPhoto &sent)
{
    append(run, source, Step::Transferring, sent);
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

qint64 vlUploadJournal::noteRegistering(qint64 run, const QString &source)
{
    return append(run, source, Step::Registering);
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

void vlUploadJournal::noteFailed(qint64 run, const QString &source, const QString &cause)
{
    vlJournalPhoto v;
    v.cause = cause;
    append(run, source, Step::Failed, v);
}

void vlUploadJournal::noteLeft(qint64 run, const QString &source)
{
    append(run, source, Step::Left);
}

void vlUploadJournal::noteAside(qint64 run, const QString &source, const QString &albumId)
{
    vlJournalPhoto v;
    v.pathAlbumId = albumId;
    append(run, source, Step::Aside, v);
}

void vlUploadJournal::closeRun(qint64 run)
{
    if (run <= 0 || !beginWrite())
        return;
    QSqlQuery &q = m_statements->closeRun;
    q.addBindValue(run);
    exec(q);
    // A finished run is folded in at once.
    if (flush()) {
        m_writesSinceCheckpoint = 0;
        m_checkpointer->request();
    }
}

bool vlUploadJournal::closeIfSettled(qint64 run)
{
    if (run <= 0 || !m_open || m_broken)
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM steps s WHERE s.run = ? AND s.step IN %1 AND s.seq = "
                             "(SELECT MAX(t.seq) FROM steps t WHERE t.source = s.source)")
                  .arg(QLatin1String(kPendingSteps)));
    q.addBindValue(run);
    if (!q.exec() || !q.next() || q.value(0).toInt() > 0)
        return false;
    q.finish();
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
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO baselines (album_id, count, after_seq, at) VALUES (?, ?, "
                             "(SELECT IFNULL(MAX(seq), 0) FROM steps), ?)"));
    q.addBindValue(albumId);
    q.addBindValue(count);
    q.addBindValue(now());
    exec(q);
}

std::optional<vlUploadJournal::Baseline> vlUploadJournal::latestBaseline(const QString &albumId) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT count, after_seq FROM baselines WHERE album_id = ? ORDER BY after_seq "
                             "DESC, rowid DESC LIMIT 1"));
    q.addBindValue(albumId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return Baseline {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

int vlUploadJournal::countSince(Step step, const QString &albumId, qint64 afterSeq) const
{
    if (!m_open)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM steps WHERE step = ? AND path_album = ? AND seq > ?"));
    q.addBindValue(int(step));
    q.addBindValue(albumId);
    q.addBindValue(afterSeq);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QList<vlJournalPhoto> vlUploadJournal::interrupted() const
{
    QList<vlJournalPhoto> result;
    if (!m_open)
        return result;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT s.run, s.source, s.step, s.path, s.path_album, s.md5, s.name, s.width, s.height, "
            "s.bytes, s.photo_id, s.cause, r.album_id, r.album_date, r.album_name, r.user, r.user_id, s.at, "
            "s.content, s.seq, (SELECT MAX(t.seq) FROM steps t WHERE t.source = s.source) "
            "FROM steps s JOIN runs r ON r.id = s.run WHERE r.closed = 0 ORDER BY s.seq")))
        return result;
    // Folds each photo's steps in order: the last step counts, the values each
    // step brought stay.
    QHash<QString, qsizetype> index;
    QHash<QString, qint64> latest;
    while (q.next()) {
        const QString source = q.value(1).toString();
        latest.insert(source, q.value(20).toLongLong());
        auto it = index.find(source);
        if (it == index.end()) {
            result.append(vlJournalPhoto {});
            result.last().source = source;
            it = index.insert(source, result.size() - 1);
        }
        vlJournalPhoto &p = result[*it];
        const qint64 run = q.value(0).toLongLong();
        if (p.run != run) {
            p.run = run;
            p.albumId = q.value(12).toString();
            p.albumDateStr = q.value(13).toString();
            p.albumName = q.value(14).toString();
            p.user = q.value(15).toString();
            p.userId = q.value(16).toInt();
        }
        p.step = Step(q.value(2).toInt());
        p.seq = q.value(19).toLongLong();
        p.day = QDateTime::fromString(q.value(17).toString(), Qt::ISODateWithMs).toLocalTime().date();
        if (!q.value(3).toString().isEmpty()) {
            p.path = q.value(3).toString();
            p.pathAlbumId = q.value(4).toString();
        }
        if (p.step == Step::Stored || p.step == Step::Transferring) {
            p.md5 = q.value(5).toString();
            p.photoName = q.value(6).toString();
            p.width = q.value(7).toInt();
            p.height = q.value(8).toInt();
            p.bytes = q.value(9).toLongLong();
            if (!q.value(18).toString().isEmpty())
                p.contentHash = q.value(18).toString();
        }
        if (p.step == Step::Registered)
            p.photoId = q.value(10).toLongLong();
        if (p.step == Step::Failed)
            p.cause = q.value(11).toString();
    }
    // A photo whose latest step is in a closed run has moved on there.
    result.removeIf([&latest](const vlJournalPhoto &p) { return latest.value(p.source) != p.seq; });
    return result;
}

QList<vlJournalPhoto::Step> vlUploadJournal::steps(qint64 run, const QString &source) const
{
    QList<vlJournalPhoto::Step> result;
    if (!m_open)
        return result;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT step FROM steps WHERE run = ? AND source = ? ORDER BY seq"));
    q.addBindValue(run);
    q.addBindValue(source);
    if (!q.exec())
        return result;
    while (q.next())
        result.append(vlJournalPhoto::Step(q.value(0).toInt()));
    return result;
}

void vlUploadJournal::noteUploaded(const QString &contentHash, const QString &source, const QString &albumId,
                                   const QString &albumName, qint64 photoId)
{
    if (contentHash.isEmpty() || !beginWrite())
        return;
    QSqlQuery &q = m_statements->insertUpload;
    q.addBindValue(contentHash);
    q.addBindValue(source);
    q.addBindValue(text(albumId));
    q.addBindValue(text(albumName));
    q.addBindValue(photoId);
    q.addBindValue(now());
    ++m_writesSinceCheckpoint;
    exec(q);
}

std::optional<vlUploadJournal::Previous> vlUploadJournal::uploadedBefore(const QString &contentHash) const
{
    if (!m_open || contentHash.isEmpty())
        return std::nullopt;
    QSqlQuery &q = m_statements->findUpload;
    q.addBindValue(contentHash);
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
