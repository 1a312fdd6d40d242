#pragma once

#include "app/vlTlsProblem.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// One FTP connection through libcurl, reused for the listing and every file.
// Used from one worker thread at a time; cancel() may be called from any thread
// and takes effect at once (curl_multi_wakeup), also in the middle of a file.
// The credentials go to curl as options, never into a URL or a message.
// A secure connection is explicit TLS ("AUTH TLS") on the control connection
// before the login and on every data connection, the server checked against
// the given authorities; curl refuses it before the user name leaves.
class vlCurlFtp
{
public:
    enum Result { Ok, Failed, Cancelled, Stalled, SinkFailed };

    // Receives the bytes of a transfer; false stops it (SinkFailed).
    using Sink = std::function<bool(const char *data, qsizetype size)>;
    // Bytes of the current transfer so far; called often, also when nothing moved.
    using Progress = std::function<void(qint64 bytes)>;

    // `caBundle`: the trusted authorities in PEM (vlTrustStore::pemBundle()).
    vlCurlFtp(const QString &host, int port, const QString &user, const QString &password,
              bool secure = false, const QByteArray &caBundle = {});
    ~vlCurlFtp();
    vlCurlFtp(const vlCurlFtp &) = delete;
    vlCurlFtp &operator=(const vlCurlFtp &) = delete;

    // Runs one command on `path` (percent-encoded, relative to the login
    // folder; a folder ends in "/"). `command` replaces the folder listing
    // command (e.g. "MLSD"); null lists with LIST, or fetches a file.
    Result fetch(const QByteArray &path, const char *command, const Sink &sink,
                 const Progress &progress = {});

    void cancel();
    bool isCancelled() const { return m_cancel.load(); }

    // The last failure in words (curl's message and the server's reply code).
    QString lastError() const { return m_error; }
    long lastReplyCode() const { return m_replyCode; }
    // Why the last command's secure connection was refused; none when it was
    // not refused for that.
    std::optional<vlTlsProblem::Kind> tlsProblem() const { return m_tlsProblem; }
    // The proxy's status when it refused the tunnel of the last command (0: none).
    long proxyRefusal() const { return m_proxyRefusal; }
    // The proxy the connection goes through ("host:port"), empty when none.
    QString proxyName() const { return m_proxyName; }

    // No progress for this long fails a command; 60 s unless tests shorten it.
    static void setStallTimeoutMs(int ms);
    static int stallTimeoutMs();

private:
    // The system's proxy for the server's ftp:// address, as Qt answers it, with
    // the password the user gave for that proxy.
    void findProxy();
    static size_t writeCallback(char *data, size_t size, size_t count, void *self);
    static int progressCallback(void *self, long long dltotal, long long dlnow, long long ultotal,
                                long long ulnow);

    void *m_multi = nullptr; // CURLM
    void *m_easy = nullptr; // CURL
    QByteArray m_base; // "ftp://host:port/"
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_caBundle;
    QByteArray m_proxy; // "http://host:port", empty: none
    QByteArray m_proxyUser;
    QByteArray m_proxyPassword;
    QString m_proxyName;
    long m_proxyRefusal = 0;
    std::atomic<bool> m_cancel {false};
    std::optional<vlTlsProblem::Kind> m_tlsProblem;
    QString m_error;
    long m_replyCode = 0;

    // State of the running transfer, touched by the callbacks on the worker.
    const Sink *m_sink = nullptr;
    const Progress *m_progress = nullptr;
    bool m_sinkFailed = false;
    qint64 m_lastBytes = -1;
    qint64 m_lastMovedMs = 0;
};
