#pragma once

#include <QGraphicsView>
#include <QPointer>

class vlCanvasScene;
class vlCavas;
class vlRazorDialog;

// The editor's view of its scene; it also opens the print-size dialog of a crop
// over itself and passes the dialog's choices to the scene and the editor.
// Ctrl+wheel zooms about the pointer; a resize lets the editor fit again.
class vlCanvasView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit vlCanvasView(QWidget *parent = nullptr);

    void setCanvasScene(vlCanvasScene *scene);
    vlCanvasScene *canvasScene() const { return m_scene; }
    void setEditor(vlCavas *editor) { m_editor = editor; }

    // Opens the print-size dialog (one at a time) and runs it; the frame
    // takes the first print size before the dialog shows.
    void showRazorDialog();
    vlRazorDialog *razorDialog() const;

public slots:
    void slot_razorTerminal(bool bOK, bool);
    void slot_aspectChanged(float f, bool enough);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    vlCanvasScene *m_scene = nullptr;
    QPointer<vlRazorDialog> m_razorDialog;
    vlCavas *m_editor = nullptr;
    int m_wheelRest = 0; // wheel turn not yet a whole zoom step
};
