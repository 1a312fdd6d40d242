#pragma once

#include <QObject>

class QUndoStack;
class QWidget;
class vlPushButton;

// The editor's undo history: the stack of changes, its two buttons (dimmed
// while there is nothing to undo or redo) and the keys Ctrl+Z, Ctrl+Shift+Z
// and Ctrl+Y. The photo counts as changed while the history is away from
// where it started (undoing every change makes it unchanged again).
//
// Steps record what they did (a crop its rectangle, a turn its angle) and hold
// no picture; the few that must hold pixels (vlHeldPixels) count toward a
// budget, and past it the oldest steps leave the history (they can no longer
// be undone) until what is held fits again; the newest step always stays.
// QUndoStack's own limit counts steps, not bytes, so the history keeps its
// own floor below which nothing is undone.
class vlEditHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultBudget = qint64(256) * 1024 * 1024;

    vlEditHistory(QWidget *window, vlPushButton *undoButton, vlPushButton *redoButton);

    QUndoStack *stack() const { return m_stack; }
    bool hasChanges() const;
    bool canUndo() const;
    // The most bytes of pixels the steps may hold.
    void setBudget(qint64 bytes);
    qint64 budget() const { return m_budget; }
    // Bytes of pixels the steps still in the history hold.
    qint64 heldBytes() const;

signals:
    // An undo or redo is about to run: a crop frame still open goes first.
    void sig_aboutToStep();

public slots:
    void undo();
    void redo();

private:
    void showState();
    // Lets the oldest steps go while the steps hold more than the budget.
    void keepWithinBudget();

    QUndoStack *m_stack;
    vlPushButton *m_undoButton;
    vlPushButton *m_redoButton;
    qint64 m_budget = DefaultBudget;
    int m_floor = 0; // steps below this index have left the history
};
