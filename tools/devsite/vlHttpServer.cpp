#include "tools/devsite/vlHttpServer.h"

#include <QSslServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

vlHttpServer::vlHttpServer(vlHttpConnection::Handler handler, vlHttpConnection::ReadGate gate,
                           const QString &spillDir, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_gate(std::move(gate))
    , m_spillDir(spillDir)
    , m_server(std::make_unique<QTcpServer>())
{
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &vlHttpServer::slot_newConnection);
}

void vlHttpServer::setTls(const QSslConfiguration &configuration)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    m_server = std::move(server);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &vlHttpServer::slot_newConnection);
    m_handler = [handler = std::move(m_handler)](vlHttpRequest &request) {
        request.secure = true;
        return handler(request);
    };
}

bool vlHttpServer::listen(quint16 port)
{
    m_server->setMaxPendingConnections(256);
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    // Accepted connections inherit a small receive buffer (and no automatic
    // growth) and an Ethernet-sized segment: a sender's kernel then sizes its
    // send buffer as on a real network instead of taking megabytes ahead on
    // the loopback device, so its upload progress follows a slow link.
    const int fd = int(m_server->socketDescriptor());
    const int bytes = ReceiveBufferBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    const int segment = SegmentBytes;
    ::setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    return true;
}

void vlHttpServer::slot_newConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        new vlHttpConnection(socket, m_handler, m_gate, m_spillDir, this);
}
