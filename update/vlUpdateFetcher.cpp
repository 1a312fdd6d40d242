#include "update/vlUpdateFetcher.h"

#include "update/vlCurlFtp.h"
#include "update/vlFtpListing.h"
#include "update/vlUpdateName.h"
#include "update/vlUpdateParts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

namespace {

// A listing beyond this is not a folder of update files.
constexpr qsizetype maxListingBytes = 16 * 1024 * 1024;
// Progress is told at most this often, and at the end of every file.
constexpr qint64 progressIntervalMs = 40;

struct Wanted
{
    QByteArray raw;
    QString name;
    qint64 size;
};

QByteArray encodedName(const QByteArray &raw)
{
    return raw.toPercentEncoding();
}

} // namespace

vlUpdateFetcher::vlUpdateFetcher(const Settings &settings, QObject *parent)
    : QThread(parent)
    , m_settings(settings)
    , m_ftp(std::make_unique<vlCurlFtp>(settings.host, settings.port, settings.user, settings.password))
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
    emit sig_finished(fetchAll());
}

void vlUpdateFetcher::log(const QString &line)
{
    emit sig_log(QStringLiteral("update %1: %2").arg(m_settings.kind, line));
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
            log(QStringLiteral("listing failed: ") + m_ftp->lastError());
        return false;
    }
    listing->clear();
    *machineForm = false;
    r = m_ftp->fetch(folder, nullptr, sink);
    if (r != vlCurlFtp::Ok) {
        if (r != vlCurlFtp::Cancelled)
            log(QStringLiteral("listing failed: ") + m_ftp->lastError());
        return false;
    }
    return true;
}

vlUpdateFetcher::Outcome vlUpdateFetcher::fetchAll()
{
    QByteArray listing;
    bool machineForm = true;
    if (!readListing(&listing, &machineForm))
        return m_ftp->isCancelled() ? Cancelled : Failed;
    const QList<vlFtpEntry> entries
        = machineForm ? vlFtpListing::parseMlsd(listing) : vlFtpListing::parseList(listing);

    QList<Wanted> wanted;
    QSet<QString> seen;
    qint64 total = 0;
    for (const vlFtpEntry &e : entries) {
        if (!e.isFile)
            continue;
        const QString name = vlUpdateName::decode(e.name);
        const QString why = vlUpdateName::refusal(e.name, name);
        if (!why.isEmpty()) {
            log(QStringLiteral("skipped listed name %1: %2")
                    .arg(QString::fromLatin1(e.name.toPercentEncoding()), why));
            continue;
        }
        if (seen.contains(name)) {
            log(QStringLiteral("skipped listed name %1: listed twice").arg(name));
            continue;
        }
        if (e.size < 0) {
            log(QStringLiteral("skipped listed name %1: no size").arg(name));
            continue;
        }
        seen.insert(name);
        wanted.append({e.name, name, e.size});
        total += e.size;
    }
    emit sig_listed(total, int(wanted.size()));
    if (wanted.isEmpty())
        return NothingToDownload;

    const QByteArray folder = "update/" + encodedName(m_settings.kind.toUtf8()) + '/';
    vlUpdateParts parts(m_settings.targetFolder);
    qint64 doneBefore = 0;
    qint64 told = 0;
    QElapsedTimer sinceTold;
    sinceTold.start();
    for (const Wanted &w : std::as_const(wanted)) {
        const QString partPath = parts.partPath(w.name);
        // A part left by an earlier run (or anything else of that name) goes
        // first; a new file is made, never one written through a link.
        QFile::remove(partPath);
        QFile file(partPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            log(QStringLiteral("cannot create %1: %2").arg(partPath, file.errorString()));
            return Failed;
        }
        parts.add({w.name, w.size});
        const vlCurlFtp::Sink sink
            = [&file](const char *data, qsizetype n) { return file.write(data, n) == n; };
        const vlCurlFtp::Progress progress = [&](qint64 bytes) {
            const qint64 now = doneBefore + bytes;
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
            log(QStringLiteral("%1 failed: %2")
                    .arg(w.name, r == vlCurlFtp::SinkFailed ? file.errorString() : m_ftp->lastError()));
            return Failed;
        }
        if (!file.flush() || file.size() != w.size) {
            log(QStringLiteral("%1: %2 of %3 bytes written").arg(w.name).arg(file.size()).arg(w.size));
            return Failed;
        }
        file.close();
        doneBefore += w.size;
        told = doneBefore;
        emit sig_progress(doneBefore);
    }
    QString why;
    if (!parts.putInPlace(&why)) {
        log(why);
        return Failed;
    }
    return Completed;
}
