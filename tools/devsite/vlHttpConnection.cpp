/*
 * Reads one socket into a buffer, feeds the buffer to the request parser, and passes each complete
 * request to the handler, one at a time. Reading stops in three cases: m_busy while a request is
 * answered, m_paused while the read gate makes the link wait, and m_closing once the connection is
 * ending. With reading stopped, the socket's bounded read buffer fills and TCP slows the sender.
 * The connection deletes itself when the peer disconnects or after a final answer has been
 * written.
 */
#include "tools/devsite/vlHttpConnection.h"

#include <QTcpSocket>
#include <QTimer>

vlHttpConnection::vlHttpConnection(QTcpSocket *socket, Handler handler, ReadGate gate,
                                   const QString &spillDir, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(std::move(handler))
    , m_gate(std::move(gate))
    , m_parser(spillDir)
{
    // Makes the socket a child, so it is deleted together with the connection.
    m_socket->setParent(this);
    // Bounded reads: a body is consumed as it arrives, and nothing piles up
    // while an answer is held back.
    m_socket->setReadBufferSize(256 * 1024);
    connect(m_socket, &QTcpSocket::readyRead, this, &vlHttpConnection::slot_readyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &vlHttpConnection::slot_disconnected);
    // Bytes that arrived before readyRead was connected raise no new signal. The queued call
    // handles them once construction is done.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &vlHttpConnection::slot_readyRead, Qt::QueuedConnection);
}

void vlHttpConnection::slot_readyRead()
{
    if (m_busy || m_closing || m_paused)
        return;
    readSome();
    processBuffer();
}

bool vlHttpConnection::readSome()
{
    if (m_paused)
        return false;
    // At most 64 KiB is read at a time, so the gate is asked about each slice and can pace the
    // link.
    const QByteArray data = m_socket->read(64 * 1024);
    if (data.isEmpty())
        return false;
    m_buffer += data;
    const int waitMs = m_gate ? m_gate(data.size()) : 0;
    if (waitMs > 0) {
        m_paused = true;
        // The bytes just read already sit in m_buffer. After the wait, reading resumes through the
        // same checks as a fresh readyRead.
        QTimer::singleShot(waitMs, Qt::PreciseTimer, this, [this] {
            m_paused = false;
            slot_readyRead();
        });
    }
    return true;
}

void vlHttpConnection::slot_disconnected()
{
    m_closing = true;
    deleteLater();
}

void vlHttpConnection::processBuffer()
{
    while (!m_busy && !m_closing) {
        const vlHttpRequestParser::Status status = m_parser.feed(m_buffer);
        if (status == vlHttpRequestParser::Status::NeedMore) {
            // Written once per request, right after its head is parsed.
            if (m_parser.takeContinueRequest())
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            // The body may be far larger than the read buffer: keep draining.
            if (readSome())
                continue;
            return;
        }
        if (status == vlHttpRequestParser::Status::Error) {
            // m_closing is set first so that no further request is read. The error answer always
            // asks the peer to close.
            m_closing = true;
            vlHttpResponse r = vlHttpResponse::error(m_parser.errorStatus(), m_parser.errorText());
            m_socket->write(r.serialize(false, false));
            closeAfterWriting();
            return;
        }

        vlHttpRequest request = m_parser.takeRequest();
        request.peer = m_socket->peerAddress();
        const bool keepAlive = request.keepAlive();
        const bool http10 = request.version == "HTTP/1.0";
        const bool head = request.method == "HEAD";
        // Set before the handler runs, so a readyRead that arrives meanwhile leaves its data in
        // the socket.
        m_busy = true;
        vlHttpResponse response = m_handler(request);
        // A HEAD answer keeps its headers and Content-Length but drops the body.
        response.headOnly = response.headOnly || head;
        if (response.delayMs > 0) {
            QTimer::singleShot(response.delayMs, Qt::PreciseTimer, this,
                               [this, response, keepAlive, http10] { deliver(response, keepAlive, http10); });
            // Returning with m_busy still true keeps reading stopped until the delayed answer goes
            // out.
            return;
        }
        deliver(response, keepAlive, http10);
    }
}

void vlHttpConnection::deliver(const vlHttpResponse &response, bool keepAlive, bool http10)
{
    // A peer that left meanwhile has already scheduled deletion through slot_disconnected.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    switch (response.delivery) {
    case vlHttpResponse::Delivery::Stall:
        return; // stays busy for good; the peer decides when to give up
    case vlHttpResponse::Delivery::Drop:
        m_closing = true;
        m_socket->abort();
        deleteLater();
        return;
    case vlHttpResponse::Delivery::Truncate: {
        m_closing = true;
        vlHttpResponse r = response;
        // Promise more than comes, so the peer sees the answer cut short.
        if (r.body.size() < 2)
            r.body = "truncated answer\n";
        QByteArray bytes = r.serialize(false, http10);
        // Keeps the status line, the headers and the first half of the body. A 10-byte body sends
        // 5 of the 10 bytes its Content-Length announces.
        bytes.chop(r.body.size() - r.body.size() / 2);
        m_socket->write(bytes);
        closeAfterWriting();
        return;
    }
    case vlHttpResponse::Delivery::Send:
        break;
    }

    m_socket->write(response.serialize(keepAlive, http10));
    if (!keepAlive) {
        m_closing = true;
        closeAfterWriting();
        return;
    }
    // The queued call runs after the current call chain unwinds. It then serves any pipelined
    // bytes left in m_buffer or waiting in the socket.
    m_busy = false;
    // Next request (pipelined, or already waiting in the socket).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_busy || m_closing)
                return;
            readSome();
            if (!m_buffer.isEmpty())
                processBuffer();
        },
        Qt::QueuedConnection);
}

void vlHttpConnection::closeAfterWriting()
{
    // disconnectFromHost() sends what is written, then closes; disconnected()
    // then deletes the connection.
    m_socket->disconnectFromHost();
    // Covers a socket that is already unconnected when disconnectFromHost() returns.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}
