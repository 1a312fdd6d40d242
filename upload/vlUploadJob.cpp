#include "upload/vlUploadJob.h"

#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"
#include "upload/vlBaseUpload.h"

#include <QDebug>
#include <QScopedValueRollback>

#include <utility>

vlUploadJob::vlUploadJob(vlFileNode *photo, std::shared_ptr<const vlUploadTarget> target)
    : m_photo(photo)
    , m_target(std::move(target))
{
    if (photo) {
        m_state = photo->state();
        photo->setJob(this);
    }
}

vlUploadJob::~vlUploadJob()
{
    abandonSiteRequests();
    // Destroyed on the spot: it is cut off first, so nothing it still reports
    // reaches a job that is going away.
    if (m_inTransportNotification > 0) {
        releaseTransport();
    } else if (vlBaseUpload *t = std::exchange(m_transport, nullptr)) {
        disconnect(t, nullptr, this, nullptr);
        delete t;
    }
}

vlUploadJob *vlUploadJob::of(vlFileNode *photo, const std::shared_ptr<const vlUploadTarget> &target)
{
    if (auto *job = qobject_cast<vlUploadJob *>(photo->job())) {
        job->setTarget(target);
        return job;
    }
    return new vlUploadJob(photo, target);
}

void vlUploadJob::setTarget(std::shared_ptr<const vlUploadTarget> target)
{
    m_target = std::move(target);
}

void vlUploadJob::setState(vlFileNode::UploadState state)
{
    if (state == vlFileNode::Failed && m_transport)
        releaseTransport();
    // A new run starts from scratch: answers to an earlier run's requests no longer count.
    if (state == vlFileNode::New) {
        abandonSiteRequests();
        m_cause = vlFailureCause::None;
        m_detail.clear();
        m_logged = false;
        m_registrationTries = 0;
    }
    const bool changed = state != m_state;
    m_state = state;
    if (m_photo) {
        m_photo->showState();
        if (changed)
            emit m_photo->sig_stateChanged(m_photo);
    }
    if (!changed)
        return;
    emit sig_stateChanged(this);
    if (state == vlFileNode::Uploaded || state == vlFileNode::Failed || state == vlFileNode::Idle)
        emit finished(this, Result {state, m_cause, m_photoId});
}

void vlUploadJob::reset()
{
    if (m_transport) {
        m_transport->cancel();
        releaseTransport();
    }
    m_inFlight = 0;
    setState(vlFileNode::Idle);
}

void vlUploadJob::abandon()
{
    abandonSiteRequests();
    if (m_transport) {
        m_transport->cancel();
        releaseTransport();
    }
}

void vlUploadJob::setStoragePath(const QString &path, const QString &albumId)
{
    // A transport made for the old path must not send the file there.
    if (path != m_storagePath && m_transport && m_state != vlFileNode::Transferring)
        releaseTransport();
    m_storagePath = path;
    m_pathAlbumId = path.isEmpty() ? QString() : albumId;
}

void vlUploadJob::setTransport(vlBaseUpload *transport)
{
    if (transport == m_transport)
        return;
    if (m_transport)
        releaseTransport();
    m_transport = transport;
    if (!transport)
        return;
    transport->setParent(this);
    connect(transport, &vlBaseUpload::sig_dataTransfer, this, &vlUploadJob::onTransferProgress);
    connect(transport, &vlBaseUpload::sig_done, this, &vlUploadJob::transferDone);
}

// The transport is never destroyed on the spot: the release may be asked for
// from inside one of its own notifications (a failed transfer reports
// sig_done(false), which sets Failed). It is cut off at once and destroyed
// when control is back in the event loop.
void vlUploadJob::releaseTransport()
{
    vlBaseUpload *t = std::exchange(m_transport, nullptr);
    if (!t)
        return;
    disconnect(t, nullptr, this, nullptr);
    t->setParent(nullptr);
    t->deleteLater();
}

void vlUploadJob::abandonSiteRequests()
{
    ++m_registrationTicket; // a registration waiting for its step to be synced never leaves
    for (QPointer<QNetworkReply> *slot : {&m_pathReply, &m_newPhotoReply}) {
        if (QNetworkReply *reply = *slot) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            *slot = nullptr;
        }
    }
}

void vlUploadJob::beforeRequest()
{
    if (m_target && m_target->beforeRequest)
        m_target->beforeRequest();
}

