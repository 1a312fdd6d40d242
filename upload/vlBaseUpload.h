#pragma once

#include <QObject>
#include <QString>

// A transfer of one photo file to the storage service on behalf of one photo.
// The photo starts it, follows its progress and learns the outcome by signals.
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

    bool isCancelled() const { return cancelled; }
    QString sourceFile() const { return sourcePath; }

signals:
    void sig_dataTransfer(qint64 sent, qint64 total);
    void sig_done(bool accepted);

protected:
    QString bucket;
    QString operatorName;
    QString password;
    QString storagePath;
    QString sourcePath;
    bool cancelled = false;
};
