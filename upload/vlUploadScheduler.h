#pragma once

#include "upload/vlRunLedger.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

class QNetworkAccessManager;
class QWidget;
class vlAlbumCheck;
class vlFileList;
class vlFileNode;
class vlRunProgress;
class vlRunRecorder;
class vlRunResume;
class vlSession;
class vlTransferRate;
class vlUploadJob;
class vlUploadJournal;
class vlUploadLog;
class vlUnknownRegistrations;
class vlUploadQuestions;
struct vlUploadTarget;

// Drives the upload runs of a photo list: the checks before a run (login,
// album, photos uploaded before, the 500-photo limits), the hand-over to the
// saving threads, and the tick that moves every photo's upload job through its
// steps (storage path, transfer, registration). Busy photos are those asking
// for a storage path or transferring, counted when a tick starts: while fewer
// than two are busy, the tick asks a path for every prepared photo and starts
// transfers until two are busy. The tick runs every 3 s, when a photo is
// prepared and whenever a step ends. At the end it updates the album count,
// saves the upload log and shows the outcome.
//
// It knows the session, the photo list, the upload log and the journal, not
// the window: it tells whether a run goes (sig_runningChanged), how far it is
// (sig_progress) and how it ended (sig_finished), and the window shows that.
//
// Every step a job reaches is in the journal before the request it stands
// for leaves (vlRunRecorder), so no way of ending the program (kill, crash,
// window close, SIGTERM) sends a photo twice: the next start takes the run up
// where it stood (vlRunResume). Cancel stops preparations and transfers but
// lets a registration already sent finish: the site may have stored it. A
// registration whose answer never comes is decided from the album's recount
// (vlAlbumCheck) before the photo is registered again.
class vlUploadScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickInterval = 3000;
    // Photos asking for a storage path or transferring, counted at a tick's start.
    static constexpr int MaxBusy = 2;
    static constexpr int MaxPhotos = 500;

    vlUploadScheduler(vlSession *session, vlFileList *list, vlUploadLog *log, QNetworkAccessManager *network,
                      std::unique_ptr<vlUploadJournal> journal, QWidget *dialogParent,
                      QObject *parent = nullptr);
    ~vlUploadScheduler() override;

    // Takes up what the last program left unfinished and tells the user in
    // one sentence (and about a history file that had to be replaced).
    void resumeInterrupted();
    // The window closes: a run is abandoned where it stands, as safe as a
    // crash; when the user let the remaining photos go, those not yet stored
    // are not brought back.
    void windowClosing(bool keepPhotos);
    vlUploadJournal *journal() const { return m_journal.get(); }
    // Between runs: another journal (the benchmark compares runs without one).
    void setJournal(std::unique_ptr<vlUploadJournal> journal);

    bool isRunning() const { return m_running; }
    void setRunning(bool running);

    // The upload button: starts a run, or offers to cancel the running one.
    void startOrCancel();
    // The close sequence (the user agreed to cancel): abandoned like any close.
    void cancelForClose()
    {
        letRegistrationsAnswer();
        abandon();
    }
    // The run is dropped where it stands; the journal keeps it for the next start.
    void abandon();
    // An orderly close: no new request leaves, and the registrations already
    // on their way get up to `maxMs` to be answered, so they end known
    // instead of being decided from the album's count at the next start.
    void letRegistrationsAnswer(int maxMs = CloseWaitMs);
    static constexpr int CloseWaitMs = 10000;

    // A photo's preparation is complete. Only a report for a photo of the
    // current run that still waits for it counts.
    void onPrepared(vlFileNode *node);
    // One pass over the photos of the run.
    void tick();

    const QList<QPointer<vlFileNode>> &startedUploads() const { return m_startedUploads; }
    const vlTransferRate &rate() const;
    qint64 clockMs() const;

signals:
    void sig_runningChanged(bool running);
    // The run's progress line and percent; empty and -1 when no run goes.
    void sig_progress(const QString &text, int percent);
    void sig_finished(int succeeded, int failed);

private:
    void start();
    void cancel();
    void cancelTransfers();
    void stopPreparation();
    void finishRun(int succeeded, int failed);
    void scheduleTick();
    void watch(vlUploadJob *job);
    void onJobStateChanged(vlUploadJob *job);
    void onGoOn(const QList<QPointer<vlFileNode>> &nodes);
    // Photos whose registration ended after their run: logged, counted, removed.
    void settleLateRegistrations();
    QString baseUrl() const;
    void onJournalFailed(const QString &problem);
    void tell(const QString &text);

    vlSession *m_session;
    vlFileList *m_list;
    vlUploadLog *m_log;
    QNetworkAccessManager *m_network;
    QPointer<QWidget> m_dialogParent;
    std::unique_ptr<vlUploadJournal> m_journal;
    vlRunRecorder *m_recorder;
    vlAlbumCheck *m_check;
    vlRunResume *m_resume = nullptr;
    vlRunProgress *m_progress;
    vlUploadQuestions *m_questions;
    vlUnknownRegistrations *m_unknown;

    QTimer m_timer;
    QList<QPointer<vlFileNode>> m_startedUploads;
    QList<QPointer<vlUploadJob>> m_runJobs;
    bool m_running = false;
    bool m_tickQueued = false;
    bool m_settleQueued = false;
    bool m_startWhenResumed = false;
    // The window is going: answers are taken, nothing new is started.
    bool m_closing = false;
    // Preparation reports carry the run they were made for.
    quint64 m_run = 0;
    qint64 m_journalRun = 0;
    // Where this run's photos go; the account is filled in when it arrives late.
    std::shared_ptr<vlUploadTarget> m_target;
    // Outcomes in the upload log, and the albums to recount.
    vlRunLedger m_ledger;
    // A photo failed because the storage account was not known.
    bool m_accountMissing = false;
};
