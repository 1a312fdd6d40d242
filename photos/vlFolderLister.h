#pragma once

#include <QDir>
#include <QFileInfoList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// Reads a folder's entries on a thread of its own and hands them back as it
// reads: a batch after every BatchSize entries read (those `accept` takes),
// each one turn of the event loop, so the first rows of a folder of thousands,
// or of a slow network share, show long before its end is read. The entries
// come in the folder's own order; the list puts them in name order.
//
// Starting another listing, cancel() and the lister's destruction abandon the
// one in progress: nothing of it is reported any more, and its reader stops at
// its next entry. Nobody ever waits for a reader: one stuck on a slow disk
// ends by itself (it holds nothing of the lister's).
class vlFolderLister : public QObject
{
    Q_OBJECT
public:
    static constexpr int BatchSize = 200;

    explicit vlFolderLister(QObject *parent = nullptr);
    ~vlFolderLister() override;

    // Lists the entries of `path` that `filters` and `accept` take (`accept`
    // is called on the reader thread).
    void start(const QString &path, QDir::Filters filters, std::function<bool(const QFileInfo &)> accept);
    // Abandons the listing in progress, if any.
    void cancel();
    bool isListing() const { return m_listing; }
    // Whether a reader of this lister, of this listing or an abandoned one, still runs.
    bool isReading() const { return m_running->load() > 0; }

    // Readers of all listers still running (abandoned ones too).
    static int runningReaders();
    // Test seam: called on the reader thread for each entry read (a test delays
    // it as a network share would); unset in the program. Set before start().
    using EntryHook = std::function<void(const QString &folder, const QString &name)>;
    static void setEntryHook(EntryHook hook);

signals:
    void sig_batch(const QFileInfoList &files);
    // The listing has been handed over whole.
    void sig_done();

private:
    struct Reading;
    void received(const std::shared_ptr<Reading> &reading, const QFileInfoList &files, bool last);

    bool m_listing = false;
    std::shared_ptr<Reading> m_current;
    std::shared_ptr<std::atomic<int>> m_running;
};
