#pragma once

#include <QString>

// Access to the cloud storage service, handed out by the site.
struct StorageAccount
{
    QString bucket;
    QString operatorName;
    QString password;

    bool isEmpty() const { return bucket.isEmpty() && operatorName.isEmpty() && password.isEmpty(); }
    // A transfer can only be signed when every part is known.
    bool isUsable() const { return !bucket.isEmpty() && !operatorName.isEmpty() && !password.isEmpty(); }

    friend bool operator==(const StorageAccount &, const StorageAccount &) = default;
};
