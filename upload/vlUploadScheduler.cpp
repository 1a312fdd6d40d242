#include "upload/vlUploadScheduler.h"

#include "app/vlUploadSettings.h"
#include "photos/_saveImageThread.h"
#include "photos/vlFileList.h"
#include "photos/vlImageThreads.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "upload/vlAlbumCheck.h"
#include "upload/vlCloseWait.h"
#include "upload/vlFailureText.h"
#include "upload/vlHttpUpload.h"
#include "upload/vlJournalNotices.h"
#include "upload/vlRunChecks.h"
#include "upload/vlRunOutcome.h"
#include "upload/vlRunProgress.h"
#include "upload/vlRunRecorder.h"
#include "upload/vlRunResume.h"
#include "upload/vlUnknownRegistrations.h"
#include "upload/vlUploadJob.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadLog.h"
#include "upload/vlUploadQuestions.h"
#include "upload/vlUploadTarget.h"
#include "widgets/vlMessageBox.h"

vlUploadScheduler::vlUploadScheduler(vlSession *session, vlFileList *list, vlUploadLog *log,
                                     QNetworkAccessManager *network, std::unique_ptr<vlUploadJournal> journal,
                                     QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_list(list)
    , m_log(log)
    , m_network(network)
    , m_dialogParent(dialogParent)
    , m_journal(std::move(journal))
    , m_recorder(new vlRunRecorder(m_journal.get(), session, this))
    , m_check(new vlAlbumCheck(m_journal.get(), session, this))
    , m_progress(new vlRunProgress(this))
    , m_questions(new vlUploadQuestions(list, log, dialogParent, this))
    , m_unknown(new vlUnknownRegistrations(m_check, m_recorder, list, this))
    , m_target(std::make_shared<vlUploadTarget>())
    , m_ledger(session, log)
{
    m_questions->setJournal(m_journal.get());
    m_timer.setInterval(TickInterval);
    connect(&m_timer, &QTimer::timeout, this, &vlUploadScheduler::tick);
    // Photos waiting for the storage account go on as soon as it is known.
    connect(m_session, &vlSession::sig_uploadInfoChanged, this, [this] {
        m_target->account = m_session->uploadInfo();
        scheduleTick();
    });
    connect(m_progress, &vlRunProgress::sig_progress, this, &vlUploadScheduler::sig_progress);
    connect(m_questions, &vlUploadQuestions::sig_goOn, this, &vlUploadScheduler::onGoOn);
    connect(m_questions, &vlUploadQuestions::sig_leftOut, this, &vlUploadScheduler::scheduleTick);
    connect(m_unknown, &vlUnknownRegistrations::sig_decided, this, &vlUploadScheduler::scheduleTick);
    connect(m_journal.get(), &vlUploadJournal::sig_failed, this, &vlUploadScheduler::onJournalFailed);
}

vlUploadScheduler::~vlUploadScheduler() = default;

const vlTransferRate &vlUploadScheduler::rate() const
{
    return m_progress->rate();
}

qint64 vlUploadScheduler::clockMs() const
{
    return m_progress->clockMs();
}

QString vlUploadScheduler::baseUrl() const
{
    return m_session->baseUrl().isEmpty() ? vlSiteProtocol::siteBaseUrl() : m_session->baseUrl();
}

void vlUploadScheduler::tell(const QString &text)
{
    if (m_closing)
        return; // no dialog holds up a window on its way out
    vlMessageBox::tell(m_dialogParent, text);
}

void vlUploadScheduler::setRunning(bool running)
{
    m_running = running;
    if (!running)
        m_progress->stop();
    emit sig_runningChanged(running);
}

void vlUploadScheduler::setJournal(std::unique_ptr<vlUploadJournal> journal)
{
    if (m_running)
        return;
    m_journal = std::move(journal);
    m_recorder->setJournal(m_journal.get());
    m_check->setJournal(m_journal.get());
    m_questions->setJournal(m_journal.get());
    connect(m_journal.get(), &vlUploadJournal::sig_failed, this, &vlUploadScheduler::onJournalFailed);
}

void vlUploadScheduler::startOrCancel()
{
    if (!m_session->isLoggedIn()) {
        m_session->loginOrLogout();
        if (!m_session->isLoggedIn())
            return;
    }
    if (m_running) {
        if (vlMessageBox::ask(m_dialogParent, tr("It's uploading image.Do you want cancel uploading?"))
            == vlMessageBox::Answer::OK)
            cancel();
        return;
    }
    // What the last program left is settled first; the run starts after.
    if (m_resume && m_resume->isBusy()) {
        m_startWhenResumed = true;
        emit sig_progress(tr("The interrupted upload is being finished; this one starts right after."), -1);
        return;
    }
    start();
}

void vlUploadScheduler::start()
{
    // Registrations that ended since the last run are settled before anything is counted.
    settleLateRegistrations();
    if (m_session->currentAlbum() >= 0 && m_session->currentAlbum() < m_session->albums().size()
        && m_session->albums().at(m_session->currentAlbum()).id < 0)
        return;
    m_startedUploads.clear();
    if (!m_session->hasCurrentAlbum()) {
        tell(tr("Please select a photo list!"));
        return;
    }
    if (m_list->count() == 0) {
        tell(tr("Please select image to upload"));
        return;
    }
    // A journal that could not write tries again: what it kept goes to disk first.
    if (m_journal->isBroken() && !m_journal->recover()) {
        tell(vlJournalNotices::cannotStart(m_journal->writeProblem()));
        return;
    }
    m_questions->askByPath();

    QList<QPointer<vlFileNode>> photos = m_list->allNodes();
    AlbumInfo *album = m_session->currentAlbumInfo();
    if (photos.isEmpty() || !vlRunChecks::fitAlbum(photos, *album, m_dialogParent))
        return;

    ++m_run;
    m_accountMissing = m_closing = false;
    const QString albumId = QString::number(album->id);
    m_ledger.beginRun(m_session->userName(), albumId, album->name);
    // A new target per run: jobs of an earlier run still registering keep theirs.
    m_target = vlHttpUpload::target(baseUrl(), albumId, album->dateStr, m_session->userId(),
                                    m_session->uploadInfo(), m_network, m_journal.get());
    m_session->ensureUploadInfo();
    const bool shareLocation = vlUploadSettings::shareLocation(); // for the whole run
    QList<vlFileNode *> run;
    QList<vlUploadJob *> jobs;
    for (const QPointer<vlFileNode> &node : std::as_const(photos)) {
        if (!node)
            continue;
        node->disconnect(this);
        // The report is queued: it must not reach a photo destroyed meanwhile.
        connect(
            node, &vlFileNode::sig_preUploadComplete, this,
            [this, guard = QPointer<vlFileNode>(node)] {
                if (guard)
                    onPrepared(guard);
            },
            Qt::QueuedConnection);
        vlUploadJob *job = vlUploadJob::of(node, m_target);
        watch(job);
        job->setLogged(false);
        // A registration sent before a cancel finishes in its own run; sending
        // the photo again would register it twice.
        if (job->state() == vlFileNode::Committing)
            continue;
        job->setState(vlFileNode::New);
        node->setPreparationRun(m_run, shareLocation);
        run.append(node);
        jobs.append(job);
    }
    // The run is on disk before any photo moves: a crash from here on brings
    // its photos back.
    m_journalRun = m_recorder->begin(
        {albumId, album->dateStr, album->name, m_session->userName(), m_session->userId()}, jobs);
    if (m_journal->isBroken()) {
        tell(vlJournalNotices::cannotStart(m_journal->writeProblem()));
        return;
    }
    m_recorder->takeBaseline(albumId);
    setRunning(true);
    m_runJobs.clear();
    for (vlUploadJob *job : std::as_const(jobs))
        m_runJobs.append(job);
    m_list->threads()->saver()->setNodes(run);
    m_progress->start(jobs);
    m_timer.start();
}

void vlUploadScheduler::watch(vlUploadJob *job)
{
    // Each ended step lets the next one start without waiting for the timer.
    connect(job, &vlUploadJob::sig_stateChanged, this, &vlUploadScheduler::onJobStateChanged,
            Qt::UniqueConnection);
}

void vlUploadScheduler::onJobStateChanged(vlUploadJob *job)
{
    if (m_closing)
        return;
    if (m_running) {
        scheduleTick();
        return;
    }
    if (job->state() != vlFileNode::Uploaded || m_settleQueued)
        return;
    // Not inside the job's own notification: settling may remove its photo.
    m_settleQueued = true;
    QMetaObject::invokeMethod(this, &vlUploadScheduler::settleLateRegistrations, Qt::QueuedConnection);
}

void vlUploadScheduler::settleLateRegistrations()
{
    m_settleQueued = false;
    if (!m_running) // else the run's tick takes them
        m_ledger.settleLate(m_list);
}

void vlUploadScheduler::onPrepared(vlFileNode *node)
{
    // A late report of a cancelled or earlier run's preparation must not put a
    // photo that is sending, sent or left out back into the queue.
    if (!node || !m_running || node->preparedRun() != m_run || node->state() != vlFileNode::New)
        return;
    if (!m_questions->mayGoOn(node))
        return;
    node->setState(vlFileNode::Queued);
    tick();
}

void vlUploadScheduler::onGoOn(const QList<QPointer<vlFileNode>> &nodes)
{
    if (!m_running)
        return;
    for (const QPointer<vlFileNode> &n : nodes) {
        if (n && n->state() == vlFileNode::New)
            n->setState(vlFileNode::Queued);
    }
    scheduleTick();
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
    if (!m_running || m_closing)
        return;
    // Steps of earlier turns go to disk before this pass sends anything.
    m_journal->flush();
    const bool mayStart = !m_journal->isBroken();
    const QList<QPointer<vlFileNode>> photos = m_list->allNodes();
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
        auto *job = qobject_cast<vlUploadJob *>(node->job());
        switch (node->state()) {
        case vlFileNode::Idle:
            ++finished;
            break;
        case vlFileNode::Queued:
            // No step could be written: photos that have not started do not.
            if (!mayStart)
                node->setState(vlFileNode::Idle);
            else if (busy < MaxBusy)
                node->requestPath();
            break;
        case vlFileNode::CommitFailed:
            if (job && job->isRegistrationUnknown()) {
                m_unknown->add(job);
                break;
            }
            node->setState(vlFileNode::Failed);
            break;
        case vlFileNode::PathFailed:
            node->setState(vlFileNode::Failed);
            break;
        case vlFileNode::PathReady:
            if (!mayStart) {
                node->setState(vlFileNode::Idle);
                break;
            }
            if (busy < MaxBusy) {
                if (!m_target->account.isUsable()) {
                    if (m_session->isRequestingUploadInfo())
                        break; // the account is on its way
                    m_accountMissing = true; // the transfer fails at once
                }
                node->startTransfer();
                m_startedUploads.append(node);
                ++busy;
            }
            break;
        case vlFileNode::Failed:
            if (job)
                m_ledger.logOutcome(job, false);
            ++finished;
            break;
        case vlFileNode::Transferred:
            if (!job || !m_unknown->holdsAlbum(job->pathAlbumId())) // a recount awaited decides first
                node->commit();
            break;
        case vlFileNode::Uploaded:
            if (job)
                m_ledger.logOutcome(job, true);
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
    m_unknown->checkWaiting();
    if (finished == photos.size())
        finishRun(succeeded, int(photos.size()) - succeeded);
}

void vlUploadScheduler::finishRun(int succeeded, int failed)
{
    m_timer.stop();
    m_questions->stop();
    const QString runAlbumName = m_ledger.albumName(m_ledger.runAlbumId());
    QList<vlRunOutcome::Failure> failures;
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        if (!node || node->state() == vlFileNode::Uploaded)
            continue;
        auto *job = qobject_cast<vlUploadJob *>(node->job());
        failures.append({node->sourcePath(), job ? job->failureCause() : vlFailureCause::None,
                         job ? job->failureDetail() : QString()});
    }
    vlRunOutcome::logFailures(failures);
    m_list->removeUploaded();
    m_ledger.recountLater(m_ledger.runAlbumId());
    m_ledger.recountAlbums();
    setRunning(false);
    // A crash after a long run must not lose its history; the run is closed
    // once its history is on disk.
    m_log->save();
    m_recorder->runOver(m_journalRun);
    emit sig_finished(succeeded, failed);
    if (vlRunOutcome::show(m_dialogParent, succeeded, failed, runAlbumName, failures, m_accountMissing))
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
    m_list->threads()->saver()->cancelAll();
}

void vlUploadScheduler::cancel()
{
    m_timer.stop();
    m_questions->stop();
    stopPreparation();
    cancelTransfers();
    setRunning(false);
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        auto *job = node ? qobject_cast<vlUploadJob *>(node->job()) : nullptr;
        if (job && job->state() == vlFileNode::Uploaded)
            m_ledger.logOutcome(job, true);
    }
    m_ledger.recountLater(m_ledger.runAlbumId());
    m_ledger.recountAlbums();
    m_list->removeUploaded();
    m_log->save();
    m_recorder->runOver(m_journalRun);
}

