#include "upload/vlUploadScheduler.h"

#include "app/vlServerSettings.h"
#include "photos/_saveImageThread.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "ui/vlMainWnd.h"
#include "ui/vlMessageBox.h"
#include "upload/vlHttpUpload.h"
#include "upload/vlUploadAgainBox.h"
#include "upload/vlUploadComplete.h"
#include "upload/vlUploadFailed.h"

#include <QDesktopServices>

namespace {

void tell(QWidget *parent, const QString &text)
{
    vlMessageBox box(vlMessageBox::OK, QObject::tr("Tips"), text, parent);
    box.exec();
}

int ask(QWidget *parent, const QString &text)
{
    vlMessageBox box(vlMessageBox::OK | vlMessageBox::Cancel, QObject::tr("Tips"), text, parent);
    return box.exec();
}

} // namespace

vlUploadScheduler::vlUploadScheduler(vlMainWnd *window)
    : QObject(window)
    , m_window(window)
{
    m_timer.setInterval(TickInterval);
    connect(&m_timer, &QTimer::timeout, m_window, &vlMainWnd::slot_checkToUpload);
    // Photos waiting for the storage account go on as soon as it is known.
    connect(m_window->session(), &vlSession::sig_uploadInfoChanged, this, [this] {
        m_target.account = m_window->session()->uploadInfo();
        scheduleTick();
    });
}

void vlUploadScheduler::setRunning(bool running)
{
    m_running = running;
    m_window->updateUploadControls();
}

void vlUploadScheduler::startOrCancel()
{
    vlSession *session = m_window->session();
    if (!session->isLoggedIn()) {
        session->loginOrLogout();
        if (!session->isLoggedIn())
            return;
    }
    if (m_running) {
        if (ask(m_window, tr("It's uploading image.Do you want cancel uploading?")) == 1)
            cancel();
        return;
    }
    start();
}

void vlUploadScheduler::start()
{
    vlSession *session = m_window->session();
    vlFileList *list = m_window->photoList();
    // Registrations that ended since the last run are settled before anything is counted.
    settleLateRegistrations();
    if (session->currentAlbum() >= 0 && session->currentAlbum() < session->albums().size()
        && session->albums().at(session->currentAlbum()).id < 0)
        return;
    m_startedUploads.clear();
    if (!session->hasCurrentAlbum()) {
        tell(m_window, tr("Please select a photo list!"));
        return;
    }
    if (list->count() == 0) {
        tell(m_window, tr("Please select image to upload"));
        return;
    }
    askAboutUploadedBefore();

    QList<QPointer<vlFileNode>> photos = list->allNodes();
    if (photos.isEmpty())
        return;
    if (photos.size() > MaxPhotos) {
        tell(m_window, tr("Cann't upload more than 500 images"));
        return;
    }
    AlbumInfo *album = session->currentAlbumInfo();
    if (album->count >= MaxPhotos) {
        tell(m_window, tr("You can upload") + QString::number(MaxPhotos) + tr("photos."));
        return;
    }
    if (photos.size() + album->count > MaxPhotos) {
        const int room = MaxPhotos - album->count;
        if (ask(m_window,
                tr("You can upload ") + QString::number(room) + tr(" photos.Do you want upload front photo?"))
            != 1)
            return;
        for (int i = room; i < photos.size(); ++i) {
            if (photos.at(i))
                photos.at(i)->setState(vlFileNode::Idle);
        }
        photos = photos.mid(0, room);
    }

    setRunning(true);
    ++m_run;
    m_accountMissing = false;
    m_runAlbumId = QString::number(album->id);
    m_runUser = m_window->userName();
    QNetworkAccessManager *network = m_window->networkManager();
    m_target = vlUploadTarget {m_window->baseUrl(),
                               m_runAlbumId,
                               album->dateStr,
                               m_window->userId(),
                               session->uploadInfo(),
                               network,
                               {}};
    m_target.makeTransfer = [network](const StorageAccount &account, const QString &storagePath) {
        return new vlHttpUpload(account.bucket, account.operatorName, account.password, storagePath, network);
    };
    m_albumNames.insert(m_runAlbumId, album->name);
    session->ensureUploadInfo();
    QList<vlFileNode *> run;
    for (const QPointer<vlFileNode> &node : std::as_const(photos)) {
        if (!node)
            continue;
        node->disconnect(m_window);
        node->disconnect(this);
        // The report is queued: it must not reach a photo destroyed meanwhile.
        connect(
            node, &vlFileNode::sig_preUploadComplete, m_window,
            [window = m_window, guard = QPointer<vlFileNode>(node)] {
                if (guard)
                    window->slot_nodePreUploadComplete(guard);
            },
            Qt::QueuedConnection);
        watch(node);
        node->setLogged(false);
        // A registration sent before a cancel finishes in this run; sending the
        // photo again would register it twice.
        if (node->state() == vlFileNode::Committing)
            continue;
        node->setState(vlFileNode::New);
        node->setPreparationRun(m_run);
        run.append(node);
    }
    list->threads()->saver()->setNodes(run);
    m_timer.start();
}

