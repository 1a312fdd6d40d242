#include "app/vlSingleInstance.h"

#include <QDir>
#include <QStandardPaths>

QString vlSingleInstance::defaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/tavrel");
}

vlSingleInstance::vlSingleInstance(const QString &lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath))
{
    // Never treat a live holder's lock as stale by its age; a dead holder's lock
    // is detected through its process id.
    m_lock->setStaleLockTime(0);
}

vlSingleInstance::~vlSingleInstance() = default;

bool vlSingleInstance::acquire()
{
    if (m_lock->isLocked())
        return true;
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError) {
        // tryLock already removes a lock whose process is gone; try once more in
        // case the holder ended between the two checks.
        if (m_lock->removeStaleLockFile())
            return m_lock->tryLock(0);
    }
    return false;
}
