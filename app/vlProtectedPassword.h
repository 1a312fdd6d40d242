#pragma once

#include <QString>

// The saved password's stored form: a marker followed by base64 text of a
// secretbox (random nonce, then the sealed password) under the user's key.
class vlProtectedPassword
{
public:
    static QString marker() { return QStringLiteral("vlsb1:"); }

    // The stored form of a password; the empty text stays empty. Empty when no
    // key is available, so a password is never stored in the clear.
    static QString protect(const QString &password);

    // The password of a stored value: a value without the marker is a plain
    // password used as it is; a marked value that cannot be opened (another
    // user's, another key, damaged) reads as the empty text.
    static QString reveal(const QString &stored);

    static bool isProtected(const QString &stored) { return stored.startsWith(marker()); }
};
