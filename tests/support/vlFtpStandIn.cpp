/*
 * Runs a Python FTP server script as a child process for tests of the update download. Files are
 * placed in the served temporary folder, start() launches the script and reads the port from its
 * first output line, and writeSettings() points an INI file at it. A second temporary folder holds
 * the command log and the TLS material, which commands() and authorityPath() read; only m_root is
 * passed as the served root. stop() terminates and then kills the process; the destructor and a
 * failed start also call it.
 */
#include "vlFtpStandIn.h"

#include "app/vlIniParser.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int startTimeoutMs = 30000;

} // namespace

vlFtpStandIn::vlFtpStandIn(QObject *parent)
    : vlFtpStandIn(Options(), parent)
{
}

vlFtpStandIn::vlFtpStandIn(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
}

vlFtpStandIn::~vlFtpStandIn()
{
    stop();
}

QString vlFtpStandIn::scriptPath()
{
    // An unset VELMORA_SOURCE_DIR gives an empty prefix, so the path then starts at "/tools".
    const QString source
        = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VELMORA_SOURCE_DIR"));
    return source + QStringLiteral("/tools/ftpstandin/ftpstandin.py");
}

QString vlFtpStandIn::python()
{
    // Debian's interpreter holds pyftpdlib; the first python3 on PATH may be another.
    const QString chosen = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VELMORA_PYTHON"));
    return chosen.isEmpty() ? QStringLiteral("/usr/bin/python3") : chosen;
}

QString vlFtpStandIn::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

bool vlFtpStandIn::addFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString path = m_root.filePath(relativePath);
    // The file's parent folders are made first; if that fails, the method returns false before any
    // file is written.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile f(path);
    // Existing content is replaced, and a short write counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool vlFtpStandIn::addRawNamedFile(const QString &relativeFolder, const QByteArray &rawName,
                                   const QByteArray &bytes) const
{
    const QString folder = m_root.filePath(relativeFolder);
    if (!QDir().mkpath(folder))
        return false;
    // Qt names files in UTF-8 only; other bytes go through the system call.
    const QByteArray path = QFile::encodeName(folder) + '/' + rawName;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A partial write and a failed close both make the result false, and close runs either way.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

bool vlFtpStandIn::removeFile(const QString &relativePath) const
{
    return QFile::remove(m_root.filePath(relativePath));
}

QString vlFtpStandIn::authorityPath() const
{
    return m_state.filePath(QStringLiteral("tls/ca.pem"));
}

QStringList vlFtpStandIn::commands() const
{
    QFile f(m_state.filePath(QStringLiteral("commands.log")));
    // With no log yet, the result is an empty list; otherwise each non-empty line is one entry.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool vlFtpStandIn::writeSettings(const QString &iniPath) const
{
    vlIniParser ini(iniPath);
    const QString section = QStringLiteral("server");
    if (m_options.tls && !ini.writeString(section, QStringLiteral("caCertificates"), authorityPath()))
        return false;
    return ini.writeString(section, QStringLiteral("updateHost"),
                           (m_options.tls ? QStringLiteral("ftps://") : QString()) + host())
        && ini.writeString(section, QStringLiteral("updateUser"), m_options.user)
        && ini.writeString(section, QStringLiteral("updatePassword"), m_options.password);
}

bool vlFtpStandIn::start()
{
    // A running process is kept; new options take effect only on a fresh start.
    if (m_process && m_process->state() == QProcess::Running)
        return true;
    if (!m_root.isValid() || !m_state.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList args = QStringList {scriptPath(),
                                    QStringLiteral("--root"),
                                    m_root.path(),
                                    QStringLiteral("--user"),
                                    m_options.user,
                                    QStringLiteral("--password"),
                                    m_options.password,
                                    QStringLiteral("--command-log"),
                                    m_state.filePath(QStringLiteral("commands.log"))};
    if (m_options.tls) {
        args << QStringLiteral("--tls-dir") << m_state.filePath(QStringLiteral("tls"))
             << QStringLiteral("--tls-fault") << m_options.tlsFault;
        // requireTls is honoured only together with tls.
        if (m_options.requireTls)
            args << QStringLiteral("--require-tls");
    }
    args += m_options.extraArguments;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QByteArray output;
    // Output accumulates until a newline arrives, which completes the port line.
    connect(m_process.get(), &QProcess::readyReadStandardOutput, &loop, [&] {
        output += m_process->readAllStandardOutput();
        if (output.contains('\n'))
            loop.quit();
    });
    connect(m_process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    connect(m_process.get(), &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(startTimeoutMs, &loop, &QEventLoop::quit);
    m_process->start(python(), args);
    // A launch that has already failed leaves nothing to end the loop, so the wait is skipped.
    if (m_process->state() != QProcess::NotRunning || m_process->error() == QProcess::UnknownError)
        loop.exec();
    m_process->disconnect(&loop);
    bool ok = false;
    // The trimmed first line must be a port number: "2121\n" gives 2121, while an empty,
    // non-numeric, 0 or over-65535 line fails.
    const uint port = output.left(output.indexOf('\n')).trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        m_error = QStringLiteral("the FTP stand-in did not start: %1 %2")
                      .arg(m_process->errorString(), QString::fromUtf8(output));
        // stop() kills and releases the process, so a failed start leaves none behind.
        stop();
        return false;
    }
    m_port = quint16(port);
    return true;
}

void vlFtpStandIn::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // terminate gets 5 seconds before kill, and the exit status is not examined.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}
