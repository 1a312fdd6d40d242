#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A running FTP stand-in (tools/ftpstandin, on Debian's python3 with pyftpdlib)
// serving a temporary folder on a free loopback port, for tests of the update
// download over real FTP.
//
//     vlFtpStandIn ftp;
//     ftp.addFile("update/element/a.png", bytes);
//     QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
//     ftp.writeSettings(); // updateHost, updateUser, updatePassword into ./system.ini
class vlFtpStandIn : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString user = QStringLiteral("velmora-update");
        QString password = QStringLiteral("ftp-secret-7731");
        // Explicit TLS offered (a certificate from the fixture's own authority),
        // required before the login and any transfer, or a certificate a client
        // must refuse ("expired", "wrong-host", "other-ca").
        bool tls = false;
        bool requireTls = false;
        QString tlsFault = QStringLiteral("none");
        // Fault switches of the stand-in: "--fail-login", "--drop", "a.png", ...
        QStringList extraArguments;
    };

    explicit vlFtpStandIn(QObject *parent = nullptr);
    explicit vlFtpStandIn(const Options &options, QObject *parent = nullptr);
    ~vlFtpStandIn() override; // ends the process

    bool start(); // waits for the port line
    void stop();
    QString errorString() const { return m_error; }

    quint16 port() const { return m_port; }
    QString host() const; // "127.0.0.1:PORT"
    const Options &options() const { return m_options; }

    // The served folder and files in it (sub-folders are made as needed).
    QString root() const { return m_root.path(); }
    bool addFile(const QString &relativePath, const QByteArray &bytes) const;
    // A file whose name is given as raw bytes (e.g. in a Chinese code page).
    bool addRawNamedFile(const QString &relativeFolder, const QByteArray &rawName,
                         const QByteArray &bytes) const;
    bool removeFile(const QString &relativePath) const;

    // Points [server] updateHost/updateUser/updatePassword of an INI file at this
    // server; with TLS, updateHost says "ftps://" and caCertificates names the
    // stand-in's authority.
    bool writeSettings(const QString &iniPath = QStringLiteral("system.ini")) const;

    // The PEM file of the stand-in's certificate authority (with TLS).
    QString authorityPath() const;
    // The commands received so far, one "VERB tls" or "VERB plain" each.
    QStringList commands() const;

    // The script and the interpreter the fixture runs.
    static QString scriptPath();
    static QString python();

private:
    QTemporaryDir m_root;
    QTemporaryDir m_state; // the authority and the command log, never served
    Options m_options;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};
