/*
 * Resumes the runs the journal shows interrupted at program start. start() sorts every interrupted
 * photo by its last step: Registered ones are counted and logged, Stored ones wait for
 * registration or for the album check when steps were lost, Transferring ones are probed on the
 * storage service, Registering ones are grouped by album for vlAlbumCheck, and the rest come back
 * into the file list while their files exist. probeTransfers(), onProbed() and onDecided() each
 * fill m_toRegister or the list and call proceed(), which waits until nothing is probed or
 * undecided, hands the registrations to a vlResumeRegistrar and emits one summary. finish() saves
 * the log, asks for album recounts, closes settled runs and flushes the journal.
 */
#include "upload/vlRunResume.h"

#include "app/vlErrorLog.h"
#include "photos/vlFileList.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "upload/UpYun.h"
#include "upload/vlKeptList.h"
#include "upload/vlResumeRegistrar.h"
#include "upload/vlUnknownRegistrations.h"
#include "upload/vlUploadJob.h"
#include "upload/vlUploadLog.h"

#include <QDateTime>
#include <QFileInfo>

using Step = vlJournalPhoto::Step;

namespace {

QString albumOf(const vlJournalPhoto &photo)
{
    // The album the storage path was issued for wins over the run's album: a path issued for B in
    // a run for A counts against B.
    return photo.pathAlbumId.isEmpty() ? photo.albumId : photo.pathAlbumId;
}

vlUploadJob::Sent sentOf(const vlJournalPhoto &photo)
{
    // Rebuilds what was sent from the journal's fields, so a stored photo can be registered
    // without a new transfer.
    return vlUploadJob::Sent {photo.md5, photo.photoName, photo.width, photo.height, photo.bytes};
}

void logAside(const vlJournalPhoto &photo, const QString &why,
              const QString &what = QStringLiteral(" kept aside: "))
{
    // One timestamped error-log line naming the photo, the reason and the run's album; `what`
    // replaces the default label.
    vlErrorLog::instance().writeLine(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + what + photo.source
        + QStringLiteral(": ") + why + QStringLiteral(" (album ") + photo.albumName + QStringLiteral(")"));
}

} // namespace

