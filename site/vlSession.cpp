#include "site/vlSession.h"

#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"
#include "app/vlServerSettings.h"
#include "site/vlCertificateAlarm.h"
#include "site/vlLogin.h"
#include "site/vlNewAlbums.h"
#include "site/vlProxyPassword.h"
#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"
#include "widgets/vlMessageBox.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
// The saved e-mail and password were read into buffers of 100 characters.
constexpr int savedValueCapacity = 100;
} // namespace

vlSession::vlSession(QNetworkAccessManager *network, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_dialogParent(dialogParent)
{
    // Every request on this manager (the session's, the upload run's and the
    // storage transfers') is watched for refused secure connections.
    (new vlCertificateAlarm(dialogParent, this))->watch(network);
    vlProxyPassword::watch(network, dialogParent);
}

bool vlSession::hasCurrentAlbum() const
{
    return m_currentAlbum >= 0 && m_currentAlbum < m_albums.size() && m_currentAlbumId != QLatin1String("/");
}

AlbumInfo *vlSession::currentAlbumInfo()
{
    return hasCurrentAlbum() ? &m_albums[m_currentAlbum] : nullptr;
}

QString vlSession::currentAlbumIdText() const
{
    return hasCurrentAlbum() ? QString::number(m_albums.at(m_currentAlbum).id) : QString();
}

QString vlSession::currentAlbumDateStr() const
{
    return hasCurrentAlbum() ? m_albums.at(m_currentAlbum).dateStr : QString();
}

QString vlSession::currentAlbumName() const
{
    return hasCurrentAlbum() ? m_albums.at(m_currentAlbum).name : QString();
}

AlbumInfo *vlSession::albumById(const QString &albumId)
{
    for (AlbumInfo &album : m_albums) {
        if (!albumId.isEmpty() && QString::number(album.id) == albumId)
            return &album;
    }
    return nullptr;
}

QString vlSession::albumEntryText(const AlbumInfo &album)
{
    return album.name + QLatin1Char('(') + QString::number(album.count) + tr("P") + QLatin1Char(')');
}

void vlSession::loadSettings()
{
    vlIniParser ini(vlIniParser::systemIniPath());
    const QString section = QStringLiteral("user.info");
    if (!ini.readBool(section, QStringLiteral("autologin"), true))
        return;
    ini.readString(section, QStringLiteral("username"), m_userName, savedValueCapacity);
    // The stored form of a password is longer than the password, so it is read
    // whole and the cut applies to the password it opens to.
    const QString stored = ini.readString(section, QStringLiteral("password"));
    m_password = vlProtectedPassword::reveal(stored).left(savedValueCapacity - 1);
    if (m_userName.isEmpty() || m_password.isEmpty())
        return;
    // Over a site reached without encryption the saved password would cross
    // the network readable at every start, unseen: the first time for such a
    // host the member is asked, and the answer is kept (no means no
    // automatic login until the next sign-in in the dialog, which says so too).
    const QString host = vlServerSettings::siteHost();
    if (!vlServerSettings::siteAddress().isSecure()
        && ini.readString(section, QStringLiteral("plainSiteAgreed")) != host) {
        const QString text = tr("%1 is reached without encryption: your e-mail and password would cross the "
                                "network readable by anyone on the way. Sign in automatically anyway?")
                                 .arg(vlServerSettings::siteDomain());
        if (vlMessageBox::ask(m_dialogParent, text) != vlMessageBox::Answer::OK) {
            ini.writeBool(section, QStringLiteral("autologin"), false);
            return;
        }
        ini.writeString(section, QStringLiteral("plainSiteAgreed"), host);
    }
    startAutoLogin();
}

QNetworkReply *vlSession::send(const QUrl &url, QPointer<QNetworkReply> &slot)
{
    if (slot) {
        // Replaced by a newer request of the same kind: its answer no longer counts.
        QNetworkReply *old = slot;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    QNetworkReply *reply = vlSiteProtocol::get(m_network, url);
    slot = reply;
    return reply;
}

bool vlSession::takeIfCurrent(QNetworkReply *reply, QPointer<QNetworkReply> &slot)
{
    if (slot != reply)
        return false;
    slot = nullptr;
    return true;
}

void vlSession::startAutoLogin()
{
    QNetworkReply *reply
        = send(vlSiteProtocol::loginUrl(vlSiteProtocol::siteBaseUrl(), m_userName, m_password), m_loginReply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleLoginReply(reply); });
}

void vlSession::handleLoginReply(QNetworkReply *reply)
{
    reply->deleteLater();
    if (!takeIfCurrent(reply, m_loginReply))
        return;
    const std::optional<qint32> id = vlSiteReply::markedValue(vlSiteReply::replyText(reply));
    // 0 (also text that is not a number) and -1 are the site's refusals; no member
    // has a negative id either.
    if (!id || *id <= 0)
        return;
    m_userId = *id;
    m_host = vlSiteProtocol::siteHost();
    m_baseUrl = vlSiteProtocol::siteBaseUrl();
    m_loggedIn = true;
    emit sig_loginStateChanged(true);
    requestAlbumList();
    ensureUploadInfo();
}

void vlSession::requestAlbumList()
{
    const QString base = m_baseUrl.isEmpty() ? vlSiteProtocol::siteBaseUrl() : m_baseUrl;
    QNetworkReply *reply = send(vlSiteProtocol::albumListUrl(base, m_userId), m_albumsReply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleAlbumsReply(reply); });
}

