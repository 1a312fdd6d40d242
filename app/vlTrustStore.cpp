#include "app/vlTrustStore.h"

#include "app/vlErrorLog.h"
#include "app/vlServerSettings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QSet>
#include <QSslSocket>

namespace {

QMutex g_lock;

// The system's store is read once: parsing it takes tens of milliseconds and
// it does not change while the program runs.
const QList<QSslCertificate> &systemCertificates()
{
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

// The extra files are read again when the setting or a file changes; the key
// holds the paths with each file's size and modification time.
QString cacheKey(const QStringList &paths)
{
    QString key;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        key += path + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
            + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('\n');
    }
    return key;
}

QList<QSslCertificate> readExtra(const QStringList &paths)
{
    static QSet<QString> reported;
    QList<QSslCertificate> certificates;
    for (const QString &path : paths) {
        QFile file(path);
        QList<QSslCertificate> found;
        if (file.open(QIODevice::ReadOnly))
            found = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (found.isEmpty() && !reported.contains(path)) {
            reported.insert(path);
            vlErrorLog::instance().writeLine(
                QStringLiteral("caCertificates: no certificate read from %1").arg(path));
        }
        certificates += found;
    }
    return certificates;
}

struct Cache
{
    QString key;
    bool valid = false;
    QList<QSslCertificate> extra;
};

QList<QSslCertificate> cachedExtra()
{
    static Cache cache;
    const QStringList paths = vlServerSettings::caCertificatePaths();
    const QString key = cacheKey(paths);
    QMutexLocker lock(&g_lock);
    if (!cache.valid || cache.key != key) {
        cache.extra = readExtra(paths);
        cache.key = key;
        cache.valid = true;
    }
    return cache.extra;
}

} // namespace

QList<QSslCertificate> vlTrustStore::extraCertificates()
{
    return cachedExtra();
}

QSslConfiguration vlTrustStore::sslConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    const QList<QSslCertificate> extra = cachedExtra();
    // Without extra authorities Qt reads the system's store by itself, as it is
    // needed; naming any certificate replaces that, so the store comes along.
    if (!extra.isEmpty())
        config.setCaCertificates(systemCertificates() + extra);
    return config;
}

void vlTrustStore::apply(QNetworkRequest &request)
{
    request.setSslConfiguration(sslConfiguration());
}

QByteArray vlTrustStore::pemBundle()
{
    QByteArray pem;
    for (const QSslCertificate &c : systemCertificates())
        pem += c.toPem();
    for (const QSslCertificate &c : cachedExtra())
        pem += c.toPem();
    return pem;
}
