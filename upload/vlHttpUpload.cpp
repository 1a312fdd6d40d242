#include "upload/vlHttpUpload.h"

#include "upload/UpYun.h"

#include <QFile>

vlHttpUpload::vlHttpUpload(const QString &bucket, const QString &operatorName, const QString &password,
                           const QString &storagePath, QNetworkAccessManager *network, QObject *parent)
    : vlBaseUpload(bucket, operatorName, password, storagePath, parent)
    , m_client(new UpYun(bucket, operatorName, password, network, this))
{
    connect(m_client, &UpYun::sig_uploadProgress, this, &vlBaseUpload::sig_dataTransfer);
    connect(m_client, &UpYun::sig_done, this, &vlBaseUpload::sig_done);
}

void vlHttpUpload::cancel()
{
    m_cancelled = true;
}

bool vlHttpUpload::upload(const QString &filePath)
{
    m_sourcePath = filePath;
    QFile file(filePath);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        emit sig_done(false);
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_unreadable = true;
        emit sig_done(false);
        return false;
    }
    m_contentMd5 = UpYun::md5Hex(data);
    m_client->setContentMd5(m_contentMd5);
    return m_client->upload(m_storagePath, data, true);
}

vlFailureCause vlHttpUpload::failureCause() const
{
    if (m_unreadable)
        return vlFailureCause::FileUnreadable;
    const int status = m_client->httpStatus();
    if (status == 401 || status == 403)
        return vlFailureCause::StorageSignature;
    if (status == 400)
        return vlFailureCause::StorageChecksum;
    if (status > 0)
        return vlFailureCause::StorageRefused;
    return vlFailureCause::NoAnswer;
}
