#include "upload/vlUploadScheduler.h"

#include "app/vlErrorLog.h"
#include "app/vlServerSettings.h"
#include "photos/_saveImageThread.h"
#include "photos/vlBaseUpload.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "ui/vlMainWnd.h"
#include "ui/vlStatusBar.h"
#include "upload/vlFailureText.h"
#include "upload/vlHttpUpload.h"
#include "upload/vlResumeRegistrar.h"
#include "upload/vlUploadAgainBox.h"
#include "upload/vlUploadComplete.h"
#include "upload/vlUploadFailed.h"
#include "upload/vlUploadJournal.h"
#include "widgets/vlMessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>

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
    m_journal = std::make_unique<vlUploadJournal>();
    m_clock.start();
    m_progressTimer.setInterval(1000);
    connect(&m_progressTimer, &QTimer::timeout, this, &vlUploadScheduler::showProgress);
}

vlUploadScheduler::~vlUploadScheduler() = default;

void vlUploadScheduler::setRunning(bool running)
{
    m_running = running;
    if (!running) {
        m_progressTimer.stop();
        m_window->bottomBar()->setProgressText(QString());
        m_window->setRunProgress(-1);
    }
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
        if (vlMessageBox::ask(m_window, tr("It's uploading image.Do you want cancel uploading?"))
            == vlMessageBox::Answer::OK)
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
        vlMessageBox::tell(m_window, tr("Please select a photo list!"));
        return;
    }
    if (list->count() == 0) {
        vlMessageBox::tell(m_window, tr("Please select image to upload"));
        return;
    }
    m_askedByPath.clear();
    m_contentQuestions.clear();
    m_againAll = false;
    m_leaveOutAll = false;
    askAboutUploadedBefore();

    QList<QPointer<vlFileNode>> photos = list->allNodes();
    if (photos.isEmpty())
        return;
    if (photos.size() > MaxPhotos) {
        vlMessageBox::tell(m_window, tr("Cann't upload more than 500 images"));
        return;
    }
    AlbumInfo *album = session->currentAlbumInfo();
    if (album->count >= MaxPhotos) {
        vlMessageBox::tell(m_window, tr("You can upload") + QString::number(MaxPhotos) + tr("photos."));
        return;
    }
    if (photos.size() + album->count > MaxPhotos) {
        const int room = MaxPhotos - album->count;
        if (vlMessageBox::ask(m_window,
                              tr("You can upload ") + QString::number(room)
                                  + tr(" photos.Do you want upload front photo?"))
            != vlMessageBox::Answer::OK)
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
    // The run is on disk before any photo moves: a crash from here on brings
    // its photos back. Earlier runs are settled by now (their photos are in
    // this one or were removed), except those still being registered.
    QStringList sources, paths, pathAlbums;
    for (vlFileNode *node : std::as_const(run)) {
        sources.append(node->sourcePath());
        paths.append(node->storagePath());
        pathAlbums.append(node->pathAlbumId());
    }
    m_journal->closeRunsExcept(m_registrar ? m_registrar->busyRuns() : QList<qint64>());
    m_journalRun
        = m_journal->beginRun({m_runAlbumId, album->dateStr, album->name, m_runUser, m_window->userId()},
                              sources, paths, pathAlbums);
    for (vlFileNode *node : std::as_const(run)) {
        if (!m_journalRuns.contains(node))
            connect(node, &QObject::destroyed, this, [this, node] { m_journalRuns.remove(node); });
        m_journalRuns.insert(node, m_journalRun);
    }
    list->threads()->saver()->setNodes(run);
    m_runNodes.clear();
    for (vlFileNode *node : std::as_const(run))
        m_runNodes.append(node);
    m_rate.start(m_clock.elapsed());
    m_progressTimer.start();
    showProgress();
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
        // Asked once per run: its content is not asked about again.
        m_askedByPath.insert(node);
        if (answer == vlUploadAgainBox::Yes)
            continue;
        if (answer == vlUploadAgainBox::YesAll) {
            m_againAll = true;
            break;
        }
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
    journalStep(node);
    // The storage service has accepted the file: that is progress, not bytes sent.
    if (m_running && node->state() == vlFileNode::Transferred && m_runNodes.contains(node)) {
        m_rate.acknowledge(node->fileSize(), m_clock.elapsed());
        showProgress();
    }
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
    if (!m_againAll && !m_askedByPath.contains(node) && m_journal->uploadedBefore(node->contentHash())) {
        if (m_leaveOutAll) {
            leaveOut({node});
            return;
        }
        m_contentQuestions.append(node);
        QMetaObject::invokeMethod(this, &vlUploadScheduler::askNextContentQuestion, Qt::QueuedConnection);
        return;
    }
    node->setState(vlFileNode::Queued);
    tick();
}

