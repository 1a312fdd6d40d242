#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QUndoCommand>

class vlCanvasScene;
class vlTextItem;

// A caption's text, font and colour changed in the add-text dialog, as an
// undoable step. The caption stays where it was on the photo.
class vlCaptionCommand : public QUndoCommand
{
public:
    struct Caption
    {
        QString text;
        QFont font;
        QColor colour;
    };

    vlCaptionCommand(vlCanvasScene *scene, vlTextItem *item, const Caption &before, const Caption &after);

    // What a caption shows now.
    static Caption captionOf(const vlTextItem *item);

    void redo() override;
    void undo() override;

private:
    void apply(const Caption &caption);

    vlCanvasScene *m_scene;
    vlTextItem *m_item;
    Caption m_before;
    Caption m_after;
};
