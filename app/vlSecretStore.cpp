/*
 * Supplies the key that protects saved passwords and caches it in a process-wide state under a
 * mutex. key() returns the cached copy or calls loadOrCreate. That asks the desktop's secret
 * service through QtKeychain first, then falls back to a key file in the user's config folder, and
 * makes a new random key only when neither holds one. The setters change where the key comes from
 * and drop the cache, so the next key() looks again.
 */
#include "app/vlSecretStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <qt6keychain/keychain.h>
#include <sodium.h>

namespace {

const char *const serviceName = "velmora";
const char *const keyName = "password-key";
constexpr int secretServiceTimeoutMs = 2000;

struct StoreState
{
    QMutex lock;
    QByteArray key;
    QString keyFilePath;
    bool secretServiceEnabled = true;
};

StoreState &state()
{
    static StoreState s;
    return s;
}

enum class Answer { Found, NotFound, NoService };

// Runs a keychain job and waits for it at most two seconds. A job that does not
// answer in time is left to finish (and delete itself) on its own.
bool runJob(QKeychain::Job *job)
{
    // The local event loop lets the job's signals arrive while this call blocks, and the timer
    // ends it after 2000 ms. finished is checked before exec in case the job ended inside start().
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(secretServiceTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The job may outlive this call; disconnecting keeps a late finished signal from touching the
    // loop and the local flag after they are gone.
    QObject::disconnect(job, nullptr, &loop, nullptr);
    return finished;
}

Answer readFromSecretService(QByteArray *out)
{
    auto *job = new QKeychain::ReadPasswordJob(QString::fromLatin1(serviceName));
    job->setAutoDelete(false);
    job->setKey(QString::fromLatin1(keyName));
    QPointer<QKeychain::Job> guard(job);
    if (!runJob(job)) {
        // After a time-out the job is still running, so it is set to delete itself when it ends
        // instead of being deleted here.
        job->setAutoDelete(true);
        return Answer::NoService;
    }
    Answer answer = Answer::NoService;
    if (job->error() == QKeychain::NoError) {
        *out = job->binaryData();
        // An entry of the wrong size counts as absent, which leads on to the key file or a new
        // key.
        answer = out->size() == vlSecretStore::keySize ? Answer::Found : Answer::NotFound;
    } else if (job->error() == QKeychain::EntryNotFound) {
        answer = Answer::NotFound;
    }
    delete job;
    return answer;
}

bool writeToSecretService(const QByteArray &key)
{
    auto *job = new QKeychain::WritePasswordJob(QString::fromLatin1(serviceName));
    job->setAutoDelete(false);
    job->setKey(QString::fromLatin1(keyName));
    job->setBinaryData(key);
    if (!runJob(job)) {
        job->setAutoDelete(true);
        return false;
    }
    const bool ok = job->error() == QKeychain::NoError;
    delete job;
    return ok;
}

QByteArray readKeyFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Reading one byte more than keySize tells a longer file apart from one of the right size; a
    // longer file is refused.
    const QByteArray key = f.read(vlSecretStore::keySize + 1);
    return key.size() == vlSecretStore::keySize ? key : QByteArray();
}

bool writeKeyFile(const QString &path, const QByteArray &key)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Owner read/write only, set before any byte of the key is written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(key) != key.size())
        return false;
    if (!f.commit())
        return false;
    // Set again after the commit, on the file that now stands at the path.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QByteArray newKey()
{
    QByteArray key(vlSecretStore::keySize, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

} // namespace

QString vlSecretStore::keyFilePath()
{
    StoreState &s = state();
    QMutexLocker lock(&s.lock);
    if (!s.keyFilePath.isEmpty())
        return s.keyFilePath;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/velmora/secret.key");
}

void vlSecretStore::setKeyFilePath(const QString &path)
{
    StoreState &s = state();
    QMutexLocker lock(&s.lock);
    s.keyFilePath = path;
    s.key.clear();
}

void vlSecretStore::setSecretServiceEnabled(bool enabled)
{
    StoreState &s = state();
    QMutexLocker lock(&s.lock);
    s.secretServiceEnabled = enabled;
    s.key.clear();
}

void vlSecretStore::forgetKey()
{
    StoreState &s = state();
    QMutexLocker lock(&s.lock);
    s.key.clear();
}

QByteArray vlSecretStore::key()
{
    {
        StoreState &s = state();
        QMutexLocker lock(&s.lock);
        if (!s.key.isEmpty())
            return s.key;
    }
    // Loading runs outside the lock, since it may wait up to two seconds on the secret service.
    const QByteArray key = loadOrCreate();
    StoreState &s = state();
    QMutexLocker lock(&s.lock);
    s.key = key;
    return key;
}

QByteArray vlSecretStore::loadOrCreate()
{
    if (sodium_init() < 0)
        return {};
    const QString filePath = keyFilePath();
    bool useService;
    {
        StoreState &s = state();
        QMutexLocker lock(&s.lock);
        useService = s.secretServiceEnabled;
    }

    if (useService) {
        QByteArray key;
        switch (readFromSecretService(&key)) {
        case Answer::Found:
            return key;
        case Answer::NotFound: {
            // A key file made while the service was away still opens old values.
            key = readKeyFile(filePath);
            if (!key.isEmpty())
                return key;
            key = newKey();
            // The new key is kept when either store takes it, the service tried first. When both
            // fail nothing is returned, so no value gets sealed with a key that would be lost.
            if (writeToSecretService(key) || writeKeyFile(filePath, key))
                return key;
            return {};
        }
        // On a time-out or any other error only the file is used, as when the service is turned
        // off.
        case Answer::NoService:
            break;
        }
    }

    QByteArray key = readKeyFile(filePath);
    if (!key.isEmpty())
        return key;
    key = newKey();
    return writeKeyFile(filePath, key) ? key : QByteArray();
}
