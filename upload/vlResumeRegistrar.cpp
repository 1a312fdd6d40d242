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

QList<qint64> vlResumeRegistrar::busyRuns() const
{
    return m_pending > 0 ? m_runs : QList<qint64>();
}

void vlResumeRegistrar::registerAll(const QList<vlJournalPhoto> &photos)
{
    for (const vlJournalPhoto &photo : photos) {
        emit sig_registering(photo);
        const QUrl url
            = vlSiteProtocol::newPhotoUrl(m_baseUrl, photo.path, photo.photoName, photo.width, photo.height,
                                          photo.bytes, photo.pathAlbumId, photo.userId);
        QNetworkReply *reply = vlSiteProtocol::get(m_network, url);
        ++m_pending;
        if (!m_runs.contains(photo.run))
            m_runs.append(photo.run);
        connect(reply, &QNetworkReply::finished, this, [this, reply, photo] { onReply(reply, photo); });
    }
}

void vlResumeRegistrar::onReply(QNetworkReply *reply, const vlJournalPhoto &photo)
{
    reply->deleteLater();
    const std::optional<qint64> id = reply->error() == QNetworkReply::NoError
        ? vlSiteReply::registeredPhotoId(vlSiteReply::replyText(reply))
        : std::nullopt;
    --m_pending;
    if (id && (*id >= 0 || *id == AlreadyRegistered))
        emit sig_registered(photo, *id);
    else
        emit sig_failed(photo);
    if (m_pending == 0) {
        m_runs.clear();
        emit sig_allDone();
    }
}
