#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>

#include <memory>

namespace Ui {
class vlCavasClass;
}
class QSizeGrip;
class vlAddElement;
class vlCanvasScene;
class vlDraftKeeper;
class vlEditHistory;
class vlFileNode;
class vlOverlayTools;
class vlTextItem;
class vlZoomControl;

// The photo editor, one per edit and modal: it shows one photo of the list in
// its canvas, zooms, fits and turns it, crops it to a print size, puts captions
// and stickers over it, and on OK writes the composed picture as the photo's
// new file. Every change can be undone; closing with changes not saved asks
// first. Until the photo has arrived from the loader (or when it cannot be
// decoded) every operation but Cancel does nothing. The window can be resized
// and maximized; it opens at 1000 x 600.
class vlCavas : public QDialog
{
    Q_OBJECT
public:
    // `loginName`: the signed-in member's login name for the title (empty when
    // nobody is signed in).
    vlCavas(vlFileNode *node, QWidget *parent = nullptr, const QString &loginName = QString());
    ~vlCavas() override;

    vlCanvasScene *scene() const { return m_scene; }
    vlEditHistory *history() const { return m_history; }
    vlFileNode *node() const;
    bool hasPhoto() const;
    // The photo could not be decoded: the editor says so and offers Cancel only.
    bool photoUnusable() const { return m_unusable; }
    // Changes made since the photo arrived that are not undone and not saved.
    bool hasChanges() const;

    // Runs the zoom text again (after a turn, a crop or a resize of the view).
    void reapplyZoom();
    // Ctrl+wheel over the view: `steps` zoom steps about the viewport point `at`.
    void zoomAt(int steps, const QPointF &at);
    // The view changed its size: a fitted photo is fitted again.
    void viewResized();
    // What the crop view reports about the chosen print size (empty, or "Can not razor!").
    void setStatusText(const QString &text);
    QString statusText() const { return m_statusText; }
    // The copy the last OK wrote (empty before).
    QString savedPath() const { return m_savedPath; }
    // The copy the draft of unsaved work names (empty when there is none).
    QString draftPath() const;
    // Opens the add-text dialog on a caption to change its text, font and colour.
    void editCaption(vlTextItem *caption);

    // The zoom text written by the zoom buttons for a factor: 1.1 gives "110%".
    static QString percentText(double factor);

public slots:
    void on_btnRazor_clicked();
    void on_btnDelete_clicked();
    void on_btnAddElement_clicked();
    void on_btnAddText_clicked();
    void on_btnRedEyes_clicked();
    void on_btnRight_clicked();
    void on_btnLeft_clicked();
    void on_btnSmall_clicked();
    void on_btnBig_clicked();
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_btnAdapt_clicked();
    void slot_scaleChanged(int index);
    void slot_addElement(const QString &path);
    void slot_addText(const QString &text, const QFont &f, const QColor &color);
    void slot_valueChanged(int value);
    void slot_elementScaleChanged(int value);
    void slot_selectChanged();
    void slot_loadBigImageComplete(vlFileNode *node);

public:
    // Every way out (OK, Cancel, the title's close, Escape) lets go of the photo.
    void done(int result) override;

protected:
    // Delete removes the selected overlays; Escape leaves a crop, or closes as
    // Cancel does.
    void keyPressEvent(QKeyEvent *event) override;
    // A close from outside (the window manager) goes the way of Cancel.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUpButtons();
    void showNotice();
    void save();
    // Cancel outside a crop: closes, asking first when there are changes.
    void closeAsked();
    // Ends the editor's claim on the photo: no arrival is taken any more, a
    // full-size decode still asked for is dropped, and the node's copy of the
    // big picture is released.
    void letGoOfNode();

    std::unique_ptr<Ui::vlCavasClass> m_ui;
    QPointer<vlFileNode> m_node;
    vlCanvasScene *m_scene = nullptr;
    vlEditHistory *m_history = nullptr;
    vlDraftKeeper *m_draft = nullptr;
    std::unique_ptr<vlZoomControl> m_zoom;
    vlOverlayTools *m_overlays = nullptr;
    vlAddElement *m_addElement = nullptr;
    QSizeGrip *m_grip = nullptr;
    bool m_installed = false;
    bool m_unusable = false;
    bool m_letGo = false;
    bool m_closing = false;
    QString m_statusText;
    QString m_savedPath;
};
