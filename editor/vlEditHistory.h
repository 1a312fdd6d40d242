#pragma once

#include <QObject>

class QUndoStack;
class QWidget;
class vlPushButton;

// The editor's undo history: the stack of changes, its two buttons (dimmed
// while there is nothing to undo or redo) and the keys Ctrl+Z, Ctrl+Shift+Z
// and Ctrl+Y. The photo counts as changed while the history is away from
// where it started (undoing every change makes it unchanged again).
class vlEditHistory : public QObject
{
    Q_OBJECT
public:
    vlEditHistory(QWidget *window, vlPushButton *undoButton, vlPushButton *redoButton);

    QUndoStack *stack() const { return m_stack; }
    bool hasChanges() const;

signals:
    // An undo or redo is about to run: a crop frame still open goes first.
    void sig_aboutToStep();

public slots:
    void undo();
    void redo();

private:
    void showState();

    QUndoStack *m_stack;
    vlPushButton *m_undoButton;
    vlPushButton *m_redoButton;
};
