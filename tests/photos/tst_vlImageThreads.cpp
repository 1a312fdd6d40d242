/*
 * Tests vlImageThreads, which owns a loader that queues thumbnail and full-size decodes and a
 * saver that prepares copies of photos, each served by a pool of workers. Each photo is a
 * vlFileNode built by makeNode and tied to the holder with setImageThreads. A vlTestFifo placed at
 * a photo's path blocks a worker inside its read until the test feeds the pipe, so the queues can
 * be inspected through pendingRequests, pendingNodes and busyNode while a request is in progress.
 * Results are awaited with QTRY macros or QSignalSpy on the nodes' completion signals, both of
 * which run the event loop.
 */
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "support/vlTestFifo.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// The loader and saving threads: order, guarded requests, replacing lists, and
// that the GUI thread never waits for a decode it does not need to wait for.
// Pipes (vlTestFifo) hold the loader inside a decode for as long as a test needs.
class tst_vlImageThreads : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh work directory, a TempImages directory under the current directory
    // (where setNodesReplacesPendingList expects the saver's copies), and a 160x120 JPEG in small.
    void init()
    {
        work = std::make_unique<vlTestWorkDir>();
        QDir().mkpath(QStringLiteral("TempImages"));
        small = vlTestJpeg::jpeg(160, 120);
    }
    void cleanup() { work.reset(); }

    void queueOperationsDoNotWaitForDecodeInProgress();
    void dropThumbnailRequestsKeepsFullSize();
    void requestsOfDestroyedPhotosAreSkipped();
    void removingPhotoBeingDecodedWaitsForIt();
    void emptyAddChangesNothing();
    void requestsRunInArrivalOrder();
    void setNodesReplacesPendingList();
    void destroyingHolderStopsWorkers();
    void poolGoesOnWhileOneDecodeIsHeld();
    void samePhotoNeverInTwoWorkers();
    void rowsInSightGoFirst();
    void photoHeldByACancelledPreparationIsPreparedAgain();
    void preparationWorkersYieldToTheWindow();

private:
    // The queue's own order and contents, as one worker sees them.
    static void singleWorker(vlImageThreads &threads)
    {
        threads.loader()->setWorkers(1);
        threads.saver()->setWorkers(1);
    }
    // Writes bytes to the named file unless bytes is null, which leaves whatever is already at the
    // path, such as a vlTestFifo, in place; the caller owns the returned node.
    vlFileNode *makeNode(vlImageThreads &threads, const QString &name, const QByteArray &bytes)
    {
        const QString path = work->filePath(name);
        if (!bytes.isNull())
            vlTestJpeg::write(path, bytes);
        auto *node = new vlFileNode;
        node->setImageThreads(&threads);
        node->setFile(QFileInfo(path));
        return node;
    }

    std::unique_ptr<vlTestWorkDir> work;
    QByteArray small;
};

void tst_vlImageThreads::queueOperationsDoNotWaitForDecodeInProgress()
{
    vlImageThreads threads;
    singleWorker(threads);
    vlTestFifo fifo(work->filePath(QStringLiteral("held.jpg")));
    QVERIFY(fifo.ok());
    std::unique_ptr<vlFileNode> held(makeNode(threads, QStringLiteral("held.jpg"), QByteArray()));
    std::unique_ptr<vlFileNode> other(makeNode(threads, QStringLiteral("other.jpg"), small));
    std::unique_ptr<vlFileNode> third(makeNode(threads, QStringLiteral("third.jpg"), small));

    // The held node's read blocks on the empty pipe, so the single loader worker stays on it.
    threads.loader()->addNodes({held.get()}, _loadThread::Thumbnail);
    QTRY_COMPARE(threads.loader()->busyNode(), held.get());

    // Each of these would never return if it waited for the held decode.
    threads.loader()->addNodes({other.get(), third.get()}, _loadThread::Thumbnail);
    // Of the two thumbnail requests just added, third's is removed and other's remains.
    threads.loader()->dropThumbnailRequests(third.get());
    QCOMPARE(threads.loader()->pendingRequests().size(), 1);
    threads.loader()->clearQueue();
    QVERIFY(threads.loader()->pendingRequests().isEmpty());
    threads.loader()->addNodes({other.get()}, _loadThread::FullSize);
    threads.saver()->setNodes({third.get()});
    // The worker is still on the held photo, so none of the calls above waited for it to finish.
    QCOMPARE(threads.loader()->busyNode(), held.get());

    fifo.release(small);
    // Feeding the pipe ends the held decode; the worker then serves other's full-size request.
    QTRY_VERIFY(!held->thumbnail().isNull());
    QTRY_VERIFY(!other->bigImage().isNull());
    QVERIFY(other->thumbnail().isNull()); // its thumbnail request was cleared
}

