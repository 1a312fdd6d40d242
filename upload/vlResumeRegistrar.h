#pragma once

#include "upload/vlUploadJournal.h"

#include <QList>
#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// Registers the photos an interrupted run had stored but not registered, with
// the storage path and the values the journal kept, so that nothing is sent to
// the storage service again. The site refusing a path as already registered
// means an earlier request did reach it: the photo is there, which counts as
// registered.
class vlResumeRegistrar : public QObject
{
    Q_OBJECT
public:
    // The site answers "already registered" with this value.
    static constexpr qint64 AlreadyRegistered = -8;

    vlResumeRegistrar(QNetworkAccessManager *network, QString baseUrl, QObject *parent = nullptr);

    // Sends one registration per photo; each ends in one of the two signals.
    void registerAll(const QList<vlJournalPhoto> &photos);
    bool isBusy() const { return m_pending > 0; }
    // The runs whose photos are still being registered.
    QList<qint64> busyRuns() const;

signals:
    // Before the request goes out, so that the journal records it first.
    void sig_registering(const vlJournalPhoto &photo);
    void sig_registered(const vlJournalPhoto &photo, qint64 photoId);
    void sig_failed(const vlJournalPhoto &photo);
    void sig_allDone();

private:
    void onReply(QNetworkReply *reply, const vlJournalPhoto &photo);

    QNetworkAccessManager *m_network;
    QString m_baseUrl;
    QList<qint64> m_runs;
    int m_pending = 0;
};