void vlUploadScheduler::askNextContentQuestion()
{
    if (m_asking || !m_running)
        return;
    QPointer<vlFileNode> node;
    while (!node && !m_contentQuestions.isEmpty())
        node = m_contentQuestions.takeFirst();
    if (!node)
        return;
    const std::optional<vlUploadJournal::Previous> previous = m_journal->uploadedBefore(node->contentHash());
    int answer = vlUploadAgainBox::Yes;
    if (previous) {
        m_asking = true;
        vlUploadAgainBox dialog(node, m_window);
        dialog.setUploadedBefore(previous->albumName, previous->day);
        dialog.exec();
        answer = dialog.answer();
        m_asking = false;
    }
    // The window may have closed meanwhile, or the photo gone.
    if (!m_running || !node || node->state() != vlFileNode::New)
        return;
    QList<QPointer<vlFileNode>> these {node};
    if (answer == vlUploadAgainBox::YesAll || answer == vlUploadAgainBox::NoAll) {
        these += std::exchange(m_contentQuestions, {});
        (answer == vlUploadAgainBox::YesAll ? m_againAll : m_leaveOutAll) = true;
    }
    if (answer == vlUploadAgainBox::Yes || answer == vlUploadAgainBox::YesAll) {
        for (const QPointer<vlFileNode> &n : std::as_const(these)) {
            if (n && n->state() == vlFileNode::New)
                n->setState(vlFileNode::Queued);
        }
        scheduleTick();
    } else {
        leaveOut(these);
    }
    if (!m_contentQuestions.isEmpty())
        QMetaObject::invokeMethod(this, &vlUploadScheduler::askNextContentQuestion, Qt::QueuedConnection);
}

