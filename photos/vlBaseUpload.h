#pragma once

#include "photos/vlFailureCause.h"

#include <QObject>
#include <QString>

// A transfer of one photo file to the storage service on behalf of one photo.
// The photo starts it, follows its progress and learns the outcome by signals.
// The photo knows only this interface; the upload layer makes the real one
// (vlHttpUpload) through the run's upload target.
class vlBaseUpload : public QObject
{
    Q_OBJECT
public:
    vlBaseUpload(const QString &bucket, const QString &operatorName, const QString &password,
                 const QString &storagePath, QObject *parent = nullptr);

    // Marks the transfer cancelled; the owner releases the transport right after,
    // which abandons the request without any further signal.
    virtual void cancel() = 0;
    // Starts sending the file. False when the transfer did not start: a missing
    // file (no signal) or an unreadable one (sig_done(false) first).
    virtual bool upload(const QString &filePath) = 0;

    bool isCancelled() const { return m_cancelled; }
    QString sourceFile() const { return m_sourcePath; }
    // Why the transfer failed, once it reported sig_done(false).
    virtual vlFailureCause failureCause() const { return vlFailureCause::StorageRefused; }
    // The MD5 (hex) of the bytes sent, which the storage service checked.
    QString contentMd5() const { return m_contentMd5; }

signals:
    void sig_dataTransfer(qint64 sent, qint64 total);
    void sig_done(bool accepted);

protected:
    QString m_bucket;
    QString m_operatorName;
    QString m_password;
    QString m_storagePath;
    QString m_sourcePath;
    QString m_contentMd5;
    bool m_cancelled = false;
};
