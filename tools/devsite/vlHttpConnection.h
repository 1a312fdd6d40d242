#pragma once

#include "tools/devsite/vlHttpRequestParser.h"
#include "tools/devsite/vlHttpResponse.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class QTcpSocket;

// One client connection: reads requests one after the other (keep-alive and
// pipelining), hands each to the handler and delivers the answer, possibly
// late or broken as the answer asks. While an answer is pending the
// connection stops reading, so the kernel holds back a fast sender.
class vlHttpConnection : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<vlHttpResponse(vlHttpRequest &)>;
    // Told how many bytes were just read; answers how long to wait before
    // reading more (a slow link), 0 to go on at once.
    using ReadGate = std::function<int(qint64 bytes)>;

    vlHttpConnection(QTcpSocket *socket, Handler handler, ReadGate gate, const QString &spillDir,
                     QObject *parent);

private slots:
    void slot_readyRead();
    void slot_disconnected();

private:
    void processBuffer();
    // Reads what the link lets through now into the buffer; false when nothing.
    bool readSome();
    void deliver(const vlHttpResponse &response, bool keepAlive, bool http10);
    void closeAfterWriting();

    QTcpSocket *m_socket;
    Handler m_handler;
    ReadGate m_gate;
    bool m_paused = false; // waiting for the slow link
    vlHttpRequestParser m_parser;
    QByteArray m_buffer;
    bool m_busy = false; // a request is being answered
    bool m_closing = false; // no further request is read
};