bool vlUploadScheduler::askAboutUploadedBefore()
{
    vlFileList *list = m_window->photoList();
    const QSet<QString> &uploaded = m_window->uploadedPaths();
    QList<QPointer<vlFileNode>> leaveOut;
    bool noAll = false;
    for (const QPointer<vlFileNode> &node : list->allNodes()) {
        if (!node || !uploaded.contains(node->absoluteFilePath()))
            continue;
        if (noAll) {
            leaveOut.append(node);
            continue;
        }
        vlUploadAgainBox dialog(node, m_window);
        dialog.exec();
        const int answer = dialog.answer();
        if (answer == vlUploadAgainBox::Yes)
            continue;
        if (answer == vlUploadAgainBox::YesAll)
            break;
        leaveOut.append(node);
        if (answer == vlUploadAgainBox::NoAll)
            noAll = true;
    }
    if (!leaveOut.isEmpty())
        list->removeNodes(leaveOut);
    return !leaveOut.isEmpty();
}

void vlUploadScheduler::watch(vlFileNode *node)
{
    // Each ended step lets the next one start without waiting for the timer.
    connect(node, &vlFileNode::sig_stateChanged, this, &vlUploadScheduler::onStateChanged);
}

void vlUploadScheduler::onStateChanged(vlFileNode *node)
{
    if (m_running) {
        scheduleTick();
        return;
    }
    if (node->state() != vlFileNode::Uploaded || m_settleQueued)
        return;
    // Not inside the photo's own notification: settling may remove it.
    m_settleQueued = true;
    QMetaObject::invokeMethod(this, &vlUploadScheduler::settleLateRegistrations, Qt::QueuedConnection);
}

void vlUploadScheduler::settleLateRegistrations()
{
    m_settleQueued = false;
    if (m_running)
        return; // the run's tick takes them
    bool settled = false;
    for (const QPointer<vlFileNode> &node : m_window->photoList()->allNodes()) {
        if (node && node->state() == vlFileNode::Uploaded && !node->isLogged()) {
            logOutcome(node, true);
            settled = true;
        }
    }
    if (!settled)
        return;
    m_window->photoList()->removeUploaded();
    updateAlbumCounts();
    m_window->saveLog();
}

void vlUploadScheduler::onPrepared(vlFileNode *node)
{
    // A late report of a cancelled or earlier run's preparation must not put a
    // photo that is sending, sent or left out back into the queue.
    if (!node || !m_running || node->preparedRun() != m_run || node->state() != vlFileNode::New)
        return;
    node->setState(vlFileNode::Queued);
    tick();
}

void vlUploadScheduler::scheduleTick()
{
    if (!m_running || m_tickQueued)
        return;
    m_tickQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_tickQueued = false;
            tick();
        },
        Qt::QueuedConnection);
}

void vlUploadScheduler::tick()
{
    if (!m_running)
        return;
    const QList<QPointer<vlFileNode>> photos = m_window->photoList()->allNodes();
    int busy = 0;
    for (const QPointer<vlFileNode> &node : photos) {
        if (node
            && (node->state() == vlFileNode::RequestingPath || node->state() == vlFileNode::Transferring))
            ++busy;
    }
    int finished = 0;
    int succeeded = 0;
    for (const QPointer<vlFileNode> &node : photos) {
        if (!node)
            continue;
        switch (node->state()) {
        case vlFileNode::Idle:
            ++finished;
            break;
        case vlFileNode::Queued:
            if (busy < MaxBusy)
                node->requestPath(m_target);
            break;
        case vlFileNode::PathFailed:
        case vlFileNode::CommitFailed:
            node->setState(vlFileNode::Failed);
            break;
        case vlFileNode::PathReady:
            if (busy < MaxBusy) {
                if (!m_target.account.isUsable()) {
                    if (m_window->session()->isRequestingUploadInfo())
                        break; // the account is on its way
                    m_accountMissing = true; // the transfer fails at once
                }
                node->startTransfer(m_target);
                m_startedUploads.append(node);
                ++busy;
            }
            break;
        case vlFileNode::Failed:
            logOutcome(node, false);
            ++finished;
            break;
        case vlFileNode::Transferred:
            node->commit(m_target);
            break;
        case vlFileNode::Uploaded:
            logOutcome(node, true);
            ++finished;
            ++succeeded;
            break;
        default:
            break;
        }
        // Leaving the run (the window closed from a dialog's event loop) ends the pass.
        if (!m_running)
            return;
    }
    if (finished == photos.size())
        finishRun(succeeded, int(photos.size()) - succeeded);
}

