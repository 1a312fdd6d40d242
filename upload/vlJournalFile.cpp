#include "upload/vlJournalFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Runs each statement; the first error's text, or nothing.
QString run(QSqlDatabase &db, std::initializer_list<const char *> statements)
{
    QSqlQuery q(db);
    for (const char *statement : statements) {
        if (!q.exec(QString::fromLatin1(statement)))
            return q.lastError().text();
    }
    return QString();
}

QString createCurrent(QSqlDatabase &db)
{
    return run(db,
               {"CREATE TABLE IF NOT EXISTS runs (id INTEGER PRIMARY KEY AUTOINCREMENT, album_id TEXT, "
                "album_date TEXT, album_name TEXT, user TEXT, user_id INTEGER, started TEXT, closed INTEGER "
                "NOT NULL DEFAULT 0)",
                "CREATE TABLE IF NOT EXISTS steps (seq INTEGER PRIMARY KEY AUTOINCREMENT, run INTEGER NOT "
                "NULL, source TEXT NOT NULL, step INTEGER NOT NULL, path TEXT, path_album TEXT, md5 TEXT, "
                "name TEXT, width INTEGER, height INTEGER, bytes INTEGER, photo_id INTEGER, cause TEXT, at "
                "TEXT, content TEXT)",
                "CREATE TABLE IF NOT EXISTS uploads (hash TEXT NOT NULL, source TEXT, album_id TEXT, "
                "album_name TEXT, photo_id INTEGER, at TEXT)",
                "CREATE INDEX IF NOT EXISTS uploads_hash ON uploads (hash)",
                "CREATE INDEX IF NOT EXISTS steps_run ON steps (run, source)",
                // The last record of the step log the tables hold: taking the
                // log in again after a crash adds nothing twice.
                "CREATE TABLE IF NOT EXISTS log_taken (seq INTEGER NOT NULL)",
                "INSERT INTO log_taken (seq) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM log_taken)"});
}

// Version 1 (no user_version yet) lacked the album counts taken when runs
// started and the index that finds a photo's latest step.
QString migrateTo2(QSqlDatabase &db)
{
    return run(db,
               {"CREATE TABLE IF NOT EXISTS baselines (album_id TEXT NOT NULL, count INTEGER NOT NULL, "
                "after_seq INTEGER NOT NULL, at TEXT)",
                "CREATE INDEX IF NOT EXISTS steps_source ON steps (source, seq)"});
}

} // namespace

vlJournalFile::Outcome vlJournalFile::open(const QString &path, const QString &connection)
{
    Outcome outcome;
    // A newer program's steps are neither taken in nor moved aside.
    if (vlStepLog::isNewer(stepLogPath(path))) {
        outcome.newer = true;
        outcome.problem
            = QStringLiteral("%1 was written by a newer version of the program").arg(stepLogPath(path));
        return outcome;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    outcome.problem = prepare(path, connection, &outcome.newer);
    if (outcome.problem.isEmpty()) {
        outcome.open = true;
        return outcome;
    }
    QSqlDatabase::removeDatabase(connection);
    if (outcome.newer)
        return outcome;
    outcome.movedTo = moveAside(path);
    if (outcome.movedTo.isEmpty() && QFileInfo::exists(path))
        return outcome;
    bool newer = false;
    const QString again = prepare(path, connection, &newer);
    outcome.open = again.isEmpty();
    if (!outcome.open) {
        outcome.problem += QStringLiteral("; a new one could not be made either: ") + again;
        QSqlDatabase::removeDatabase(connection);
    }
    return outcome;
}

QString vlJournalFile::prepare(const QString &path, const QString &connection, bool *newer)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open())
        return db.lastError().text();
    const auto fail = [&db](const QString &why) {
        db.close();
        return why.isEmpty() ? QStringLiteral("unknown error") : why;
    };
    QSqlQuery q(db);
    // WAL with normal sync: a step is written to the file (in the system's
    // hands) when its commit returns, so a crash or kill of the program loses
    // nothing; the log is synced at checkpoints, which a thread of its own
    // does. A sync per step (FULL) would also survive a power cut but cost a
    // run on loopback 60% more time.
    if (QString e = run(db, {"PRAGMA busy_timeout=2000"}); !e.isEmpty())
        return fail(e);
    // Read before anything is written: a newer program's file stays as it is.
    const int found = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
    q.finish();
    if (found > SchemaVersion) {
        *newer = true;
        return fail(
            QStringLiteral("it was written by a newer version of the program (schema %1)").arg(found));
    }
    // A damaged file or one that is not a database fails here.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
        return fail(q.lastError().text());
    if (q.value(0).toString() != QLatin1String("ok"))
        return fail(QStringLiteral("damaged: ") + q.value(0).toString());
    q.finish();
    if (QString e = run(db,
                        {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                         "PRAGMA wal_autocheckpoint=0", "PRAGMA journal_size_limit=8388608"});
        !e.isEmpty())
        return fail(e);
    // A write proves the file is writable and not held by another process.
    if (QString e = run(db, {"BEGIN IMMEDIATE"}); !e.isEmpty())
        return fail(e);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(q.lastError().text());
    const int version = q.value(0).toInt();
    q.finish();
    QString e = createCurrent(db);
    if (e.isEmpty() && version < 2)
        e = migrateTo2(db);
    if (e.isEmpty() && version < SchemaVersion)
        e = run(db, {"PRAGMA user_version=3"});
    if (e.isEmpty()) {
        // Finished runs leave after a while; the content hashes of uploaded
        // photos stay, they answer "uploaded before?".
        q.prepare(QStringLiteral("DELETE FROM steps WHERE run IN (SELECT id FROM runs WHERE closed = 1 AND "
                                 "started < ?)"));
        const QString cutoff
            = QDateTime::currentDateTimeUtc().addDays(-KeepFinishedDays).toString(Qt::ISODateWithMs);
        q.addBindValue(cutoff);
        if (!q.exec())
            e = q.lastError().text();
        q.prepare(QStringLiteral("DELETE FROM runs WHERE closed = 1 AND started < ?"));
        q.addBindValue(cutoff);
        if (e.isEmpty() && !q.exec())
            e = q.lastError().text();
        q.prepare(QStringLiteral("DELETE FROM baselines WHERE at < ?"));
        q.addBindValue(cutoff);
        if (e.isEmpty() && !q.exec())
            e = q.lastError().text();
    }
    if (!e.isEmpty()) {
        run(db, {"ROLLBACK"});
        return fail(e);
    }
    if (QString c = run(db, {"COMMIT"}); !c.isEmpty())
        return fail(c);
    return QString();
}