vlRunResume::vlRunResume(vlUploadJournal *journal, vlSession *session, vlFileList *list, vlUploadLog *log,
                         vlAlbumCheck *check, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_journal(journal)
    , m_session(session)
    , m_list(list)
    , m_log(log)
    , m_check(check)
    , m_network(network)
    , m_target(std::make_shared<vlUploadTarget>())
{
    connect(m_check, &vlAlbumCheck::sig_decided, this, &vlRunResume::onDecided);
    m_accountWait.setSingleShot(true);
    m_accountWait.setInterval(AccountWaitMs);
    // Fires only when probeTransfers() started it and no usable account came in time; m_toProbe is
    // emptied, so a later probeTransfers() call returns at once.
    connect(&m_accountWait, &QTimer::timeout, this, [this] {
        // No storage account: these cannot be looked up; they are sent again.
        for (const vlJournalPhoto &photo : std::exchange(m_toProbe, {})) {
            m_journal->noteLeft(photo.run, photo.source);
            putBack(photo, true);
        }
        proceed();
    });
}

vlRunResume::~vlRunResume() = default;

QString vlRunResume::baseUrl() const
{
    // An empty session base URL falls back to the site's default.
    return m_session->baseUrl().isEmpty() ? vlSiteProtocol::siteBaseUrl() : m_session->baseUrl();
}

void vlRunResume::start()
{
    const QList<vlJournalPhoto> photos = m_journal->interrupted();
    if (photos.isEmpty()) {
        // Nothing interrupted: only the kept-aside marks are refreshed, and no sentence is told.
        markKeptAside({});
        emit sig_finished();
        return;
    }
    // Stays true until finish(), so no run can start while photos are looked up or registered.
    m_busy = true;
    QSet<QString> recount;
    QSet<QString> out; // must not stay in the list: done, or on its way
    QList<vlJournalPhoto> back;
    for (const vlJournalPhoto &photo : photos) {
        // Every run met here is offered for closing in finish().
        m_runs.insert(photo.run);
        switch (photo.step) {
        case Step::Registered:
            ++m_finished;
            // The run never reached its album recount: without one the site
            // (and the album list of this start) keeps counting the album
            // without these photos.
            recount.insert(albumOf(photo));
            logRegistered(photo, photo.photoId);
            out.insert(photo.source);
            break;
        case Step::Stored:
            // Steps lost with an unreadable end of the log may have recorded
            // its registration: the album's count decides.
            if (m_journal->lostStepsIn().isEmpty())
                m_toRegister.append(photo);
            else
                m_undecided[albumOf(photo)].append(photo);
            out.insert(photo.source);
            break;
        // Whether the transfer arrived whole is unknown until the storage service is asked.
        case Step::Transferring:
            m_toProbe.append(photo);
            out.insert(photo.source);
            break;
        case Step::Registering:
            m_undecided[albumOf(photo)].append(photo);
            out.insert(photo.source);
            break;
        case Step::Left:
            break;
        case Step::Aside:
            // Comes back marked, whether or not the kept list still has it.
            if (QFileInfo::exists(photo.source))
                back.append(photo);
            break;
        // Every other step comes back into the list, as long as the file still exists.
        default:
            if (QFileInfo::exists(photo.source))
                back.append(photo);
            break;
        }
    }
    // Records that logRegistered() added are saved before anything else changes.
    if (m_logged)
        m_log->save();
    // The list kept for this start may hold photos the run finished or that
    // are on their way: they must not be sent again.
    QList<QPointer<vlFileNode>> gone;
    // Nodes are collected first and removed in one call.
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        if (node && out.contains(node->sourcePath()))
            gone.append(node);
    }
    if (!gone.isEmpty())
        m_list->removeNodes(gone);
    QList<vlJournalPhoto> aside;
    // Each is put back with its issued path; only those at Aside are marked aside afterwards.
    for (const vlJournalPhoto &photo : std::as_const(back)) {
        putBack(photo, true);
        if (photo.step == Step::Aside)
            aside.append(photo);
    }
    markKeptAside(aside);
    // What the next start brings back is what waits now.
    vlKeptList::save(m_list);
    // Example: 5 photos back, 2 of them at Aside, gives 3 waiting; failed probes add to it later.
    m_waiting = int(back.size() - aside.size());
    // Sent now, ahead of the album list the login asks for next.
    for (const QString &album : std::as_const(recount)) {
        // Albums with undecided photos are skipped here; vlAlbumCheck decides those.
        if (!m_undecided.contains(album))
            m_session->requestAlbumCountUpdate(album);
    }
    for (auto it = m_undecided.cbegin(); it != m_undecided.cend(); ++it) {
        // Per album, the earliest journal step and the latest stamp among its undecided photos go
        // to the check with their count; steps 40 and 37 give first 37.
        qint64 first = std::numeric_limits<qint64>::max();
        QDateTime youngest;
        for (const vlJournalPhoto &photo : it.value()) {
            first = std::min(first, photo.seq);
            youngest = std::max(youngest, photo.at);
        }
        m_check->check(it.key(), int(it.value().size()), first, youngest);
    }
    // Probes go out first; proceed() returns until every probe and verdict is in.
    probeTransfers();
    proceed();
}

void vlRunResume::markKeptAside(const QList<vlJournalPhoto> &fromRuns)
{
    // Every listed photo the journal keeps aside is marked; fromRuns only adds the stored state
    // for those with a recorded md5.
    const QSet<QString> aside = m_journal->keptAside();
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        if (!node || !aside.contains(node->sourcePath()))
            continue;
        vlUploadJob *job = vlUploadJob::of(node, m_target);
        // Stored at its path: sent again (when the user says so) without a transfer.
        for (const vlJournalPhoto &photo : fromRuns) {
            if (photo.source == node->sourcePath() && !photo.md5.isEmpty())
                job->setStored(photo.path, photo.pathAlbumId, sentOf(photo), true);
        }
        job->keepAside();
    }
}

void vlRunResume::putBack(const vlJournalPhoto &photo, bool withPath)
{
    // A file gone from disk is not put back.
    if (!QFileInfo::exists(photo.source))
        return;
    // Added only when missing, so a photo already listed is not doubled.
    if (!m_list->containsFile(photo.source))
        m_list->addFiles({QFileInfo(photo.source)}, false);
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        if (!node || node->sourcePath() != photo.source)
            continue;
        // A path issued for an album is used again when the photo goes there.
        if (withPath && !photo.path.isEmpty() && node->storagePath().isEmpty())
            vlUploadJob::of(node, m_target)->setStoragePath(photo.path, photo.pathAlbumId);
    }
    // Only after the summary has been emitted is the kept list saved here.
    if (m_told)
        vlKeptList::save(m_list);
}

