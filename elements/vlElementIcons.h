#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

#include <atomic>

// Decodes the element pictures into icons off the GUI thread, at icon size, and
// hands each one over as it is ready, so that a large library opens at once and
// fills in. A new load() drops what an older one has not delivered yet.
class vlElementIcons : public QObject
{
    Q_OBJECT
public:
    explicit vlElementIcons(const QSize &iconSize, QObject *parent = nullptr);
    ~vlElementIcons() override; // drops the queued decodes, waits for the running ones

    // Replaces every earlier request.
    void load(const QStringList &paths);
    // Adds pictures to the current request.
    void add(const QStringList &paths);

    // A picture fitted into the icon size (never enlarged); null when unreadable.
    static QImage decode(const QString &path, const QSize &iconSize);

signals:
    // On the GUI thread, for pictures of the current request only.
    void sig_icon(const QString &path, const QImage &image);

private:
    QSize m_iconSize;
    QThreadPool m_pool;
    std::atomic<int> m_generation {0};
};
