#include "update/vlUpdateFetcher.h"

#include "update/vlCurlFtp.h"
#include "update/vlFileSync.h"
#include "update/vlFtpListing.h"
#include "update/vlUpdateParts.h"
#include "update/vlUpdatePlan.h"
#include "update/vlUpdateSwap.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>

#include <algorithm>

namespace {

// A listing beyond this is not a folder of update files.
constexpr qsizetype maxListingBytes = 16 * 1024 * 1024;
// Progress is told at most this often, and at the end of every file.
constexpr qint64 progressIntervalMs = 40;

QByteArray encodedName(const QByteArray &raw)
{
    return raw.toPercentEncoding();
}

} // namespace

vlUpdateFetcher::vlUpdateFetcher(const Settings &settings, QObject *parent)
    : QThread(parent)
    , m_settings(settings)
    , m_ftp(std::make_unique<vlCurlFtp>(settings.host, settings.port, settings.user, settings.password,
                                        settings.secure, settings.caBundle))
{
}

vlUpdateFetcher::~vlUpdateFetcher()
{
    cancel();
    wait();
}

void vlUpdateFetcher::cancel()
{
    m_ftp->cancel();
}

void vlUpdateFetcher::run()
{
    const Outcome outcome = fetchAll();
    m_outcome.store(outcome);
    emit sig_finished(outcome);
}

bool vlUpdateFetcher::isCancelled() const
{
    return m_ftp->isCancelled();
}

void vlUpdateFetcher::log(const QString &line)
{
    emit sig_log(QStringLiteral("update %1: %2").arg(m_settings.kind, line));
}

QString vlUpdateFetcher::authority() const
{
    const QString host = m_settings.host.contains(QLatin1Char(':'))
        ? QLatin1Char('[') + m_settings.host + QLatin1Char(']')
        : m_settings.host;
    return host + QLatin1Char(':') + QString::number(m_settings.port);
}

void vlUpdateFetcher::logFailure(const QString &what)
{
    if (const std::optional<vlTlsProblem::Kind> problem = m_ftp->tlsProblem()) {
        log(vlTlsProblem::logLine(authority(), *problem));
        emit sig_tlsRefused(vlTlsProblem::userText(authority(), *problem));
        return;
    }
    if (const long status = m_ftp->proxyRefusal()) {
        log(QStringLiteral("proxy %1 refused the tunnel to %2: %3")
                .arg(m_ftp->proxyName(), authority(), QString::number(status)));
        // 407, or 401 as some proxies answer a wrong password.
        emit sig_tlsRefused(status == 407 || status == 401
                                ? tr("The proxy %1 refused the password.").arg(m_ftp->proxyName())
                                : tr("The proxy %1 refused to connect to the update server %2 (%3).")
                                      .arg(m_ftp->proxyName(), authority(), QString::number(status)));
        return;
    }
    log(what + m_ftp->lastError());
}

bool vlUpdateFetcher::readListing(QByteArray *listing, bool *machineForm)
{
    *machineForm = true;
    const QByteArray folder = "update/" + encodedName(m_settings.kind.toUtf8()) + '/';
    const vlCurlFtp::Sink sink = [listing](const char *data, qsizetype n) {
        if (listing->size() + n > maxListingBytes)
            return false;
        listing->append(data, n);
        return true;
    };
    vlCurlFtp::Result r = m_ftp->fetch(folder, "MLSD", sink);
    if (r == vlCurlFtp::Ok)
        return true;
    // Servers without the machine listing say the command is unknown (500-504).
    const long code = m_ftp->lastReplyCode();
    if (r != vlCurlFtp::Failed || code < 500 || code > 504) {
        if (r != vlCurlFtp::Cancelled)
            logFailure(QStringLiteral("listing failed: "));
        return false;
    }
    listing->clear();
    *machineForm = false;
    r = m_ftp->fetch(folder, nullptr, sink);
    if (r != vlCurlFtp::Ok) {
        if (r != vlCurlFtp::Cancelled)
            logFailure(QStringLiteral("listing failed: "));
        return false;
    }
    return true;
}

