#pragma once

#include <QCoreApplication>

class QWidget;
class vlFileList;

// At start, the editor's work that a session's end left unsaved (vlEditDraft)
// is offered back: "Your last edit of beach.jpg was not saved. Keep it?".
// Kept, the photo shows and sends the edited copy as after a save (and is
// written to the kept list at once); declined, the draft and its copy go.
class vlDraftOffer
{
    Q_DECLARE_TR_FUNCTIONS(vlDraftOffer)
public:
    static void offer(QWidget *parent, vlFileList *list);
};
