#include "ui/vlMainWnd.h"

#include "app/vlServerSettings.h"
#include "app/vlTempImages.h"
#include "photos/_loadThread.h"
#include "photos/vlFileList.h"
#include "photos/vlImageThreads.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "ui/vlMessageBox.h"
#include "ui/vlStatusBar.h"
#include "ui/vlToolPanel.h"
#include "upload/vlDeferredList.h"
#include "upload/vlUploadScheduler.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QVBoxLayout>

vlMainWnd *g_mainWnd = nullptr;

namespace {

int ask(QWidget *parent, const QString &text)
{
    vlMessageBox box(vlMessageBox::OK | vlMessageBox::Cancel, QObject::tr("Tips"), text, parent);
    return box.exec();
}

void tell(QWidget *parent, const QString &text)
{
    vlMessageBox box(vlMessageBox::OK, QObject::tr("Tips"), text, parent);
    box.exec();
}

} // namespace

vlMainWnd::vlMainWnd(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("vlMainWnd"));
    resize(800, 550);
    central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));

    setWindowFlags(flags | Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setWindowTitle(vlServerSettings::siteDomain());

    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    toolPanel = new vlToolPanel(this);
    fileList = new vlFileList(central, true);
    fileList->setUploadedPaths(&uploadLog.uploadedPaths());
    statusBar = new vlStatusBar(central);
    layout->addWidget(toolPanel);
    layout->addWidget(fileList, 1);
    layout->addWidget(statusBar);
    setCentralWidget(central);

    network = new QNetworkAccessManager(this);
    m_session = new vlSession(network, toolPanel->ui.comboBox, this, this);
    m_scheduler = new vlUploadScheduler(this);

    const Ui::vlToolPanelClass &p = toolPanel->ui;
    connect(p.btnSelectFile, &vlPushButton::Clicked, this, &vlMainWnd::slot_selectFiles);
    connect(p.btnLogin, &vlPushButton::Clicked, this, &vlMainWnd::slot_loggedIn);
    connect(p.btnUpload, &vlPushButton::Clicked, this, &vlMainWnd::slot_uploadFiles);
    connect(this, &vlMainWnd::sig_loginStateChanged, toolPanel, &vlToolPanel::slot_loginStateChanged);
    connect(m_session, &vlSession::sig_loginStateChanged, this, &vlMainWnd::sig_loginStateChanged);
    connect(statusBar->ui.lblDeleteAll_2, &vlClickLabel::Clicked, this, &vlMainWnd::slot_DeleteSelected);
    connect(statusBar->ui.lblDeleteAll, &vlClickLabel::Clicked, this, &vlMainWnd::slot_DeleteAll);
    connect(statusBar->ui.lblSmall, &vlClickLabel::Clicked, this, &vlMainWnd::slot_iconMode);
    connect(statusBar->ui.lblBig, &vlClickLabel::Clicked, this, &vlMainWnd::slot_bigIconMode);
    connect(toolPanel, &vlToolPanel::showMax, this, &vlMainWnd::slot_showMax);
    connect(p.comboBox, &QComboBox::currentIndexChanged, this, &vlMainWnd::slot_photoListChanged);
    connect(p.lblCreate, &vlClickLabel::Clicked, this, &vlMainWnd::slot_createAlbums);
    connect(p.btnClose, &vlPushButton::Clicked, this, &vlMainWnd::slot_Close);
    connect(toolPanel->actList, &QAction::triggered, this, &vlMainWnd::slot_listMode);
    connect(toolPanel->actPlay, &QAction::triggered, this, &vlMainWnd::slot_playMode);
    connect(toolPanel->actSmallIcon, &QAction::triggered, this, &vlMainWnd::slot_iconMode);
    connect(toolPanel->actBigIcon, &QAction::triggered, this, &vlMainWnd::slot_bigIconMode);
    connect(fileList, &vlFileList::sig_editNode, this, &vlMainWnd::slot_editNode);
    connect(p.btnRegister, &vlPushButton::Clicked, this, &vlMainWnd::slot_Register);
    connect(p.btnHelp, &vlPushButton::Clicked, this, &vlMainWnd::slot_Help);

    loadDeferredList();
    uploadLog.load();
    m_session->loadSettings();
    m_session->requestUploadInfo();
}

vlMainWnd::~vlMainWnd()
{
    if (fileList) {
        fileList->threads()->loader()->clearQueue();
        // The log goes before the list does.
        fileList->setUploadedPaths(nullptr);
    }
}

