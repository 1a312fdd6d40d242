#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class vlCurlFtp;

// Fetches every plain file of the server folder "update/<kind>" into a local
// folder on a thread of its own and puts them in place when all have arrived.
// Tells its owner through signals, which reach it queued on its own thread.
class vlUpdateFetcher : public QThread
{
    Q_OBJECT
public:
    struct Settings
    {
        QString host;
        int port = 21;
        // Explicit TLS on the control and data connections, the server checked
        // against caBundle (PEM); nothing is sent when that check fails.
        bool secure = false;
        QByteArray caBundle;
        QString addressError; // the updateHost setting cannot be used: fail at once
        QString user;
        QString password;
        QString kind; // the server sub-folder of "update"
        QString targetFolder; // "" means the working directory
        qint64 maxBytes = 200 * 1024 * 1024; // the most a listing may add up to
    };

    enum Outcome { Completed, Failed, NothingToDownload, Cancelled };
    Q_ENUM(Outcome)

    explicit vlUpdateFetcher(const Settings &settings, QObject *parent = nullptr);
    ~vlUpdateFetcher() override; // cancels and waits; no part stays behind

    // Any thread; the fetch ends Cancelled within a fraction of a second,
    // unless the files are already being put in place: that runs to its end.
    void cancel();
    bool isCancelled() const;
    // How the fetch ended (an Outcome), -1 while it runs; read it after wait()
    // to know what the folder holds before the queued sig_finished arrives.
    int outcome() const { return m_outcome.load(); }

signals:
    // The listing is read: the files to fetch and the sum of their listed sizes.
    void sig_listed(qint64 totalBytes, int files);
    // Bytes of all files so far.
    void sig_progress(qint64 doneBytes);
    // A line for the error log: skipped names, the reason of a failure. Never
    // holds the credentials.
    void sig_log(const QString &line);
    // The secure connection, or the proxy's tunnel to the server, was refused:
    // the notice for the user, naming the server and why (the error log has its
    // line already).
    void sig_tlsRefused(const QString &text);
    // An earlier swap into the folder could not be undone yet: `inTheWay` is
    // the path that keeps an old file from returning. Nothing is fetched.
    void sig_unsettled(const QString &inTheWay);
    // The last signal; an Outcome.
    void sig_finished(int outcome);

protected:
    void run() override;

private:
    Outcome fetchAll();
    bool readListing(QByteArray *listing, bool *machineForm);
    void log(const QString &line);
    // A failed command's line: why a secure connection was refused, or curl's words.
    void logFailure(const QString &what);
    QString authority() const; // host:port, for texts

    Settings m_settings;
    std::unique_ptr<vlCurlFtp> m_ftp;
    std::atomic<int> m_outcome {-1};
};
