/*
 * Sets the soft RLIMIT_FSIZE to bytes and ignores SIGXFSZ while the object lives; the destructor
 * restores the previous handler, and the previous limit if the new one was set.
 */
#include "vlFileSizeLimit.h"

#include <csignal>

vlFileSizeLimit::vlFileSizeLimit(qint64 bytes)
{
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    if (getrlimit(RLIMIT_FSIZE, &m_before) != 0)
        return;
    rlimit limit = m_before;
    limit.rlim_cur = rlim_t(bytes);
    m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

vlFileSizeLimit::~vlFileSizeLimit()
{
    if (m_ok)
        setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_handler);
}
