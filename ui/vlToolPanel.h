#pragma once

#include "ui_vlToolPanel.h"
#include "widgets/vlWindowDrag.h"

#include <QWidget>

class QAction;
class QMenu;

// The top band of the main window: greeting, login/register/help buttons, the
// window buttons, the album chooser with its "Create Album" link and the
// "Select Files" and upload buttons. Dragging it moves the main window and a
// double-click toggles maximize.
class vlToolPanel : public QWidget
{
    Q_OBJECT
public:
    explicit vlToolPanel(QWidget *mainWindow);

    bool isMaximizedState() const { return maximizedState; }

    // The main window wires and enables these form widgets directly.
    Ui::vlToolPanelClass ui;
    QMenu *viewMenu = nullptr;
    QAction *actList = nullptr;
    QAction *actBigIcon = nullptr;
    QAction *actSmallIcon = nullptr;
    QAction *actPlay = nullptr;

signals:
    void showMax(bool maximize);

public slots:
    void slot_min();
    void slot_normal();
    void slot_loginStateChanged(bool loggedIn);
    void slot_showViewMenu();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *mainWindow;
    bool maximizedState = false;
    vlWindowDrag m_drag;
};