void tst_vlImageThreads::dropThumbnailRequestsKeepsFullSize()
{
    vlImageThreads threads;
    singleWorker(threads);
    vlTestFifo fifo(work->filePath(QStringLiteral("held.jpg")));
    std::unique_ptr<vlFileNode> held(makeNode(threads, QStringLiteral("held.jpg"), QByteArray()));
    std::unique_ptr<vlFileNode> b(makeNode(threads, QStringLiteral("b.jpg"), small));
    std::unique_ptr<vlFileNode> c(makeNode(threads, QStringLiteral("c.jpg"), small));
    threads.loader()->addNodes({held.get()}, _loadThread::Thumbnail);
    QTRY_COMPARE(threads.loader()->busyNode(), held.get());

    threads.loader()->addNodes({b.get()}, _loadThread::Thumbnail);
    threads.loader()->addNodes({b.get()}, _loadThread::FullSize);
    threads.loader()->addNodes({c.get(), b.get()}, _loadThread::Thumbnail);
    // The queue is now b thumbnail, b full size, c thumbnail, b thumbnail. Dropping b's thumbnails
    // leaves b full size and then c thumbnail, in that order.
    threads.loader()->dropThumbnailRequests(b.get());

    const QList<_loadThread::LoadRequest> pending = threads.loader()->pendingRequests();
    QCOMPARE(pending.size(), 2);
    QCOMPARE(pending.at(0).node.data(), b.get());
    QCOMPARE(pending.at(0).kind, _loadThread::FullSize);
    QCOMPARE(pending.at(1).node.data(), c.get());
    QCOMPARE(pending.at(1).kind, _loadThread::Thumbnail);
    fifo.release(small);
    QTRY_VERIFY(!c->thumbnail().isNull());
}

void tst_vlImageThreads::requestsOfDestroyedPhotosAreSkipped()
{
    vlImageThreads threads;
    singleWorker(threads);
    vlTestFifo fifo(work->filePath(QStringLiteral("held.jpg")));
    std::unique_ptr<vlFileNode> held(makeNode(threads, QStringLiteral("held.jpg"), QByteArray()));
    std::unique_ptr<vlFileNode> first(makeNode(threads, QStringLiteral("first.jpg"), small));
    // A raw pointer, so the test can delete the node while its requests are still waiting.
    auto *doomed = makeNode(threads, QStringLiteral("doomed.jpg"), small);
    std::unique_ptr<vlFileNode> last(makeNode(threads, QStringLiteral("last.jpg"), small));
    threads.loader()->addNodes({held.get()}, _loadThread::Thumbnail);
    QTRY_COMPARE(threads.loader()->busyNode(), held.get());
    threads.loader()->addNodes({first.get(), doomed, last.get()}, _loadThread::Thumbnail);
    threads.loader()->addNodes({doomed}, _loadThread::FullSize);
    threads.saver()->setNodes({doomed});
    // The count is three thumbnails plus doomed's full-size request; the saver's entry is not part
    // of it.
    QCOMPARE(threads.loader()->pendingRequests().size(), 4);

    delete doomed;
    // Deleting the node removes both of its loader requests at once, leaving first and last.
    QCOMPARE(threads.loader()->pendingRequests().size(), 2);

    fifo.release(small);
    QTRY_VERIFY(!first->thumbnail().isNull() && !last->thumbnail().isNull());
    // Both pools must end idle, even though the saver was given a node that no longer exists.
    QTRY_VERIFY(threads.loader()->busyNode() == nullptr && threads.saver()->busyNode() == nullptr);
}

