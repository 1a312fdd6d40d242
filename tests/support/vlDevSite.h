#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

class QNetworkAccessManager;

// A running velmora-devsite (the executable named by the environment variable
// VELMORA_DEVSITE) on two free loopback ports, plain HTTP and HTTPS, with a
// temporary data folder, for tests that talk to the site and the storage
// service over real HTTP.
//
//     vlDevSite site;
//     QVERIFY2(site.start(), qPrintable(site.errorString()));
//     ... client code against site.siteBaseUrl() / site.host() ...
//     ... or over TLS: "https://" + site.tlsHost(), trusting site.authorityPath() ...
//     QCOMPARE(site.requestsTo("login.jsp").size(), 1);
class vlDevSite : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // "e-mail:password" each.
        QStringList members {QStringLiteral("tester@example.com:tester-password")};
        QString codec = QStringLiteral("utf-8"); // or "gbk"
        QString bucket = QStringLiteral("velmora-photos");
        QString operatorName = QStringLiteral("velmora");
        QString operatorPassword = QStringLiteral("operator-secret");
        // The certificate of the HTTPS port: "none" (a good one) or a fault a
        // client must refuse: "expired", "wrong-host", "other-ca".
        QString tlsFault = QStringLiteral("none");
        QStringList extraArguments;
    };

    explicit vlDevSite(QObject *parent = nullptr);
    explicit vlDevSite(const Options &options, QObject *parent = nullptr);
    ~vlDevSite() override; // ends the process, killing it when it does not stop

    // Starts the process and waits for its "listening on" line. After a stop()
    // it starts again on the same port with the same data folder.
    bool start();
    // Ends the process (SIGTERM, then kill); the data folder stays. True when
    // it exited cleanly with code 0 (a sanitizer report makes the code non-zero).
    bool stop();
    bool restart();
    bool isRunning() const;
    // The stand-in's process id while it runs, else 0 (benchmarks read its processor time).
    qint64 processId() const;
    QString errorString() const { return m_error; }

    const Options &options() const { return m_options; }
    // Takes effect at the next start(), e.g. other members for a restart.
    void setOptions(const Options &options) { m_options = options; }
    QString host() const; // "127.0.0.1:PORT"
    quint16 port() const { return m_port; }
    QUrl baseUrl() const; // "http://127.0.0.1:PORT/"
    QUrl siteBaseUrl() const; // "http://127.0.0.1:PORT/uploadClient/"
    // The HTTPS port, serving the same site and storage service.
    QString tlsHost() const; // "127.0.0.1:TLSPORT"
    quint16 tlsPort() const { return m_tlsPort; }
    QUrl tlsSiteBaseUrl() const; // "https://127.0.0.1:TLSPORT/uploadClient/"
    // The PEM file of the stand-in's certificate authority, for caCertificates.
    QString authorityPath() const;
    QString dataDir() const { return m_dataDir.path(); }
    // The stored file of a storage path such as "/2011/05/02/x.jpg".
    QString storedFile(const QString &storagePath) const;

    // Test facilities of the site (see tools/devsite/README.md). Each call waits
    // for the answer; failures are reported through errorString().
    QJsonArray requests(qint64 since = 0);
    // The logged requests of one target: an endpoint ("login.jsp"), "storage" or "page".
    QJsonArray requestsTo(const QString &target);
    bool resetRequests();
    // Plans a fault; returns its id, or -1. params: count, status, body, value, delay, process.
    int injectFault(const QString &target, const QString &action, const QUrlQuery &params = {});
    bool clearFaults();
    QJsonArray faults();
    QJsonArray members();
    QJsonArray albums(qint64 memberId = -1);
    QJsonArray photos(qint64 albumId = -1);
    // Registrations (newPhoto.jsp) the site handled, per storage path:
    // {attempts, registered, duplicate, otherAlbum, refused}.
    QJsonObject registrations();
    // Per storage path, how many registration requests the site handled for it,
    // whatever it answered. A client that registers each photo once has 1 everywhere.
    QHash<QString, int> registrationCounts();
    // Registrations refused as a second one of the same path (answer -8), in all.
    int duplicateRegistrations();
    // Registrations refused because the path was handed out for another album (-6), in all.
    int otherAlbumRegistrations();
    // Any admin path ("requests", "fault", ...) with its query; a null document on failure.
    QJsonDocument admin(const QString &what, const QUrlQuery &query = {});

private:
    QTemporaryDir m_dataDir;
    Options m_options;
    std::unique_ptr<QProcess> m_process;
    QNetworkAccessManager *m_network = nullptr;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QString m_error;
};
