#include "photos/_loadThread.h"

#include "photos/vlFileNode.h"

_loadThread::_loadThread(QObject *parent)
    : QThread(parent)
{
}

_loadThread::~_loadThread()
{
    stop();
    wait();
}

void _loadThread::addNodes(const QList<vlFileNode *> &nodes, LoadKind kind)
{
    QMutexLocker locker(&lock);
    for (vlFileNode *node : nodes)
        queue.append({QPointer<vlFileNode>(node), kind});
    stopFlag = false;
    wake.wakeAll();
}

void _loadThread::dropThumbnailRequests(vlFileNode *node)
{
    QMutexLocker locker(&lock);
    queue.removeIf([node](const LoadRequest &r) { return r.kind == Thumbnail && r.node.data() == node; });
    wake.wakeAll();
    waitWhileBusyWith(node);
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
    cancelCurrent.store(true);
    wake.wakeAll();
}

void _loadThread::forgetNode(vlFileNode *node)
{
    QMutexLocker locker(&lock);
    queue.removeIf([node](const LoadRequest &r) { return r.node.data() == node; });
    if (current == node)
        cancelCurrent.store(true);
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
    return current;
}

void _loadThread::waitWhileBusyWith(vlFileNode *node)
{
    // Called with the lock held.
    while (node && current == node)
        requestDone.wait(&lock);
}

void _loadThread::run()
{
    QMutexLocker locker(&lock);
    for (;;) {
        while (queue.isEmpty() && !stopFlag)
            wake.wait(&lock);
        if (stopFlag)
            break;
        const LoadRequest request = queue.takeFirst();
        // The photo is claimed under the lock: it cannot be destroyed from here
        // on until `current` is cleared, because its destructor waits for that.
        vlFileNode *node = request.node.data();
        if (!node)
            continue;
        current = node;
        cancelCurrent.store(false);
        locker.unlock();

        if (request.kind == FullSize)
            node->loadBigImage(&cancelCurrent);
        else
            node->loadThumbnail(&cancelCurrent);

        locker.relock();
        current = nullptr;
        requestDone.wakeAll();
    }
}