void tst_vlImageThreads::removingPhotoBeingDecodedWaitsForIt()
{
    vlImageThreads threads;
    vlTestFifo fifo(work->filePath(QStringLiteral("held.jpg")));
    auto *held = makeNode(threads, QStringLiteral("held.jpg"), QByteArray());
    QSignalSpy destroyed(held, &QObject::destroyed);
    threads.loader()->addNodes({held}, _loadThread::Thumbnail);
    QTRY_COMPARE(threads.loader()->busyNode(), held);

    // The pipe is fed only once the GUI thread is on its way into the
    // destructor, which must hold until the worker has let go of the photo.
    std::atomic_bool deleting {false};
    // releaseWhen feeds the 2000x1500 JPEG only once deleting is true, so the worker is still
    // reading when delete starts.
    fifo.releaseWhen(deleting, vlTestJpeg::jpeg(2000, 1500));
    deleting = true;
    delete held;
    // Checked without waiting: by the time delete returns, the worker must already have let go.
    QVERIFY(threads.loader()->busyNode() == nullptr);
    QCOMPARE(destroyed.size(), 1);
    // The worker goes on with other photos.
    std::unique_ptr<vlFileNode> next(makeNode(threads, QStringLiteral("next.jpg"), small));
    threads.loader()->addNodes({next.get()}, _loadThread::Thumbnail);
    QTRY_VERIFY(!next->thumbnail().isNull());
}

void tst_vlImageThreads::emptyAddChangesNothing()
{
    vlImageThreads threads;
    // An empty list adds no request.
    threads.loader()->addNodes({}, _loadThread::Thumbnail);
    QVERIFY(threads.loader()->pendingRequests().isEmpty());
    std::unique_ptr<vlFileNode> node(makeNode(threads, QStringLiteral("n.jpg"), small));
    threads.loader()->addNodes({node.get()}, _loadThread::Thumbnail);
    QTRY_VERIFY(!node->thumbnail().isNull());
}

void tst_vlImageThreads::requestsRunInArrivalOrder()
{
    vlImageThreads threads;
    singleWorker(threads);
    std::vector<std::unique_ptr<vlFileNode>> nodes;
    QList<vlFileNode *> raw;
    QList<vlFileNode *> order;
    // Six photos, each of which records itself when its full-size decode completes.
    for (int i = 0; i < 6; ++i) {
        nodes.emplace_back(makeNode(threads, QStringLiteral("p%1.jpg").arg(i), small));
        raw.append(nodes.back().get());
        connect(raw.back(), &vlFileNode::sig_loadBigImageComplete, this,
                [&order](vlFileNode *n) { order.append(n); });
    }
    threads.loader()->addNodes(raw, _loadThread::FullSize);
    QTRY_COMPARE(order.size(), 6);
    // With one worker, the completion order must equal the order given to addNodes.
    QCOMPARE(order, raw);
}