void vlRunResume::logRegistered(const vlJournalPhoto &photo, qint64)
{
    // A successful record for the same file, album and day means an earlier start logged it
    // already, so none is added.
    const QString day = photo.day.toString(QStringLiteral("yyyy.MM.dd"));
    for (const vlUploadLogRecord &r : m_log->records()) {
        if (r.ok && r.path == photo.source && r.album == photo.albumName && r.date == day)
            return;
    }
    // An invalid day falls back to today.
    m_log->append(true, photo.user, photo.source, photo.albumName,
                  photo.day.isValid() ? photo.day : QDate::currentDate());
    m_logged = true;
}

void vlRunResume::probeTransfers()
{
    if (m_toProbe.isEmpty())
        return;
    const StorageAccount account = m_session->uploadInfo();
    // Without a usable account the timer and the session request start once; the unique connection
    // reruns this when the account information changes.
    if (!account.isUsable()) {
        if (!m_accountWait.isActive()) {
            m_accountWait.start();
            m_session->ensureUploadInfo();
            connect(m_session, &vlSession::sig_uploadInfoChanged, this, &vlRunResume::probeTransfers,
                    Qt::UniqueConnection);
        }
        return;
    }
    // Stopping the timer keeps it from sending these photos back unchecked.
    m_accountWait.stop();
    disconnect(m_session, &vlSession::sig_uploadInfoChanged, this, &vlRunResume::probeTransfers);
    for (const vlJournalPhoto &photo : std::exchange(m_toProbe, {})) {
        // One storage client per photo, deleted after its answer; m_probing counts the answers
        // still due.
        auto *storage = new UpYun(account.bucket, account.operatorName, account.password, m_network, this);
        ++m_probing;
        connect(storage, &UpYun::sig_fileInfo, this, [this, storage, photo](int status, qint64 size) {
            storage->deleteLater();
            onProbed(photo, status, size);
        });
        storage->fileInfo(photo.path);
    }
}

void vlRunResume::onProbed(const vlJournalPhoto &photo, int status, qint64 size)
{
    --m_probing;
    // There with the size that was sent: it arrived whole.
    if (status == 200 && size == photo.bytes) {
        m_toRegister.append(photo);
    } else {
        m_journal->noteLeft(photo.run, photo.source);
        putBack(photo, true);
        ++m_waiting;
    }
    proceed();
}

void vlRunResume::onDecided(const QString &albumId, vlAlbumCheck::Verdict verdict)
{
    const auto it = m_undecided.find(albumId);
    // A verdict for an album with nothing undecided is ignored.
    if (it == m_undecided.end())
        return;
    const QList<vlJournalPhoto> photos = *it;
    m_undecided.erase(it);
    for (const vlJournalPhoto &photo : photos) {
        switch (verdict) {
        case vlAlbumCheck::Verdict::NoneTaken:
            m_toRegister.append(photo);
            break;
        case vlAlbumCheck::Verdict::AllTaken:
            // The photo id is -1 because the count does not name photos.
            m_journal->noteRegistered(photo.run, photo.source, -1, photo.path, albumId);
            m_journal->noteUploaded(photo.contentHash, photo.source, albumId, photo.albumName, -1);
            logRegistered(photo, -1);
            // A photo added from elsewhere meanwhile could stand in for it.
            logAside(photo, vlUnknownRegistrations::byCountAlone(),
                     QStringLiteral(" decided by the album's count: "));
            m_registeredAlbums.insert(albumId);
            ++m_byCount;
            break;
        case vlAlbumCheck::Verdict::CannotTell:
            // Kept aside: the next start brings it back marked, and Upload asks before sending it.
            m_journal->noteAside(photo.run, photo.source, albumId);
            logAside(photo,
                     QStringLiteral("the site did not answer its registration and the album's count "
                                    "cannot tell whether it took it"));
            ++m_aside;
            break;
        case vlAlbumCheck::Verdict::NoAnswer:
            // Left as it is, not kept aside: the next start asks again.
            logAside(photo,
                     QStringLiteral("the album could not be recounted to tell whether the site took "
                                    "its registration; asked again at the next start"),
                     QStringLiteral(" undecided: "));
            ++m_askAgain;
            break;
        }
    }
    proceed();
}

