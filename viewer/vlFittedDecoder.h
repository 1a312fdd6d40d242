#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Decodes photos fitted to a view's size on a worker thread of its own, so that
// a large photo never holds up the window. Only the newest request counts: one
// that is still waiting when another comes is dropped, and a decode in
// progress is abandoned (the decoder stops at its next read), so stepping
// quickly through photos decodes only the ones that end up on screen, and
// closing never waits for a decode. Results come back on the owner's thread
// through sig_decoded.
class vlFittedDecoder : public QObject
{
    Q_OBJECT
public:
    explicit vlFittedDecoder(QObject *parent = nullptr);
    // Abandons a decode in progress, then ends the worker.
    ~vlFittedDecoder() override;

    // Asks for the file at `path` fitted into `box` (never enlarged), upright.
    void request(const QString &path, const QSize &box);

    // Whether the worker is decoding now.
    bool isDecoding() const { return m_decoding.load(); }
    // How many decodes were abandoned for a newer request (or the end).
    int abandonedDecodes() const { return m_abandoned.load(); }

signals:
    // The picture of `path` for `box`, opaque (Format_RGB32); null when the
    // file is gone or is not a readable picture. An abandoned decode sends
    // nothing.
    void sig_decoded(const QString &path, const QSize &box, const QImage &image);

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_pending = false;
    QString m_path;
    QSize m_box;
    std::atomic_bool m_cancel {false};
    std::atomic_bool m_decoding {false};
    std::atomic_int m_abandoned {0};
    std::thread m_thread;
};
