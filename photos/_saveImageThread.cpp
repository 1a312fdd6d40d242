#include "photos/_saveImageThread.h"

#include "photos/vlFileNode.h"

_saveImageThread::_saveImageThread(QObject *parent)
    : QThread(parent)
{
}

_saveImageThread::~_saveImageThread()
{
    stop();
    wait();
}

void _saveImageThread::setNodes(const QList<vlFileNode *> &nodes)
{
    QMutexLocker locker(&lock);
    queue.clear();
    for (vlFileNode *node : nodes)
        queue.append(QPointer<vlFileNode>(node));
    stopFlag = false;
    wake.wakeAll();
}

void _saveImageThread::cancelAll()
{
    QMutexLocker locker(&lock);
    queue.clear();
    if (current)
        cancelCurrent.store(true);
}

void _saveImageThread::stop()
{
    QMutexLocker locker(&lock);
    stopFlag = true;
    cancelCurrent.store(true);
    wake.wakeAll();
}

void _saveImageThread::forgetNode(vlFileNode *node)
{
    QMutexLocker locker(&lock);
    queue.removeIf([node](const QPointer<vlFileNode> &p) { return p.data() == node; });
    if (current == node) {
        cancelCurrent.store(true);
        while (current == node)
            requestDone.wait(&lock);
    }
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
    return current;
}

void _saveImageThread::run()
{
    QMutexLocker locker(&lock);
    for (;;) {
        while (queue.isEmpty() && !stopFlag)
            wake.wait(&lock);
        if (stopFlag)
            break;
        const QPointer<vlFileNode> guarded = queue.takeFirst();
        vlFileNode *node = guarded.data();
        if (!node)
            continue;
        current = node;
        cancelCurrent.store(false);
        locker.unlock();

        node->prepareUpload(&cancelCurrent);

        locker.relock();
        current = nullptr;
        requestDone.wakeAll();
    }
}
