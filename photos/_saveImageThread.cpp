#include "photos/_saveImageThread.h"

#include "photos/vlFileNode.h"

_saveImageThread::_saveImageThread(QObject *parent)
    : QThread(parent)
{
}

_saveImageThread::~_saveImageThread()
{
    stop();
    join();
}

void _saveImageThread::join()
{
    wait();
    crew.joinHelpers();
}

void _saveImageThread::setWorkers(int workers)
{
    QMutexLocker locker(&lock);
    crew.setSize(workers);
}

void _saveImageThread::setNodes(const QList<vlFileNode *> &nodes)
{
    QMutexLocker locker(&lock);
    queue.clear();
    for (vlFileNode *node : nodes)
        queue.append(QPointer<vlFileNode>(node));
    stopFlag = false;
    if (!nodes.isEmpty())
        crew.startHelpers([this](int worker) { work(worker); });
    wake.wakeAll();
}

void _saveImageThread::cancelAll()
{
    QMutexLocker locker(&lock);
    queue.clear();
    crew.cancelAll();
}

void _saveImageThread::stop()
{
    QMutexLocker locker(&lock);
    stopFlag = true;
    crew.cancelAll();
    wake.wakeAll();
}

void _saveImageThread::forgetNode(vlFileNode *node)
{
    QMutexLocker locker(&lock);
    queue.removeIf([node](const QPointer<vlFileNode> &p) { return p.data() == node; });
    crew.cancel(node);
    while (crew.isBusyWith(node))
        requestDone.wait(&lock);
}

QList<vlFileNode *> _saveImageThread::pendingNodes() const
{
    QMutexLocker locker(&lock);
    QList<vlFileNode *> nodes;
    for (const QPointer<vlFileNode> &p : queue)
        nodes.append(p.data());
    return nodes;
}

vlFileNode *_saveImageThread::busyNode() const
{
    QMutexLocker locker(&lock);
    return crew.anyCurrent();
}

void _saveImageThread::run()
{
    work(0);
}

void _saveImageThread::work(int worker)
{
    QMutexLocker locker(&lock);
    for (;;) {
        while (queue.isEmpty() && !stopFlag)
            wake.wait(&lock);
        if (stopFlag)
            break;
        const QPointer<vlFileNode> guarded = queue.takeFirst();
        vlFileNode *node = guarded.data();
        // A photo listed twice is prepared by one worker at a time.
        if (!node || crew.isBusyWith(node))
            continue;
        crew.claim(worker, node);
        locker.unlock();
        node->prepareUpload(crew.cancelFlag(worker));
        locker.relock();
        crew.release(worker);
        requestDone.wakeAll();
    }
}
