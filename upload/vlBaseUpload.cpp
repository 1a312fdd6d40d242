/*
 * Holds the transfer's settings for subclasses and runs load, then send, as one call.
 */
#include "upload/vlBaseUpload.h"

vlBaseUpload::vlBaseUpload(const QString &bucket, const QString &operatorName, const QString &password,
                           const QString &storagePath, QObject *parent)
    : QObject(parent)
    , m_bucket(bucket)
    , m_operatorName(operatorName)
    , m_password(password)
    , m_storagePath(storagePath)
{
}

bool vlBaseUpload::upload(const QString &filePath)
{
    if (!load(filePath)) {
        // A missing file ends silently; an unreadable one reports failure.
        if (!m_missing)
            emit sig_done(false);
        return false;
    }
    send();
    return true;
}