void tst_vlImageThreads::setNodesReplacesPendingList()
{
    vlImageThreads threads;
    singleWorker(threads);
    // A photo above 1 MiB keeps the saving thread busy re-encoding it.
    auto big = vlTestJpeg::jpeg(4000, 3000, 95, 5);
    QVERIFY(big.size() > 1024 * 1024);
    std::unique_ptr<vlFileNode> a(makeNode(threads, QStringLiteral("a.jpg"), big));
    std::unique_ptr<vlFileNode> b(makeNode(threads, QStringLiteral("b.jpg"), small));
    std::unique_ptr<vlFileNode> c(makeNode(threads, QStringLiteral("c.jpg"), small));
    std::unique_ptr<vlFileNode> d(makeNode(threads, QStringLiteral("d.jpg"), small));
    std::unique_ptr<vlFileNode> e(makeNode(threads, QStringLiteral("e.jpg"), small));
    QList<vlFileNode *> done;
    for (vlFileNode *n : {a.get(), b.get(), c.get(), d.get(), e.get()})
        connect(n, &vlFileNode::sig_preUploadComplete, this, [&done](vlFileNode *x) { done.append(x); });

    threads.saver()->setNodes({a.get(), b.get(), c.get()});
    const QDeadlineTimer deadline(10000);
    // Spins without processing events until a is the busy node, for at most 10 seconds.
    while (threads.saver()->busyNode() != a.get() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    QCOMPARE(threads.saver()->busyNode(), a.get());
    // Replaces the waiting b and c with d and e; a, already in a worker, goes on.
    threads.saver()->setNodes({d.get(), e.get()});
    QCOMPARE(threads.saver()->pendingNodes(), (QList<vlFileNode *> {d.get(), e.get()}));

    QTRY_COMPARE(done.size(), 3);
    // b and c never complete: a finishes first, then d and e.
    QCOMPARE(done, (QList<vlFileNode *> {a.get(), d.get(), e.get()}));
    // The prepared copy of a is placed in TempImages under a name that starts with a_.
    QCOMPARE(a->absolutePath(), QDir::current().absoluteFilePath(QStringLiteral("TempImages")));
    QVERIFY(a->fileName().startsWith(QLatin1String("a_")));
}

void tst_vlImageThreads::destroyingHolderStopsWorkers()
{
    std::vector<std::unique_ptr<vlFileNode>> nodes;
    QList<vlFileNode *> raw;
    // Thirty photos of 3000x2000, so the workers cannot finish them all before the holder goes out
    // of scope.
    const QByteArray photo = vlTestJpeg::jpeg(3000, 2000, 90, 9);
    {
        vlImageThreads threads;
        for (int i = 0; i < 30; ++i) {
            nodes.emplace_back(makeNode(threads, QStringLiteral("s%1.jpg").arg(i), photo));
            raw.append(nodes.back().get());
        }
        threads.loader()->addNodes(raw, _loadThread::FullSize);
        threads.saver()->setNodes(raw);
        QTRY_VERIFY(threads.loader()->busyNode() != nullptr);
        // Every node is detached before the holder is destroyed, because the nodes outlive it in
        // the outer vector.
        for (vlFileNode *n : raw)
            n->setImageThreads(nullptr);
        // Leaving the scope stops both workers after (at most) the current request.
    }
    int decoded = 0;
    for (vlFileNode *n : raw)
        decoded += n->bigImage().isNull() ? 0 : 1;
    // Fewer than 30 decoded images shows that the loader stopped before reaching the end of its
    // queue.
    QVERIFY2(decoded < 30, qPrintable(QString::number(decoded)));
}

// With two workers a decode held up does not hold up the others, and removing
// the photo held in a helper still cancels it and waits for it.
void tst_vlImageThreads::poolGoesOnWhileOneDecodeIsHeld()
{
    vlImageThreads threads;
    threads.loader()->setWorkers(2);
    vlTestFifo fifo(work->filePath(QStringLiteral("held.jpg")));
    QVERIFY(fifo.ok());
    auto *held = makeNode(threads, QStringLiteral("held.jpg"), QByteArray());
    std::unique_ptr<vlFileNode> a(makeNode(threads, QStringLiteral("a.jpg"), small));
    std::unique_ptr<vlFileNode> b(makeNode(threads, QStringLiteral("b.jpg"), small));
    threads.loader()->addNodes({held}, _loadThread::Thumbnail);
    QTRY_COMPARE(threads.loader()->busyNode(), held);
    threads.loader()->addNodes({a.get(), b.get()}, _loadThread::Thumbnail);
    // The second worker decodes a and b while the first stays blocked on the pipe.
    QTRY_VERIFY(!a->thumbnail().isNull() && !b->thumbnail().isNull());
    QCOMPARE(threads.loader()->busyNode(), held);

    std::atomic_bool deleting {false};
    fifo.releaseWhen(deleting, vlTestJpeg::jpeg(2000, 1500));
    deleting = true;
    delete held;
    // As with one worker, delete waited for the helper that held the photo to let go.
    QVERIFY(threads.loader()->busyNode() == nullptr);
}

// A photo is never worked on by two workers at once: its second request waits.
void tst_vlImageThreads::samePhotoNeverInTwoWorkers()
{
    vlImageThreads threads;
    threads.loader()->setWorkers(3);
    vlTestFifo fifo(work->filePath(QStringLiteral("held.jpg")));
    QVERIFY(fifo.ok());
    std::unique_ptr<vlFileNode> held(makeNode(threads, QStringLiteral("held.jpg"), QByteArray()));
    std::unique_ptr<vlFileNode> other(makeNode(threads, QStringLiteral("other.jpg"), small));
    threads.loader()->addNodes({held.get()}, _loadThread::Thumbnail);
    QTRY_COMPARE(threads.loader()->busyNode(), held.get());
    // Two of the three workers are free, yet held's full-size request stays queued because held is
    // still busy in the first.
    threads.loader()->addNodes({held.get()}, _loadThread::FullSize);
    threads.loader()->addNodes({other.get()}, _loadThread::Thumbnail);
    QTRY_VERIFY(!other->thumbnail().isNull());
    // Only held's full-size request remains; a free worker served other's thumbnail.
    const QList<_loadThread::LoadRequest> pending = threads.loader()->pendingRequests();
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.constFirst().node.data(), held.get());
    QCOMPARE(pending.constFirst().kind, _loadThread::FullSize);
    // The pipe gives its picture once: the waiting request goes before it is fed.
    threads.loader()->clearQueue();
    fifo.release(small);
    QTRY_VERIFY(!held->thumbnail().isNull());
}

