#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class vlFileList;
class vlSession;
class vlUploadJob;
class vlUploadLog;

// Each photo's outcome in the upload log, once per run, under the member and
// album of its run, and the albums registered photos went into, which the
// site is asked to recount.
class vlRunLedger
{
public:
    vlRunLedger(vlSession *session, vlUploadLog *log);

    // A run begins: its member, and its album's id and name.
    void beginRun(const QString &user, const QString &albumId, const QString &albumName);
    const QString &runAlbumId() const { return m_runAlbumId; }

    // Logs the job's outcome unless it is logged already; a registered photo
    // counts in the album its path was issued for.
    void logOutcome(vlUploadJob *job, bool ok);
    // The album's name; also of albums no longer in the session's list.
    QString albumName(const QString &albumId) const;
    void recountLater(const QString &albumId) { m_albumsToRecount.insert(albumId); }
    // Asks the site to recount every album photos went into since the last time.
    void recountAlbums();
    // Registrations that outlived their run and were taken: logged, their
    // photos leave the list and the albums are recounted.
    void settleLate(vlFileList *list);

private:
    vlSession *m_session;
    vlUploadLog *m_log;
    QString m_runUser;
    QString m_runAlbumId;
    QHash<QString, QString> m_albumNames;
    QSet<QString> m_albumsToRecount;
};