// --- state -----------------------------------------------------------------------

bool vlMainWnd::isUploading() const
{
    return m_scheduler && m_scheduler->isRunning();
}

void vlMainWnd::setUploading(bool uploading)
{
    m_scheduler->setRunning(uploading);
}

bool vlMainWnd::isLoggedIn() const
{
    return m_session->isLoggedIn();
}

QString vlMainWnd::userName() const
{
    return m_session->userName();
}

qint32 vlMainWnd::userId() const
{
    return m_session->userId();
}

QString vlMainWnd::host() const
{
    return m_session->host();
}

QString vlMainWnd::baseUrl() const
{
    return m_session->baseUrl().isEmpty() ? vlSiteProtocol::siteBaseUrl() : m_session->baseUrl();
}

StorageAccount vlMainWnd::uploadInfo() const
{
    return m_session->uploadInfo();
}

QString vlMainWnd::currentAlbumIdText() const
{
    return m_session->currentAlbumIdText();
}

QString vlMainWnd::currentAlbumDateStr() const
{
    return m_session->currentAlbumDateStr();
}

QString vlMainWnd::currentAlbumName() const
{
    return m_session->currentAlbumName();
}

int vlMainWnd::photoCount() const
{
    return fileList ? fileList->count() : 0;
}

vlImageThreads *vlMainWnd::imageThreads() const
{
    return fileList ? fileList->threads() : nullptr;
}

QNetworkReply *vlMainWnd::httpGet(const QUrl &url)
{
    return vlSiteProtocol::get(network, url);
}

bool vlMainWnd::saveLog()
{
    return uploadLog.save();
}

void vlMainWnd::updateUploadControls()
{
    const bool on = isUploading();
    fileList->setUploading(on);
    const QString picture
        = on ? QStringLiteral(":/Resources/cancelUpload.png") : QStringLiteral(":/Resources/upload.png");
    toolPanel->ui.btnUpload->setImages(picture, picture);
    const QList<QWidget *> controls
        = {toolPanel->ui.comboBox,      toolPanel->ui.btnHelp,        toolPanel->ui.btnRegister,
           toolPanel->ui.btnSelectFile, toolPanel->ui.btnLogin,       toolPanel->ui.lblCreate,
           statusBar->ui.lblDeleteAll,  statusBar->ui.lblDeleteAll_2, fileList->addPhotoButton()};
    for (QWidget *w : controls) {
        if (w)
            w->setEnabled(!on);
    }
}

// --- session ---------------------------------------------------------------------

void vlMainWnd::slot_loggedIn()
{
    m_session->loginOrLogout();
}

void vlMainWnd::slot_createAlbums()
{
    if (isUploading())
        return;
    m_session->createAlbum();
}

void vlMainWnd::slot_photoListChanged(int index)
{
    m_session->chooseAlbum(index);
}

// --- upload ------------------------------------------------------------------------

void vlMainWnd::slot_uploadFiles()
{
    m_scheduler->startOrCancel();
}

void vlMainWnd::slot_nodePreUploadComplete(vlFileNode *node)
{
    m_scheduler->onPrepared(node);
}

void vlMainWnd::slot_checkToUpload()
{
    m_scheduler->tick();
}

// --- photo list commands ---------------------------------------------------------

void vlMainWnd::slot_selectFiles()
{
    if (photoCount() >= vlFileList::MaxPhotos) {
        tell(this, tr("You can not select more then 500 photos!"));
        return;
    }
    fileList->slot_selectFiles();
}

void vlMainWnd::slot_DeleteSelected()
{
    if (isUploading())
        return;
    fileList->removeMarked();
}

void vlMainWnd::slot_DeleteAll()
{
    if (isUploading() || fileList->count() == 0)
        return;
    if (ask(this, tr("Do you want clear all photo?")) == 1)
        fileList->clearAll();
}

void vlMainWnd::slot_editNode(vlFileNode *node, bool remove)
{
    if (isUploading() || !node)
        return;
    if (remove)
        fileList->removeNode(node);
    // Editing opens the photo editor, which is not part of this version yet.
}

void vlMainWnd::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        if (!isUploading())
            fileList->pasteFromClipboard();
        event->accept();
        return;
    }
    event->ignore();
}

// --- view modes ------------------------------------------------------------------

