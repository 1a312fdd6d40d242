#pragma once

#include "upload/vlBandwidthLimit.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <functional>

class QNetworkAccessManager;

// Client of the storage service's REST interface: sends one file as the body of a
// signed HTTP POST to the bucket path the site chose for a photo, reports the
// progress, and reports exactly once whether the service accepted the file.
// Destroying the client abandons a request in flight without any further signal.
class UpYun : public QObject
{
    Q_OBJECT
public:
    // `network` is shared (it keeps connections to the service alive between
    // photos); when null the client makes its own.
    UpYun(const QString &bucket, const QString &operatorName, const QString &password,
          QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);
    ~UpYun() override;

    void setContentMd5(const QString &md5);
    // The limit the file's bytes are sent within, shared with the other
    // transfers; none: as fast as the link goes.
    void setBandwidthLimit(vlBandwidthLimit *limit) { m_limit = limit; }
    // Sends the request; the outcome arrives through sig_done. Always true.
    bool upload(const QString &storagePath, const QByteArray &data, bool makeFolders);
    // Asks the service about the file at the path (a signed HEAD): the answer
    // arrives through sig_fileInfo.
    void fileInfo(const QString &storagePath);

    // The request's "Date" text for a moment: UTC, English names, e.g.
    // "Tue, 1 May 2012 08:04:09 GMT".
    // The HTTP status of the answer; 0 before it, or when none came.
    int httpStatus() const { return m_httpStatus; }
    // The answer's reason phrase and the beginning of its body, when the
    // service did not take the file.
    QString httpReason() const { return m_httpReason; }
    QByteArray errorBody() const { return m_errorBody; }

    static QString gmtDate(const QDateTime &moment);
    static QString md5Hex(const QByteArray &bytes);
    static QString md5Hex(const QString &latin1Text);

    // A transfer that makes no progress for this long fails (default 60 s).
    static void setTransferTimeout(int milliseconds);
    static int transferTimeout();
    // For tests: the clock the "Date" header is taken from.
    static void setClock(std::function<QDateTime()> clock);

signals:
    void sig_uploadProgress(qint64 sent, qint64 total);
    void sig_done(bool accepted);
    // The file-information answer: the HTTP status (200 when the file is
    // there, 404 when not; 0 when no answer came) and the stored size the
    // service reports in "x-upyun-file-size" (-1 when it gave none).
    void sig_fileInfo(int status, qint64 size);

public slots:
    void slot_uploadProgress(qint64 sent, qint64 total);
    void slot_replay();
    void slot_error(QNetworkReply::NetworkError code);

private:
    void finish(bool accepted);
    QNetworkRequest requestFor(const QString &storagePath) const;
    // Adds "Date" and "Authorization", signed for the method and a body of
    // that size, after the headers already set.
    void sign(QNetworkRequest &request, const QByteArray &method, const QString &storagePath,
              qint64 bodySize) const;

    QString m_bucket;
    QString m_operatorName;
    QString m_passwordDigest;
    QString m_contentMd5;
    QString m_apiBase; // scheme "://" host[:port] of the storage service
    QNetworkAccessManager *m_network;
    QPointer<vlBandwidthLimit> m_limit;
    QPointer<QNetworkReply> m_reply;
    bool m_done = false;
    int m_httpStatus = 0;
    QString m_httpReason;
    QByteArray m_errorBody;
};
