/*
 * Runs read-only queries on the journal's steps, runs and baselines tables through the caller's
 * connection, and folds the rows into photos, step lists, source sets and counts. Each step row
 * has a seq that grows across the whole table. Most queries keep a row only when its seq is its
 * source's highest, so a photo is judged by its latest step even when that step is in another run.
 * A failed query gives an empty result, 0 or nullopt, depending on the method.
 */
#include "upload/vlJournalReader.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <iterator>

using Step = vlJournalPhoto::Step;

namespace {

// pendingStepsSql and isPending both read this list, so a step added here counts in both.
constexpr Step kPendingSteps[] = {Step::Stored, Step::Registering, Step::Transferring};

// "(2, 3, 6)": the pending steps as the database holds them.
QString pendingStepsSql()
{
    QStringList numbers;
    for (const Step step : kPendingSteps)
        numbers.append(QString::number(int(step)));
    // The numbers go into the query text because the IN list is not a bound value; each one comes
    // from kPendingSteps.
    return u'(' + numbers.join(QStringLiteral(", ")) + u')';
}

} // namespace

bool vlJournalReader::isPending(Step step)
{
    return std::find(std::begin(kPendingSteps), std::end(kPendingSteps), step) != std::end(kPendingSteps);
}

QSet<QString> vlJournalReader::keptAside(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // The inner SELECT finds each source's highest seq across all runs, so a photo set aside and
    // given a later step of another kind is not returned.
    q.prepare(
        QStringLiteral("SELECT s.source FROM steps s WHERE s.step = ? AND s.seq = (SELECT MAX(t.seq) FROM "
                       "steps t WHERE t.source = s.source)"));
    q.addBindValue(int(Step::Aside));
    QSet<QString> sources;
    // A failed query gives the same empty set as having no photo kept aside.
    if (q.exec()) {
        while (q.next())
            sources.insert(q.value(0).toString());
    }
    return sources;
}

std::optional<QStringList> vlJournalReader::pendingSources(const QSqlDatabase &db, qint64 run)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT s.source FROM steps s WHERE s.run = ? AND s.step IN %1 AND s.seq = "
                             "(SELECT MAX(t.seq) FROM steps t WHERE t.source = s.source)")
                  .arg(pendingStepsSql()));
    q.addBindValue(run);
    // nullopt comes only on failure; an empty list means the query ran and the run has no pending
    // photo.
    if (!q.exec())
        return std::nullopt;
    QStringList sources;
    while (q.next())
        sources.append(q.value(0).toString());
    return sources;
}

std::optional<vlUploadJournal::Baseline> vlJournalReader::latestBaseline(const QSqlDatabase &db,
                                                                         const QString &albumId)
{
    QSqlQuery q(db);
    // The newest baseline has the highest after_seq; two baselines with the same after_seq are
    // told apart by rowid, and the later insert wins.
    q.prepare(QStringLiteral("SELECT count, after_seq FROM baselines WHERE album_id = ? ORDER BY after_seq "
                             "DESC, rowid DESC LIMIT 1"));
    q.addBindValue(albumId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return vlUploadJournal::Baseline {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

int vlJournalReader::countSince(const QSqlDatabase &db, Step step, const QString &albumId, qint64 afterSeq)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM steps WHERE step = ? AND path_album = ? AND seq > ?"));
    q.addBindValue(int(step));
    q.addBindValue(albumId);
    q.addBindValue(afterSeq);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QList<vlJournalPhoto> vlJournalReader::interrupted(const QSqlDatabase &db)
{
    QList<vlJournalPhoto> result;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Column 20 is the source's highest seq over every run, open or closed, while the rows
    // themselves come only from open runs, oldest step first.
    if (!q.exec(QStringLiteral(
            "SELECT s.run, s.source, s.step, s.path, s.path_album, s.md5, s.name, s.width, s.height, "
            "s.bytes, s.photo_id, s.cause, r.album_id, r.album_date, r.album_name, r.user, r.user_id, s.at, "
            "s.content, s.seq, (SELECT MAX(t.seq) FROM steps t WHERE t.source = s.source) "
            "FROM steps s JOIN runs r ON r.id = s.run WHERE r.closed = 0 ORDER BY s.seq")))
        return result;
    // Folds each photo's steps in order: the last step counts, the values each
    // step brought stay.
    QHash<QString, qsizetype> index;
    // latest keeps each source's last seq overall for the filter below; index maps a source to its
    // place in result.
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
        // The album and member are read again whenever a source's row comes from a different run,
        // so a photo seen in two open runs ends with the later run's values.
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
        p.at = QDateTime::fromString(q.value(17).toString(), Qt::ISODateWithMs).toUTC();
        p.day = p.at.toLocalTime().date();
        // A failure names the path the photo keeps: none when it was refused.
        if (!q.value(3).toString().isEmpty() || p.step == Step::Failed) {
            p.path = q.value(3).toString();
            p.pathAlbumId = q.value(4).toString();
        }
        if (p.step == Step::Stored || p.step == Step::Transferring) {
            p.md5 = q.value(5).toString();
            p.photoName = q.value(6).toString();
            p.width = q.value(7).toInt();
            p.height = q.value(8).toInt();
            p.bytes = q.value(9).toLongLong();
            // An empty content column leaves the hash that an earlier step brought.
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

QList<vlJournalPhoto::Step> vlJournalReader::steps(const QSqlDatabase &db, qint64 run, const QString &source)
{
    QList<vlJournalPhoto::Step> result;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT step FROM steps WHERE run = ? AND source = ? ORDER BY seq"));
    q.addBindValue(run);
    q.addBindValue(source);
    if (!q.exec())
        return result;
    while (q.next())
        result.append(vlJournalPhoto::Step(q.value(0).toInt()));
    return result;
}
