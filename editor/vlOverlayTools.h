#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class QGraphicsItem;
class QLabel;
class QSpinBox;
class QWidget;
class vlCanvasScene;
class vlTextItem;

// The editor's overlays: captions and stickers put on the photo, a caption
// changed in the add-text dialog, and the size and angle boxes of the
// selected overlay. Every change goes through the scene's undo history.
class vlOverlayTools : public QObject
{
    Q_OBJECT
public:
    // `dialogParent`: what the add-text dialog opens over (the view).
    vlOverlayTools(vlCanvasScene *scene, QWidget *dialogParent, QLabel *scaleLabel, QSpinBox *scaleBox,
                   QLabel *angleLabel, QSpinBox *angleBox, QObject *parent = nullptr);

    // A caption at the photo's centre (its top left corner there).
    void addText(const QString &text, const QFont &font, const QColor &colour);
    // A sticker centred on the photo; false when the file is not a readable picture.
    bool addSticker(const QString &path);
    // Opens the add-text dialog on a caption to change its text, font and colour.
    void editCaption(vlTextItem *caption);

    // The selected overlay turned to `degrees`, or sized to `percent` of its
    // size when placed; both about its own centre.
    void setSelectedAngle(int degrees);
    void setSelectedSize(int percent);
    // The boxes show the selected overlay's size and angle, and hide without one.
    void showSelected();

private:
    void place(QGraphicsItem *item);

    vlCanvasScene *m_scene;
    QWidget *m_dialogParent;
    QLabel *m_scaleLabel;
    QSpinBox *m_scaleBox;
    QLabel *m_angleLabel;
    QSpinBox *m_angleBox;
};