void vlUploadScheduler::logOutcome(vlFileNode *node, bool ok)
{
    if (node->isLogged())
        return;
    // A registered photo is in the album its path was issued for, which is not
    // always the run's (a registration that outlived its run).
    const QString albumId = ok && !node->pathAlbumId().isEmpty() ? node->pathAlbumId() : m_runAlbumId;
    m_window->log().append(ok, m_runUser, node->sourcePath(), albumName(albumId));
    node->setLogged(true);
    if (!ok)
        return;
    if (AlbumInfo *album = m_window->session()->albumById(albumId))
        ++album->count;
    m_albumsToRecount.insert(albumId);
}

QString vlUploadScheduler::albumName(const QString &albumId) const
{
    if (const AlbumInfo *album = m_window->session()->albumById(albumId))
        return album->name;
    return m_albumNames.value(albumId);
}

void vlUploadScheduler::updateAlbumCounts()
{
    const QSet<QString> albums = std::exchange(m_albumsToRecount, {});
    for (const QString &albumId : albums) {
        if (!albumId.isEmpty())
            m_window->session()->requestAlbumCountUpdate(albumId);
    }
}

void vlUploadScheduler::finishRun(int succeeded, int failed)
{
    m_timer.stop();
    const QString runAlbumName = albumName(m_runAlbumId);
    m_window->photoList()->removeUploaded();
    m_albumsToRecount.insert(m_runAlbumId);
    updateAlbumCounts();
    setRunning(false);
    // A crash after a long run must not lose its history.
    m_window->saveLog();

    if (m_accountMissing)
        tell(m_window,
             tr("The site did not give the storage account, so no photo could be sent. "
                "Check the network connection and upload again."));

    if (failed == 0) {
        vlUploadComplete dialog(succeeded, runAlbumName, m_window);
        dialog.exec();
        if (dialog.answer() == vlUploadComplete::Visit)
            QDesktopServices::openUrl(vlSiteProtocol::sitePageUrl(QStringLiteral("/")));
        else if (dialog.answer() == vlUploadComplete::Print)
            QDesktopServices::openUrl(vlSiteProtocol::sitePageUrl(QStringLiteral("/photo/photo_note.jsp")));
        return;
    }
    vlUploadFailed dialog(m_window);
    dialog.setCounts(succeeded, failed);
    dialog.exec();
    if (dialog.answer() == vlUploadFailed::Reupload)
        startOrCancel();
}

void vlUploadScheduler::cancelTransfers()
{
    for (const QPointer<vlFileNode> &node : std::as_const(m_startedUploads)) {
        if (node && node->state() == vlFileNode::Transferring)
            node->resetUpload();
    }
}

void vlUploadScheduler::stopPreparation()
{
    // Photos not yet prepared are not re-encoded for a run that is over, and
    // the one being prepared reports nothing.
    m_window->photoList()->threads()->saver()->cancelAll();
}

void vlUploadScheduler::cancel()
{
    m_timer.stop();
    stopPreparation();
    cancelTransfers();
    setRunning(false);
    for (const QPointer<vlFileNode> &node : m_window->photoList()->allNodes()) {
        if (node && node->state() == vlFileNode::Uploaded)
            logOutcome(node, true);
    }
    m_albumsToRecount.insert(m_runAlbumId);
    updateAlbumCounts();
    m_window->photoList()->removeUploaded();
    m_window->saveLog();
}

void vlUploadScheduler::cancelForClose()
{
    m_timer.stop();
    stopPreparation();
    setRunning(false);
    cancelTransfers();
    for (const QPointer<vlFileNode> &node : m_window->photoList()->allNodes()) {
        if (node && node->state() == vlFileNode::Uploaded)
            logOutcome(node, true);
    }
    m_window->photoList()->removeUploaded();
}

void vlUploadScheduler::abandon()
{
    cancelForClose();
}
