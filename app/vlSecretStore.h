#pragma once

#include <QByteArray>
#include <QString>

// The per-user secret key that protects the saved password. Kept in the desktop's
// Secret Service; when none answers within two seconds, in a key file readable by
// the user alone in the user's configuration folder. Made on first use and kept
// in memory for the rest of the process.
class vlSecretStore
{
public:
    static constexpr int keySize = 32;

    // The key, or an empty array when neither the Secret Service nor the key file
    // can give or keep one.
    static QByteArray key();

    // The key file's location (default: <config>/velmora/secret.key).
    static QString keyFilePath();

    // For tests: another key file, the Secret Service on or off, and forgetting
    // the key held in memory.
    static void setKeyFilePath(const QString &path);
    static void setSecretServiceEnabled(bool enabled);
    static void forgetKey();

private:
    static QByteArray loadOrCreate();
};
