#include "upload/vlBaseUpload.h"

vlBaseUpload::vlBaseUpload(const QString &bucket, const QString &operatorName, const QString &password,
                           const QString &storagePath, QObject *parent)
    : QObject(parent)
    , bucket(bucket)
    , operatorName(operatorName)
    , password(password)
    , storagePath(storagePath)
{
}
