#include "photos/vlFolderLister.h"

#include <QDirIterator>

#include <mutex>
#include <thread>

// One listing, shared by the lister and its reader. The lock covers handing
// over a batch: once `abandoned` is set under it, no batch is posted to the
// lister any more, so the lister may go without waiting.
struct vlFolderLister::Reading
{
    std::mutex lock;
    std::atomic<bool> abandoned {false};
};

namespace {

std::atomic<int> allReaders {0};

vlFolderLister::EntryHook &entryHook()
{
    static vlFolderLister::EntryHook hook;
    return hook;
}

} // namespace

vlFolderLister::vlFolderLister(QObject *parent)
    : QObject(parent)
    , m_running(std::make_shared<std::atomic<int>>(0))
{
}

vlFolderLister::~vlFolderLister()
{
    cancel();
}

int vlFolderLister::runningReaders()
{
    return allReaders.load();
}

void vlFolderLister::setEntryHook(EntryHook hook)
{
    entryHook() = std::move(hook);
}

void vlFolderLister::start(const QString &path, QDir::Filters filters,
                           std::function<bool(const QFileInfo &)> accept)
{
    cancel();
    m_listing = true;
    auto reading = std::make_shared<Reading>();
    m_current = reading;
    ++*m_running;
    ++allReaders;
    std::thread([this, reading, running = m_running, path, filters, accept = std::move(accept),
                 hook = entryHook()] {
        QFileInfoList batch;
        // Posted to the lister only while it still wants this listing (and so exists).
        const auto handOver = [&](bool last) {
            const std::lock_guard<std::mutex> guard(reading->lock);
            if (reading->abandoned)
                return;
            QMetaObject::invokeMethod(
                this, [this, reading, batch, last] { received(reading, batch, last); }, Qt::QueuedConnection);
        };
        QDirIterator it(path, filters);
        int read = 0;
        while (it.hasNext() && !reading->abandoned) {
            it.next();
            if (hook)
                hook(path, it.fileName());
            if (reading->abandoned)
                break;
            const QFileInfo file = it.fileInfo();
            if (accept(file))
                batch.append(file);
            if (++read % BatchSize == 0 && !batch.isEmpty()) {
                handOver(false);
                batch.clear();
            }
        }
        if (!reading->abandoned)
            handOver(true);
        --*running;
        --allReaders;
    }).detach();
}

void vlFolderLister::cancel()
{
    if (m_current) {
        const std::lock_guard<std::mutex> guard(m_current->lock);
        m_current->abandoned = true;
    }
    m_current.reset();
    m_listing = false;
}

void vlFolderLister::received(const std::shared_ptr<Reading> &reading, const QFileInfoList &files, bool last)
{
    if (reading != m_current)
        return;
    if (!files.isEmpty())
        emit sig_batch(files);
    if (reading != m_current || !last)
        return; // a receiver started another listing, or more is to come
    m_listing = false;
    m_current.reset();
    emit sig_done();
}
