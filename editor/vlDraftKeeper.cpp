/*
 * Writes the draft after edit steps: steps in one turn of the event loop share one write through a
 * zero-delay timer guarded by m_pending, and m_dropped stops both scheduling and writing for good.
 */
#include "editor/vlDraftKeeper.h"

#include "editor/vlCanvasScene.h"
#include "editor/vlCavas.h"
#include "editor/vlEditDraft.h"
#include "editor/vlEditedCopy.h"
#include "photos/vlFileNode.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

vlDraftKeeper::vlDraftKeeper(vlCavas *editor)
    : QObject(editor)
    , m_editor(editor)
{
}

void vlDraftKeeper::stepDone()
{
    if (m_pending || m_dropped)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, &vlDraftKeeper::write);
}

void vlDraftKeeper::write()
{
    m_pending = false;
    vlFileNode *node = m_editor->node();
    // Before the timer fires the editor may have let go of the node or may not have the photo yet.
    if (m_dropped || !node || !m_editor->hasPhoto())
        return;
    if (!m_editor->hasChanges()) {
        // Back where it started: nothing to offer at the next start.
        if (!m_copy.isEmpty())
            vlEditDraft::remove(true);
        m_copy.clear();
        return;
    }
    const QImage composed = m_editor->scene()->composeImage();
    const QString current = node->absoluteFilePath();
    const QString copy = composed.isNull()
        ? QString()
        : vlEditedCopy::write(composed, current, node->displayName(),
                              vlEditedCopy::qualityFor(QFileInfo(current).size()));
    // A copy that cannot be written leaves the draft of the step before.
    if (copy.isEmpty())
        return;
    // The old copy is removed only once the draft names the new one, and a failed draft write
    // removes the new copy instead, so the draft keeps naming a copy still on disk.
    if (!vlEditDraft::write({copy, node->sourcePath(), node->displayName()})) {
        QFile::remove(copy);
        return;
    }
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
    m_copy = copy;
}

void vlDraftKeeper::drop()
{
    m_dropped = true;
    // remove(true) deletes the copy the draft file names, which is m_copy after the last write
    // that succeeded.
    if (!m_copy.isEmpty())
        vlEditDraft::remove(true);
    m_copy.clear();
}
