#include "elements/vlElementIcons.h"

#include <QImageReader>
#include <QMetaObject>

namespace {

// Pictures per task: few enough to spread over the threads, enough to keep
// the number of tasks small for a large type.
constexpr qsizetype picturesPerTask = 16;

} // namespace

vlElementIcons::vlElementIcons(const QSize &iconSize, QObject *parent)
    : QObject(parent)
    , m_iconSize(iconSize)
{
    m_pool.setMaxThreadCount(2);
}

vlElementIcons::~vlElementIcons()
{
    ++m_generation;
    m_pool.clear();
    m_pool.waitForDone();
}

QImage vlElementIcons::decode(const QString &path, const QSize &iconSize)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > iconSize.width() || size.height() > iconSize.height()))
        reader.setScaledSize(size.scaled(iconSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > iconSize.width() || image.height() > iconSize.height()))
        image = image.scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void vlElementIcons::load(const QStringList &paths)
{
    ++m_generation;
    m_pool.clear();
    add(paths);
}

void vlElementIcons::add(const QStringList &paths)
{
    const int generation = m_generation.load();
    for (qsizetype from = 0; from < paths.size(); from += picturesPerTask) {
        const QStringList chunk = paths.mid(from, picturesPerTask);
        m_pool.start([this, chunk, generation] {
            for (const QString &path : chunk) {
                if (m_generation.load() != generation)
                    return;
                const QImage image = decode(path, m_iconSize);
                QMetaObject::invokeMethod(
                    this,
                    [this, path, image, generation] {
                        if (m_generation.load() == generation)
                            emit sig_icon(path, image);
                    },
                    Qt::QueuedConnection);
            }
        });
    }
}