void vlSession::handleAlbumsReply(QNetworkReply *reply)
{
    reply->deleteLater();
    if (!takeIfCurrent(reply, m_albumsReply) || !m_loggedIn)
        return;
    const std::optional<AlbumList> albums = vlSiteReply::albumList(vlSiteReply::replyText(reply));
    if (!albums)
        return;
    m_albums = *albums;
    announceAlbums();
}

void vlSession::announceAlbums()
{
    QStringList entries;
    for (const AlbumInfo &album : std::as_const(m_albums))
        entries.append(albumEntryText(album));
    emit sig_albumsChanged(entries);
    chooseAlbum(m_albums.isEmpty() ? -1 : 0);
}

void vlSession::chooseAlbum(int index)
{
    m_currentAlbum = index;
    m_currentAlbumId = (index >= 0 && index < m_albums.size()) ? QString::number(m_albums.at(index).id)
                                                               : QStringLiteral("/");
}

void vlSession::requestUploadInfo()
{
    QNetworkReply *reply
        = send(vlSiteProtocol::storageAccountUrl(vlSiteProtocol::siteBaseUrl()), m_uploadInfoReply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleUploadInfoReply(reply); });
}

void vlSession::ensureUploadInfo()
{
    if (!m_uploadInfo.isUsable() && !m_uploadInfoReply)
        requestUploadInfo();
}

void vlSession::handleUploadInfoReply(QNetworkReply *reply)
{
    reply->deleteLater();
    if (!takeIfCurrent(reply, m_uploadInfoReply))
        return;
    if (const std::optional<StorageAccount> account
        = vlSiteReply::storageAccount(vlSiteReply::replyText(reply))) {
        m_uploadInfo = *account;
        emit sig_uploadInfoChanged();
    }
}

void vlSession::requestAlbumCountUpdate()
{
    requestAlbumCountUpdate(currentAlbumIdText());
}

void vlSession::requestAlbumCountUpdate(const QString &albumId)
{
    const QString base = m_baseUrl.isEmpty() ? vlSiteProtocol::siteBaseUrl() : m_baseUrl;
    QNetworkReply *reply
        = send(vlSiteProtocol::updateAlbumNumUrl(base, albumId), m_albumCountReplies[albumId]);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, albumId] { handleAlbumCountReply(reply, albumId); });
}

void vlSession::handleAlbumCountReply(QNetworkReply *reply, const QString &albumId)
{
    reply->deleteLater();
    if (!takeIfCurrent(reply, m_albumCountReplies[albumId]))
        return;
    m_albumCountReplies.remove(albumId);
    const std::optional<qint64> value = vlSiteReply::markedValue64(vlSiteReply::replyText(reply));
    if (value && reply->error() == QNetworkReply::NoError)
        emit sig_albumRecounted(albumId, *value);
    else
        emit sig_albumRecountFailed(albumId);
    if (!value || *value == 0)
        return;
    // The entry of the album the update was sent for, even if another is chosen now.
    if (const AlbumInfo *album = albumById(albumId))
        emit sig_albumEntryChanged(int(album - m_albums.constData()), albumEntryText(*album));
}

void vlSession::loginOrLogout()
{
    if (m_loggedIn) {
        m_loggedIn = false;
        // A late reply of the old session must not refill the chooser.
        abandonMemberReplies();
        emit sig_loginStateChanged(false);
        m_albums.clear();
        m_userId = -1;
        m_userName.clear();
        chooseAlbum(-1);
        return;
    }

    vlLogin dialog(m_dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An automatic login still under way belongs to whoever was saved before.
    abandonMemberReplies();
    m_loggedIn = true;
    m_userId = dialog.userId();
    m_userName = dialog.email();
    m_password = dialog.password();
    m_host = dialog.host();
    m_baseUrl = vlSiteProtocol::baseUrlForHost(m_host);
    m_albums = dialog.albums();
    announceAlbums();
    emit sig_loginStateChanged(true);
    ensureUploadInfo();
}

void vlSession::abandonMemberReplies()
{
    for (QPointer<QNetworkReply> *slot : {&m_loginReply, &m_albumsReply}) {
        if (QNetworkReply *old = *slot) {
            old->disconnect(this);
            old->abort();
            old->deleteLater();
            *slot = nullptr;
        }
    }
}

void vlSession::createAlbum()
{
    if (!m_loggedIn) {
        vlMessageBox::tell(m_dialogParent, tr("Please login!"));
        return;
    }
    vlNewAlbums dialog(m_baseUrl, m_userId, m_dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    AlbumInfo album = dialog.album();
    album.count = 0;
    m_albums.append(album);
    // A new album's entry is its name alone until the site recounts it.
    emit sig_albumAdded(album.name);
    chooseAlbum(int(m_albums.size()) - 1);
}
