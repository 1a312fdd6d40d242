/*
 * Seals and opens the saved password with libsodium's secretbox, under the key from vlSecretStore.
 * The stored text is the marker followed by base64 of the nonce, the MAC and the ciphertext, in
 * that order. reveal undoes each step and turns every failure into the empty text.
 */
#include "app/vlProtectedPassword.h"

#include "app/vlSecretStore.h"

#include <QByteArray>

#include <sodium.h>

QString vlProtectedPassword::protect(const QString &password)
{
    if (password.isEmpty())
        return QString(QLatin1String(""));
    const QByteArray key = vlSecretStore::key();
    if (key.size() != crypto_secretbox_KEYBYTES)
        return QString(QLatin1String(""));

    const QByteArray plain = password.toUtf8();
    // Worked size: a 5-byte password gives 24 + 16 + 5 = 45 bytes.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                      Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A fresh random nonce on each call, so the same password sealed twice gives different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), quint64(plain.size()),
                          nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    return marker() + QString::fromLatin1(sealed.toBase64());
}

QString vlProtectedPassword::reveal(const QString &stored)
{
    if (!isProtected(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(marker().size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString(QLatin1String(""));
    const QByteArray &sealed = *decoded;
    // Anything shorter than nonce plus MAC cannot hold even an empty password, and would make the
    // size of the plain buffer negative.
    if (sealed.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return QString(QLatin1String(""));
    const QByteArray key = vlSecretStore::key();
    if (key.size() != crypto_secretbox_KEYBYTES)
        return QString(QLatin1String(""));

    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const qsizetype cipherSize = sealed.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipherSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // Non-zero when the MAC does not check, as with another key or altered bytes.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, quint64(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        return QString(QLatin1String(""));
    return QString::fromUtf8(plain);
}
