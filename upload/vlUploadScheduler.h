#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class vlFileNode;
class vlMainWnd;

// Drives an upload run of the main window's photo list: the checks before a run
// (login, album, photos uploaded before, the 500-photo limits), the hand-over to
// the saving thread, and the tick that moves every photo through its steps
// (storage path, transfer, registration) with at most two photos busy with the
// storage service when new work starts. The tick runs every 3 s, when a photo is
// prepared and whenever one of its steps ends. At the end it updates the album
// count, saves the upload log and shows the outcome.
class vlUploadScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickInterval = 3000;
    static constexpr int MaxBusy = 2;
    static constexpr int MaxPhotos = 500;

    explicit vlUploadScheduler(vlMainWnd *window);

    bool isRunning() const { return m_running; }
    // Sets the run flag and the window's upload controls.
    void setRunning(bool running);

    // The upload button: starts a run, or offers to cancel the running one.
    void startOrCancel();
    // The close sequence cancels the run (the user agreed): no album update.
    void cancelForClose();
    // The window goes without a question: the run is dropped where it stands.
    void abandon();

    // A photo's preparation is complete.
    void onPrepared(vlFileNode *node);
    // One pass over the photos of the run.
    void tick();

    const QList<QPointer<vlFileNode>> &startedUploads() const { return m_startedUploads; }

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

    vlMainWnd *m_window;
    QTimer m_timer;
    QList<QPointer<vlFileNode>> m_startedUploads;
    bool m_running = false;
    bool m_tickQueued = false;
};
