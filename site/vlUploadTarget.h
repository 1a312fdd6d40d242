#pragma once

#include "site/StorageAccount.h"

#include <QString>

class QNetworkAccessManager;

// Where the photos of one upload run go, handed to each photo's upload steps by
// the scheduler: the site, the album, the member, the storage account and the
// network access manager the requests share.
struct vlUploadTarget
{
    QString baseUrl; // the site's client interface, ending in "/"
    QString albumId; // decimal
    QString albumDateStr;
    qint32 userId = -1;
    StorageAccount account;
    QNetworkAccessManager *network = nullptr;
};