// Thumbnails of the rows the user sees move to the front, in their order;
// full-size requests keep their place.
void tst_vlImageThreads::rowsInSightGoFirst()
{
    vlImageThreads threads;
    singleWorker(threads);
    vlTestFifo fifo(work->filePath(QStringLiteral("held.jpg")));
    QVERIFY(fifo.ok());
    std::unique_ptr<vlFileNode> held(makeNode(threads, QStringLiteral("held.jpg"), QByteArray()));
    std::unique_ptr<vlFileNode> a(makeNode(threads, QStringLiteral("a.jpg"), small));
    std::unique_ptr<vlFileNode> b(makeNode(threads, QStringLiteral("b.jpg"), small));
    std::unique_ptr<vlFileNode> c(makeNode(threads, QStringLiteral("c.jpg"), small));
    std::unique_ptr<vlFileNode> d(makeNode(threads, QStringLiteral("d.jpg"), small));
    threads.loader()->addNodes({held.get()}, _loadThread::Thumbnail);
    QTRY_COMPARE(threads.loader()->busyNode(), held.get());
    threads.loader()->addNodes({a.get()}, _loadThread::FullSize);
    threads.loader()->addNodes({b.get(), c.get(), d.get()}, _loadThread::Thumbnail);
    // Before promote, the queue is a full size, then b, c and d thumbnails. c and d are thumbnails
    // of promoted rows and move to the front in their queue order, not in the order given. a is
    // promoted but is full size, so it stays ahead of b as before.
    threads.loader()->promote({d.get(), c.get(), a.get()});
    QList<vlFileNode *> order;
    for (const _loadThread::LoadRequest &r : threads.loader()->pendingRequests())
        order.append(r.node.data());
    QCOMPARE(order, (QList<vlFileNode *> {c.get(), d.get(), a.get(), b.get()}));
    fifo.release(small);
    QTRY_VERIFY(!b->thumbnail().isNull());
}

