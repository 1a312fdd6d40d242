#pragma once

#include "upload/vlStepLog.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
class vlJournalCheckpointer;
class vlStepLogSyncer;
class vlWorkFolderLock;

// One photo of an upload run as the journal last saw it.
struct vlJournalPhoto
{
    // Stored as numbers: new steps are added at the end.
    enum class Step {
        Queued,
        PathIssued,
        Stored,
        Registering,
        Registered,
        Failed,
        Transferring, // sent, the answer not yet seen
        Left, // left the run unfinished and unstored (cancelled, or the user let it go)
        Aside, // the album's count could not tell whether the site took it
    };

    qint64 run = 0;
    qint64 seq = 0; // of the last step
    QString source; // the file the photo was first added from
    Step step = Step::Queued;
    // The run's album and member.
    QString albumId;
    QString albumDateStr;
    QString albumName;
    QString user;
    qint32 userId = -1;
    // The storage path and the album it was issued for.
    QString path;
    QString pathAlbumId;
    // What was sent and stored, as the registration reports it.
    QString md5;
    QString contentHash; // of the photo's file before any re-encoding
    QString photoName;
    int width = 0;
    int height = 0;
    qint64 bytes = 0;
    qint64 photoId = -1;
    QString cause; // why a failed photo failed
    QDate day; // local day of the last step
    QDateTime at; // when the last step was recorded (UTC)
};

// The upload runs' history in an SQLite database (write-ahead log) under
// data/. A photo's steps go first to a step log beside it (vlStepLog): the
// steps of one turn of the event loop are written together when control is
// back in the loop or at once by flush(); whoever sends a request flushes
// first, so every step is written before the request it stands for leaves,
// and a crash of the program loses none. The database takes the log in once
// no step has come for a second (after a run, not inside its last moments),
// before it is asked about steps, when the log grows long, and when the
// journal opens (after a crash) or goes. A registration waits until its step
// is synced (whenOnDisk), which a thread of its own does (vlStepLogSyncer). A
// write or sync that fails marks the journal broken and says so once
// (sig_failed): the caller must then start no new photo and send no
// registration; steps are kept in memory meanwhile and written by recover().
// The database's own log is folded into it by a checkpointer thread, so
// nothing here waits for the disk to sync but the taking in of the step log,
// which commits with a full sync before the log is emptied. A run that was
// not closed was interrupted; the next start reads where its photos stood. A
// journal written by a newer program is not opened and not touched.
class vlUploadJournal : public QObject
{
    Q_OBJECT
public:
    using Step = vlJournalPhoto::Step;

    static QString defaultPath() { return QStringLiteral("data/history.sqlite"); }

    // An empty path gives a journal that records nothing (for measurements).
    explicit vlUploadJournal(const QString &path = defaultPath(), QObject *parent = nullptr);
    ~vlUploadJournal() override;

    // False when no database could be opened or made; every call is then a no-op.
    bool isOpen() const { return m_open; }
    // A file found unusable at opening (and moved aside, when it could be):
    // what was wrong and where it went, for telling the user once.
    QString openProblem() const { return m_openProblem; }
    QString movedAsideTo() const { return m_movedTo; }
    // A step could not be written (or no database at all): nothing new may start.
    bool isBroken() const { return m_broken || (!m_open && m_recording); }
    QString writeProblem() const { return m_writeProblem; }
    // The step log's end could not be read when the journal opened: it was
    // kept in this file, and steps it held are unknown.
    QString lostStepsIn() const { return m_lostStepsIn; }
    // The history or its step log comes from a newer program: left as it is.
    bool isNewer() const { return m_newer; }
    // Another program works in this folder: nothing of the history is touched.
    bool isInUseElsewhere() const { return m_inUse; }
    // Background checkpoints that caught up with the whole log (for tests).
    int checkpoints() const;

    // Commits the steps of this turn now; false when they could not be written.
    bool flush();
    // Calls `then(true)` once every step so far is synced to the disk (on
    // this thread, later), `then(false)` when the journal is or becomes
    // broken; never once `context` is gone.
    void whenOnDisk(QObject *context, std::function<void(bool)> then);
    // A broken journal tries once more to write what it kept; true when it
    // is whole again.
    bool recover();

