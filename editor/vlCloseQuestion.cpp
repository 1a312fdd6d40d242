/*
 * Shows the save question in the program's three-button message box and turns the box's answer
 * into the editor's own Save, Discard or Keep editing.
 */
#include "editor/vlCloseQuestion.h"

#include "widgets/vlMessageBox.h"

vlCloseQuestion::Answer vlCloseQuestion::ask(QWidget *parent)
{
    // The box's OKAll button serves as Discard and its Cancel as Keep editing; the pictures set
    // below show each button's meaning.
    vlMessageBox box(vlMessageBox::OK | vlMessageBox::OKAll | vlMessageBox::Cancel, tr("Tips"),
                     tr("The photo has changes that are not saved yet. Save them?"), parent);
    box.setButtonImages(vlMessageBox::OK, QStringLiteral(":/Resources/save.png"),
                        QStringLiteral(":/Resources/save_hover.png"));
    box.setButtonImages(vlMessageBox::OKAll, QStringLiteral(":/Resources/discard.png"),
                        QStringLiteral(":/Resources/discard_hover.png"));
    box.setButtonImages(vlMessageBox::Cancel, QStringLiteral(":/Resources/keepEditing.png"),
                        QStringLiteral(":/Resources/keepEditing_hover.png"));
    box.exec();
    switch (box.answer()) {
    case vlMessageBox::Answer::OK:
        return Answer::Save;
    case vlMessageBox::Answer::OKAll:
        return Answer::Discard;
    case vlMessageBox::Answer::Cancel:
        break;
    }
    // Any answer not matched above, Cancel included, keeps editing.
    return Answer::KeepEditing;
}
