/*
 * Lets a later start hand its files and desktop tokens to the copy already running. The sender
 * builds a Message with fromStart, encodes it as one JSON line and writes it to a local socket
 * whose name is hashed from the working folder. It then waits for an "ok" or "no" line. The
 * running copy listens on the same path, reads each connection until a whole line is in, decodes
 * it and answers. It then emits the Message from a later turn of the event loop.
 */
#include "app/vlHandOver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// A message names at most a few hundred paths; anything far larger is no copy of ours.
constexpr qint64 MaxMessageBytes = 4 * 1024 * 1024;

// Compact JSON holds no line break inside its text, so the trailing newline alone marks the
// message's end for canReadLine on the other side.
QByteArray encode(const vlHandOver::Message &m)
{
    QJsonObject o;
    o.insert(QStringLiteral("files"), QJsonArray::fromStringList(m.files));
    o.insert(QStringLiteral("activationToken"), QString::fromUtf8(m.activationToken));
    o.insert(QStringLiteral("startupId"), QString::fromUtf8(m.startupId));
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// Fails only when the line is not a JSON object. Missing keys give empty fields, and paths that
// are relative or not text are dropped one by one, so a message left with no files still succeeds.
bool decode(const QByteArray &line, vlHandOver::Message *m)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    for (const QJsonValue &v : o.value(QStringLiteral("files")).toArray()) {
        const QString path = v.toString();
        if (QDir::isAbsolutePath(path))
            m->files.append(path);
    }
    m->activationToken = o.value(QStringLiteral("activationToken")).toString().toUtf8();
    m->startupId = o.value(QStringLiteral("startupId")).toString().toUtf8();
    return true;
}

} // namespace

vlHandOver::vlHandOver(QObject *parent)
    : QObject(parent)
{
}

vlHandOver::~vlHandOver() = default;

QStringList vlHandOver::fileArguments(const QStringList &arguments)
{
    // Qt's switches that take a value (QGuiApplication and the X11 ones).
    static const QStringList withValue {QStringLiteral("--workdir"),
                                        QStringLiteral("-platform"),
                                        QStringLiteral("-platformpluginpath"),
                                        QStringLiteral("-platformtheme"),
                                        QStringLiteral("-plugin"),
                                        QStringLiteral("-qwindowgeometry"),
                                        QStringLiteral("-qwindowicon"),
                                        QStringLiteral("-qwindowtitle"),
                                        QStringLiteral("-style"),
                                        QStringLiteral("-stylesheet"),
                                        QStringLiteral("-session"),
                                        QStringLiteral("-display"),
                                        QStringLiteral("-geometry"),
                                        QStringLiteral("-title"),
                                        QStringLiteral("-name"),
                                        QStringLiteral("-qmljsdebugger")};
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // A switch is skipped, and one listed in withValue takes the next argument with it:
        // "-style fusion a.jpg" yields only "a.jpg". A form such as "--workdir=x" is one unlisted
        // switch.
        if (arg.startsWith(QLatin1Char('-'))) {
            if (withValue.contains(arg))
                ++i;
            continue;
        }
        if (!arg.isEmpty())
            files.append(arg);
    }
    return files;
}

QString vlHandOver::socketPath(const QString &workDir)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // cleanPath comes first, so "/p/q/" and "/p/q" share one socket; the first 16 hex digits of
    // the SHA-256 keep the name short.
    const QByteArray hash
        = QCryptographicHash::hash(QDir::cleanPath(workDir).toUtf8(), QCryptographicHash::Sha256)
              .toHex()
              .left(16);
    return dir + QStringLiteral("/velmora-") + QString::fromLatin1(hash);
}

vlHandOver::Message vlHandOver::fromStart(const QStringList &files)
{
    Message m;
    for (const QString &f : files)
        m.files.append(QDir::cleanPath(QDir::current().absoluteFilePath(f)));
    m.activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    m.startupId = qgetenv("DESKTOP_STARTUP_ID");
    return m;
}

bool vlHandOver::send(const QString &workDir, const Message &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(workDir));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encode(message));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running copy answers once it has the whole message.
    while (!socket.canReadLine()) {
        // The answer may arrive in pieces; each wait must bring more bytes within the time-out, or
        // the send counts as failed.
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

bool vlHandOver::listen(const QString &workDir)
{
    // Calling listen again replaces the earlier server.
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = socketPath(workDir);
    // Clears a socket file left by a crashed copy; listen would fail on the existing path
    // otherwise.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
            // Bytes that came before the readyRead connection existed raise no signal, so each new
            // socket is read once straight away.
            read(socket);
        }
    });
    return true;
}

void vlHandOver::read(QLocalSocket *socket)
{
    // Without a whole line the call waits for the next readyRead; a peer that has sent more than 4
    // MiB with no newline is cut off.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxMessageBytes)
            socket->abort();
        return;
    }
    Message m;
    const bool ok = decode(socket->readLine(MaxMessageBytes), &m);
    socket->write(ok ? "ok\n" : "no\n");
    socket->disconnectFromServer();
    // Not from inside the socket's notification: what is done with the files
    // may open a dialog, whose event loop may delete the socket.
    if (ok)
        QMetaObject::invokeMethod(
            this, [this, m] { emit sig_received(m); }, Qt::QueuedConnection);
}
