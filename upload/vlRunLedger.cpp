/*
 * Records each job's outcome in the upload log once and keeps the session's album counts in step
 * with registered photos. It collects the albums to recount until recountAlbums asks the site for
 * them. beginRun must come first, since failures and photos without a path album are logged under
 * its member and album.
 */
#include "upload/vlRunLedger.h"

#include "photos/vlFileList.h"
#include "site/vlSession.h"
#include "upload/vlUploadJob.h"
#include "upload/vlUploadLog.h"

vlRunLedger::vlRunLedger(vlSession *session, vlUploadLog *log)
    : m_session(session)
    , m_log(log)
{
}

void vlRunLedger::beginRun(const QString &user, const QString &albumId, const QString &albumName)
{
    m_runUser = user;
    m_runAlbumId = albumId;
    m_albumNames.insert(albumId, albumName);
}

void vlRunLedger::logOutcome(vlUploadJob *job, bool ok)
{
    if (job->isLogged())
        return;
    // A registered photo is in the album its path was issued for, which is not
    // always the run's (a registration that outlived its run).
    const QString albumId = ok && !job->pathAlbumId().isEmpty() ? job->pathAlbumId() : m_runAlbumId;
    m_log->append(ok, m_runUser, job->photo()->sourcePath(), albumName(albumId));
    job->setLogged(true);
    if (!ok)
        return;
    if (AlbumInfo *album = m_session->albumById(albumId))
        ++album->count;
    m_albumsToRecount.insert(albumId);
}

QString vlRunLedger::albumName(const QString &albumId) const
{
    if (const AlbumInfo *album = m_session->albumById(albumId))
        return album->name;
    return m_albumNames.value(albumId);
}

void vlRunLedger::recountAlbums()
{
    // The set is emptied before the requests go out, so an album added in the meantime waits for
    // the next call.
    const QSet<QString> albums = std::exchange(m_albumsToRecount, {});
    for (const QString &albumId : albums) {
        if (!albumId.isEmpty())
            m_session->requestAlbumCountUpdate(albumId);
    }
}

void vlRunLedger::settleLate(vlFileList *list)
{
    bool settled = false;
    for (const QPointer<vlFileNode> &node : list->allNodes()) {
        auto *job = node ? qobject_cast<vlUploadJob *>(node->job()) : nullptr;
        if (job && job->state() == vlFileNode::Uploaded && !job->isLogged()) {
            logOutcome(job, true);
            settled = true;
        }
    }
    // The list, the recount and the log's save are touched only when a job was settled here.
    if (!settled)
        return;
    list->removeUploaded();
    recountAlbums();
    m_log->save();
}
