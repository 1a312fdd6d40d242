/*
 * Runs tinyproxy as a child process for tests. start writes a configuration into a private
 * temporary folder, launches the proxy on it and waits until the port accepts connections. stop
 * and the destructor end the process and keep its merged output in a log, which log() returns even
 * after the process is gone.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A real proxy (tinyproxy), in the foreground on 127.0.0.1 with a configuration
// of the test's own: with a password (Basic) unless it is empty, and CONNECT
// allowed to the given ports only (any port when none is given).
class vlTinyProxy
{
public:
    bool start(quint16 port, const QString &password, const QList<quint16> &connectPorts)
    {
        // A repeated start first ends the earlier proxy, so an object runs at most one process at
        // a time.
        stop();
        QFile conf(m_dir.filePath(QStringLiteral("tinyproxy.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        QByteArray text
            = "Port " + QByteArray::number(port) + "\nListen 127.0.0.1\nTimeout 30\nMaxClients 50\n";
        text += "LogLevel Info\n";
        if (!password.isEmpty())
            text += "BasicAuth proxyuser " + password.toUtf8() + "\n";
        for (quint16 p : connectPorts)
            text += "ConnectPort " + QByteArray::number(p) + "\n";
        conf.write(text);
        conf.close();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(QStringLiteral("tinyproxy"),
                         {QStringLiteral("-d"), QStringLiteral("-c"), conf.fileName()});
        if (!m_process->waitForStarted(5000))
            return false;
        // waitForStarted only means the program launched, so the port is polled for up to 5 s, at
        // most 200 ms per try; NoProxy keeps the probe itself from being routed through any
        // application proxy.
        return QTest::qWaitFor(
            [&] {
                QTcpSocket probe;
                probe.setProxy(QNetworkProxy::NoProxy);
                probe.connectToHost(QHostAddress::LocalHost, port);
                return probe.waitForConnected(200);
            },
            5000);
    }
    void stop()
    {
        if (!m_process)
            return;
        // Output is read before terminating and again after, because reset destroys the QProcess
        // along with any data still unread in it.
        m_log += m_process->readAll();
        m_process->terminate();
        // terminate asks the proxy to exit, and kill follows if it is still running after 5 s.
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_log += m_process->readAll();
        m_process.reset();
    }
    ~vlTinyProxy() { stop(); }
    QByteArray log()
    {
        if (m_process)
            m_log += m_process->readAll();
        return m_log;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_log;
};
