#pragma once

#include <QDir>
#include <QFileInfoList>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QThread;

// Reads a folder's entries on a worker thread, so that a folder of thousands
// never blocks the GUI thread, and hands them back in batches, one batch per
// turn of the event loop. Starting another listing abandons the one before:
// nothing of it is reported any more.
class vlFolderLister : public QObject
{
    Q_OBJECT
public:
    static constexpr int BatchSize = 500;

    explicit vlFolderLister(QObject *parent = nullptr);
    // Waits for a listing still reading its folder.
    ~vlFolderLister() override;

    // Lists `path` as QDir::entryInfoList(filters, sort) would, keeping the
    // entries `accept` takes (called on the reader thread).
    void start(const QString &path, QDir::Filters filters, QDir::SortFlags sort,
               std::function<bool(const QFileInfo &)> accept);
    // Abandons the listing in progress, if any.
    void cancel();
    bool isListing() const { return m_listing; }
    // Whether a reader thread, of this listing or an abandoned one, still runs.
    bool isReading() const;

signals:
    void sig_batch(const QFileInfoList &files);
    // The listing has been handed over whole.
    void sig_done();

private:
    void received(quint64 generation, const QFileInfoList &files);
    void sendNext(quint64 generation);
    void reap();

    quint64 m_generation = 0;
    bool m_listing = false;
    QFileInfoList m_pending;
    qsizetype m_sent = 0;
    QList<QThread *> m_readers;
};
