#pragma once

#include <QtGlobal>

#include <sys/resource.h>

// Lets no file of this process grow past `bytes` while it lives, the way a
// full disk or a quota stops a write: the write that would cross the limit
// fails with EFBIG (the signal the kernel sends with it is ignored meanwhile),
// leaving what fit below the limit written.
class vlFileSizeLimit
{
public:
    explicit vlFileSizeLimit(qint64 bytes);
    ~vlFileSizeLimit();
    vlFileSizeLimit(const vlFileSizeLimit &) = delete;
    vlFileSizeLimit &operator=(const vlFileSizeLimit &) = delete;

    bool ok() const { return m_ok; }

private:
    rlimit m_before {};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};
