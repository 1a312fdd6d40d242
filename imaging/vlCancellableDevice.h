#pragma once

#include <QIODevice>

#include <atomic>

// Reads through to another device and reports the end of the data as soon as
// a decode is cancelled: the decoder then finishes without touching the rest
// of the file, which keeps stopping a worker in the middle of a large decode
// short.
class vlCancellableDevice : public QIODevice
{
public:
    vlCancellableDevice(QIODevice *inner, const std::atomic_bool *cancel);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_inner->size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_inner->seek(pos); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice *m_inner;
    const std::atomic_bool *m_cancel;
};
