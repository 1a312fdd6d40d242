/*
 * Drives an external site process for tests. start() launches the program named by VELMORA_DEVSITE
 * with the ports, the data folder and the options as arguments, then reads its standard output
 * until both listening lines name the HTTP and HTTPS ports. Those ports feed host(), baseUrl() and
 * the TLS getters, and the next start passes them back. Every test facility goes through admin(),
 * a blocking GET on /_admin/ whose JSON answer the typed helpers reduce to arrays, counts or ids.
 * Failures of start, stop and admin land in m_error. stop() also drops kept-alive connections, so
 * a restarted site gets fresh ones.
 */
#include "vlDevSite.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Upper bound on the wait for the two listening lines; once it passes, start() gives up and kills
// the process.
constexpr int startTimeoutMs = 30000;
// Upper bound on one admin() request; once it passes, the reply is aborted and a null document is
// returned.
constexpr int adminTimeoutMs = 30000;

// One outcome of the registrations answer, summed over all paths.
int total(const QJsonObject &registrations, const QString &outcome)
{
    // Each value is one path's outcome object, and a missing outcome counts as 0, so
    // {"/a.jpg":{"duplicate":1},"/b.jpg":{"duplicate":2}} gives 3.
    int n = 0;
    for (const QJsonValue &v : registrations)
        n += v.toObject().value(outcome).toInt();
    return n;
}

} // namespace

vlDevSite::vlDevSite(QObject *parent)
    : vlDevSite(Options(), parent)
{
}

