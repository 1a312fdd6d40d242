#pragma once

#include "site/StorageAccount.h"

#include <QString>

#include <functional>

class QNetworkAccessManager;
class QObject;
class vlBaseUpload;

// Where the photos of one upload run go, shared by the run's upload jobs: the
// site, the album, the member, the storage account, the network access
// manager the requests share, the maker of a transfer to the storage service
// (given the account and a storage path), and a hook called right before a
// transfer or a registration goes out, so that the steps recorded so far are
// written first, and the wait before a registration leaves: its step synced
// to the disk (`then(true)`) or the record broken (`then(false)`), never
// called once `context` is gone.
struct vlUploadTarget
{
    QString baseUrl; // the site's client interface, ending in "/"
    QString albumId; // decimal
    QString albumDateStr;
    qint32 userId = -1;
    StorageAccount account;
    QNetworkAccessManager *network = nullptr;
    std::function<vlBaseUpload *(const StorageAccount &account, const QString &storagePath)> makeTransfer;
    std::function<void()> beforeRequest;
    std::function<void(QObject *context, std::function<void(bool)> then)> whenOnDisk;
};
