/*
 * Turns SIGTERM and SIGINT into sig_terminate through a socket pair. The handler only writes one
 * byte into s_fds[0]; a socket notifier on s_fds[1] reads that byte inside the event loop and
 * emits the signal there. The descriptors are static so the handler can reach them, which allows
 * one instance at a time.
 */
#include "tools/devsite/vlTermSignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int vlTermSignal::s_fds[2] = {-1, -1};

vlTermSignal::vlTermSignal(QObject *parent)
    : QObject(parent)
{
    // If the pair cannot be made, no handler is installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        if (::read(s_fds[1], &c, 1) >= 0)
            emit sig_terminate();
    });
    struct sigaction sa = {};
    sa.sa_handler = &vlTermSignal::handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

vlTermSignal::~vlTermSignal()
{
    // Default actions come back before the sockets close, so a late signal no longer reaches the
    // handler's write.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    delete m_notifier;
    for (int &fd : s_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void vlTermSignal::handler(int)
{
    const char c = 1;
    if (s_fds[0] >= 0)
        (void)!::write(s_fds[0], &c, 1);
}
