#pragma once

#include <QMainWindow>
#include <QRect>
#include <QSet>
#include <QString>

class vlFileList;
class vlStatusBar;
class vlToolPanel;

// The program's one top-level window: tool panel on top, the photo list in the
// middle and the status bar at the bottom. Other parts of the program reach its
// session and upload state through g_mainWnd.
class vlMainWnd : public QMainWindow
{
    Q_OBJECT
public:
    explicit vlMainWnd(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~vlMainWnd() override;

    bool isUploading() const { return uploading; }
    bool isLoggedIn() const { return loggedIn; }
    QString userName() const { return m_userName; }
    // Source paths of the photos the upload log records as uploaded.
    const QSet<QString> &uploadedPaths() const { return m_uploadedPaths; }

    // Set while an upload run is in progress; the photo list refuses drops then.
    void setUploading(bool on) { uploading = on; }

    vlFileList *photoList() const { return fileList; }
    int photoCount() const;

    vlToolPanel *panel() const { return toolPanel; }
    vlStatusBar *bottomBar() const { return statusBar; }

public slots:
    void slot_showMax(bool maximize);

private:
    QRect normalGeometry;
    vlToolPanel *toolPanel = nullptr;
    vlStatusBar *statusBar = nullptr;
    QWidget *centralWidget = nullptr;
    vlFileList *fileList = nullptr;
    bool uploading = false;
    bool loggedIn = false;
    QString m_userName;
    QSet<QString> m_uploadedPaths;
    bool maximized = false;
};

// The one main window, set right after it is constructed; null before and after.
extern vlMainWnd *g_mainWnd;