// A run cancelled and the next started at once: the photo whose cancelled
// preparation still holds a worker waits in the queue and is prepared when
// that worker lets go, instead of being skipped (the run would never end).
void tst_vlImageThreads::photoHeldByACancelledPreparationIsPreparedAgain()
{
    vlImageThreads threads;
    threads.saver()->setWorkers(2);
    const QString heldPath = work->filePath(QStringLiteral("held.jpg"));
    vlTestFifo fifo(heldPath);
    QVERIFY(fifo.ok());
    std::unique_ptr<vlFileNode> held(makeNode(threads, QStringLiteral("held.jpg"), QByteArray()));
    std::unique_ptr<vlFileNode> other(makeNode(threads, QStringLiteral("other.jpg"), small));
    QSignalSpy heldDone(held.get(), &vlFileNode::sig_preUploadComplete);
    QSignalSpy otherDone(other.get(), &vlFileNode::sig_preUploadComplete);
    threads.saver()->setNodes({held.get()});
    QTRY_COMPARE(threads.saver()->busyNode(), held.get());

    // Cancels held's preparation, but its worker is still blocked reading the pipe.
    threads.saver()->cancelAll();
    // held is queued again at once; other goes to the second worker.
    threads.saver()->setNodes({held.get(), other.get()});
    QTRY_COMPARE(otherDone.size(), 1);
    // held waits in the queue instead of being dropped while the cancelled preparation still holds
    // it.
    QCOMPARE(threads.saver()->pendingNodes(), QList<vlFileNode *> {held.get()});
    QCOMPARE(heldDone.size(), 0);

    // The held read ends; a real file takes the pipe's place for the next one.
    const QByteArray path = QFile::encodeName(heldPath);
    // Opens the pipe for writing, so the blocked reader can receive data and, once the descriptor
    // is closed, end of file.
    const int fd = ::open(path.constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    // Removing the pipe's name leaves the open descriptor working, and a real JPEG now stands at
    // the same path for the next preparation.
    QVERIFY(QFile::remove(heldPath));
    vlTestJpeg::write(heldPath, small);
    {
        // The reader may look at the first bytes only and close its end before
        // the rest is written: that write then fails instead of ending the test.
        struct sigaction ignore = {}, previous = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous);
        const ssize_t written = ::write(fd, small.constData(), size_t(small.size()));
        sigaction(SIGPIPE, &previous, nullptr);
        // Either some bytes went through, or the reader had already closed its end.
        QVERIFY(written > 0 || errno == EPIPE);
    }
    ::close(fd);
    // held is prepared exactly once, after its old worker let go.
    QTRY_COMPARE(heldDone.size(), 1);
    QCOMPARE(threads.saver()->pendingNodes().size(), 0);
}

// The workers preparing photos run at a lower priority than the rest of the
// program, so the window, the transfers and the registrations keep pace.
void tst_vlImageThreads::preparationWorkersYieldToTheWindow()
{
    // The calling thread's nice value, taken before any saver worker exists.
    const int base = getpriority(PRIO_PROCESS, 0);
    const auto nicerThreads = [base] {
        int count = 0;
        // Each entry under /proc/self/task is one thread of this process, named by its thread id.
        QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (tasks.hasNext()) {
            const int tid = tasks.next().section(QLatin1Char('/'), -1).toInt();
            // errno is cleared first because -1 is a valid nice value, so only errno can show that
            // the call failed.
            errno = 0;
            const int nice = getpriority(PRIO_PROCESS, id_t(tid));
            if (errno == 0 && nice > base)
                ++count;
        }
        return count;
    };
    // Threads that are already nicer than base before the holder exists are subtracted below.
    const int before = nicerThreads();

    vlImageThreads threads;
    threads.saver()->setWorkers(2);
    std::unique_ptr<vlFileNode> a(makeNode(threads, QStringLiteral("a.jpg"), small));
    std::unique_ptr<vlFileNode> b(makeNode(threads, QStringLiteral("b.jpg"), small));
    QSignalSpy aDone(a.get(), &vlFileNode::sig_preUploadComplete);
    QSignalSpy bDone(b.get(), &vlFileNode::sig_preUploadComplete);
    threads.saver()->setNodes({a.get(), b.get()});
    QTRY_VERIFY(aDone.size() == 1 && bDone.size() == 1);

    // Exactly two more threads run nicer than base, one per saver worker, while this thread keeps
    // the base value.
    QCOMPARE(nicerThreads() - before, 2);
    QCOMPARE(getpriority(PRIO_PROCESS, id_t(gettid())), base);
}

// Runs the tests with a Qt application object, whose event loop serves the QTRY waits and the
// queued signals.
QTEST_MAIN(tst_vlImageThreads)
#include "tst_vlImageThreads.moc"
