#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second copy of the program from running: a lock file named "tavrel"
// in the user's runtime folder, held for the life of the process. A lock left
// by a copy that crashed is recognised by its process id and taken over.
class vlSingleInstance
{
public:
    static QString defaultLockPath();

    explicit vlSingleInstance(const QString &lockPath = defaultLockPath());
    ~vlSingleInstance();

    // True when this process now holds the lock; false when another copy runs.
    bool acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};
