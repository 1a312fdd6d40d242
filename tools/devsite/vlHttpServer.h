#pragma once

#include "tools/devsite/vlHttpConnection.h"

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>

#include <memory>

// Accepts connections on 127.0.0.1 and gives each its own vlHttpConnection;
// with TLS, once the connection's handshake is done (QSslServer), so the
// connection reads and answers the decrypted stream as it would a plain one.
class vlHttpServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReceiveBufferBytes = 64 * 1024;
    static constexpr int SegmentBytes = 1448;

    vlHttpServer(vlHttpConnection::Handler handler, vlHttpConnection::ReadGate gate, const QString &spillDir,
                 QObject *parent = nullptr);

    // Before listen(): serve TLS with this certificate and key. Requests that
    // arrive this way are marked secure.
    void setTls(const QSslConfiguration &configuration);

    bool listen(quint16 port);
    quint16 port() const { return m_server->serverPort(); }
    QString errorString() const { return m_server->errorString(); }

private slots:
    void slot_newConnection();

private:
    vlHttpConnection::Handler m_handler;
    vlHttpConnection::ReadGate m_gate;
    QString m_spillDir;
    std::unique_ptr<QTcpServer> m_server;
};