vlFailureCause vlUploadJob::siteFailure(QNetworkReply::NetworkError code, vlFailureCause refusal)
{
    // Errors below 100 are the connection's (refused, closed, timed out,
    // cancelled by the time-out); the others are answers.
    if (code == QNetworkReply::ProxyAuthenticationRequiredError)
        return vlFailureCause::ProxyRefused;
    return code != QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied
        ? vlFailureCause::NoAnswer
        : refusal;
}

// --- storage path ------------------------------------------------------------------

void vlUploadJob::requestPath()
{
    if (m_state != vlFileNode::Queued && m_state != vlFileNode::PathFailed)
        return;
    // A path is only good for the album it was issued for.
    if (!m_storagePath.isEmpty() && m_pathAlbumId == m_target->albumId) {
        setState(vlFileNode::PathReady);
        return;
    }
    setStoragePath(QString());
    setState(vlFileNode::RequestingPath);
    abandonSiteRequests();
    // No step stands for this request (a path issued but never noted is
    // simply not used): the journal need not write anything before it.
    const QString albumId = m_target->albumId;
    m_pathReply = vlSiteProtocol::get(
        m_target->network, vlSiteProtocol::photoPathUrl(m_target->baseUrl, albumId, m_target->albumDateStr));
    m_pathReply->setProperty("albumId", albumId);
    connect(m_pathReply, &QNetworkReply::finished, this, &vlUploadJob::pathReplied);
}

void vlUploadJob::pathFailed(QNetworkReply::NetworkError code)
{
    if (m_state != vlFileNode::RequestingPath)
        return;
    abandonSiteRequests();
    m_cause = siteFailure(code, vlFailureCause::PathRefused);
    setState(vlFileNode::PathFailed);
}

void vlUploadJob::pathReplied()
{
    QNetworkReply *reply = m_pathReply;
    if (!reply || !reply->isFinished())
        return;
    m_pathReply = nullptr;
    reply->deleteLater();
    const QString text = vlSiteReply::replyText(reply);
    const bool answered = reply->error() == QNetworkReply::NoError;
    if (const std::optional<QString> path = answered ? vlSiteReply::photoPath(text) : std::nullopt) {
        setStoragePath(*path, reply->property("albumId").toString());
        setState(vlFileNode::PathReady);
        return;
    }
    setStoragePath(QString());
    m_cause = siteFailure(reply->error(), vlFailureCause::PathRefused);
    // An answer that is no path: its beginning tells what the site said.
    if (answered)
        m_detail = text.simplified().left(100);
    setState(vlFileNode::PathFailed);
}

// --- transfer ------------------------------------------------------------------------

void vlUploadJob::startTransfer()
{
    if (m_state != vlFileNode::PathReady && m_state != vlFileNode::Failed)
        return;
    if (!m_transport) {
        // Unsigned requests are refused by the storage service anyway; sending
        // the file would only cost the user the time.
        if (!m_target->account.isUsable() || !m_target->makeTransfer) {
            m_cause = vlFailureCause::None;
            setState(vlFileNode::Failed);
            return;
        }
        setTransport(m_target->makeTransfer(m_target->account, m_storagePath));
    }
    // A photo in a format the site does not take goes up only as its JPEG copy.
    const QString file = m_photo && m_photo->isSendable() ? m_photo->absoluteFilePath() : QString();
    if (!m_transport->load(file, m_photo ? m_photo->uploadMd5() : QString())) {
        // A missing or unreadable file: the transfer did not start.
        m_cause = vlFailureCause::FileUnreadable;
        setState(vlFileNode::Idle);
        return;
    }
    m_sent = Sent {m_transport->contentMd5(), m_photo->photoName(), m_photo->width(), m_photo->height(),
                   m_transport->size()};
    // Stored there already (a run cancelled after the transfer): registered
    // without sending it again.
    if (m_storedPath == m_storagePath && m_storedMd5 == m_sent.md5) {
        releaseTransport();
        setState(vlFileNode::Transferred);
        return;
    }
    m_inFlight = 0;
    if (m_photo)
        m_photo->slot_dataTransfer(0, 1);
    setState(vlFileNode::Transferring);
    beforeRequest();
    m_transport->send();
}

void vlUploadJob::onTransferProgress(qint64 sent, qint64 total)
{
    // A release asked for inside the notification is deferred meanwhile.
    const QScopedValueRollback<int> inNotification(m_inTransportNotification, m_inTransportNotification + 1);
    m_inFlight = sent;
    if (m_photo)
        m_photo->slot_dataTransfer(sent, total);
    emit sig_progress(this, sent, total);
}

