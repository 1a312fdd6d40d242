#pragma once

#include "photos/vlWorkerCrew.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class vlFileNode;

// Prepares the photos of an upload run, taken in order by a small crew of
// workers (this thread and helpers, as many as cores, at most four), by
// calling each photo's prepareUpload(). Like the loader, it holds no lock
// while it works: replacing the list of photos returns at once, and only
// destroying the photo being prepared waits for it.
class _saveImageThread : public QThread
{
public:
    explicit _saveImageThread(QObject *parent = nullptr);
    // Stops the worker and waits for it.
    ~_saveImageThread() override;

    // Replaces the whole queue by `nodes` (preparations not yet started are
    // dropped; the one in progress finishes); wakes the worker.
    void setNodes(const QList<vlFileNode *> &nodes);
    // Drops every preparation not yet started and cancels the one in progress,
    // which then reports nothing; returns at once.
    void cancelAll();
    // Ends the run loop after the preparation in progress, which is cancelled; returns at once.
    void stop();

    // Before `node` is destroyed: drops it from the queue and, when it is being
    // prepared, cancels that and waits until the worker has let go of it.
    void forgetNode(vlFileNode *node);

    // A snapshot of the photos waiting, in order (null for photos destroyed since).
    QList<vlFileNode *> pendingNodes() const;
    vlFileNode *busyNode() const;
    // Before the first request: how many workers prepare photos (1 to 4).
    void setWorkers(int workers);
    // Waits for the run loop and the helpers to end (after stop()).
    void join();

protected:
    void run() override;

private:
    QList<QPointer<vlFileNode>> queue;
    mutable QMutex lock;
    QWaitCondition wake;
    bool stopFlag = false;

    QWaitCondition requestDone;
    vlWorkerCrew crew;

    void work(int worker);
    // Under the lock: the first queued photo no worker holds.
    bool takeNext(vlFileNode **node);
    // Under the lock: some worker is preparing a photo.
    bool crewBusy() const;
    // Returns the freed pages of the batch to the system.
    static void giveBackFreedMemory();
};