void vlRunResume::proceed()
{
    // Waits for every probe, queued probe and album verdict; m_told makes the rest run once.
    if (m_probing > 0 || !m_toProbe.isEmpty() || !m_undecided.isEmpty() || m_told)
        return;
    // Counted before m_toRegister is emptied by the exchange below.
    const int registering = int(m_toRegister.size());
    if (!m_toRegister.isEmpty()) {
        m_registrar = new vlResumeRegistrar(m_network, baseUrl(), this);
        // The registrar's requests wait until the journal has their step on disk.
        m_registrar->setWhenOnDisk([this](QObject *context, std::function<void(bool)> then) {
            m_journal->whenOnDisk(context, std::move(then));
        });
        connect(m_registrar, &vlResumeRegistrar::sig_registering, this,
                [this](const vlJournalPhoto &p) { m_journal->noteRegistering(p.run, p.source); });
        connect(m_registrar, &vlResumeRegistrar::sig_registered, this, &vlRunResume::onRegistered);
        connect(m_registrar, &vlResumeRegistrar::sig_failed, this, &vlRunResume::onRegistrationFailed);
        connect(m_registrar, &vlResumeRegistrar::sig_allDone, this, &vlRunResume::finish);
        m_registrar->registerAll(std::exchange(m_toRegister, {}));
    }
    m_told = true;
    QString sentence = tr("The last upload was interrupted: %1 photo(s) finished, %2 stored photo(s) being "
                          "registered now without sending them again, %3 photo(s) back in the list waiting "
                          "to be uploaded.")
                           .arg(m_finished)
                           .arg(registering)
                           .arg(m_waiting);
    if (m_byCount > 0)
        sentence += QLatin1Char(' ')
            + tr("%n photo(s) were counted as in the album from its count alone (its photos are not named); "
                 "check the album on the site (error.txt names them).",
                 nullptr, m_byCount);
    if (m_askAgain > 0)
        sentence += QLatin1Char(' ')
            + tr("%n photo(s) could not be checked against the album (it could not be recounted); the next "
                 "start checks them again.",
                 nullptr, m_askAgain);
    if (m_aside > 0)
        sentence += QLatin1Char(' ')
            + tr("%1 photo(s) may already be in the album and were kept aside; check the album on the site "
                 "(error.txt names them).")
                  .arg(m_aside);
    emit sig_tell(sentence);
    // Nothing to register: finish now; otherwise the registrar's sig_allDone does it.
    if (!m_registrar)
        finish();
}

void vlRunResume::onRegistered(const vlJournalPhoto &photo, qint64 photoId)
{
    const QString album = albumOf(photo);
    m_journal->noteRegistered(photo.run, photo.source, photoId, photo.path, album);
    m_journal->noteUploaded(photo.contentHash, photo.source, album, photo.albumName, photoId);
    m_log->append(true, photo.user, photo.source, photo.albumName);
    m_logged = true;
    // The local album count is raised by one ahead of the site's recount.
    if (AlbumInfo *info = m_session->albumById(album))
        ++info->count;
    m_registeredAlbums.insert(album);
}

void vlRunResume::onRegistrationFailed(const vlJournalPhoto &photo, bool answered)
{
    // Without an answer the site may have it: the next start decides.
    if (!answered)
        return;
    // An answered refusal is final, so the photo is noted failed with its path.
    m_journal->noteFailed(photo.run, photo.source, QStringLiteral("registration refused"), photo.path,
                          photo.pathAlbumId);
    // Back into the list with its path; what was stored there is not sent again.
    putBack(photo, true);
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        if (node && node->sourcePath() == photo.source)
            vlUploadJob::of(node, m_target)->setStored(photo.path, photo.pathAlbumId, sentOf(photo), false);
    }
}

void vlRunResume::finish()
{
    if (m_logged)
        m_log->save();
    // Albums that gained photos are recounted on the site.
    for (const QString &album : std::as_const(m_registeredAlbums))
        m_session->requestAlbumCountUpdate(album);
    // Only settled runs close; the others stay open for a later start.
    for (qint64 run : std::as_const(m_runs))
        m_journal->closeIfSettled(run);
    m_journal->flush();
    m_busy = false;
    emit sig_finished();
}
