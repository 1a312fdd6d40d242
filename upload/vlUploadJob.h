#pragma once

#include "photos/vlPhotoJob.h"
#include "upload/vlFailureCause.h"
#include "upload/vlUploadTarget.h"

#include <QPointer>

#include <memory>

class QNetworkReply;
class vlBaseUpload;

// One photo's way to the site: the storage path and the album it was issued
// for, the transfer of the file to the storage service, the registration on
// the site, the photo id and, when it fails, why. The scheduler calls the
// steps; the job announces every state it reaches (sig_stateChanged) before
// the request that state stands for goes out, and calls the target's
// beforeRequest hook right before each transfer and registration, so that
// whoever records the steps has them on disk first. A run's end for the photo (Uploaded, Failed,
// Idle) is announced once by finished().
//
// The job is the photo's child: it lives as long as the photo, across runs,
// so a path issued for an album and a file already stored there are used
// again instead of asked for or sent twice.
class vlUploadJob : public vlPhotoJob
{
    Q_OBJECT
public:
    // What went to the storage service: the registration names it, the
    // journal keeps it.
    struct Sent
    {
        QString md5;
        QString photoName;
        int width = 0;
        int height = 0;
        qint64 bytes = 0;
    };
    struct Result
    {
        vlFileNode::UploadState state = vlFileNode::New;
        vlFailureCause cause = vlFailureCause::None;
        qint64 photoId = -1;
    };

    vlUploadJob(vlFileNode *photo, std::shared_ptr<const vlUploadTarget> target);
    ~vlUploadJob() override;

    // The photo's job, made on first use.
    static vlUploadJob *of(vlFileNode *photo, const std::shared_ptr<const vlUploadTarget> &target);

    vlFileNode *photo() const { return m_photo; }
    // Where the next steps go (a new run, or the account that came late).
    void setTarget(std::shared_ptr<const vlUploadTarget> target);
    const vlUploadTarget &target() const { return *m_target; }

    vlFileNode::UploadState state() const override { return m_state; }
    // Failed releases the transport (never inside one of its own
    // notifications); New starts a run afresh. Every change repaints the
    // photo and is announced.
    void setState(vlFileNode::UploadState state) override;
    void reset() override;
    // The window goes: transfer and site requests are dropped where they
    // stand, silently, and the state stays as it was for the record.
    void abandon();

    QString storagePath() const override { return m_storagePath; }
    // A path is issued for one album; `albumId` is that album's id in decimal.
    void setStoragePath(const QString &path, const QString &albumId = QString());
    QString pathAlbumId() const { return m_pathAlbumId; }
    const Sent &sent() const { return m_sent; }
    // Bytes of the running transfer handed to the network so far.
    qint64 bytesInFlight() const { return m_state == vlFileNode::Transferring ? m_inFlight : 0; }
    vlFailureCause failureCause() const { return m_cause; }
    void setFailureCause(vlFailureCause cause) { m_cause = cause; }
    // What the other side said about the failure, for the error log: the
    // storage service's message, or the start of a path reply that was none.
    QString failureDetail() const { return m_detail; }
    qint64 photoId() const { return m_photoId; }
    // The last registration got no answer: the site may have taken it. Until
    // the album's count settles it, the photo is never registered again.
    bool isRegistrationUnknown() const { return m_registrationUnknown; }
    // A registration request is on its way and its answer awaited.
    bool isRegistering() const { return m_newPhotoReply; }
    // The file is stored at the photo's current storage path.
    bool isStored() const { return !m_storedPath.isEmpty() && m_storedPath == m_storagePath; }
    // Registration requests sent in this run.
    int registrationTries() const { return m_registrationTries; }
    // The album's count could not tell whether the site took it ("check the
    // album"): it is sent again only after the user said so (sendAgain()),
    // in this session or after a restart.
    bool isKeptAside() const { return m_keptAside; }
    void keepAside();
    void sendAgain();
    // CommitFailed with an unknown registration, settled by the album's
    // count: taken (Uploaded, its photo id unknown) or not (Transferred,
    // to be registered again).
    void settleRegistration(bool taken);
    // What a stored photo brought back from an interrupted run is: so a run
    // that takes it up again registers it without sending it.
    void setStored(const QString &path, const QString &albumId, const Sent &sent, bool registrationUnknown);
    bool isLogged() const { return m_logged; }
    void setLogged(bool logged) { m_logged = logged; }

    // The transport while a transfer is prepared or running; owned by the job.
    vlBaseUpload *transport() const { return m_transport; }
    void setTransport(vlBaseUpload *transport);

    // Queued or PathFailed: a path known for the run's album gives PathReady
    // at once; otherwise the site is asked for one (RequestingPath).
    void requestPath() override;
    // PathReady or Failed: sends the photo's file (Transferring); Idle when it
    // cannot be read; Failed without a usable storage account. A file already
    // stored at this path with the same content is not sent again.
    void startTransfer() override;
    // Transferred: registers the stored photo in the album its path was
    // issued for (Committing).
    void commit() override;

    void pathReplied() override;
    void pathFailed(QNetworkReply::NetworkError code) override;
    void registrationReplied() override;
    void transferDone(bool accepted) override;

signals:
    void sig_stateChanged(vlUploadJob *job);
    // Bytes of the running transfer handed to the network, and its size.
    void sig_progress(vlUploadJob *job, qint64 sent, qint64 total);
    void finished(vlUploadJob *job, const vlUploadJob::Result &result);

private:
    void releaseTransport();
    void abandonSiteRequests();
    void beforeRequest();
    void sendRegistration(const QUrl &url);
    void onTransferProgress(qint64 sent, qint64 total);
    // A failed site request: no answer, or the site's refusal.
    static vlFailureCause siteFailure(QNetworkReply::NetworkError code, vlFailureCause refusal);

    QPointer<vlFileNode> m_photo;
    std::shared_ptr<const vlUploadTarget> m_target;
    vlFileNode::UploadState m_state = vlFileNode::New;
    QString m_storagePath;
    QString m_pathAlbumId;
    Sent m_sent;
    // The file last stored, and where: a photo that comes back to a run with
    // the same content and path is registered without sending it again.
    QString m_storedPath;
    QString m_storedMd5;
    qint64 m_inFlight = 0;
    vlFailureCause m_cause = vlFailureCause::None;
    QString m_detail;
    qint64 m_photoId = -1;
    bool m_logged = false;
    bool m_registrationUnknown = false;
    bool m_keptAside = false;
    int m_registrationTries = 0;
    int m_registrationTicket = 0;
    vlBaseUpload *m_transport = nullptr;
    int m_inTransportNotification = 0;
    QPointer<QNetworkReply> m_pathReply;
    QPointer<QNetworkReply> m_newPhotoReply;
};
