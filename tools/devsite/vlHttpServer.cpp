#include "tools/devsite/vlHttpServer.h"

#include <QTcpSocket>

vlHttpServer::vlHttpServer(vlHttpConnection::Handler handler, const QString &spillDir, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_spillDir(spillDir)
{
    connect(&m_server, &QTcpServer::newConnection, this, &vlHttpServer::slot_newConnection);
}

bool vlHttpServer::listen(quint16 port)
{
    m_server.setMaxPendingConnections(256);
    return m_server.listen(QHostAddress::LocalHost, port);
}

void vlHttpServer::slot_newConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new vlHttpConnection(socket, m_handler, m_spillDir, this);
}
