#pragma once

#include "photos/vlUploadTarget.h"
#include "upload/vlTransferRate.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

class vlFileNode;
class vlMainWnd;
class vlResumeRegistrar;
class vlUploadJournal;
struct vlJournalPhoto;

// Drives an upload run of the main window's photo list: the checks before a run
// (login, album, photos uploaded before, the 500-photo limits), the hand-over to
// the saving thread, and the tick that moves every photo through its steps
// (storage path, transfer, registration). Busy photos are those asking for a
// storage path or transferring, counted when a tick starts: while fewer than two
// are busy, the tick asks a path for every prepared photo (those requests do not
// raise the count) and starts transfers until two are busy. The tick runs every 3 s, when a photo is
// prepared and whenever one of its steps ends. At the end it updates the album
// count, saves the upload log and shows the outcome.
//
// Cancel stops preparations and transfers but lets a registration already sent
// finish: the site may have stored it whatever we do. A photo whose
// registration ends after its run is logged, counted in its album and leaves
// the list just as at the end of a run; a new run started meanwhile takes it
// over as it stands instead of sending it again.
class vlUploadScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickInterval = 3000;
    // Photos asking for a storage path or transferring, counted at a tick's start.
    static constexpr int MaxBusy = 2;
    static constexpr int MaxPhotos = 500;

    explicit vlUploadScheduler(vlMainWnd *window);
    ~vlUploadScheduler() override;

    // Picks up a run the last program left unfinished (a crash, a kill): stored
    // photos are registered without being sent again, the others come back into
    // the list with the storage path they were given, and the user is told in
    // one sentence. Called once, when the window is made.
    void resumeInterrupted();
    // The window closes the orderly way: nothing of the runs is brought back.
    void closeJournal();
    vlUploadJournal *journal() const { return m_journal.get(); }
    // Between runs: another journal (the benchmark compares runs without one).
    void setJournal(std::unique_ptr<vlUploadJournal> journal);

    bool isRunning() const { return m_running; }
    // Sets the run flag and the window's upload controls.
    void setRunning(bool running);

    // The upload button: starts a run, or offers to cancel the running one.
    void startOrCancel();
    // The close sequence cancels the run (the user agreed): no album update.
    void cancelForClose();
    // The window goes without a question: the run is dropped where it stands.
    void abandon();

    // A photo's preparation is complete. Only a report for a photo of the
    // current run that still waits for it counts.
    void onPrepared(vlFileNode *node);
    // One pass over the photos of the run.
    void tick();

    const QList<QPointer<vlFileNode>> &startedUploads() const { return m_startedUploads; }
    const vlTransferRate &rate() const { return m_rate; }
    qint64 clockMs() const { return m_clock.elapsed(); }
    // Bytes of the run's photos not yet accepted by the storage service.
    qint64 remainingBytes() const;

private:
    bool askAboutUploadedBefore();
    void start();
    void cancel();
    void cancelTransfers();
    void stopPreparation();
    void finishRun(int succeeded, int failed);
    void scheduleTick();
    void watch(vlFileNode *node);
    void logOutcome(vlFileNode *node, bool ok);
    void onStateChanged(vlFileNode *node);
    // Photos whose registration ended after their run: logged, counted, removed.
    void settleLateRegistrations();
    // Asks the site to recount every album photos went into since the last time.
    void updateAlbumCounts();
    QString albumName(const QString &albumId) const;
    // Records the step a photo of the run has just reached.
    void journalStep(vlFileNode *node);
    void onResumeRegistered(const vlJournalPhoto &photo, qint64 photoId);
    void onResumeFailed(const vlJournalPhoto &photo);
    // Photos done of total, speed and time left in the status bar; the
    // percentage in the title of the minimized window.
    void showProgress();
    // Photos whose content went up before (under any name) wait for the
    // user's answer, asked one at a time while the run goes on.
    void askNextContentQuestion();
    void leaveOut(const QList<QPointer<vlFileNode>> &nodes);
    void tellResume(int finished, int registering, int waiting);
    // The upload log already holds this registered photo's record.
    bool isLogged(const vlJournalPhoto &photo) const;

    vlMainWnd *m_window;
    QTimer m_timer;
    QList<QPointer<vlFileNode>> m_startedUploads;
    bool m_running = false;
    bool m_tickQueued = false;
    bool m_settleQueued = false;
    // Preparation reports carry the run they were made for.
    quint64 m_run = 0;
    QString m_runAlbumId;
    // Where this run's photos go; the account is filled in when it arrives late.
    vlUploadTarget m_target;
    QString m_runUser;
    // Names of the albums runs went to, by id: a late registration is logged
    // with its own album even after the choice or the login changed.
    QHash<QString, QString> m_albumNames;
    QSet<QString> m_albumsToRecount;
    // A photo failed because the storage account was not known.
    bool m_accountMissing = false;
    std::unique_ptr<vlUploadJournal> m_journal;
    // The journal's run each photo belongs to.
    QHash<const vlFileNode *, qint64> m_journalRuns;
    qint64 m_journalRun = 0;
    vlResumeRegistrar *m_registrar = nullptr;
    // The run's photos and how fast the storage service accepts them.
    QList<QPointer<vlFileNode>> m_runNodes;
    vlTransferRate m_rate;
    QElapsedTimer m_clock;
    QTimer m_progressTimer;
    // The run's answers about photos uploaded before.
    QList<QPointer<vlFileNode>> m_contentQuestions;
    QSet<const vlFileNode *> m_askedByPath;
    bool m_againAll = false;
    bool m_leaveOutAll = false;
    bool m_asking = false;
};