vlUpdateFetcher::Outcome vlUpdateFetcher::fetchAll()
{
    // An update of this folder that a crash cut short is finished or undone
    // first. One that cannot be undone yet keeps its journal, the only record
    // of where the old files are: no new fetch may write over it.
    QString inTheWay;
    for (const QString &line : vlUpdateSwap::recover(m_settings.targetFolder, &inTheWay))
        emit sig_log(line);
    if (!inTheWay.isEmpty()) {
        emit sig_unsettled(inTheWay);
        return Failed;
    }
    if (!m_settings.addressError.isEmpty()) {
        log(QStringLiteral("updateHost: ") + m_settings.addressError);
        return Failed;
    }
    // The folder is marked as an update's before the server is asked anything,
    // so that a crash even while listing leaves nothing a later start keeps
    // (the library then removes a dated type it finds empty).
    vlUpdateParts parts(m_settings.targetFolder);
    QString why;
    if (!parts.begin({}, &why)) {
        log(why);
        return Failed;
    }

    QByteArray listing;
    bool machineForm = true;
    if (!readListing(&listing, &machineForm))
        return m_ftp->isCancelled() ? Cancelled : Failed;
    const QList<vlFtpEntry> entries
        = machineForm ? vlFtpListing::parseMlsd(listing) : vlFtpListing::parseList(listing);

    const QString where = m_settings.targetFolder.isEmpty() ? QStringLiteral(".") : m_settings.targetFolder;
    const QStorageInfo storage(where);
    const vlUpdatePlan plan(entries, m_settings.maxBytes, storage.isValid() ? storage.bytesAvailable() : -1);
    for (const QString &note : plan.notes())
        log(note);
    if (!plan.refusal().isEmpty()) {
        log(plan.refusal());
        return Failed;
    }
    const QList<vlUpdatePlan::File> &wanted = plan.files();
    emit sig_listed(plan.totalBytes(), int(wanted.size()));
    if (wanted.isEmpty())
        return NothingToDownload;

    const QByteArray folder = "update/" + encodedName(m_settings.kind.toUtf8()) + '/';
    QList<vlUpdateParts::Part> planned;
    for (const vlUpdatePlan::File &w : wanted)
        planned.append({w.name, w.size});
    if (!parts.begin(planned, &why)) {
        log(why);
        return Failed;
    }
    qint64 doneBefore = 0;
    qint64 told = 0;
    QElapsedTimer sinceTold;
    sinceTold.start();
    for (const vlUpdatePlan::File &w : wanted) {
        const QString partPath = parts.partPath(w.name);
        // A part left by an earlier run (or anything else of that name) goes
        // first; a new file is made, never one written through a link.
        QFile::remove(partPath);
        QFile file(partPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            log(QStringLiteral("cannot create %1: %2").arg(partPath, file.errorString()));
            return Failed;
        }
        // Never a byte past the listed size: a server that sends more is
        // stopped there, before it can fill the disk.
        qint64 written = 0;
        bool tooLong = false;
        const vlCurlFtp::Sink sink = [&](const char *data, qsizetype n) {
            if (n > w.size - written) {
                tooLong = true;
                return false;
            }
            written += n;
            return file.write(data, n) == n;
        };
        const vlCurlFtp::Progress progress = [&](qint64 bytes) {
            const qint64 now = doneBefore + std::min(bytes, w.size);
            if (now != told && sinceTold.elapsed() >= progressIntervalMs) {
                sinceTold.restart();
                told = now;
                emit sig_progress(now);
            }
        };
        const vlCurlFtp::Result r = m_ftp->fetch(folder + encodedName(w.raw), nullptr, sink, progress);
        if (r == vlCurlFtp::Cancelled)
            return Cancelled;
        if (r != vlCurlFtp::Ok) {
            if (tooLong)
                log(QStringLiteral("%1 failed: the server sent more than the listed %2 bytes")
                        .arg(w.name)
                        .arg(w.size));
            else if (r == vlCurlFtp::SinkFailed)
                log(QStringLiteral("%1 failed: %2").arg(w.name, file.errorString()));
            else
                logFailure(w.name + QStringLiteral(" failed: "));
            return Failed;
        }
        // On its way to the disk while the next file comes; synced before the swap.
        if (!vlFileSync::startWriteback(file) || file.size() != w.size) {
            log(QStringLiteral("%1: %2 of %3 bytes written").arg(w.name).arg(file.size()).arg(w.size));
            return Failed;
        }
        file.close();
        doneBefore += w.size;
        told = doneBefore;
        emit sig_progress(doneBefore);
    }
    // The last moment a cancel counts: once the swap has begun it runs to its
    // end, and the outcome says what the folder holds.
    if (m_ftp->isCancelled())
        return Cancelled;
    if (!parts.putInPlace(&why)) {
        log(why);
        return Failed;
    }
    return Completed;
}
