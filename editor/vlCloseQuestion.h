#pragma once

#include <QCoreApplication>

class QWidget;

// The question the editor asks before unsaved work would be lost: "Save",
// "Discard" or "Keep editing", in the program's message box. Escape and the
// box's other ways of closing keep editing.
class vlCloseQuestion
{
    Q_DECLARE_TR_FUNCTIONS(vlCloseQuestion)
public:
    enum class Answer { Save, Discard, KeepEditing };

    static Answer ask(QWidget *parent);
};
