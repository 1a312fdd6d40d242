/*
 * Lays out the tool panel, photo list and status bar, creates the network manager, session and
 * upload scheduler, and wires the panels' signals to slots that mostly pass the request on to the
 * session, the scheduler or the list. Most commands that change the list return early while
 * isUploading() reports a running scheduler. Whenever the scheduler's running state changes,
 * updateUploadControls pushes that state to every panel. Closing goes either through slot_Close,
 * which asks the user questions, or through closeEvent, which asks nothing; m_closeSequenceDone
 * makes sure the saving steps run only once.
 */
#include "ui/vlMainWnd.h"

#include "app/vlServerSettings.h"
#include "editor/vlCavas.h"
#include "photos/_loadThread.h"
#include "photos/vlFileList.h"
#include "photos/vlImageThreads.h"
#include "site/vlProxyPassword.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "ui/vlDraftOffer.h"
#include "ui/vlRunNotice.h"
#include "ui/vlStatusBar.h"
#include "ui/vlToolPanel.h"
#include "upload/vlDeferredList.h"
#include "upload/vlKeptList.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadScheduler.h"
#include "viewer/vlPhotoViewers.h"
#include "viewer/vlPlayer.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlPlacement.h"
#include "widgets/vlPushButton.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

vlMainWnd *g_mainWnd = nullptr;

vlMainWnd::vlMainWnd(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("vlMainWnd"));
    // Initial size only; a kept geometry is restored later by slot_showMax when the program places
    // windows itself.
    resize(800, 550);
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("centralwidget"));

    // Without a frame the window manager draws no title bar, so closing and maximizing come from
    // the tool panel's sig_close and showMax signals wired below.
    setWindowFlags(flags | Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setWindowTitle(vlServerSettings::siteDomain());

    auto *layout = new QVBoxLayout(m_central);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    m_toolPanel = new vlToolPanel(this);
    m_fileList = new vlFileList(m_central, true);
    // The list keeps a pointer into m_uploadLog, which is a member of this window. Members are
    // destroyed before the base destructor deletes child widgets, so the log dies first; the
    // destructor therefore clears this pointer.
    m_fileList->setUploadedPaths(&m_uploadLog.uploadedPaths());
    m_fileList->setAccessibleName(tr("Photo list"));
    m_fileList->setAccessibleDescription(tr("The photos to upload; drop photos here"));
    m_fileList->addPhotoButton()->setAccessibleName(tr("Add photos"));
    m_fileList->addPhotoButton()->setAccessibleDescription(tr("Chooses photos to add to the list"));
    m_statusBar = new vlStatusBar(m_central);
    layout->addWidget(m_toolPanel);
    // Stretch 1 gives the photo list all the spare height, and the panel and the status bar keep
    // their own heights.
    layout->addWidget(m_fileList, 1);
    layout->addWidget(m_statusBar);
    setCentralWidget(m_central);

    // Every request follows the system's proxy settings (the environment's
    // http_proxy, https_proxy and no_proxy, and the desktop's through libproxy).
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // One manager serves every site request: the session, the scheduler and httpGet all use it.
    m_network = new QNetworkAccessManager(this);
    m_session = new vlSession(m_network, this, this);
    m_scheduler = new vlUploadScheduler(m_session, m_fileList, &m_uploadLog, m_network,
                                        std::make_unique<vlUploadJournal>(), this, this);
    // This one connection keeps the list, the panels and the add button in step with every start
    // and stop of a run.
    connect(m_scheduler, &vlUploadScheduler::sig_runningChanged, this, &vlMainWnd::updateUploadControls);
    // A long run the user has turned away from ends with a word on the desktop.
    connect(m_scheduler, &vlUploadScheduler::sig_finished, this,
            [this](int succeeded, int failed) { vlRunNotice::runEnded(this, succeeded, failed); });
    // The text goes to the status bar, and the percent goes to the title, where it shows only
    // while the window is minimized.
    connect(m_scheduler, &vlUploadScheduler::sig_progress, this, [this](const QString &text, int percent) {
        m_statusBar->setProgressText(text);
        setRunProgress(percent);
    });

    connect(m_toolPanel, &vlToolPanel::sig_selectFiles, this, &vlMainWnd::slot_selectFiles);
    connect(m_toolPanel, &vlToolPanel::sig_login, this, &vlMainWnd::slot_loggedIn);
    connect(m_toolPanel, &vlToolPanel::sig_upload, this, &vlMainWnd::slot_uploadFiles);
    connect(this, &vlMainWnd::sig_loginStateChanged, m_toolPanel, &vlToolPanel::slot_loginStateChanged);
    connect(m_session, &vlSession::sig_loginStateChanged, this, &vlMainWnd::sig_loginStateChanged);
    connect(m_session, &vlSession::sig_albumsChanged, m_toolPanel, &vlToolPanel::setAlbums);
    connect(m_session, &vlSession::sig_albumAdded, m_toolPanel, &vlToolPanel::addAlbum);
    connect(m_session, &vlSession::sig_albumEntryChanged, m_toolPanel, &vlToolPanel::setAlbumEntry);
    connect(m_statusBar, &vlStatusBar::sig_removeSelected, this, &vlMainWnd::slot_DeleteSelected);
    connect(m_statusBar, &vlStatusBar::sig_removeAll, this, &vlMainWnd::slot_DeleteAll);
    connect(m_statusBar, &vlStatusBar::sig_viewMode, this, &vlMainWnd::setViewMode);
    connect(m_toolPanel, &vlToolPanel::showMax, this, &vlMainWnd::slot_showMax);
    connect(m_toolPanel, &vlToolPanel::sig_albumChosen, this, &vlMainWnd::slot_photoListChanged);
    connect(m_toolPanel, &vlToolPanel::sig_createAlbum, this, &vlMainWnd::slot_createAlbums);
    connect(m_toolPanel, &vlToolPanel::sig_close, this, &vlMainWnd::slot_Close);
    connect(m_toolPanel, &vlToolPanel::sig_viewMode, this, &vlMainWnd::setViewMode);
    connect(m_toolPanel, &vlToolPanel::sig_play, this, &vlMainWnd::slot_playPhoto);
    connect(m_fileList, &vlFileList::sig_editNode, this, &vlMainWnd::slot_editNode);
    vlPhotoViewers::serve(m_fileList);
    connect(m_toolPanel, &vlToolPanel::sig_register, this, &vlMainWnd::slot_Register);
    connect(m_toolPanel, &vlToolPanel::sig_help, this, &vlMainWnd::slot_Help);

    // Order matters here: the kept photos fill the list and the log is read before the session's
    // settings load, and only after that may the scheduler resume a run that an earlier exit left
    // unfinished.
    loadDeferredList();
    m_uploadLog.load();
    m_session->loadSettings();
    m_session->requestUploadInfo();
    m_scheduler->resumeInterrupted();
    // Once the window runs: an edit a session's end left unsaved is offered
    // back before anything else can be done with the list.
    QTimer::singleShot(0, this, [this] {
        // The draft offer changes the list, so it is made only when no resumed run started above;
        // otherwise it is skipped for this start.
        if (!isUploading())
            vlDraftOffer::offer(this, m_fileList);
    });
}