void vlUploadScheduler::letRegistrationsAnswer(int maxMs)
{
    m_closing = true;
    m_timer.stop();
    m_questions->stop();
    stopPreparation();
    vlCloseWait::untilRegistrationsAnswered(m_list, maxMs);
    // Answers of an earlier run's registrations are settled here; the
    // running one's are logged as it is abandoned.
    if (!m_running)
        settleLateRegistrations();
}

void vlUploadScheduler::abandon()
{
    if (!m_running)
        return;
    m_timer.stop();
    m_questions->stop();
    stopPreparation();
    // Nothing is recorded as failed or left: the journal keeps every photo
    // where it stood, and the next start finishes the run from there.
    for (const QPointer<vlUploadJob> &job : std::as_const(m_runJobs)) {
        if (job)
            job->abandon();
    }
    setRunning(false);
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        auto *job = node ? qobject_cast<vlUploadJob *>(node->job()) : nullptr;
        if (job && job->state() == vlFileNode::Uploaded)
            m_ledger.logOutcome(job, true);
    }
    m_list->removeUploaded();
    m_journal->flush();
}

void vlUploadScheduler::windowClosing(bool keepPhotos)
{
    letRegistrationsAnswer();
    abandon();
    // Registrations of an earlier run still on their way are abandoned too;
    // the next start decides them from the album's count.
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        if (auto *job = node ? qobject_cast<vlUploadJob *>(node->job()) : nullptr)
            job->abandon();
    }
    if (!keepPhotos)
        m_recorder->releaseUnstored();
    m_journal->flush();
}

