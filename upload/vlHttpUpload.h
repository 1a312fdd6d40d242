#pragma once

#include "upload/vlBaseUpload.h"
#include "upload/vlUploadTarget.h"

#include <QByteArray>

#include <memory>

class QNetworkAccessManager;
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
    // `beforeRequest` runs before every transfer and registration of the run's jobs.
    static std::shared_ptr<vlUploadTarget> target(const QString &baseUrl, const QString &albumId,
                                                  const QString &albumDateStr, qint32 userId,
                                                  const StorageAccount &account,
                                                  QNetworkAccessManager *network,
                                                  std::function<void()> beforeRequest);

private:
    UpYun *m_client;
    QByteArray m_data;
};
