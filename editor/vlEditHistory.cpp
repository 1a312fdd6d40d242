/*
 * Wraps a QUndoStack with its two buttons and three shortcuts, adding a floor index below which
 * steps cannot be undone. On each index change the held pixels are first trimmed to the budget and
 * then the buttons are refreshed, in the order the connections are made. Undo and redo go through
 * this class, which emits sig_aboutToStep before the stack moves and refuses an undo at the floor.
 */
#include "editor/vlEditHistory.h"

#include "editor/vlHeldPixels.h"

#include "widgets/vlPushButton.h"

#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QShortcut>
#include <QUndoStack>

#include <algorithm>

namespace {

// The opacity effect is made once per button and reused; 0.35 is how far a disabled button is
// dimmed.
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
    // Connected before showState so the buttons show the floor after trimming.
    connect(m_stack, &QUndoStack::indexChanged, this, &vlEditHistory::keepWithinBudget);
    connect(m_stack, &QUndoStack::indexChanged, this, &vlEditHistory::showState);
    showState();
}

bool vlEditHistory::hasChanges() const
{
    // Compares the index with the stack's clean index, so undoing every step reports no changes.
    return !m_stack->isClean();
}

bool vlEditHistory::canUndo() const
{
    // With a floor of 3 and an index of 3 the stack could still undo, but the history refuses.
    return m_stack->canUndo() && m_stack->index() > m_floor;
}

void vlEditHistory::setBudget(qint64 bytes)
{
    m_budget = bytes;
    keepWithinBudget();
    showState();
}

qint64 vlEditHistory::heldBytes() const
{
    qint64 bytes = 0;
    // Counts from the floor to the stack's end, so undone steps that could still be redone count
    // too.
    for (int i = m_floor; i < m_stack->count(); ++i) {
        if (const auto *held = dynamic_cast<const vlHeldPixels *>(m_stack->command(i)))
            bytes += held->heldBytes();
    }
    return bytes;
}

void vlEditHistory::keepWithinBudget()
{
    // A new step after undoing drops the steps that were undone: the floor
    // never lies above the stack.
    m_floor = std::min(m_floor, m_stack->count());
    qint64 held = heldBytes();
    // The floor stops one below the index, keeping the newest done step: index 5 lets the floor
    // reach 4 at most, and undone steps above the index are never released, so the loop can end
    // over budget.
    while (held > m_budget && m_floor < m_stack->index() - 1) {
        // QUndoStack hands out its steps as const; the history owns them.
        auto *step = const_cast<QUndoCommand *>(m_stack->command(m_floor));
        if (auto *holder = dynamic_cast<vlHeldPixels *>(step)) {
            held -= holder->heldBytes();
            // The step's bytes are subtracted before release() is called; the step stays on the
            // stack below the floor, where undo cannot reach it.
            holder->release();
        }
        ++m_floor;
    }
}

void vlEditHistory::undo()
{
    if (!canUndo())
        return;
    // Emitted before the stack moves so an open crop frame is closed first.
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
    dimWhenDisabled(m_undoButton, canUndo());
    dimWhenDisabled(m_redoButton, m_stack->canRedo());
    // The tooltips carry the step's text, such as "Undo crop".
    m_undoButton->setToolTip(canUndo() ? tr("Undo %1").arg(m_stack->undoText()) : tr("Undo"));
    m_redoButton->setToolTip(m_stack->canRedo() ? tr("Redo %1").arg(m_stack->redoText()) : tr("Redo"));
}
