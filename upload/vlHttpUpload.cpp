/*
 * Uploads one photo file to the storage service: load reads the whole file into memory and settles
 * its MD5, and send hands both to the storage client. The client's progress and completion signals
 * are forwarded as the base class's signals. After completion, failureCause reports local file
 * problems first and otherwise reads the client's HTTP status, error body and reason. target
 * assembles a run's upload target, whose factory makes these transfers and whose hooks go through
 * the journal.
 */
#include "upload/vlHttpUpload.h"

#include "upload/UpYun.h"
#include "upload/vlStorageRefusal.h"
#include "upload/vlUploadJournal.h"

#include <QFile>

vlHttpUpload::vlHttpUpload(const QString &bucket, const QString &operatorName, const QString &password,
                           const QString &storagePath, QNetworkAccessManager *network, QObject *parent)
    : vlBaseUpload(bucket, operatorName, password, storagePath, parent)
    , m_client(new UpYun(bucket, operatorName, password, network, this))
{
    // Forwarding the client's signals directly means this class adds nothing between the client's
    // reports and listeners.
    connect(m_client, &UpYun::sig_uploadProgress, this, &vlBaseUpload::sig_dataTransfer);
    connect(m_client, &UpYun::sig_done, this, &vlBaseUpload::sig_done);
}

void vlHttpUpload::cancel()
{
    m_cancelled = true;
}

bool vlHttpUpload::load(const QString &filePath, const QString &knownMd5)
{
    m_sourcePath = filePath;
    // Reset on each load so that a previous file's failure is not reported for this one.
    m_missing = false;
    m_unreadable = false;
    QFile file(filePath);
    if (!file.exists()) {
        m_missing = true;
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        return false;
    }
    m_data = file.readAll();
    // A read error after a successful open discards any partial data rather than sending a
    // truncated photo.
    if (file.error() != QFileDevice::NoError) {
        m_data.clear();
        m_unreadable = true;
        return false;
    }
    m_size = m_data.size();
    // A known MD5 saves hashing the data again; an empty one means it is computed here from the
    // bytes read.
    m_contentMd5 = knownMd5.isEmpty() ? UpYun::md5Hex(m_data) : knownMd5;
    return true;
}

void vlHttpUpload::send()
{
    // Set before upload so the checksum goes with this request.
    m_client->setContentMd5(m_contentMd5);
    // The client keeps the body until the answer; this copy is not needed.
    m_client->upload(m_storagePath, std::exchange(m_data, {}), true);
}

vlFailureCause vlHttpUpload::failureCause() const
{
    // A file that never loaded had no request sent, so the client's state says nothing about it.
    if (m_missing || m_unreadable)
        return vlFailureCause::FileUnreadable;
    return refusal().cause();
}

vlStorageRefusal vlHttpUpload::refusal() const
{
    return vlStorageRefusal(m_client->httpStatus(), m_client->errorBody(), m_client->httpReason());
}

std::shared_ptr<vlUploadTarget> vlHttpUpload::target(const QString &baseUrl, const QString &albumId,
                                                     const QString &albumDateStr, qint32 userId,
                                                     const StorageAccount &account,
                                                     QNetworkAccessManager *network, vlUploadJournal *journal)
{
    auto t = std::make_shared<vlUploadTarget>();
    t->baseUrl = baseUrl;
    t->albumId = albumId;
    t->albumDateStr = albumDateStr;
    t->userId = userId;
    t->account = account;
    t->network = network;
    // Each transfer is made on the shared network manager with no parent, so whoever calls the
    // factory owns it.
    t->makeTransfer = [network](const StorageAccount &a, const QString &storagePath) {
        return new vlHttpUpload(a.bucket, a.operatorName, a.password, storagePath, network);
    };
    // Flushes the journal so that the step is written before the request it stands for goes out.
    t->beforeRequest = [journal] { journal->flush(); };
    t->whenOnDisk = [journal](QObject *context, std::function<void(bool)> then) {
        journal->whenOnDisk(context, std::move(then));
    };
    return t;
}
