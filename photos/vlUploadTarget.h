#pragma once

#include "site/StorageAccount.h"

#include <QString>

#include <functional>

class QNetworkAccessManager;
class vlBaseUpload;

// Where the photos of one upload run go, handed to each photo's upload steps by
// the scheduler: the site, the album, the member, the storage account, the
// network access manager the requests share, and the maker of a transfer to
// the storage service (given the account and a storage path).
struct vlUploadTarget
{
    QString baseUrl; // the site's client interface, ending in "/"
    QString albumId; // decimal
    QString albumDateStr;
    qint32 userId = -1;
    StorageAccount account;
    QNetworkAccessManager *network = nullptr;
    std::function<vlBaseUpload *(const StorageAccount &account, const QString &storagePath)> makeTransfer;
};
