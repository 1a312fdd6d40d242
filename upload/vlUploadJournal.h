#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class vlJournalCheckpointer;

// One photo of an upload run as the journal last saw it.
struct vlJournalPhoto
{
    enum class Step { Queued, PathIssued, Stored, Registering, Registered, Failed };

    qint64 run = 0;
    QString source; // the file the photo was first added from
    Step step = Step::Queued;
    // The run's album and member.
    QString albumId;
    QString albumDateStr;
    QString albumName;
    QString user;
    qint32 userId = -1;
    // The storage path and the album it was issued for.
    QString path;
    QString pathAlbumId;
    // What was stored, as the registration reports it.
    QString md5;
    QString contentHash; // of the photo's file before any re-encoding
    QString photoName;
    int width = 0;
    int height = 0;
    qint64 bytes = 0;
    qint64 photoId = -1;
    QString cause; // why a failed photo failed
    QDate day; // local day of the last step
};

// The upload runs' steps, appended to an SQLite database (write-ahead log)
// under data/: each step is in the file before the call returns, so the next
// step never starts before the one before it is recorded, and a crash of the
// program loses none. The log is folded into the database by a checkpointer
// thread, so the calls here never wait for the disk to sync. A run that was
// not closed was interrupted; the next start reads where its photos stood.
class vlUploadJournal
{
public:
    static QString defaultPath() { return QStringLiteral("data/history.sqlite"); }

    // An empty path gives a journal that records nothing (for measurements).
    explicit vlUploadJournal(const QString &path = defaultPath());
    ~vlUploadJournal();
    vlUploadJournal(const vlUploadJournal &) = delete;
    vlUploadJournal &operator=(const vlUploadJournal &) = delete;

    // False when the database cannot be opened; every call is then a no-op.
    bool isOpen() const { return m_open; }
    // Background checkpoints that caught up with the whole log (for tests).
    int checkpoints() const;

    struct Run
    {
        QString albumId;
        QString albumDateStr;
        QString albumName;
        QString user;
        qint32 userId = -1;
    };
    // A new run with its photos (source paths); each photo that already holds
    // a storage path, issued for `pathAlbums[i]`, starts with it. The run id, 0
    // when not recorded.
    qint64 beginRun(const Run &run, const QStringList &sources, const QStringList &paths = {},
                    const QStringList &pathAlbums = {});
    void notePath(qint64 run, const QString &source, const QString &path, const QString &albumId);
    void noteStored(qint64 run, const QString &source, const QString &md5, const QString &photoName,
                    int width, int height, qint64 bytes, const QString &contentHash = QString());
    void noteRegistering(qint64 run, const QString &source);
    void noteRegistered(qint64 run, const QString &source, qint64 photoId);
    void noteFailed(qint64 run, const QString &source, const QString &cause);
    // A closed run is finished: its photos are no longer brought back.
    void closeRun(qint64 run);
    // Closes every run but those listed.
    void closeRunsExcept(const QList<qint64> &keep);

    // A photo registered on the site, by the content hash of its file: the
    // history that recognises it again under another name or in another folder.
    void noteUploaded(const QString &contentHash, const QString &source, const QString &albumId,
                      const QString &albumName, qint64 photoId);
    struct Previous
    {
        QString albumName;
        QDate day;
        QString source;
    };
    // The latest upload of this content, if any.
    std::optional<Previous> uploadedBefore(const QString &contentHash) const;

    // The photos of the runs not closed, each at its last step, in the order
    // they were added.
    QList<vlJournalPhoto> interrupted() const;
    // Every step of a run's photo, oldest first (for the history and tests).
    QList<vlJournalPhoto::Step> steps(qint64 run, const QString &source) const;

private:
    bool append(qint64 run, const QString &source, vlJournalPhoto::Step step,
                const vlJournalPhoto &values = {});
    // Counts a commit; every so many the log is folded in the background.
    void wrote();

    struct Statements;

    QString m_connection;
    bool m_open = false;
    // Compiled once: a step costs one bound insert, not a parse of its SQL.
    std::unique_ptr<Statements> m_statements;
    std::unique_ptr<vlJournalCheckpointer> m_checkpointer;
    int m_writesSinceCheckpoint = 0;
};
