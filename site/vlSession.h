#pragma once

#include "site/AlbumInfo.h"
#include "site/StorageAccount.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// The member's session with the site, kept by the main window: automatic login
// from the saved settings, login and logout through the login dialog, the album
// list (announced as the entries an album chooser shows), the chosen album,
// album creation, the storage account and the album count update after a run.
//
// Every reply is read from its own body; a reply that a newer request of the same
// kind has replaced is aborted and ignored.
class vlSession : public QObject
{
    Q_OBJECT
public:
    vlSession(QNetworkAccessManager *network, QWidget *dialogParent, QObject *parent = nullptr);

    bool isLoggedIn() const { return m_loggedIn; }
    qint32 userId() const { return m_userId; }
    QString userName() const { return m_userName; }
    QString host() const { return m_host; }
    QString baseUrl() const { return m_baseUrl; }
    const AlbumList &albums() const { return m_albums; }
    const StorageAccount &uploadInfo() const { return m_uploadInfo; }
    int currentAlbum() const { return m_currentAlbum; }
    // The chosen album's id in decimal, "/" when none.
    QString currentAlbumId() const { return m_currentAlbumId; }
    bool hasCurrentAlbum() const;
    // The chosen album, or null.
    AlbumInfo *currentAlbumInfo();
    // Each empty when no album is chosen.
    QString currentAlbumIdText() const;
    QString currentAlbumDateStr() const;
    QString currentAlbumName() const;
    // The album of that id in the album list, or null.
    AlbumInfo *albumById(const QString &albumId);
    // The chooser's entry of an album: "Name(12P)".
    static QString albumEntryText(const AlbumInfo &album);

    // Reads the saved settings and starts the automatic login when an e-mail and a
    // password were saved with automatic login on.
    void loadSettings();
    void requestUploadInfo();
    // Asks for the storage account unless it is known or already asked for: a
    // failed request at start-up must not leave every transfer unsigned.
    void ensureUploadInfo();
    bool isRequestingUploadInfo() const { return !m_uploadInfoReply.isNull(); }
    void requestAlbumList();
    // Asks the site to recount the chosen album, or the album of that id; a
    // non-zero answer announces the album's entry anew.
    void requestAlbumCountUpdate();
    void requestAlbumCountUpdate(const QString &albumId);

    // Logs out when logged in; otherwise runs the login dialog.
    void loginOrLogout();
    // "Please login!" when logged out; otherwise runs the create-album dialog.
    void createAlbum();
    void chooseAlbum(int index);

signals:
    void sig_loginStateChanged(bool loggedIn);
    void sig_uploadInfoChanged();
    // The album list was replaced (site list or login); the first album, if
    // any, is chosen.
    void sig_albumsChanged(const QStringList &entries);
    // A created album joins the end of the list and is chosen.
    void sig_albumAdded(const QString &entry);
    // The entry of the album at that index in the list changed.
    void sig_albumEntryChanged(int index, const QString &entry);
    // The site answered a recount of the album with this count (0 included,
    // which the site also answers when it failed).
    void sig_albumRecounted(const QString &albumId, qint64 count);
    // A recount got no usable answer.
    void sig_albumRecountFailed(const QString &albumId);

private:
    void startAutoLogin();
    void handleLoginReply(QNetworkReply *reply);
    void handleAlbumsReply(QNetworkReply *reply);
    void handleUploadInfoReply(QNetworkReply *reply);
    void handleAlbumCountReply(QNetworkReply *reply, const QString &albumId);
    // Drops the pending login and album-list replies: a late answer of an
    // earlier sign-in must not set its member or albums.
    void abandonMemberReplies();
    QNetworkReply *send(const QUrl &url, QPointer<QNetworkReply> &slot);
    // Empties the slot when it still holds this reply; false for a reply that a
    // newer request of the same kind replaced.
    static bool takeIfCurrent(QNetworkReply *reply, QPointer<QNetworkReply> &slot);
    void announceAlbums();

    QNetworkAccessManager *m_network;
    QPointer<QWidget> m_dialogParent;

    bool m_loggedIn = false;
    qint32 m_userId = -1;
    QString m_userName;
    QString m_password;
    QString m_host;
    QString m_baseUrl;
    AlbumList m_albums;
    int m_currentAlbum = -1;
    QString m_currentAlbumId = QStringLiteral("/");
    StorageAccount m_uploadInfo;

    QPointer<QNetworkReply> m_loginReply;
    QPointer<QNetworkReply> m_albumsReply;
    QPointer<QNetworkReply> m_uploadInfoReply;
    // One pending recount per album.
    QHash<QString, QPointer<QNetworkReply>> m_albumCountReplies;
};
