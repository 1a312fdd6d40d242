#include "editor/vlEditHistory.h"

#include "widgets/vlPushButton.h"

#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QShortcut>
#include <QUndoStack>

namespace {

void dimWhenDisabled(vlPushButton *button, bool enabled)
{
    button->setEnabled(enabled);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(button);
        button->setGraphicsEffect(effect);
    }
    effect->setOpacity(enabled ? 1.0 : 0.35);
}

} // namespace

vlEditHistory::vlEditHistory(QWidget *window, vlPushButton *undoButton, vlPushButton *redoButton)
    : QObject(window)
    , m_stack(new QUndoStack(this))
    , m_undoButton(undoButton)
    , m_redoButton(redoButton)
{
    connect(undoButton, &vlPushButton::Clicked, this, &vlEditHistory::undo);
    connect(redoButton, &vlPushButton::Clicked, this, &vlEditHistory::redo);
    auto *undoKey = new QShortcut(QKeySequence::Undo, window);
    connect(undoKey, &QShortcut::activated, this, &vlEditHistory::undo);
    for (const QKeySequence &key :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        auto *redoKey = new QShortcut(key, window);
        connect(redoKey, &QShortcut::activated, this, &vlEditHistory::redo);
    }
    connect(m_stack, &QUndoStack::indexChanged, this, &vlEditHistory::showState);
    showState();
}

bool vlEditHistory::hasChanges() const
{
    return !m_stack->isClean();
}

void vlEditHistory::undo()
{
    if (!m_stack->canUndo())
        return;
    emit sig_aboutToStep();
    m_stack->undo();
}

void vlEditHistory::redo()
{
    if (!m_stack->canRedo())
        return;
    emit sig_aboutToStep();
    m_stack->redo();
}

void vlEditHistory::showState()
{
    dimWhenDisabled(m_undoButton, m_stack->canUndo());
    dimWhenDisabled(m_redoButton, m_stack->canRedo());
    m_undoButton->setToolTip(m_stack->canUndo() ? tr("Undo %1").arg(m_stack->undoText()) : tr("Undo"));
    m_redoButton->setToolTip(m_stack->canRedo() ? tr("Redo %1").arg(m_stack->redoText()) : tr("Redo"));
}