void vlMainWnd::setViewMode(vlViewMode mode)
{
    if (fileList->mode() != mode)
        fileList->setMode(mode);
    syncViewActions();
}

void vlMainWnd::syncViewActions()
{
    const vlViewMode mode = fileList->mode();
    toolPanel->actSmallIcon->setChecked(mode == vlViewMode::SmallIcons);
    toolPanel->actBigIcon->setChecked(mode == vlViewMode::BigIcons);
    toolPanel->actList->setChecked(mode == vlViewMode::List);
}

void vlMainWnd::slot_iconMode()
{
    setViewMode(vlViewMode::SmallIcons);
}

void vlMainWnd::slot_bigIconMode()
{
    setViewMode(vlViewMode::BigIcons);
}

void vlMainWnd::slot_listMode(bool)
{
    setViewMode(vlViewMode::List);
}

void vlMainWnd::slot_playMode(bool)
{
    slot_playPhoto();
}

void vlMainWnd::slot_playPhoto()
{
    // The slideshow of the list's photos comes with a later version.
}

// --- site pages -----------------------------------------------------------------

void vlMainWnd::openSitePage(const QString &path)
{
    QDesktopServices::openUrl(vlSiteProtocol::sitePageUrl(path));
}

void vlMainWnd::slot_Register()
{
    openSitePage(QStringLiteral("/reg.jsp"));
}

void vlMainWnd::slot_Help()
{
    openSitePage(QStringLiteral("/help/help.jsp?0"));
}

// --- window ---------------------------------------------------------------------

void vlMainWnd::slot_showMax(bool maximize)
{
    if (maximize) {
        maximized = true;
        if (!normalGeometry.isValid())
            normalGeometry = geometry();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        qDebug() << "available screen area" << available;
        setGeometry(QRect(0, 0, available.width(), available.height()));
    } else {
        if (normalGeometry.isValid())
            setGeometry(normalGeometry);
        maximized = false;
    }
}

void vlMainWnd::slot_Close()
{
    if (isUploading()) {
        if (ask(this, tr("It's uploading image.Do you want cancel uploading?")) != 1)
            return;
        m_scheduler->cancelForClose();
    }
    if (fileList->count() > 0) {
        vlMessageBox box(vlMessageBox::OK | vlMessageBox::Cancel, tr("Tips"),
                         tr("Do you want upload photos next time?"), this);
        box.setButtonImages(vlMessageBox::OK, QStringLiteral(":/Resources/autoLoad.png"),
                            QStringLiteral(":/Resources/autoLoad_hover.png"));
        box.setButtonImages(vlMessageBox::Cancel, QStringLiteral(":/Resources/noLoad.png"),
                            QStringLiteral(":/Resources/noLoad_hover.png"));
        if (box.exec() == 1)
            saveDeferredList();
        else
            vlDeferredList::remove();
    } else {
        vlDeferredList::remove();
    }
    fileList->threads()->loader()->clearQueue();
    saveLog();
    closeSequenceDone = true;
    close();
}

void vlMainWnd::closeEvent(QCloseEvent *event)
{
    if (!closeSequenceDone) {
        // Closed by the window manager, the session's end or a signal: no
        // questions, but a running upload is abandoned and the history kept.
        if (isUploading())
            m_scheduler->abandon();
        fileList->threads()->loader()->clearQueue();
        // Nobody was asked, so nothing the user gathered is thrown away.
        saveDeferredList();
        saveLog();
        closeSequenceDone = true;
    }
    event->accept();
}

// --- deferred-upload list -----------------------------------------------------------

void vlMainWnd::loadDeferredList()
{
    QFileInfoList files;
    for (const QString &path : vlDeferredList::readExisting())
        files.append(QFileInfo(path));
    if (!files.isEmpty())
        fileList->addFiles(files, false);
}

void vlMainWnd::saveDeferredList()
{
    const QString tempFolder = QDir(vlTempImages::folderName()).absolutePath() + QLatin1Char('/');
    QStringList paths;
    for (const QPointer<vlFileNode> &node : fileList->allNodes()) {
        if (!node || node->state() == vlFileNode::Uploaded)
            continue;
        // Copies in TempImages are removed at exit; the photo comes back from its
        // own file instead of not at all.
        const QString current = node->absoluteFilePath();
        paths.append(current.startsWith(tempFolder) ? node->sourcePath() : current);
    }
    if (paths.isEmpty())
        vlDeferredList::remove();
    else
        vlDeferredList::save(paths);
}
