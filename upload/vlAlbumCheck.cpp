/*
 * Keeps one pending recount per album and turns its answer into a verdict. check() records the
 * question and asks the session; onRecounted and onFailed handle the session's signals and ignore
 * albums not in m_pending. A "none taken" that came too soon is held back and the album recounted
 * later; otherwise the question is removed and sig_decided emitted.
 */
#include "upload/vlAlbumCheck.h"

#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "upload/vlUploadJournal.h"

#include <QTimer>

vlAlbumCheck::vlAlbumCheck(vlUploadJournal *journal, vlSession *session, QObject *parent)
    : QObject(parent)
    , m_journal(journal)
    , m_session(session)
{
    connect(m_session, &vlSession::sig_albumRecounted, this, &vlAlbumCheck::onRecounted);
    connect(m_session, &vlSession::sig_albumRecountFailed, this, &vlAlbumCheck::onFailed);
}

namespace {
int g_lateAnswerMs = 0;
} // namespace

int vlAlbumCheck::lateAnswerMs()
{
    // Zero or less, set through setLateAnswerMs, means the default: the site request time-out plus
    // the 30 s margin.
    return g_lateAnswerMs > 0 ? g_lateAnswerMs : vlSiteProtocol::requestTimeout() + LateAnswerMarginMs;
}

void vlAlbumCheck::setLateAnswerMs(int ms)
{
    g_lateAnswerMs = ms;
}

void vlAlbumCheck::check(const QString &albumId, int unanswered, qint64 firstSeq, const QDateTime &youngest)
{
    // A second check while one is pending is dropped, so the first question's counts stay.
    if (m_pending.contains(albumId))
        return;
    m_pending.insert(albumId, Question {unanswered, firstSeq, youngest, QDateTime::currentDateTimeUtc()});
    m_session->requestAlbumCountUpdate(albumId);
}

vlAlbumCheck::Verdict vlAlbumCheck::judge(const QString &albumId, int unanswered, qint64 firstSeq,
                                          qint64 count) const
{
    const std::optional<vlUploadJournal::Baseline> baseline = m_journal->latestBaseline(albumId);
    // Without a count from before the registrations in question nothing can be told.
    if (!baseline || firstSeq <= baseline->afterSeq)
        return Verdict::CannotTell;
    // E.g. baseline 100 with 3 registered since gives 103 expected: a recount of 103 is NoneTaken,
    // 105 with 2 unanswered and nothing aside is AllTaken, and 104 cannot tell.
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
    const Verdict verdict = judge(albumId, q.unanswered, q.firstSeq, count);
    // Asked while the site could still finish the youngest one: asked again
    // once it cannot.
    const qint64 age = q.youngest.isValid() ? q.youngest.msecsTo(q.asked) : lateAnswerMs();
    if (verdict == Verdict::NoneTaken && age < lateAnswerMs()) {
        // One millisecond past the wait, so the next answer's age is beyond it; the entry stays
        // pending, and the lambda checks it is still there since a failure may have removed it.
        QTimer::singleShot(int(lateAnswerMs() - age) + 1, this, [this, albumId] {
            if (!m_pending.contains(albumId))
                return;
            m_pending[albumId].asked = QDateTime::currentDateTimeUtc();
            m_session->requestAlbumCountUpdate(albumId);
        });
        return;
    }
    m_pending.erase(it);
    emit sig_decided(albumId, verdict);
}

void vlAlbumCheck::onFailed(const QString &albumId)
{
    if (m_pending.remove(albumId) > 0)
        emit sig_decided(albumId, Verdict::NoAnswer);
}
