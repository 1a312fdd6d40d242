#pragma once

#include "photos/vlViewMode.h"
#include "site/StorageAccount.h"
#include "upload/vlUploadLog.h"

#include <QMainWindow>
#include <QRect>
#include <QSet>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class vlFileList;
class vlFileNode;
class vlImageThreads;
class vlSession;
class vlStatusBar;
class vlToolPanel;
class vlUploadScheduler;

// The program's one top-level window and its hub: tool panel on top, the photo
// list in the middle and the status bar at the bottom. It holds the session with
// the site, the upload scheduler, the upload log and the network access manager
// of every site request. The panels report what the user asks for through their
// signals, which the window wires to its slots; it tells them the upload state,
// and the session tells the tool panel its albums. Other parts of the program
// reach the window through g_mainWnd.
class vlMainWnd : public QMainWindow
{
    Q_OBJECT
public:
    explicit vlMainWnd(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~vlMainWnd() override;

    // --- state read by the photo records, dialogs and panels -------------------
    bool isUploading() const;
    bool isLoggedIn() const;
    QString userName() const;
    qint32 userId() const;
    QString host() const;
    QString baseUrl() const;
    StorageAccount uploadInfo() const;
    // The chosen album's id in decimal, its date text and its name; each empty
    // when no album is chosen.
    QString currentAlbumIdText() const;
    QString currentAlbumDateStr() const;
    QString currentAlbumName() const;
    // Source paths of the photos the upload log recorded as uploaded at start-up.
    const QSet<QString> &uploadedPaths() const { return m_uploadLog.uploadedPaths(); }

    vlFileList *photoList() const { return m_fileList; }
    int photoCount() const;
    vlImageThreads *imageThreads() const;
    vlToolPanel *panel() const { return m_toolPanel; }
    vlStatusBar *bottomBar() const { return m_statusBar; }
    vlSession *session() const { return m_session; }
    vlUploadScheduler *scheduler() const { return m_scheduler; }
    vlUploadLog &log() { return m_uploadLog; }
    QNetworkAccessManager *networkManager() const { return m_network; }

    // A GET of a site address through the window's network access manager, with
    // the site requests' time-out.
    QNetworkReply *httpGet(const QUrl &url);
    // Writes the upload log (atomically); false when it could not be written.
    bool saveLog();
    // Sets the upload controls' pictures and enabled states for the upload flag.
    void updateUploadControls();
    // Marks an upload run as going or not; the scheduler does this, and tests use
    // it to hold the window in the uploading state.
    void setUploading(bool uploading);
    // The run's progress in percent, shown in the title while the window is
    // minimized; -1 when no run goes.
    void setRunProgress(int percent);
    // Writes the photos not uploaded to the list kept for the next start.
    void saveDeferredList();

signals:
    void sig_loginStateChanged(bool loggedIn);

public slots:
    void slot_Close();
    void slot_selectFiles();
    void slot_editNode(vlFileNode *node, bool remove);
    void slot_DeleteAll();
    void slot_DeleteSelected();
    void slot_uploadFiles();
    void slot_loggedIn();
    void slot_createAlbums();
    void slot_photoListChanged(int index);
    void slot_nodePreUploadComplete(vlFileNode *node);
    void slot_playPhoto();
    void slot_showMax(bool maximize);
    void slot_iconMode();
    void slot_listMode(bool checked);
    void slot_bigIconMode();
    void slot_playMode(bool checked);
    void slot_Register();
    void slot_Help();
    void slot_checkToUpload();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setViewMode(vlViewMode mode);
    void syncViewActions();
    void loadDeferredList();
    void openSitePage(const QString &path);

    QRect m_normalGeometry;
    vlToolPanel *m_toolPanel = nullptr;
    vlStatusBar *m_statusBar = nullptr;
    QWidget *m_central = nullptr; // the central widget holding the layout
    vlFileList *m_fileList = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    vlSession *m_session = nullptr;
    vlUploadScheduler *m_scheduler = nullptr;
    vlUploadLog m_uploadLog;
    bool m_maximized = false;
    bool m_closeSequenceDone = false;
    int m_runProgress = -1;
    void updateTitle();
};

// The one main window, set right after it is constructed; null before and after.
extern vlMainWnd *g_mainWnd;