void vlUploadJob::transferDone(bool accepted)
{
    if (m_state != vlFileNode::Transferring)
        return;
    // A release asked for inside the notification is deferred meanwhile.
    const QScopedValueRollback<int> inNotification(m_inTransportNotification, m_inTransportNotification + 1);
    m_inFlight = 0;
    if (accepted) {
        m_storedPath = m_storagePath;
        m_storedMd5 = m_sent.md5;
        setState(vlFileNode::Transferred);
        return;
    }
    if (m_transport) {
        m_cause = m_transport->failureCause();
        const vlStorageRefusal refusal = m_transport->refusal();
        m_detail = refusal.detail();
        // A refusal says the place is no good (or may be): the next try asks
        // the site for a new one. Only a transfer cut off keeps its path.
        if (m_cause != vlFailureCause::FileUnreadable && !refusal.keepsPath())
            setStoragePath(QString());
    }
    setState(vlFileNode::Failed);
}

// --- registration --------------------------------------------------------------------

void vlUploadJob::settleRegistration(bool taken)
{
    if (m_state != vlFileNode::CommitFailed || !m_registrationUnknown)
        return;
    m_registrationUnknown = false;
    m_cause = vlFailureCause::None;
    if (taken)
        m_photoId = -1;
    setState(taken ? vlFileNode::Uploaded : vlFileNode::Transferred);
}

void vlUploadJob::keepAside()
{
    m_keptAside = true;
    m_registrationUnknown = true;
}

void vlUploadJob::sendAgain()
{
    m_keptAside = false;
    m_registrationUnknown = false;
}

void vlUploadJob::setStored(const QString &path, const QString &albumId, const Sent &sent,
                            bool registrationUnknown)
{
    setStoragePath(path, albumId);
    m_sent = sent;
    m_storedPath = path;
    m_storedMd5 = sent.md5;
    m_registrationUnknown = registrationUnknown;
}

void vlUploadJob::commit()
{
    if (m_state != vlFileNode::Transferred)
        return;
    // Sent before without an answer: the album's count decides first.
    if (m_registrationUnknown) {
        m_cause = vlFailureCause::NoAnswer;
        setState(vlFileNode::CommitFailed);
        return;
    }
    const QUrl url
        = vlSiteProtocol::newPhotoUrl(m_target->baseUrl, m_storagePath, m_sent.photoName, m_sent.width,
                                      m_sent.height, m_sent.bytes, m_pathAlbumId, m_target->userId);
    qDebug() << "######### newPhoto  url\n" << url.toString() << "\n";
    abandonSiteRequests();
    // Recorded before the request leaves: a crash from here on is decided
    // from the album's count, never guessed.
    setState(vlFileNode::Committing);
    ++m_registrationTries;
    beforeRequest();
    if (!m_target->whenOnDisk) {
        sendRegistration(url);
        return;
    }
    // Leaves once its step is synced; a journal that cannot write keeps the
    // photo stored, to be registered once it can (or at the next start).
    const int ticket = ++m_registrationTicket;
    m_target->whenOnDisk(this, [this, ticket, url](bool onDisk) {
        if (ticket != m_registrationTicket || m_state != vlFileNode::Committing)
            return;
        if (onDisk) {
            sendRegistration(url);
            return;
        }
        m_cause = vlFailureCause::None;
        setState(vlFileNode::Idle);
    });
}

void vlUploadJob::sendRegistration(const QUrl &url)
{
    m_newPhotoReply = vlSiteProtocol::get(m_target->network, url);
    connect(m_newPhotoReply, &QNetworkReply::finished, this, &vlUploadJob::registrationReplied);
}

void vlUploadJob::registrationReplied()
{
    QNetworkReply *reply = m_newPhotoReply;
    if (!reply || !reply->isFinished())
        return;
    m_newPhotoReply = nullptr;
    reply->deleteLater();
    const std::optional<qint64> id = vlSiteReply::registeredPhotoId(vlSiteReply::replyText(reply));
    if (id && *id >= 0) {
        m_photoId = *id;
        setState(vlFileNode::Uploaded);
        return;
    }
    m_cause = siteFailure(reply->error(), vlFailureCause::RegistrationRefused);
    // No answer at all: the request may have reached the site.
    m_registrationUnknown = m_cause == vlFailureCause::NoAnswer;
    setState(vlFileNode::CommitFailed);
}