vlMainWnd::~vlMainWnd()
{
    if (m_fileList) {
        // Drops queued decode work before the list and its threads are destroyed with the window.
        m_fileList->threads()->loader()->clearQueue();
        // The log goes before the list does.
        m_fileList->setUploadedPaths(nullptr);
    }
}

// --- state -----------------------------------------------------------------------

bool vlMainWnd::isUploading() const
{
    // Returns false before the scheduler exists, so a call made during construction reads "not
    // uploading".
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
    // An empty base URL from the session falls back to the site's fixed default.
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
    // Returns 0 instead of dereferencing while the list does not exist.
    return m_fileList ? m_fileList->count() : 0;
}

vlImageThreads *vlMainWnd::imageThreads() const
{
    return m_fileList ? m_fileList->threads() : nullptr;
}

QNetworkReply *vlMainWnd::httpGet(const QUrl &url)
{
    return vlSiteProtocol::get(m_network, url);
}

bool vlMainWnd::saveLog()
{
    return m_uploadLog.save();
}

void vlMainWnd::updateUploadControls()
{
    const bool on = isUploading();
    m_fileList->setUploading(on);
    m_toolPanel->setUploading(on);
    m_statusBar->setUploading(on);
    // The add button is also disabled during a run, because the list must not grow while it is
    // being uploaded.
    if (QWidget *add = m_fileList->addPhotoButton())
        add->setEnabled(!on);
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
    // Clears the proxy password's declined state on every press of upload, whether the press
    // starts a run or cancels one.
    vlProxyPassword::forgetDeclined();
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
    // The check uses the current count only: with MaxPhotos photos already listed, the file dialog
    // is not opened at all.
    if (photoCount() >= vlFileList::MaxPhotos) {
        vlMessageBox::tell(this, tr("You can not select more then 500 photos!"));
        return;
    }
    m_fileList->slot_selectFiles();
}

void vlMainWnd::slot_DeleteSelected()
{
    if (isUploading())
        return;
    m_fileList->removeMarked();
}

void vlMainWnd::slot_DeleteAll()
{
    // An empty list returns before the question is asked.
    if (isUploading() || m_fileList->count() == 0)
        return;
    if (vlMessageBox::ask(this, tr("Do you want clear all photo?")) == vlMessageBox::Answer::OK)
        m_fileList->clearAll();
}

void vlMainWnd::slot_editNode(vlFileNode *node, bool remove)
{
    if (isUploading() || !node)
        return;
    if (remove) {
        m_fileList->removeNode(node);
        return;
    }
    // The editor runs modally and is deleted as soon as exec returns, so it never outlives the
    // call.
    vlCavas *editor = new vlCavas(node, this, userName());
    editor->exec();
    delete editor;
}

