#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// Decodes photos fitted to a view's size on a worker thread of its own, so that
// a large photo never holds up the window. Only the newest request counts: one
// that is still waiting when another comes is dropped, so stepping quickly
// through photos decodes only the ones that end up on screen. Results come back
// on the owner's thread through sig_decoded.
class vlFittedDecoder : public QObject
{
    Q_OBJECT
public:
    explicit vlFittedDecoder(QObject *parent = nullptr);
    // Waits for a decode in progress, then ends the worker.
    ~vlFittedDecoder() override;

    // Asks for the file at `path` fitted into `box` (never enlarged), upright.
    void request(const QString &path, const QSize &box);

signals:
    // The picture of `path` for `box`, opaque (Format_RGB32); null when the
    // file is gone or is not a readable picture.
    void sig_decoded(const QString &path, const QSize &box, const QImage &image);

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_pending = false;
    QString m_path;
    QSize m_box;
    std::thread m_thread;
};