void vlUploadScheduler::onJournalFailed(const QString &problem)
{
    const QString text = vlJournalNotices::writeFailed(problem);
    vlJournalNotices::log(text);
    if (!m_running)
        return;
    scheduleTick();
    QMetaObject::invokeMethod(
        this, [this, text] { tell(text); }, Qt::QueuedConnection);
}

void vlUploadScheduler::resumeInterrupted()
{
    if (const QString text = vlJournalNotices::atOpening(*m_journal); !text.isEmpty()) {
        vlJournalNotices::log(text);
        // Told once the window is up.
        QMetaObject::invokeMethod(
            this, [this, text] { tell(text); }, Qt::QueuedConnection);
    }
    m_resume = new vlRunResume(m_journal.get(), m_session, m_list, m_log, m_check, m_network, this);
    connect(m_resume, &vlRunResume::sig_tell, this, [this](const QString &sentence) {
        // Not from inside the reply that decided it.
        QMetaObject::invokeMethod(
            this, [this, sentence] { tell(sentence); }, Qt::QueuedConnection);
    });
    connect(m_resume, &vlRunResume::sig_finished, this, [this] {
        if (!std::exchange(m_startWhenResumed, false))
            return;
        emit sig_progress(QString(), -1);
        QMetaObject::invokeMethod(this, &vlUploadScheduler::startOrCancel, Qt::QueuedConnection);
    });
    m_resume->start();
}
