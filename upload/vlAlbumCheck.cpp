#include "upload/vlAlbumCheck.h"

#include "site/vlSession.h"
#include "upload/vlUploadJournal.h"

vlAlbumCheck::vlAlbumCheck(vlUploadJournal *journal, vlSession *session, QObject *parent)
    : QObject(parent)
    , m_journal(journal)
    , m_session(session)
{
    connect(m_session, &vlSession::sig_albumRecounted, this, &vlAlbumCheck::onRecounted);
    connect(m_session, &vlSession::sig_albumRecountFailed, this, &vlAlbumCheck::onFailed);
}

void vlAlbumCheck::check(const QString &albumId, int unanswered, qint64 firstSeq)
{
    if (m_pending.contains(albumId))
        return;
    m_pending.insert(albumId, Question {unanswered, firstSeq});
    m_session->requestAlbumCountUpdate(albumId);
}

vlAlbumCheck::Verdict vlAlbumCheck::judge(const QString &albumId, int unanswered, qint64 firstSeq,
                                          qint64 count) const
{
    const std::optional<vlUploadJournal::Baseline> baseline = m_journal->latestBaseline(albumId);
    // Without a count from before the registrations in question nothing can be told.
    if (!baseline || firstSeq <= baseline->afterSeq)
        return Verdict::CannotTell;
    const qint64 expected = baseline->count
        + m_journal->countSince(vlUploadJournal::Step::Registered, albumId, baseline->afterSeq);
    // Photos kept aside earlier may be in the album or not: only "none of
    // them, and none of these" is certain then.
    const int aside = m_journal->countSince(vlUploadJournal::Step::Aside, albumId, baseline->afterSeq);
    const qint64 taken = count - expected;
    if (taken == 0)
        return Verdict::NoneTaken;
    if (taken == unanswered && aside == 0)
        return Verdict::AllTaken;
    return Verdict::CannotTell;
}

void vlAlbumCheck::onRecounted(const QString &albumId, qint64 count)
{
    const auto it = m_pending.find(albumId);
    if (it == m_pending.end())
        return;
    const Question q = *it;
    m_pending.erase(it);
    emit sig_decided(albumId, judge(albumId, q.unanswered, q.firstSeq, count));
}

void vlAlbumCheck::onFailed(const QString &albumId)
{
    if (m_pending.remove(albumId) > 0)
        emit sig_decided(albumId, Verdict::NoAnswer);
}