// The network manager is a child of this object and serves every admin() call, so kept-alive
// connections persist between calls until stop() clears them.
vlDevSite::vlDevSite(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_network(new QNetworkAccessManager(this))
{
    // Loopback is never reached through a proxy from the environment.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

vlDevSite::~vlDevSite()
{
    stop();
}

bool vlDevSite::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 vlDevSite::processId() const
{
    return isRunning() ? m_process->processId() : 0;
}

QString vlDevSite::host() const
{
    // m_port stays 0 until a start() has read the announced port.
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QUrl vlDevSite::baseUrl() const
{
    return QUrl(QStringLiteral("http://%1/").arg(host()));
}

QUrl vlDevSite::siteBaseUrl() const
{
    return QUrl(QStringLiteral("http://%1/uploadClient/").arg(host()));
}

QString vlDevSite::tlsHost() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_tlsPort);
}

QUrl vlDevSite::tlsSiteBaseUrl() const
{
    return QUrl(QStringLiteral("https://%1/uploadClient/").arg(tlsHost()));
}

QString vlDevSite::authorityPath() const
{
    return m_dataDir.path() + QStringLiteral("/tls/ca.pem");
}

QString vlDevSite::storedFile(const QString &storagePath) const
{
    // No separator is added before storagePath, so it must begin with "/": "/x/y.jpg" with bucket
    // "b" gives <data>/storage/b/x/y.jpg.
    return m_dataDir.path() + QStringLiteral("/storage/") + m_options.bucket + storagePath;
}

bool vlDevSite::start()
{
    // A process that is already running is kept as it is; changed options wait for a real stop and
    // start.
    if (isRunning())
        return true;
    const QString program = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VELMORA_DEVSITE"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("VELMORA_DEVSITE is not set");
        return false;
    }
    if (!m_dataDir.isValid()) {
        m_error = QStringLiteral("no temporary data folder");
        return false;
    }

    // m_port and m_tlsPort are 0 before the first successful start and afterwards hold the
    // announced ports, so a later start asks for the same ones.
    QStringList args {QStringLiteral("--port"),      QString::number(m_port),
                      QStringLiteral("--tls-port"),  QString::number(m_tlsPort),
                      QStringLiteral("--tls-fault"), m_options.tlsFault,
                      QStringLiteral("--data"),      m_dataDir.path(),
                      QStringLiteral("--codec"),     m_options.codec,
                      QStringLiteral("--bucket"),    m_options.bucket,
                      QStringLiteral("--operator"),  m_options.operatorName};
    // An empty operator password leaves the option out rather than passing an empty value.
    if (!m_options.operatorPassword.isEmpty())
        args << QStringLiteral("--operator-password") << m_options.operatorPassword;
    for (const QString &m : std::as_const(m_options.members))
        args << QStringLiteral("--member") << m;
    args << m_options.extraArguments;

    m_process = std::make_unique<QProcess>();
    // Crashes and sanitizer reports of the site show in the test's output.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);

    // The local event loop blocks start() while still delivering the process's signals. It ends on
    // the listening lines, on exit, on a process error or at the timeout, whichever comes first.
    QEventLoop loop;
    QByteArray output;
    bool listening = false;
    connect(m_process.get(), &QProcess::readyReadStandardOutput, &loop, [&] {
        output += m_process->readAllStandardOutput();
        static const QRegularExpression lines(QStringLiteral(
            "^listening on 127\\.0\\.0\\.1:(\\d+)\\nlistening with TLS on 127\\.0\\.0\\.1:(\\d+)\\n"));
        const QRegularExpressionMatch m = lines.match(QString::fromUtf8(output));
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            m_tlsPort = quint16(m.captured(2).toUInt());
            listening = true;
            loop.quit();
        }
    });
    connect(m_process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    connect(m_process.get(), &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(startTimeoutMs, &loop, &QEventLoop::quit);
    m_process->start(program, args);
    // When the launch has already failed, no signal is left to end the loop, so the loop runs only
    // while the process may still be starting or running.
    if (m_process->state() != QProcess::NotRunning || m_process->error() == QProcess::UnknownError)
        loop.exec();
    // Drops the start-up connections, whose lambda refers to locals of this call.
    m_process->disconnect(&loop);

    // Timeout, early exit and launch failure all end here. The collected output goes into the
    // message, and the process is killed and released, so isRunning() is false afterwards.
    if (!listening) {
        m_error = QStringLiteral("velmora-devsite did not start: %1 %2")
                      .arg(m_process->errorString(), QString::fromUtf8(output));
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
        return false;
    }
    return true;
}

bool vlDevSite::stop()
{
    if (!m_process)
        return true;
    bool clean = false;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (m_process->waitForFinished(15000)) {
            // A crash or any non-zero exit code makes the stop unclean, even though the process is
            // gone.
            clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
            if (!clean)
                m_error = QStringLiteral("velmora-devsite ended with code %1").arg(m_process->exitCode());
        } else {
            m_error = QStringLiteral("velmora-devsite did not stop; killed");
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    } else {
        // A process that had already ended by itself also counts as unclean.
        m_error = QStringLiteral("velmora-devsite was no longer running");
    }
    // Every path releases the process, so isRunning() is false after stop() whatever it returned.
    m_process.reset();
    // Connections kept alive belong to the old process.
    m_network->clearConnectionCache();
    return clean;
}

bool vlDevSite::restart()
{
    // An unclean stop skips the start and leaves no process running; errorString() then holds the
    // stop's message.
    if (!stop())
        return false;
    return start();
}

QJsonDocument vlDevSite::admin(const QString &what, const QUrlQuery &query)
{
    QUrl url = baseUrl().resolved(QUrl(QStringLiteral("_admin/") + what));
    // Every byte but the unreserved ones escaped: the site reads "+" as a space.
    QByteArray encoded;
    // Items are read fully decoded and each key and value is re-encoded on its own, so "a+b c"
    // goes out as a%2Bb%20c. StrictMode then takes the query as already encoded.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    if (!encoded.isEmpty())
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    QNetworkRequest request(url);
    QNetworkReply *reply = m_network->get(request);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(adminTimeoutMs, &loop, &QEventLoop::quit);
    // A reply that has already finished skips the wait; otherwise the loop ends on finished or
    // after adminTimeoutMs.
    if (!reply->isFinished())
        loop.exec();
    QJsonDocument doc;
    // Still unfinished here means the timeout struck, so the reply is aborted and the document
    // stays null.
    if (!reply->isFinished()) {
        m_error = QStringLiteral("no answer from %1").arg(url.toString());
        reply->abort();
    } else {
        QJsonParseError parseError;
        doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
        // On an HTTP or network error, the body's "error" member, if any, is appended to the
        // message and the document is discarded, so callers see null. A parse error alone leaves
        // the null document that fromJson returned.
        if (reply->error() != QNetworkReply::NoError) {
            m_error = reply->errorString() + QLatin1Char(' ')
                + doc.object().value(QStringLiteral("error")).toString();
            doc = QJsonDocument();
        } else if (parseError.error != QJsonParseError::NoError) {
            m_error = parseError.errorString();
        }
    }
    reply->deleteLater();
    return doc;
}

QJsonArray vlDevSite::requests(qint64 since)
{
    QUrlQuery q;
    // A since of 0 or below omits the parameter, which asks for the whole log.
    if (since > 0)
        q.addQueryItem(QStringLiteral("since"), QString::number(since));
    return admin(QStringLiteral("requests"), q).array();
}

QJsonArray vlDevSite::requestsTo(const QString &target)
{
    QJsonArray result;
    const QJsonArray all = requests();
    // The filter runs here on the full log and compares "target" exactly.
    for (const QJsonValue &v : all)
        if (v.toObject().value(QStringLiteral("target")).toString() == target)
            result.append(v);
    return result;
}

bool vlDevSite::resetRequests()
{
    return admin(QStringLiteral("reset-requests")).object().value(QStringLiteral("ok")).toBool();
}

int vlDevSite::injectFault(const QString &target, const QString &action, const QUrlQuery &params)
{
    QUrlQuery q = params;
    q.addQueryItem(QStringLiteral("target"), target);
    q.addQueryItem(QStringLiteral("action"), action);
    const QJsonObject o = admin(QStringLiteral("fault"), q).object();
    // A failed admin() call yields an empty object, whose "ok" reads false, so every failure
    // returns -1.
    if (!o.value(QStringLiteral("ok")).toBool())
        return -1;
    return o.value(QStringLiteral("id")).toInt();
}

bool vlDevSite::clearFaults()
{
    return admin(QStringLiteral("clear-faults")).object().value(QStringLiteral("ok")).toBool();
}

QJsonArray vlDevSite::faults()
{
    return admin(QStringLiteral("faults")).array();
}

QJsonArray vlDevSite::members()
{
    return admin(QStringLiteral("members")).array();
}

QJsonArray vlDevSite::albums(qint64 memberId)
{
    QUrlQuery q;
    if (memberId >= 0)
        q.addQueryItem(QStringLiteral("member"), QString::number(memberId));
    return admin(QStringLiteral("albums"), q).array();
}

QJsonArray vlDevSite::photos(qint64 albumId)
{
    QUrlQuery q;
    if (albumId >= 0)
        q.addQueryItem(QStringLiteral("album"), QString::number(albumId));
    return admin(QStringLiteral("photos"), q).array();
}

QJsonObject vlDevSite::registrations()
{
    return admin(QStringLiteral("registrations")).object();
}

QHash<QString, int> vlDevSite::registrationCounts()
{
    QHash<QString, int> counts;
    const QJsonObject all = registrations();
    for (auto it = all.begin(); it != all.end(); ++it)
        counts.insert(it.key(), it.value().toObject().value(QStringLiteral("attempts")).toInt());
    return counts;
}

int vlDevSite::duplicateRegistrations()
{
    return total(registrations(), QStringLiteral("duplicate"));
}

int vlDevSite::otherAlbumRegistrations()
{
    return total(registrations(), QStringLiteral("otherAlbum"));
}
