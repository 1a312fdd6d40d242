/*
 * One mutex guards the queue, the stop flag and the crew's claims. The public methods edit the
 * queue and wake the workers. work() takes a request, claims its photo, decodes with the lock
 * released, then releases the photo and wakes two kinds of waiters: workers waiting on `wake`, and
 * callers letting go of a photo on `requestDone`.
 */
#include "photos/_loadThread.h"

#include "photos/vlFileNode.h"

_loadThread::_loadThread(QObject *parent)
    : QThread(parent)
{
}

_loadThread::~_loadThread()
{
    // Stopping first cancels a decode in progress and lets waiting workers leave their loops, so
    // the join can end.
    stop();
    join();
}

void _loadThread::join()
{
    wait();
    crew.joinHelpers();
}

void _loadThread::setWorkers(int workers)
{
    QMutexLocker locker(&lock);
    crew.setSize(workers);
}

int _loadThread::workers() const
{
    QMutexLocker locker(&lock);
    return crew.size();
}

void _loadThread::addNodes(const QList<vlFileNode *> &nodes, LoadKind kind)
{
    QMutexLocker locker(&lock);
    for (vlFileNode *node : nodes)
        queue.append({QPointer<vlFileNode>(node), kind});
    // A stopped loader takes work again once new requests arrive.
    stopFlag = false;
    if (!nodes.isEmpty())
        crew.startHelpers([this](int worker) { work(worker); });
    wake.wakeAll();
}

void _loadThread::dropThumbnailRequests(vlFileNode *node)
{
    QMutexLocker locker(&lock);
    queue.removeIf([node](const LoadRequest &r) { return r.kind == Thumbnail && r.node.data() == node; });
    wake.wakeAll();
    // A decode already running on this photo is waited for, not cancelled.
    waitWhileBusyWith(node);
}

void _loadThread::promote(const QList<vlFileNode *> &nodes)
{
    QMutexLocker locker(&lock);
    QList<LoadRequest> front, rest;
    for (const LoadRequest &r : std::as_const(queue)) {
        if (r.kind == Thumbnail && nodes.contains(r.node.data()))
            front.append(r);
        else
            rest.append(r);
    }
    if (front.isEmpty())
        return;
    // The split is stable: [A thumbnail, B full size, C thumbnail] with nodes {C} becomes [C
    // thumbnail, A thumbnail, B full size].
    queue = front + rest;
}

void _loadThread::replaceThumbnailRequests(const QList<vlFileNode *> &nodes)
{
    QMutexLocker locker(&lock);
    QList<LoadRequest> fresh;
    fresh.reserve(nodes.size() + queue.size());
    for (const LoadRequest &r : std::as_const(queue)) {
        if (r.kind != Thumbnail)
            fresh.append(r);
    }
    for (vlFileNode *node : nodes)
        fresh.append({QPointer<vlFileNode>(node), Thumbnail});
    queue = fresh;
    stopFlag = false;
    if (!nodes.isEmpty())
        crew.startHelpers([this](int worker) { work(worker); });
    wake.wakeAll();
}

void _loadThread::clearQueue()
{
    QMutexLocker locker(&lock);
    queue.clear();
    wake.wakeAll();
}

void _loadThread::stop()
{
    QMutexLocker locker(&lock);
    stopFlag = true;
    crew.cancelAll();
    wake.wakeAll();
}

void _loadThread::forgetNode(vlFileNode *node)
{
    QMutexLocker locker(&lock);
    queue.removeIf([node](const LoadRequest &r) { return r.node.data() == node; });
    crew.cancel(node);
    waitWhileBusyWith(node);
}

QList<_loadThread::LoadRequest> _loadThread::pendingRequests() const
{
    QMutexLocker locker(&lock);
    return queue;
}

vlFileNode *_loadThread::busyNode() const
{
    QMutexLocker locker(&lock);
    return crew.anyCurrent();
}

// requestDone.wait releases the lock while asleep, so the worker can finish and release the photo.
void _loadThread::waitWhileBusyWith(vlFileNode *node)
{
    // Called with the lock held.
    while (crew.isBusyWith(node))
        requestDone.wait(&lock);
}

void _loadThread::run()
{
    // This thread itself is worker 0.
    work(0);
}

bool _loadThread::takeNext(LoadRequest *request)
{
    // Requests of destroyed photos are purged first, so no null photo is handed out.
    queue.removeIf([](const LoadRequest &r) { return r.node.isNull(); });
    for (qsizetype i = 0; i < queue.size(); ++i) {
        // A request for a photo another worker holds stays queued; when every remaining request is
        // held, the worker sleeps until a release wakes it.
        if (!crew.isBusyWith(queue.at(i).node.data())) {
            *request = queue.takeAt(i);
            return true;
        }
    }
    return false;
}

void _loadThread::work(int worker)
{
    QMutexLocker locker(&lock);
    for (;;) {
        LoadRequest request;
        while (!stopFlag && !takeNext(&request))
            wake.wait(&lock);
        // The flag is checked after the wait as well, so a stop takes effect before another
        // request is taken.
        if (stopFlag)
            break;
        // The photo is claimed under the lock: it cannot be destroyed from here
        // on until it is released, because its destructor waits for that.
        vlFileNode *node = request.node.data();
        crew.claim(worker, node);
        locker.unlock();

        if (request.kind == FullSize)
            node->loadBigImage(crew.cancelFlag(worker));
        else
            node->loadThumbnail(crew.cancelFlag(worker));

        locker.relock();
        crew.release(worker);
        // Wakes forgetNode and dropThumbnailRequests callers that are waiting on this photo.
        requestDone.wakeAll();
        // A request held back because this photo was busy may go now.
        wake.wakeAll();
    }
}
