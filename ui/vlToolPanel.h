#pragma once

#include "photos/vlViewMode.h"

#include "widgets/vlWindowDrag.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
namespace Ui {
class vlToolPanelClass;
}

// The top band of the main window: greeting, login/register/help buttons, the
// window buttons, the album chooser with its "Create Album" link and the
// "Select Files", view and upload buttons. It reports what the user asks for
// through its signals and shows what it is told through its setters; its form
// stays its own. Dragging it moves the main window and a double-click toggles
// maximize.
class vlToolPanel : public QWidget
{
    Q_OBJECT
public:
    explicit vlToolPanel(QWidget *mainWindow);
    ~vlToolPanel() override;

    bool isMaximizedState() const { return m_maximizedState; }

    // While an upload runs, the upload button offers to cancel it and the
    // controls that would change the run are disabled.
    void setUploading(bool uploading);
    // The album chooser: a new list chooses its first entry, an added album is
    // chosen, and an entry's text is replaced in place (when there is one).
    void setAlbums(const QStringList &entries);
    void addAlbum(const QString &entry);
    void setAlbumEntry(int index, const QString &entry);
    // Checks the view menu's entry of the list's view mode.
    void showViewMode(vlViewMode mode);

signals:
    void showMax(bool maximize);
    void sig_selectFiles();
    void sig_upload();
    void sig_login();
    void sig_register();
    void sig_help();
    void sig_close();
    void sig_createAlbum();
    // The chooser's current entry changed (-1: it was emptied).
    void sig_albumChosen(int index);
    // A view mode chosen in the view menu.
    void sig_viewMode(vlViewMode mode);
    void sig_play();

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
    void makeViewMenu();

    std::unique_ptr<Ui::vlToolPanelClass> m_ui;
    QWidget *m_mainWindow;
    bool m_maximizedState = false;
    vlWindowDrag m_drag;
    QMenu *m_viewMenu = nullptr;
    QAction *m_actList = nullptr;
    QAction *m_actBigIcon = nullptr;
    QAction *m_actSmallIcon = nullptr;
    QAction *m_actPlay = nullptr;
};
