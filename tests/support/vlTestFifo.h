#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// A named pipe standing in for a photo file: a worker that opens it blocks
// until release() feeds it, which holds the worker inside a decode for exactly
// as long as a test needs, without timing.
class vlTestFifo
{
public:
    // Makes the pipe at `path`; ok() tells whether that worked.
    explicit vlTestFifo(const QString &path);
    // Feeds nothing (an empty file) if release() was never called, so a blocked
    // reader is let go; waits for the writer.
    ~vlTestFifo();
    vlTestFifo(const vlTestFifo &) = delete;
    vlTestFifo &operator=(const vlTestFifo &) = delete;

    bool ok() const { return m_ok; }
    QString path() const { return m_path; }

    // Writes `bytes` into the pipe from another thread (it waits for a reader).
    void release(const QByteArray &bytes);
    // Like release(), but the writer first waits until `go` becomes true.
    void releaseWhen(const std::atomic_bool &go, const QByteArray &bytes);

private:
    QString m_path;
    bool m_ok = false;
    std::thread m_writer;
};
