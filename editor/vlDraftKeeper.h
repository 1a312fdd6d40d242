#pragma once

#include <QObject>
#include <QString>

class vlCavas;

// Keeps the editor's draft (vlEditDraft) in step with its work: after every
// completed edit step the composed picture is written as a new edited copy
// and the draft names it (the copy of the step before goes); when the work
// is back where it started the draft goes. Steps that come together are
// written once, when the event loop next turns. The editor drops the draft
// when it closes the usual way; a session's end leaves it.
class vlDraftKeeper : public QObject
{
    Q_OBJECT
public:
    explicit vlDraftKeeper(vlCavas *editor);

    // An edit step completed (or was undone or redone).
    void stepDone();
    // The editor closes the usual way: the draft and its copy go, and no
    // write is made any more.
    void drop();
    // The copy the draft names now (empty when there is none).
    QString copy() const { return m_copy; }

private:
    void write();

    vlCavas *m_editor;
    QString m_copy;
    bool m_pending = false;
    bool m_dropped = false;
};
