#include "photos/_saveImageThread.h"

#include "photos/vlFileNode.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

bool _saveImageThread::takeNext(vlFileNode **node)
{
    queue.removeIf([](const QPointer<vlFileNode> &p) { return p.isNull(); });
    // A photo whose cancelled preparation is still ending in another worker
    // waits in the queue for it; dropping it would leave it unprepared and the
    // run without an end.
    for (qsizetype i = 0; i < queue.size(); ++i) {
        if (!crew.isBusyWith(queue.at(i).data())) {
            *node = queue.takeAt(i).data();
            return true;
        }
    }
    return false;
}

void _saveImageThread::work(int worker)
{
    vlWorkerCrew::yieldToForeground();
    QMutexLocker locker(&lock);
    for (;;) {
        vlFileNode *node = nullptr;
        while (!stopFlag && !takeNext(&node))
            wake.wait(&lock);
        if (stopFlag)
            break;
        crew.claim(worker, node);
        locker.unlock();
        node->prepareUpload(crew.cancelFlag(worker));
        locker.relock();
        crew.release(worker);
        requestDone.wakeAll();
        // A photo held back because this worker had it may go now.
        wake.wakeAll();
        if (queue.isEmpty() && !crewBusy()) {
            locker.unlock();
            giveBackFreedMemory();
            locker.relock();
        }
    }
}

bool _saveImageThread::crewBusy() const
{
    for (int i = 0; i < crew.size(); ++i) {
        if (crew.current(i))
            return true;
    }
    return false;
}

void _saveImageThread::giveBackFreedMemory()
{
#ifdef __GLIBC__
    // The decoded pictures of a batch are freed by now, but glibc keeps the
    // pages in each worker's arena: a program left open after a large batch
    // would go on holding its peak.
    malloc_trim(0);
#endif
}
