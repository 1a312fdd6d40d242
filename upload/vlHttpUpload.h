#pragma once

#include "upload/vlBaseUpload.h"

#include <QByteArray>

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
    bool load(const QString &filePath) override;
    void send() override;
    vlFailureCause failureCause() const override;

private:
    UpYun *m_client;
    QByteArray m_data;
};
