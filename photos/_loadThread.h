#pragma once

#include "photos/vlWorkerCrew.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class vlFileNode;

// Decodes thumbnails and full-size pictures of one photo list's photos. The
// requests are taken in arrival order by a small crew of workers (this thread
// and helpers, as many as cores, at most four), never two of one photo at once.
//
// The worker does not hold its lock while it decodes, so the GUI thread never
// waits for a decode when it only adds or drops requests. The one thing that
// must wait is destroying the photo being decoded: forgetNode() (called by the
// photo's destructor) drops the photo's requests and, if the worker is on that
// very photo, cancels the decode and waits for it to end.
class _loadThread : public QThread
{
public:
    enum LoadKind { Thumbnail = 0, FullSize = 1 };

    struct LoadRequest
    {
        QPointer<vlFileNode> node; // null once the photo is gone: the request is skipped
        LoadKind kind = Thumbnail;
    };

    explicit _loadThread(QObject *parent = nullptr);
    // Stops the worker and waits for it.
    ~_loadThread() override;

    // Appends one request per photo, in order; wakes the worker.
    void addNodes(const QList<vlFileNode *> &nodes, LoadKind kind);
    // Removes the photo's pending Thumbnail requests (FullSize requests stay).
    // When the worker is processing this photo right now, waits until it is done.
    void dropThumbnailRequests(vlFileNode *node);
    // Moves the pending Thumbnail requests of these photos (rows the user sees)
    // to the front of the queue, keeping their order.
    void promote(const QList<vlFileNode *> &nodes);
    // The pending Thumbnail requests become exactly these photos, in this order
    // (FullSize requests stay, ahead of them); a list that decodes only what is
    // near sight calls it as the user scrolls.
    void replaceThumbnailRequests(const QList<vlFileNode *> &nodes);
    // Drops every pending request; a request in progress runs to its end.
    void clearQueue();
    // Ends the run loop after the request in progress, which is cancelled; returns at once.
    void stop();

    // Before `node` is destroyed: drops all its requests, and when it is being
    // processed, cancels that and waits until the worker has let go of it.
    void forgetNode(vlFileNode *node);

    // A snapshot of the pending requests, oldest first.
    QList<LoadRequest> pendingRequests() const;
    // A photo being processed right now, or null.
    vlFileNode *busyNode() const;
    // Before the first request: how many workers take requests (1 to 4).
    void setWorkers(int workers);
    int workers() const;
    // Waits for the run loop and the helpers to end (after stop()).
    void join();

protected:
    void run() override;

private:
    void waitWhileBusyWith(vlFileNode *node);
    void work(int worker);
    // Under the lock: the first request whose photo no worker holds.
    bool takeNext(LoadRequest *request);

    QList<LoadRequest> queue;
    mutable QMutex lock;
    QWaitCondition wake;
    bool stopFlag = false;

    QWaitCondition requestDone;
    vlWorkerCrew crew;
};
