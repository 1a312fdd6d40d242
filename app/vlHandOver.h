#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// A second start of the program with the same working folder hands what it was
// started with (files to add, and the desktop's activation token or start-up
// id, so the running window may come to the front) to the running copy over a
// local socket named from that folder, in the user's private runtime folder.
class vlHandOver : public QObject
{
    Q_OBJECT
public:
    struct Message
    {
        QStringList files; // absolute paths
        QByteArray activationToken; // XDG_ACTIVATION_TOKEN (Wayland)
        QByteArray startupId; // DESKTOP_STARTUP_ID (X11)
    };

    explicit vlHandOver(QObject *parent = nullptr);
    ~vlHandOver() override;

    // The files named on a command line (the menu entry's %F): every argument
    // but switches, Qt's own with their values and --workdir's folder.
    static QStringList fileArguments(const QStringList &arguments);
    // The socket's path for a working folder (runtime folder, else /tmp).
    static QString socketPath(const QString &workDir);
    // What this process was started with: `files` made absolute against the
    // current folder, the tokens from the environment.
    static Message fromStart(const QStringList &files);
    // True when a running copy took the message.
    static bool send(const QString &workDir, const Message &message, int timeoutMs = 5000);

    // Takes messages for `workDir` from now on; a socket a crashed copy left
    // is replaced (the caller holds the single-instance lock).
    bool listen(const QString &workDir);

signals:
    void sig_received(const vlHandOver::Message &message);

private:
    void read(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};
