#pragma once

#include "upload/vlUploadJournal.h"

#include <QList>
#include <QObject>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Registers the photos an interrupted run had stored but not registered, with
// the storage path and the values the journal kept, so that nothing is sent to
// the storage service again. Only a photo id of 0 or more is success: the site
// promises no answer that would mean "already there", so a refusal is a
// refusal, and a registration without an answer stays undecided.
class vlResumeRegistrar : public QObject
{
    Q_OBJECT
public:
    vlResumeRegistrar(QNetworkAccessManager *network, QString baseUrl, QObject *parent = nullptr);

    // Waits for each registration's step to be on the disk (see
    // vlUploadTarget::whenOnDisk); a registration it refuses does not leave
    // and ends in sig_held.
    void setWhenOnDisk(std::function<void(QObject *, std::function<void(bool)>)> wait)
    {
        m_whenOnDisk = std::move(wait);
    }
    // Sends one registration per photo; each ends in one of the two signals.
    void registerAll(const QList<vlJournalPhoto> &photos);
    bool isBusy() const { return m_pending > 0; }

signals:
    // Before the request goes out, so that the journal records it first.
    void sig_registering(const vlJournalPhoto &photo);
    void sig_registered(const vlJournalPhoto &photo, qint64 photoId);
    // `answered`: the site refused it; otherwise no answer came and the site
    // may have taken it.
    void sig_failed(const vlJournalPhoto &photo, bool answered);
    // Not sent: its step could not be put on the disk.
    void sig_held(const vlJournalPhoto &photo);
    void sig_allDone();

private:
    void send(const vlJournalPhoto &photo);
    void onReply(QNetworkReply *reply, const vlJournalPhoto &photo);
    void oneDone();

    QNetworkAccessManager *m_network;
    QString m_baseUrl;
    std::function<void(QObject *, std::function<void(bool)>)> m_whenOnDisk;
    int m_pending = 0;
};
