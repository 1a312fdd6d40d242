#include "photos/vlFolderLister.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

vlFolderLister::vlFolderLister(QObject *parent)
    : QObject(parent)
{
}

vlFolderLister::~vlFolderLister()
{
    for (QThread *reader : std::as_const(m_readers)) {
        reader->wait();
        delete reader;
    }
}

void vlFolderLister::start(const QString &path, QDir::Filters filters, QDir::SortFlags sort,
                           std::function<bool(const QFileInfo &)> accept)
{
    cancel();
    reap();
    m_listing = true;
    const quint64 generation = m_generation;
    const QPointer<vlFolderLister> self(this);
    QThread *reader = QThread::create([self, generation, path, filters, sort, accept = std::move(accept)] {
        QFileInfoList files = QDir(path).entryInfoList(filters, sort);
        files.removeIf([&accept](const QFileInfo &file) { return !accept(file); });
        // Handed to the GUI thread, where `self` is looked at.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, files] {
                if (self)
                    self->received(generation, files);
            },
            Qt::QueuedConnection);
    });
    m_readers.append(reader);
    reader->start();
}

bool vlFolderLister::isReading() const
{
    return std::any_of(m_readers.cbegin(), m_readers.cend(),
                       [](QThread *reader) { return !reader->isFinished(); });
}

void vlFolderLister::cancel()
{
    ++m_generation;
    m_listing = false;
    m_pending.clear();
    m_sent = 0;
}

void vlFolderLister::reap()
{
    // Readers of abandoned listings that have ended.
    m_readers.removeIf([](QThread *reader) {
        if (!reader->isFinished())
            return false;
        reader->wait();
        delete reader;
        return true;
    });
}

void vlFolderLister::received(quint64 generation, const QFileInfoList &files)
{
    if (generation != m_generation)
        return;
    reap();
    m_pending = files;
    m_sent = 0;
    sendNext(generation);
}

void vlFolderLister::sendNext(quint64 generation)
{
    if (generation != m_generation)
        return;
    const QFileInfoList batch = m_pending.mid(m_sent, BatchSize);
    m_sent += batch.size();
    if (!batch.isEmpty())
        emit sig_batch(batch);
    if (generation != m_generation)
        return; // a receiver started another listing
    if (m_sent >= m_pending.size()) {
        m_listing = false;
        m_pending.clear();
        emit sig_done();
        return;
    }
    QTimer::singleShot(0, this, [this, generation] { sendNext(generation); });
}
