#pragma once

#include "upload/vlFailureCause.h"
#include "upload/vlStorageRefusal.h"

#include <QObject>
#include <QString>

// A transfer of one photo file to the storage service on behalf of one photo.
// The photo's upload job starts it, follows its progress and learns the
// outcome by signals. The file is read first (load), so that what will be sent
// is known and recorded before anything leaves; then it is sent.
class vlBaseUpload : public QObject
{
    Q_OBJECT
public:
    vlBaseUpload(const QString &bucket, const QString &operatorName, const QString &password,
                 const QString &storagePath, QObject *parent = nullptr);

    // Marks the transfer cancelled; the owner releases the transport right after,
    // which abandons the request without any further signal.
    virtual void cancel() = 0;
    // Reads the whole file and its MD5 (taken as `knownMd5` when the caller
    // has it already). False when it is missing or cannot be read
    // (failureCause() then says so); nothing is signalled.
    virtual bool load(const QString &filePath, const QString &knownMd5 = QString()) = 0;
    // Sends what load() read; the outcome arrives through sig_done.
    virtual void send() = 0;
    // Both steps at once. False when the transfer did not start: a missing
    // file (no signal) or an unreadable one (sig_done(false) first).
    virtual bool upload(const QString &filePath);

    bool isCancelled() const { return m_cancelled; }
    QString sourceFile() const { return m_sourcePath; }
    // Why the transfer failed, once it reported sig_done(false) or load() failed.
    virtual vlFailureCause failureCause() const { return vlFailureCause::StorageRefused; }
    // What the storage service said when it did not take the file.
    virtual vlStorageRefusal refusal() const { return vlStorageRefusal(0, QByteArray()); }
    // The MD5 (hex) of the bytes read, which the storage service checks.
    QString contentMd5() const { return m_contentMd5; }
    // How many bytes were read.
    qint64 size() const { return m_size; }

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
    qint64 m_size = 0;
    bool m_cancelled = false;
    bool m_missing = false;
    bool m_unreadable = false;
};
