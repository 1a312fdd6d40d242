#pragma once

#include "upload/vlTransferRate.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class vlUploadJob;

// What a run has done, for the status bar and the title of a minimized
// window: photos registered of all, the speed over the last seconds from the
// bytes the transfers move (their upload progress, so a large photo on a slow
// line reads the line's speed all along), and the time the rest takes at
// that speed. Told once a second and whenever a photo moves on.
class vlRunProgress : public QObject
{
    Q_OBJECT
public:
    explicit vlRunProgress(QObject *parent = nullptr);

    void start(const QList<vlUploadJob *> &jobs);
    // Tells an empty text and -1.
    void stop();

    const vlTransferRate &rate() const { return m_rate; }
    qint64 clockMs() const { return m_clock.elapsed(); }
    // Bytes of the run's photos still to go to the storage service.
    qint64 remainingBytes() const;

signals:
    // "3 of 10 photos, 350 KB/s, 0:42 left" and the share done in percent.
    void sig_progress(const QString &text, int percent);

private:
    void onProgress(vlUploadJob *job, qint64 sent, qint64 total);
    void onStateChanged(vlUploadJob *job);
    void count(vlUploadJob *job, qint64 sent);
    void show();
    qint64 size(const vlUploadJob *job) const;

    QList<QPointer<vlUploadJob>> m_jobs;
    // Bytes of each job's current transfer counted so far.
    QHash<const vlUploadJob *, qint64> m_counted;
    // Each waiting photo's file size, until its state changes.
    mutable QHash<const vlUploadJob *, qint64> m_sizes;
    vlTransferRate m_rate;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
