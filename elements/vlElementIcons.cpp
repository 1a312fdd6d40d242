#include "elements/vlElementIcons.h"

#include "imaging/vlImageDecoder.h"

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
    // Pictures arrive from the update server and from the user's folders: they
    // are read with the same checks as photos (header first, size limits,
    // bounded reads), fitted into the icon and standing upright.
    return decodeImage(path, iconSize.width(), iconSize.height());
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
