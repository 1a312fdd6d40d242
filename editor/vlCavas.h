#pragma once

#include "ui_vlCavas.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>

class vlAddElement;
class vlCanvasScene;
class vlFileNode;

// The photo editor, one per edit and modal: it shows one photo of the list in
// its canvas, zooms, fits and turns it, crops it to a print size, puts captions
// and stickers over it, and on OK writes the composed picture as the photo's
// new file. Until the photo has arrived from the loader (or when it cannot be
// decoded) every operation but Cancel does nothing.
class vlCavas : public QDialog
{
    Q_OBJECT
public:
    // The zoom step of the zoom buttons (the single-precision 0.1) and its limits.
    static constexpr double ZoomStep = 0.10000000149011612;
    static constexpr double ZoomMin = 0.10000000149011612;
    static constexpr double ZoomMax = 2.0;

    // `loginName`: the signed-in member's login name for the title (empty when
    // nobody is signed in).
    vlCavas(vlFileNode *node, QWidget *parent = nullptr, const QString &loginName = QString());
    ~vlCavas() override;

    vlCanvasScene *scene() const { return m_scene; }
    vlFileNode *node() const;
    bool hasPhoto() const;
    // The photo could not be decoded: the editor says so and offers Cancel only.
    bool photoUnusable() const { return m_unusable; }

    // Runs the zoom text again (after a turn or a crop).
    void reapplyZoom();
    // What the crop view reports about the chosen print size (empty, or "Can not razor!").
    void setStatusText(const QString &text);
    QString statusText() const { return m_statusText; }
    // The copy the last OK wrote (empty before).
    QString savedPath() const { return m_savedPath; }

    // The zoom text written by the zoom buttons for a factor: 1.1 gives "110%".
    static QString percentText(double factor);

    Ui::vlCavasClass ui;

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
    // The Delete key removes the selected overlays.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitToView();
    void zoomTo(int zoomedW, int zoomedH);
    void addOverlay(QGraphicsItem *item);
    void showNotice();
    void save();
    // Ends the editor's claim on the photo: no arrival is taken any more, a
    // full-size decode still asked for is dropped, and the node's copy of the
    // big picture is released.
    void letGoOfNode();

    QPointer<vlFileNode> m_node;
    vlCanvasScene *m_scene = nullptr;
    vlAddElement *m_addElement = nullptr;
    bool m_installed = false;
    bool m_unusable = false;
    bool m_letGo = false;
    QString m_statusText;
    QString m_savedPath;
};
