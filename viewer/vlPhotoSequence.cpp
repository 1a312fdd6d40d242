/*
 * Keeps a position in a list of guarded photo pointers. The constructor and aroundListOf set the
 * start. step and moveTo move the position. path and name read the photo there, and give empty
 * text when its pointer has gone or its file is missing.
 */
#include "viewer/vlPhotoSequence.h"

#include "imaging/vlPhotoFormats.h"
#include "photos/vlFileNode.h"

#include <QFileInfo>
#include <QListWidget>
#include <QWidget>

vlPhotoSequence::vlPhotoSequence(const QList<QPointer<vlFileNode>> &nodes, int index)
    : m_nodes(nodes)
    , m_index(nodes.isEmpty() ? -1 : qBound(-1, index, int(nodes.size()) - 1))
{
}

vlPhotoSequence vlPhotoSequence::aroundListOf(const QWidget *widget, const QString &path)
{
    const QListWidget *list = nullptr;
    // Walks up from the widget itself to the nearest QListWidget ancestor.
    for (const QWidget *w = widget; w && !list; w = w->parentWidget())
        list = qobject_cast<const QListWidget *>(w);
    QList<QPointer<vlFileNode>> nodes;
    int at = -1;
    for (int row = 0; list && row < list->count(); ++row) {
        // Items that are not photo records are skipped and take no position.
        auto *node = dynamic_cast<vlFileNode *>(list->item(row));
        if (!node)
            continue;
        // Only the first item with that path is chosen.
        if (at < 0 && node->absoluteFilePath() == path)
            at = int(nodes.size());
        nodes.append(node);
    }
    // A path not found gives an empty sequence, so step does nothing on it.
    if (at < 0)
        return vlPhotoSequence(); // not a photo of a list: the path alone
    return vlPhotoSequence(nodes, at);
}

void vlPhotoSequence::step(int delta)
{
    const int n = count();
    if (n == 0 || delta == 0)
        return;
    if (m_index < 0)
        m_index = delta > 0 ? delta - 1 : n + delta;
    else
        m_index += delta;
    // Wraps negatives as well: -2 with n = 5 gives 3.
    m_index = ((m_index % n) + n) % n;
}

void vlPhotoSequence::moveTo(int index)
{
    if (!m_nodes.isEmpty())
        m_index = qBound(0, index, count() - 1);
}

QString vlPhotoSequence::path() const
{
    if (m_index < 0 || m_index >= count() || !m_nodes.at(m_index))
        return QString();
    const QString file = m_nodes.at(m_index)->absoluteFilePath();
    // The file's presence is checked on every call.
    return !file.isEmpty() && QFileInfo::exists(file) ? file : QString();
}

QString vlPhotoSequence::name() const
{
    // A non-empty path guarantees a valid index and a live node here.
    return path().isEmpty() ? QString() : vlPhotoFormats::shownName(m_nodes.at(m_index)->displayName());
}
