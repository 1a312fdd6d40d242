#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

class vlSession;
class vlUploadJournal;

// Decides whether the site took registrations whose answers never came, from
// the album's recount instead of a guess: the journal holds the album's count
// taken when a run began, while nothing was being registered into it, and
// every registration answered since; whatever the recount shows beyond that
// the site took of the unanswered ones. Only "none" and "all" tell which
// photos those are; anything else, or an album changed from elsewhere,
// cannot tell.
class vlAlbumCheck : public QObject
{
    Q_OBJECT
public:
    enum class Verdict {
        NoneTaken, // register them again
        AllTaken, // they are in the album
        CannotTell, // keep them aside: sending them again may put them in twice
        NoAnswer, // the recount failed: ask again later
    };
    Q_ENUM(Verdict)

    vlAlbumCheck(vlUploadJournal *journal, vlSession *session, QObject *parent = nullptr);
    void setJournal(vlUploadJournal *journal) { m_journal = journal; }

    // A site may finish a registration its client gave up on until its own
    // time-out has passed: "none taken" is not believed for a registration
    // younger than the request time-out plus this margin (by the wall-clock
    // stamp of its Registering step); the album is recounted again after.
    static constexpr int LateAnswerMarginMs = 30000;
    // The whole wait: the site request time-out plus the margin, 90 s.
    static int lateAnswerMs();
    // For tests, which cannot wait that long: the whole wait (0: the default).
    static void setLateAnswerMs(int ms);

    // Asks the site to recount the album. `unanswered` registrations are in
    // question, the first of them recorded at step `firstSeq` of the journal,
    // the youngest at `youngest` (UTC).
    void check(const QString &albumId, int unanswered, qint64 firstSeq, const QDateTime &youngest);
    bool isChecking(const QString &albumId) const { return m_pending.contains(albumId); }

    // The verdict for a recount, without asking (the arithmetic above).
    Verdict judge(const QString &albumId, int unanswered, qint64 firstSeq, qint64 count) const;

signals:
    void sig_decided(const QString &albumId, vlAlbumCheck::Verdict verdict);

private:
    struct Question
    {
        int unanswered = 0;
        qint64 firstSeq = 0;
        QDateTime youngest;
        QDateTime asked; // when the count was last asked for
    };
    void onRecounted(const QString &albumId, qint64 count);
    void onFailed(const QString &albumId);

    vlUploadJournal *m_journal;
    vlSession *m_session;
    QHash<QString, Question> m_pending;
};
