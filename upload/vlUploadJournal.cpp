#include "upload/vlUploadJournal.h"

#include "upload/vlJournalCheckpointer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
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

vlUploadJournal::vlUploadJournal(const QString &path)
    : m_connection(QStringLiteral("journal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open())
        return;
    QSqlQuery q(db);
    // WAL with normal sync: a step is written to the file (in the system's hands)
    // when its commit returns, so a crash or kill of the program loses nothing;
    // the log is synced at checkpoints. A sync per step (FULL) would also survive
    // a power cut but cost a 100-photo run on loopback 60% more time. This
    // connection never checkpoints (a checkpoint syncs, and a sync can wait long
    // while photos are being written): the checkpointer thread does.
    const char *const setup[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=NORMAL",
        "PRAGMA wal_autocheckpoint=0",
        "PRAGMA journal_size_limit=8388608",
        "PRAGMA busy_timeout=5000",
        "CREATE TABLE IF NOT EXISTS runs (id INTEGER PRIMARY KEY AUTOINCREMENT, album_id TEXT, "
        "album_date TEXT, album_name TEXT, user TEXT, user_id INTEGER, started TEXT, closed INTEGER "
        "NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS steps (seq INTEGER PRIMARY KEY AUTOINCREMENT, run INTEGER NOT NULL, "
        "source TEXT NOT NULL, step INTEGER NOT NULL, path TEXT, path_album TEXT, md5 TEXT, name TEXT, "
        "width INTEGER, height INTEGER, bytes INTEGER, photo_id INTEGER, cause TEXT, at TEXT, content TEXT)",
        "CREATE TABLE IF NOT EXISTS uploads (hash TEXT NOT NULL, source TEXT, album_id TEXT, album_name "
        "TEXT, "
        "photo_id INTEGER, at TEXT)",
        "CREATE INDEX IF NOT EXISTS uploads_hash ON uploads (hash)",
        "CREATE INDEX IF NOT EXISTS steps_run ON steps (run, source)",
    };
    for (const char *statement : setup) {
        if (!q.exec(QString::fromLatin1(statement)))
            return;
    }
    m_statements = std::make_unique<Statements>(db);
    if (!m_statements->prepare()) {
        m_statements.reset();
        return;
    }
    m_checkpointer = std::make_unique<vlJournalCheckpointer>(path);
    m_open = true;
}

vlUploadJournal::~vlUploadJournal()
{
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

void vlUploadJournal::wrote()
{
    // A few megabytes of log between checkpoints (a step writes about 14 KB).
    constexpr int kWritesPerCheckpoint = 200;
    if (++m_writesSinceCheckpoint < kWritesPerCheckpoint)
        return;
    m_writesSinceCheckpoint = 0;
    m_checkpointer->request();
}

qint64 vlUploadJournal::beginRun(const Run &run, const QStringList &sources, const QStringList &paths,
                                 const QStringList &pathAlbums)
{
    if (!m_open)
        return 0;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    // One commit for the whole list: a run of 500 photos costs one sync.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO runs (album_id, album_date, album_name, user, user_id, started) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(text(run.albumId));
    q.addBindValue(text(run.albumDateStr));
    q.addBindValue(text(run.albumName));
    q.addBindValue(text(run.user));
    q.addBindValue(run.userId);
    q.addBindValue(now());
    if (!q.exec()) {
        db.rollback();
        return 0;
    }
    const qint64 id = q.lastInsertId().toLongLong();
    for (qsizetype i = 0; i < sources.size(); ++i) {
        vlJournalPhoto values;
        values.path = paths.value(i);
        values.pathAlbumId = pathAlbums.value(i);
        append(id, sources.at(i), vlJournalPhoto::Step::Queued, values);
    }
    if (!db.commit()) {
        db.rollback();
        return 0;
    }
    wrote();
    return id;
}

bool vlUploadJournal::append(qint64 run, const QString &source, vlJournalPhoto::Step step,
                             const vlJournalPhoto &v)
{
    if (!m_open || run <= 0)
        return false;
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
    const bool ok = q.exec();
    wrote();
    return ok;
}

void vlUploadJournal::notePath(qint64 run, const QString &source, const QString &path, const QString &albumId)
{
    vlJournalPhoto v;
    v.path = path;
    v.pathAlbumId = albumId;
    append(run, source, vlJournalPhoto::Step::PathIssued, v);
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
    append(run, source, vlJournalPhoto::Step::Stored, v);
}

void vlUploadJournal::noteRegistering(qint64 run, const QString &source)
{
    append(run, source, vlJournalPhoto::Step::Registering);
}

void vlUploadJournal::noteRegistered(qint64 run, const QString &source, qint64 photoId)
{
    vlJournalPhoto v;
    v.photoId = photoId;
    append(run, source, vlJournalPhoto::Step::Registered, v);
}

void vlUploadJournal::noteFailed(qint64 run, const QString &source, const QString &cause)
{
    vlJournalPhoto v;
    v.cause = cause;
    append(run, source, vlJournalPhoto::Step::Failed, v);
}

void vlUploadJournal::closeRun(qint64 run)
{
    if (!m_open || run <= 0)
        return;
    QSqlQuery &q = m_statements->closeRun;
    q.addBindValue(run);
    q.exec();
    // A finished run is folded in at once.
    m_writesSinceCheckpoint = 0;
    m_checkpointer->request();
}

void vlUploadJournal::closeRunsExcept(const QList<qint64> &keep)
{
    if (!m_open)
        return;
    QStringList ids;
    for (qint64 id : keep)
        ids.append(QString::number(id));
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.exec(QStringLiteral("UPDATE runs SET closed = 1 WHERE closed = 0 AND id NOT IN (%1)")
               .arg(ids.join(QLatin1Char(','))));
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
            "s.bytes, "
            "s.photo_id, s.cause, r.album_id, r.album_date, r.album_name, r.user, r.user_id, s.at, s.content "
            "FROM steps s JOIN runs r ON r.id = s.run WHERE r.closed = 0 ORDER BY s.seq")))
        return result;
    // Folds each photo's steps in order: the last step counts, the values each
    // step brought stay.
    QHash<QPair<qint64, QString>, qsizetype> index;
    while (q.next()) {
        const qint64 run = q.value(0).toLongLong();
        const QString source = q.value(1).toString();
        const auto key = qMakePair(run, source);
        auto it = index.find(key);
        if (it == index.end()) {
            vlJournalPhoto p;
            p.run = run;
            p.source = source;
            p.albumId = q.value(12).toString();
            p.albumDateStr = q.value(13).toString();
            p.albumName = q.value(14).toString();
            p.user = q.value(15).toString();
            p.userId = q.value(16).toInt();
            result.append(p);
            it = index.insert(key, result.size() - 1);
        }
        vlJournalPhoto &p = result[*it];
        p.step = vlJournalPhoto::Step(q.value(2).toInt());
        p.day = QDateTime::fromString(q.value(17).toString(), Qt::ISODateWithMs).toLocalTime().date();
        if (!q.value(3).toString().isEmpty()) {
            p.path = q.value(3).toString();
            p.pathAlbumId = q.value(4).toString();
        }
        if (p.step == vlJournalPhoto::Step::Stored) {
            p.md5 = q.value(5).toString();
            p.photoName = q.value(6).toString();
            p.width = q.value(7).toInt();
            p.height = q.value(8).toInt();
            p.bytes = q.value(9).toLongLong();
            p.contentHash = q.value(18).toString();
        }
        if (p.step == vlJournalPhoto::Step::Registered)
            p.photoId = q.value(10).toLongLong();
        if (p.step == vlJournalPhoto::Step::Failed)
            p.cause = q.value(11).toString();
    }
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
    if (!m_open || contentHash.isEmpty())
        return;
    QSqlQuery &q = m_statements->insertUpload;
    q.addBindValue(contentHash);
    q.addBindValue(source);
    q.addBindValue(text(albumId));
    q.addBindValue(text(albumName));
    q.addBindValue(photoId);
    q.addBindValue(now());
    q.exec();
    wrote();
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
