#pragma once

#include "upload/vlAlbumCheck.h"
#include "upload/vlUploadJournal.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

class QNetworkAccessManager;
class vlFileList;
class vlResumeRegistrar;
class vlSession;
class vlUploadLog;
struct vlUploadTarget;

// Takes up at start what the last program left unfinished, whether it was
// killed, crashed or closed in the middle of a run, without sending anything
// twice and without guessing:
// - registered photos get their missing upload log records and their album
//   is recounted;
// - stored photos are registered with the path and values the journal kept;
// - a photo whose transfer was on its way is looked up on the storage
//   service (its file information): there with the size sent, it counts as
//   stored; otherwise it goes back into the list with its path;
// - registrations whose answer never came are decided from the album's
//   recount (vlAlbumCheck): taken, sent again, or kept aside when the count
//   cannot tell;
// - the photos that were not stored go back into the list with their paths.
// One sentence tells the user what was finished and what waits.
class vlRunResume : public QObject
{
    Q_OBJECT
public:
    vlRunResume(vlUploadJournal *journal, vlSession *session, vlFileList *list, vlUploadLog *log,
                vlAlbumCheck *check, QNetworkAccessManager *network, QObject *parent = nullptr);
    ~vlRunResume() override;

    // How long the storage account is waited for before photos whose
    // transfer was on its way go back into the list unchecked.
    static constexpr int AccountWaitMs = 20000;

    void start();
    // Something is still being looked up or registered: no run may start.
    bool isBusy() const { return m_busy; }

signals:
    // What was finished and what waits, once everything is decided.
    void sig_tell(const QString &sentence);
    void sig_finished();

private:
    void probeTransfers();
    void onProbed(const vlJournalPhoto &photo, int status, qint64 size);
    void onDecided(const QString &albumId, vlAlbumCheck::Verdict verdict);
    // Registers, tells and ends once nothing is looked up any more.
    void proceed();
    // Photos kept aside ("check the album") come back marked: Upload asks
    // before sending them. `fromRuns`: those an open run brought back.
    void markKeptAside(const QList<vlJournalPhoto> &fromRuns);
    void putBack(const vlJournalPhoto &photo, bool withPath);
    void logRegistered(const vlJournalPhoto &photo, qint64 photoId);
    void onRegistered(const vlJournalPhoto &photo, qint64 photoId);
    void onRegistrationFailed(const vlJournalPhoto &photo, bool answered);
    void finish();
    QString baseUrl() const;

    vlUploadJournal *m_journal;
    vlSession *m_session;
    vlFileList *m_list;
    vlUploadLog *m_log;
    vlAlbumCheck *m_check;
    QNetworkAccessManager *m_network;
    std::shared_ptr<vlUploadTarget> m_target;

    QList<vlJournalPhoto> m_toRegister;
    QList<vlJournalPhoto> m_toProbe;
    QHash<QString, QList<vlJournalPhoto>> m_undecided; // by album
    QSet<qint64> m_runs;
    QSet<QString> m_registeredAlbums;
    int m_probing = 0;
    QTimer m_accountWait;
    vlResumeRegistrar *m_registrar = nullptr;
    int m_finished = 0;
    int m_waiting = 0;
    int m_aside = 0;
    int m_byCount = 0; // decided by the album's count alone
    int m_askAgain = 0; // the recount failed: decided at the next start
    bool m_logged = false;
    bool m_busy = false;
    bool m_told = false;
};