QString vlJournalFile::moveAside(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QString();
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
    QString target = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-')
        + stamp + QLatin1Char('.') + info.suffix();
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + stamp
            + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + info.suffix();
    if (!QFile::rename(path, target))
        return QString();
    // The log and index of the old file belong to it, not to the new one.
    for (const char *tail : {"-wal", "-shm", "-steps"})
        QFile::rename(path + QLatin1String(tail), target + QLatin1String(tail));
    return target;
}

qint64 vlJournalFile::lastSeq(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // A step deleted at the top must not give its number again.
    if (!q.exec(QStringLiteral("SELECT MAX(n) FROM (SELECT IFNULL(MAX(seq), 0) AS n FROM steps UNION ALL "
                               "SELECT seq FROM sqlite_sequence WHERE name = 'steps' UNION ALL SELECT seq "
                               "FROM log_taken)"))
        || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

QString vlJournalFile::takeIn(const QSqlDatabase &db, const QList<vlStepLog::Record> &records)
{
    QSqlQuery q(db);
    // The step log is emptied after this commit: it must be on the disk
    // first, not only in the system's hands.
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")) || !q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        const QString why = q.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        return why;
    }
    const auto fail = [&db](const QSqlQuery &failed) {
        const QString why = failed.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        return why.isEmpty() ? QStringLiteral("unknown error") : why;
    };
    if (!q.exec(QStringLiteral("SELECT seq FROM log_taken")) || !q.next())
        return fail(q);
    const qint64 taken = q.value(0).toLongLong();
    q.finish();
    // Steps of a run pruned meanwhile (or of another file) have no place here.
    QSqlQuery step(db);
    QSqlQuery upload(db);
    if (!step.prepare(QStringLiteral(
            "INSERT INTO steps (seq, run, source, step, path, path_album, md5, name, width, height, bytes, "
            "photo_id, cause, at, content) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE EXISTS "
            "(SELECT 1 FROM runs WHERE id = ?)")))
        return fail(step);
    if (!upload.prepare(
            QStringLiteral("INSERT INTO uploads (hash, source, album_id, album_name, photo_id, at) "
                           "VALUES (?, ?, ?, ?, ?, ?)")))
        return fail(upload);
    const auto text = [](const QString &s) { return QVariant(s.isNull() ? QStringLiteral("") : s); };
    qint64 last = taken;
    for (const vlStepLog::Record &r : records) {
        if (r.seq <= taken)
            continue;
        last = qMax(last, r.seq);
        if (r.kind == vlStepLog::Record::Upload) {
            for (const QVariant &v : {text(r.contentHash), text(r.source), text(r.pathAlbumId),
                                      text(r.albumName), QVariant(r.photoId), text(r.at)})
                upload.addBindValue(v);
            if (!upload.exec())
                return fail(upload);
            continue;
        }
        for (const QVariant &v :
             {QVariant(r.seq), QVariant(r.run), text(r.source), QVariant(r.step), text(r.path),
              text(r.pathAlbumId), text(r.md5), text(r.photoName), QVariant(r.width), QVariant(r.height),
              QVariant(r.bytes), QVariant(r.photoId), text(r.cause), text(r.at), text(r.contentHash),
              QVariant(r.run)})
            step.addBindValue(v);
        if (!step.exec())
            return fail(step);
    }
    q.prepare(QStringLiteral("UPDATE log_taken SET seq = ?"));
    q.addBindValue(last);
    if (!q.exec())
        return fail(q);
    if (!q.exec(QStringLiteral("COMMIT")))
        return fail(q);
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return QString();
}
