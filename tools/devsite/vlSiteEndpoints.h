#pragma once

#include "tools/devsite/vlHttpResponse.h"

#include <QString>
#include <QStringList>

class QTextCodec;
class vlDevDatabase;
class vlQueryString;
class vlStorageService;

// The site's interface for the desktop client under "/uploadClient/": eight
// endpoints answering in the site's text forms (value markers, lists of
// records, field separators), encoded in the site's code page.
class vlSiteEndpoints
{
public:
    static constexpr int maxAlbumNameLength = 50;

    // Refusals of newPhoto.jsp, as negative values.
    enum PhotoRefusal : qint64 {
        BadParameters = -1,
        UnknownMember = -2,
        UnknownAlbum = -3, // or not the member's
        PathNotIssued = -4,
        FileNotStored = -5,
        PathInOtherAlbum = -6, // handed out for another album, or for none
        StoreFailed = -7,
        AlreadyRegistered = -8, // a second registration of the same path
    };

    vlSiteEndpoints(vlDevDatabase &db, vlStorageService &storage, QTextCodec *codec, const QString &bucket,
                    const QString &operatorName, const QString &operatorPassword);

    static QStringList endpointNames();
    vlHttpResponse handle(const QString &endpoint, const vlQueryString &query);

    // A reply in the site's code page.
    vlHttpResponse reply(const QString &text) const;
    // The reply of an endpoint that answers with value v (for fault injection).
    vlHttpResponse valueReply(const QString &endpoint, qint64 v) const;

    static QString marked(const QString &value);

private:
    QString login(const vlQueryString &q) const;
    QString albumList(const vlQueryString &q) const;
    QString storageAccount() const;
    QString photoPath(const vlQueryString &q);
    // *outcome: how the registration ended, for the request log.
    QString newPhoto(const vlQueryString &q, QString *outcome);
    QString updateAlbumNum(const vlQueryString &q);
    QString albumTags() const;
    QString createAlbum(const vlQueryString &q);

    vlDevDatabase &m_db;
    vlStorageService &m_storage;
    QTextCodec *m_codec;
    QString m_bucket;
    QString m_operator;
    QString m_operatorPassword;
};
