#pragma once

#include "upload/vlUploadJournal.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class vlSession;
class vlUploadJob;

// Writes what the upload jobs do into the journal: each state a job reaches
// becomes a step (its request leaves only after the step is on disk, see
// vlUploadJob), a run is closed once it is over and nothing of it is still on
// its way, and at every run's start the album's count is taken from the site
// while no registration into it is under way, so that a registration whose
// answer was lost can later be decided from the album's recount.
class vlRunRecorder : public QObject
{
    Q_OBJECT
public:
    vlRunRecorder(vlUploadJournal *journal, vlSession *session, QObject *parent = nullptr);

    vlUploadJournal *journal() const { return m_journal; }
    void setJournal(vlUploadJournal *journal) { m_journal = journal; }

    // Records a run and its photos before anything of them moves; its id, 0
    // when it could not be recorded.
    qint64 begin(const vlUploadJournal::Run &run, const QList<vlUploadJob *> &jobs);
    // The run's photos have all ended or the run was cancelled: it is closed
    // as soon as none of its photos is sending, stored or being registered.
    void runOver(qint64 run);
    // The window goes and the user let the remaining photos go: photos not
    // yet stored leave every open run, so nothing brings them back.
    void releaseUnstored();
    // Runs of photos still on their way (a late registration, say).
    qint64 runOf(const vlUploadJob *job) const { return m_runs.value(job); }

    // Asks the site to recount the album; the answer is kept as the count
    // later registrations are counted from, unless one was on its way.
    void takeBaseline(const QString &albumId);
    // The journal's step of the job's last registration.
    qint64 registeringSeq(const vlUploadJob *job) const { return m_registeringSeq.value(job); }
    // When it was recorded (UTC), as its step's stamp.
    QDateTime registeringAt(const vlUploadJob *job) const { return m_registeringAt.value(job); }
    // Registrations into the album whose answer is awaited.
    int registering(const QString &albumId) const { return m_registering.value(albumId); }

private:
    void watch(vlUploadJob *job, qint64 run);
    void onStateChanged(vlUploadJob *job);
    void onRecounted(const QString &albumId, qint64 count);
    void closeSettledRuns();

    vlUploadJournal *m_journal;
    vlSession *m_session;
    QHash<const vlUploadJob *, qint64> m_runs;
    QHash<qint64, QString> m_albumNames;
    QSet<qint64> m_over;
    // Per album: registrations sent and not yet answered.
    QHash<QString, int> m_registering;
    QHash<const vlUploadJob *, QString> m_registeringInto;
    QHash<const vlUploadJob *, qint64> m_registeringSeq;
    QHash<const vlUploadJob *, QDateTime> m_registeringAt;
    // Albums whose count was asked for, and whether a registration went out
    // before the answer came (then the count proves nothing).
    QHash<QString, bool> m_baselineSpoiled;
};