void vlMainWnd::keyPressEvent(QKeyEvent *event)
{
    // Paste is accepted even during a run, so it stops here rather than reaching the parent; every
    // other key is ignored and passes on.
    if (event->matches(QKeySequence::Paste)) {
        if (!isUploading())
            m_fileList->pasteFromClipboard();
        event->accept();
        return;
    }
    event->ignore();
}

// --- view modes ------------------------------------------------------------------

void vlMainWnd::setViewMode(vlViewMode mode)
{
    // The panel is synced even when the mode did not change, so its buttons always match the list.
    if (m_fileList->mode() != mode)
        m_fileList->setMode(mode);
    syncViewActions();
}

void vlMainWnd::syncViewActions()
{
    m_toolPanel->showViewMode(m_fileList->mode());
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
    const QList<QPointer<vlFileNode>> nodes = m_fileList->allNodes();
    if (nodes.isEmpty())
        return;
    QPointer<vlPlayer> player = new vlPlayer(this, nodes);
    player->exec();
    // Deleting a null QPointer does nothing.
    delete player; // null when it went with the window meanwhile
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
    if (!vlPlacement::programPlacesWindows()) {
        // The compositor knows the work area; the window asks for the state.
        m_maximized = maximize;
        if (maximize)
            showMaximized();
        else
            showNormal();
        return;
    }
    if (maximize) {
        m_maximized = true;
        // Saved only when none is held yet, so a second maximize does not replace the normal
        // geometry with the maximized one.
        if (!m_normalGeometry.isValid())
            m_normalGeometry = geometry();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        qDebug() << "available screen area" << available;
        // The rectangle is placed at the origin with the available size; for example, an available
        // area of 1920×1040 gives the rectangle 0,0,1920,1040.
        setGeometry(QRect(0, 0, available.width(), available.height()));
    } else {
        if (m_normalGeometry.isValid())
            setGeometry(m_normalGeometry);
        m_maximized = false;
    }
}

void vlMainWnd::slot_Close()
{
    // Declining the cancel question leaves both the run and the window as they are.
    if (isUploading()) {
        if (vlMessageBox::ask(this, tr("It's uploading image.Do you want cancel uploading?"))
            != vlMessageBox::Answer::OK)
            return;
        m_scheduler->cancelForClose();
    }
    if (m_fileList->count() > 0) {
        vlMessageBox box(vlMessageBox::OK | vlMessageBox::Cancel, tr("Tips"),
                         tr("Do you want upload photos next time?"), this);
        box.setButtonImages(vlMessageBox::OK, QStringLiteral(":/Resources/autoLoad.png"),
                            QStringLiteral(":/Resources/autoLoad_hover.png"));
        box.setButtonImages(vlMessageBox::Cancel, QStringLiteral(":/Resources/noLoad.png"),
                            QStringLiteral(":/Resources/noLoad_hover.png"));
        box.exec();
        const bool keep = box.answer() == vlMessageBox::Answer::OK;
        // The scheduler learns whether the photos are kept before the kept list is written or
        // removed.
        m_scheduler->windowClosing(keep);
        if (keep)
            saveDeferredList();
        else
            vlDeferredList::remove();
    } else {
        m_scheduler->windowClosing(false);
        vlDeferredList::remove();
    }
    // Marking the sequence as done makes the closeEvent triggered by close() skip its own saving.
    m_fileList->threads()->loader()->clearQueue();
    saveLog();
    m_closeSequenceDone = true;
    close();
}

void vlMainWnd::setRunProgress(int percent)
{
    // A value of -1 means no run, and updateTitle then shows the bare domain.
    m_runProgress = percent;
    updateTitle();
}

// For example, while minimized at 42 percent the title reads "42% " followed by the domain;
// restored, it shows the domain alone.
void vlMainWnd::updateTitle()
{
    // The task bar shows the title of a minimized window: the run goes on there.
    if (isMinimized() && m_runProgress >= 0)
        setWindowTitle(QString::number(m_runProgress) + QStringLiteral("% ")
                       + vlServerSettings::siteDomain());
    else
        setWindowTitle(vlServerSettings::siteDomain());
}

void vlMainWnd::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimizing or restoring switches the title between the form with the percent and the form
    // without it.
    if (event->type() == QEvent::WindowStateChange)
        updateTitle();
}

void vlMainWnd::closeEvent(QCloseEvent *event)
{
    // On this path no question is asked, so the scheduler is told to keep the photos and the list
    // is saved unconditionally.
    if (!m_closeSequenceDone) {
        // Closed by the window manager, the session's end or a signal: no
        // questions; a running upload is left for the next start to finish,
        // exactly as after a crash, and the history kept.
        m_scheduler->windowClosing(true);
        m_fileList->threads()->loader()->clearQueue();
        // Nobody was asked, so nothing the user gathered is thrown away.
        saveDeferredList();
        saveLog();
        m_closeSequenceDone = true;
    }
    event->accept();
}

// --- deferred-upload list -----------------------------------------------------------

void vlMainWnd::loadDeferredList()
{
    vlKeptList::load(m_fileList);
}

void vlMainWnd::saveDeferredList()
{
    vlKeptList::save(m_fileList);
}
