#pragma once

#include "upload/vlBaseUpload.h"
#include "upload/vlUploadTarget.h"

#include <QByteArray>

#include <memory>

class QNetworkAccessManager;
class vlUploadJournal;
class UpYun;

// Sends a photo file to the storage service through the storage client.
class vlHttpUpload : public vlBaseUpload
{
    Q_OBJECT
public:
    vlHttpUpload(const QString &bucket, const QString &operatorName, const QString &password,
                 const QString &storagePath, QNetworkAccessManager *network = nullptr,
                 QObject *parent = nullptr);

    void cancel() override;
    // The photo's own file, whatever its extension's spelling.
    bool load(const QString &filePath, const QString &knownMd5 = QString()) override;
    void send() override;
    vlFailureCause failureCause() const override;
    vlStorageRefusal refusal() const override;

    // Where a run's photos go, sending through this transfer on `network`;
    // `journal` writes every step before the transfer or registration it
    // stands for, and has a registration's step synced before it leaves.
    static std::shared_ptr<vlUploadTarget> target(const QString &baseUrl, const QString &albumId,
                                                  const QString &albumDateStr, qint32 userId,
                                                  const StorageAccount &account,
                                                  QNetworkAccessManager *network, vlUploadJournal *journal);

private:
    UpYun *m_client;
    QByteArray m_data;
};