void vlUploadScheduler::leaveOut(const QList<QPointer<vlFileNode>> &nodes)
{
    // Not inside a photo's own notification: removing it destroys it.
    QMetaObject::invokeMethod(
        this,
        [this, nodes] {
            m_window->photoList()->removeNodes(nodes);
            scheduleTick();
        },
        Qt::QueuedConnection);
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
    // Why each photo failed: grouped for the dialog, one line per photo in the error log.
    QList<vlFailureCause> causes;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    for (const QPointer<vlFileNode> &node : m_window->photoList()->allNodes()) {
        if (!node || node->state() == vlFileNode::Uploaded)
            continue;
        causes.append(node->failureCause());
        vlErrorLog::instance().writeLine(now + QStringLiteral(" upload failed: ") + node->sourcePath()
                                         + QStringLiteral(": ") + vlFailureText::name(node->failureCause())
                                         + QStringLiteral(": ")
                                         + vlFailureText::sentence(node->failureCause()));
    }
    m_window->photoList()->removeUploaded();
    m_albumsToRecount.insert(m_runAlbumId);
    updateAlbumCounts();
    setRunning(false);
    // A crash after a long run must not lose its history; the run is closed
    // once its history is on disk.
    m_window->saveLog();
    m_journal->closeRun(m_journalRun);

    if (m_accountMissing)
        vlMessageBox::tell(m_window,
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
    dialog.setCauses(vlFailureText::describe(vlFailureText::group(causes)));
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
    m_journal->closeRun(m_journalRun);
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
    m_journal->closeRun(m_journalRun);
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

// --- the journal ---------------------------------------------------------------------

void vlUploadScheduler::journalStep(vlFileNode *node)
{
    const qint64 run = m_journalRuns.value(node);
    if (run <= 0)
        return;
    const QString source = node->sourcePath();
    switch (node->state()) {
    case vlFileNode::PathReady:
        m_journal->notePath(run, source, node->storagePath(), node->pathAlbumId());
        break;
    case vlFileNode::Transferred:
        m_journal->noteStored(run, source, node->transport() ? node->transport()->contentMd5() : QString(),
                              node->photoName(), node->width(), node->height(), node->fileSize(),
                              node->contentHash());
        break;
    case vlFileNode::Committing:
        m_journal->noteRegistering(run, source);
        break;
    case vlFileNode::Uploaded:
        m_journal->noteRegistered(run, source, node->photoId());
        m_journal->noteUploaded(node->contentHash(), source, node->pathAlbumId(),
                                albumName(node->pathAlbumId()), node->photoId());
        break;
    case vlFileNode::Failed:
        m_journal->noteFailed(run, source, vlFailureText::name(node->failureCause()));
        break;
    default:
        break;
    }
}

void vlUploadScheduler::setJournal(std::unique_ptr<vlUploadJournal> journal)
{
    if (!m_running)
        m_journal = std::move(journal);
}

void vlUploadScheduler::closeJournal()
{
    // Registrations of an earlier run still on their way are finished at the next start.
    m_journal->closeRunsExcept(m_registrar ? m_registrar->busyRuns() : QList<qint64>());
}

void vlUploadScheduler::resumeInterrupted()
{
    const QList<vlJournalPhoto> journal = m_journal->interrupted();
    if (journal.isEmpty())
        return;
    // A photo that went into a later run stands where that run left it.
    QHash<QString, vlJournalPhoto> latest;
    QStringList order;
    for (const vlJournalPhoto &photo : journal) {
        if (!latest.contains(photo.source))
            order.append(photo.source);
        latest.insert(photo.source, photo);
    }
    int finished = 0;
    bool logged = false;
    QList<vlJournalPhoto> toRegister;
    QList<vlJournalPhoto> back;
    for (const QString &source : std::as_const(order)) {
        const vlJournalPhoto &photo = latest[source];
        m_albumNames.insert(photo.albumId, photo.albumName);
        switch (photo.step) {
        case vlJournalPhoto::Step::Registered:
            ++finished;
            // The run never reached its album recount: without one the site
            // (and the album list of this start) keeps counting the album
            // without these photos.
            m_albumsToRecount.insert(photo.pathAlbumId.isEmpty() ? photo.albumId : photo.pathAlbumId);
            // The history of the photos registered before the crash.
            if (!isLogged(photo)) {
                m_window->log().append(true, photo.user, photo.source, photo.albumName, photo.day);
                logged = true;
            }
            break;
        case vlJournalPhoto::Step::Stored:
        case vlJournalPhoto::Step::Registering:
            toRegister.append(photo);
            break;
        default:
            if (QFileInfo::exists(photo.source))
                back.append(photo);
            break;
        }
    }
    if (logged)
        m_window->saveLog();
    // Sent now, ahead of the album list the login asks for next.
    updateAlbumCounts();
    vlFileList *list = m_window->photoList();
    // The list kept for this start may hold photos the run finished or stored:
    // they must not be sent again.
    QList<QPointer<vlFileNode>> done;
    for (const QPointer<vlFileNode> &node : list->allNodes()) {
        if (node && latest.contains(node->sourcePath())
            && (latest[node->sourcePath()].step == vlJournalPhoto::Step::Registered
                || latest[node->sourcePath()].step == vlJournalPhoto::Step::Stored
                || latest[node->sourcePath()].step == vlJournalPhoto::Step::Registering))
            done.append(node);
    }
    if (!done.isEmpty())
        list->removeNodes(done);
    QFileInfoList files;
    for (const vlJournalPhoto &photo : std::as_const(back))
        files.append(QFileInfo(photo.source));
    if (!files.isEmpty())
        list->addFiles(files, false);
    // The list kept at the last close is out of date now; what the next start
    // brings back is what is waiting.
    m_window->saveDeferredList();
    // A path issued for an album is used again when the photo goes to that album.
    for (const QPointer<vlFileNode> &node : list->allNodes()) {
        if (!node || !latest.contains(node->sourcePath()))
            continue;
        const vlJournalPhoto &photo = latest[node->sourcePath()];
        if (!photo.path.isEmpty() && node->storagePath().isEmpty())
            node->setStoragePath(photo.path, photo.pathAlbumId);
    }
    if (!toRegister.isEmpty()) {
        m_registrar = new vlResumeRegistrar(m_window->networkManager(), m_window->baseUrl(), this);
        connect(m_registrar, &vlResumeRegistrar::sig_registering, this,
                [this](const vlJournalPhoto &p) { m_journal->noteRegistering(p.run, p.source); });
        connect(m_registrar, &vlResumeRegistrar::sig_registered, this,
                &vlUploadScheduler::onResumeRegistered);
        connect(m_registrar, &vlResumeRegistrar::sig_failed, this, &vlUploadScheduler::onResumeFailed);
        connect(m_registrar, &vlResumeRegistrar::sig_allDone, this, [this] {
            updateAlbumCounts();
            m_window->saveLog();
        });
        m_registrar->registerAll(toRegister);
    }
    // Told once the window is up.
    QTimer::singleShot(0, this,
                       [this, finished, registering = int(toRegister.size()), waiting = int(back.size())] {
                           tellResume(finished, registering, waiting);
                       });
}

bool vlUploadScheduler::isLogged(const vlJournalPhoto &photo) const
{
    const QString day = photo.day.toString(QStringLiteral("yyyy.MM.dd"));
    const QList<vlUploadLogRecord> &records = m_window->log().records();
    return std::any_of(records.begin(), records.end(), [&](const vlUploadLogRecord &r) {
        return r.ok && r.path == photo.source && r.album == photo.albumName && r.date == day;
    });
}

void vlUploadScheduler::onResumeRegistered(const vlJournalPhoto &photo, qint64 photoId)
{
    m_journal->noteRegistered(photo.run, photo.source, photoId);
    m_journal->noteUploaded(photo.contentHash, photo.source, photo.pathAlbumId, photo.albumName, photoId);
    m_window->log().append(true, photo.user, photo.source, photo.albumName);
    if (AlbumInfo *album = m_window->session()->albumById(photo.pathAlbumId))
        ++album->count;
    m_albumsToRecount.insert(photo.pathAlbumId);
}

void vlUploadScheduler::onResumeFailed(const vlJournalPhoto &photo)
{
    m_journal->noteFailed(photo.run, photo.source, QString());
    // Back into the list, with its path: the next run sends it there again.
    if (m_running || !QFileInfo::exists(photo.source))
        return;
    vlFileList *list = m_window->photoList();
    list->addFiles({QFileInfo(photo.source)}, false);
    for (const QPointer<vlFileNode> &node : list->allNodes()) {
        if (node && node->sourcePath() == photo.source && node->storagePath().isEmpty())
            node->setStoragePath(photo.path, photo.pathAlbumId);
    }
}

void vlUploadScheduler::tellResume(int finished, int registering, int waiting)
{
    vlMessageBox::tell(m_window,
                       tr("The last upload was interrupted: %1 photo(s) finished, %2 stored photo(s) "
                          "being registered now without sending them again, %3 photo(s) back in the "
                          "list waiting to be uploaded.")
                           .arg(finished)
                           .arg(registering)
                           .arg(waiting));
}

// --- progress ------------------------------------------------------------------------

qint64 vlUploadScheduler::remainingBytes() const
{
    qint64 bytes = 0;
    for (const QPointer<vlFileNode> &node : m_runNodes) {
        if (!node)
            continue;
        switch (node->state()) {
        case vlFileNode::New:
        case vlFileNode::Queued:
        case vlFileNode::RequestingPath:
        case vlFileNode::PathReady:
        case vlFileNode::Transferring:
            bytes += node->fileSize();
            break;
        default:
            break;
        }
    }
    return bytes;
}

void vlUploadScheduler::showProgress()
{
    if (!m_running)
        return;
    int done = 0;
    for (const QPointer<vlFileNode> &node : std::as_const(m_runNodes)) {
        if (node && node->state() == vlFileNode::Uploaded)
            ++done;
    }
    const qint64 now = m_clock.elapsed();
    const qint64 remaining = remainingBytes();
    QString text = tr("%1 of %2 photos").arg(done).arg(m_runNodes.size());
    if (const std::optional<double> speed = m_rate.bytesPerSecond(now)) {
        text += QStringLiteral(", ") + vlTransferRate::formatSpeed(*speed);
        if (const std::optional<qint64> left = m_rate.secondsLeft(remaining, now))
            text += QStringLiteral(", ") + tr("%1 left").arg(vlTransferRate::formatDuration(*left));
    }
    m_window->bottomBar()->setProgressText(text);
    const qint64 acknowledged = m_rate.acknowledged();
    const qint64 all = acknowledged + remaining;
    m_window->setRunProgress(all > 0 ? int(acknowledged * 100 / all) : 0);
}
