#pragma once

#include "tools/devsite/vlHttpConnection.h"

#include <QObject>
#include <QString>
#include <QTcpServer>

// Accepts connections on 127.0.0.1 and gives each its own vlHttpConnection.
class vlHttpServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReceiveBufferBytes = 64 * 1024;
    static constexpr int SegmentBytes = 1448;

    vlHttpServer(vlHttpConnection::Handler handler, vlHttpConnection::ReadGate gate, const QString &spillDir,
                 QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private slots:
    void slot_newConnection();

private:
    QTcpServer m_server;
    vlHttpConnection::Handler m_handler;
    vlHttpConnection::ReadGate m_gate;
    QString m_spillDir;
};