    struct Run
    {
        QString albumId;
        QString albumDateStr;
        QString albumName;
        QString user;
        qint32 userId = -1;
    };
    // A new run with its photos (source paths); each photo that already holds
    // a storage path, issued for `pathAlbums[i]`, starts with it. The run id, 0
    // when not recorded.
    qint64 beginRun(const Run &run, const QStringList &sources, const QStringList &paths = {},
                    const QStringList &pathAlbums = {});
    void notePath(qint64 run, const QString &source, const QString &path, const QString &albumId)
    {
        vlJournalPhoto v;
        v.path = path;
        v.pathAlbumId = albumId;
        append(run, source, Step::PathIssued, v);
    }
    // What is about to be sent (before the request leaves).
    void noteTransferring(qint64 run, const QString &source, const vlJournalPhoto &sent)
    {
        append(run, source, Step::Transferring, sent);
    }
    void noteStored(qint64 run, const QString &source, const QString &md5, const QString &photoName,
                    int width, int height, qint64 bytes, const QString &contentHash = QString());
    // The step's number in the journal, 0 when not written.
    qint64 noteRegistering(qint64 run, const QString &source)
    {
        return append(run, source, Step::Registering);
    }
    void noteRegistered(qint64 run, const QString &source, qint64 photoId, const QString &path = QString(),
                        const QString &albumId = QString());
    // `path`: the storage path the photo keeps after the failure (empty when
    // the failure ruled it out): a refused place never comes back.
    void noteFailed(qint64 run, const QString &source, const QString &cause, const QString &path = QString(),
                    const QString &albumId = QString());
    void noteLeft(qint64 run, const QString &source) { append(run, source, Step::Left); }
    void noteAside(qint64 run, const QString &source, const QString &albumId)
    {
        vlJournalPhoto v;
        v.pathAlbumId = albumId;
        append(run, source, Step::Aside, v);
    }
    // A closed run is finished: its photos are no longer brought back.
    void closeRun(qint64 run);
    // Closes the run when none of its photos is still sending, stored but not
    // registered, or being registered (as its latest step anywhere); true when closed.
    bool closeIfSettled(qint64 run);
    // Closes every run but those listed.
    void closeRunsExcept(const QList<qint64> &keep);

    // The album's count as the site recounted it, taken while no registration
    // into it was on its way: later registrations are counted from here.
    void noteBaseline(const QString &albumId, qint64 count);
    struct Baseline
    {
        qint64 count = 0;
        qint64 afterSeq = 0; // the last step written before it
    };
    std::optional<Baseline> latestBaseline(const QString &albumId) const;
    // Steps of that kind into the album after that step (registrations the
    // site answered, photos kept aside).
    int countSince(Step step, const QString &albumId, qint64 afterSeq) const;

    // A photo registered on the site, by the content hash of its file: the
    // history that recognises it again under another name or in another folder.
    void noteUploaded(const QString &contentHash, const QString &source, const QString &albumId,
                      const QString &albumName, qint64 photoId);
    struct Previous
    {
        QString albumName;
        QDate day;
        QString source;
    };
    // The latest upload of this content, if any.
    std::optional<Previous> uploadedBefore(const QString &contentHash) const;

    // The photos of the runs not closed, each at its latest step (a photo that
    // moved into a later run stands where that run left it; one that moved
    // into a closed run is not listed), in the order they were added.
    QList<vlJournalPhoto> interrupted() const;
    // Photos kept aside ("check the album") that no later run took up, by source.
    QSet<QString> keptAside() const;
    // Every step of a run's photo, oldest first (for the history and tests).
    QList<vlJournalPhoto::Step> steps(qint64 run, const QString &source) const;

signals:
    // The first write that failed; nothing is written afterwards.
    void sig_failed(const QString &problem);

private:
    // The step's number, 0 when it was not written.
    qint64 append(qint64 run, const QString &source, Step step, const vlJournalPhoto &values = {});
    // Opens this turn's transaction (its commit is posted); false when broken.
    bool beginWrite();
    void flushLater();
    // Moves the step log into the database.
    void takeInLog();
    // Before a query on steps: the database holds them all.
    void readable() const;
    bool exec(QSqlQuery &q);
    // The new row's id; 0 when it failed (the journal is then broken).
    qint64 insert(const QString &sql, const QVariantList &values);
    void fail(const QString &problem);

    struct Statements;

    std::unique_ptr<vlWorkFolderLock> m_lock; // first made, last gone
    QString m_connection;
    bool m_open = false;
    bool m_recording = true;
    bool m_broken = false;
    bool m_inTransaction = false;
    bool m_flushPosted = false;
    bool m_newer = false;
    bool m_inUse = false;
    QString m_lostStepsIn;
    QString m_openProblem;
    QString m_movedTo;
    QString m_writeProblem;
    // Compiled once: a step costs one bound insert, not a parse of its SQL.
    std::unique_ptr<Statements> m_statements;
    std::unique_ptr<vlJournalCheckpointer> m_checkpointer;
    vlStepLog m_log;
    std::unique_ptr<vlStepLogSyncer> m_syncer;
    // Writes to the disk so far (step log and database).
    qint64 m_writeMark = 0;
    qint64 m_lastSeq = 0; // of the last step or upload given a number
    // Uploads still in the step log, by content hash.
    QHash<QString, Previous> m_uploadsInLog;
    // Each photo's latest step still in the step log, by source.
    struct LatestInLog
    {
        qint64 run = 0;
        Step step = Step::Queued;
    };
    QHash<QString, LatestInLog> m_latestInLog;
    // Runs out once the journal has written nothing for a while.
    QTimer m_idle;
};
