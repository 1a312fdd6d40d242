/*
 * Sends one registration request per interrupted photo and reports how each photo ends by signal.
 * It counts open requests so that sig_allDone follows the last one. An optional whenOnDisk hook
 * can hold a photo back before its request leaves.
 */
#include "upload/vlResumeRegistrar.h"

#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"

#include <QNetworkReply>

vlResumeRegistrar::vlResumeRegistrar(QNetworkAccessManager *network, QString baseUrl, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_baseUrl(std::move(baseUrl))
{
}

void vlResumeRegistrar::registerAll(const QList<vlJournalPhoto> &photos)
{
    // All photos are counted before any can finish, so a hook that answers at once cannot bring
    // the count to 0 early. An empty list emits nothing, not even sig_allDone.
    m_pending += int(photos.size());
    for (const vlJournalPhoto &photo : photos) {
        emit sig_registering(photo);
        if (!m_whenOnDisk) {
            send(photo);
            continue;
        }
        m_whenOnDisk(this, [this, photo](bool onDisk) {
            if (onDisk) {
                send(photo);
                return;
            }
            emit sig_held(photo);
            oneDone();
        });
    }
}

void vlResumeRegistrar::send(const vlJournalPhoto &photo)
{
    const QUrl url = vlSiteProtocol::newPhotoUrl(m_baseUrl, photo.path, photo.photoName, photo.width,
                                                 photo.height, photo.bytes, photo.pathAlbumId, photo.userId);
    QNetworkReply *reply = vlSiteProtocol::get(m_network, url);
    connect(reply, &QNetworkReply::finished, this, [this, reply, photo] { onReply(reply, photo); });
}

void vlResumeRegistrar::oneDone()
{
    if (--m_pending == 0)
        emit sig_allDone();
}

void vlResumeRegistrar::onReply(QNetworkReply *reply, const vlJournalPhoto &photo)
{
    reply->deleteLater();
    const QNetworkReply::NetworkError error = reply->error();
    const std::optional<qint64> id = vlSiteReply::registeredPhotoId(vlSiteReply::replyText(reply));
    // answered is true with no network error (no id in the text, or an id below 0) and for
    // content, protocol and server errors. Connection and proxy errors, which Qt numbers below
    // ContentAccessDenied, leave it false.
    if (id && *id >= 0 && error == QNetworkReply::NoError)
        emit sig_registered(photo, *id);
    else
        // Errors below 100 are the connection's: the request may have arrived.
        emit sig_failed(photo,
                        !(error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied));
    oneDone();
}
