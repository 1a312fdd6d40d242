/*
 * Holds one exclusive flock per lock-file path in this process, shared by count: the first holder
 * opens and locks without waiting, the last one closes the descriptor.
 */
#include "upload/vlWorkFolderLock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct Held
{
    int fd = -1;
    int users = 0;
};

// By the lock file's absolute path: a process holds each folder once.
QHash<QString, Held> &held()
{
    static QHash<QString, Held> locks;
    return locks;
}

// Only ever set, so one refusal stays reported for the process's life.
bool g_refused = false;

} // namespace

vlWorkFolderLock::vlWorkFolderLock(const QString &lockPath)
    : m_path(QFileInfo(lockPath).absoluteFilePath())
{
    Held &h = held()[m_path];
    if (h.users == 0) {
        h.fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // LOCK_NB makes a lock held by another program fail at once instead of waiting.
        if (h.fd >= 0 && ::flock(h.fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(h.fd);
            h.fd = -1;
        }
    }
    m_held = h.fd >= 0;
    if (!m_held) {
        g_refused = true;
        // The refused entry goes, so a later object tries again afresh; users stays unchanged, so
        // the destructor does nothing.
        held().remove(m_path);
        return;
    }
    ++h.users;
}

vlWorkFolderLock::~vlWorkFolderLock()
{
    if (!m_held)
        return;
    Held &h = held()[m_path];
    // Closing the descriptor releases the flock, so only the last holder closes it.
    if (--h.users > 0)
        return;
    ::close(h.fd);
    held().remove(m_path);
}

bool vlWorkFolderLock::refusedHere()
{
    return g_refused;
}
