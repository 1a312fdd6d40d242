/*
 * Routes SIGTERM, SIGINT and SIGHUP through a socket pair into the event loop. The signal handler
 * writes the signal number as one byte to one end. A QSocketNotifier on the other end wakes
 * readSignal(), which emits sig_terminate on the object's thread. holdUntilHandled() blocks the
 * signals until the constructor installs the handler and unblocks them.
 */
#include "app/vlTerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Index 0 is the handler's writing end and index 1 is the event loop's reading end. The pair is
// shared by all instances.
int g_signalPipe[2] = {-1, -1};

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, number);
    return set;
}

void onSignal(int number)
{
    // Only async-signal-safe work here: hand the number to the event loop.
    const unsigned char byte = static_cast<unsigned char>(number);
    // A failed write is ignored, because the handler may do nothing else here.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}
} // namespace

void vlTerminationSignals::holdUntilHandled()
{
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

vlTerminationSignals::vlTerminationSignals(QObject *parent)
    : QObject(parent)
{
    // The socket pair is made once per process, and later instances reuse it. The writing end is
    // made nonblocking so the handler never stalls when the buffer is full.
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &vlTerminationSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by one of these signals resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    // A signal held since the start is handled now, and waits in the pipe.
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

vlTerminationSignals::~vlTerminationSignals()
{
    // Restores the default action, so any later signal ends the process directly.
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::signal(number, SIG_DFL);
}

void vlTerminationSignals::readSignal()
{
    unsigned char byte = 0;
    // One byte is read per activation. Any further queued bytes make the notifier fire again.
    if (::read(g_signalPipe[1], &byte, 1) == 1)
        emit sig_terminate(byte);
}
