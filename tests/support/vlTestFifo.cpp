#include "vlTestFifo.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void feed(const QByteArray &path, const QByteArray &bytes)
{
    // A reader that stops early (a cancelled decode) must not kill the test:
    // with SIGPIPE blocked in this thread, the write just fails.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    const int fd = ::open(path.constData(), O_WRONLY);
    if (fd < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

} // namespace

vlTestFifo::vlTestFifo(const QString &path)
    : m_path(path)
{
    QFile::remove(path);
    m_ok = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

vlTestFifo::~vlTestFifo()
{
    if (!m_writer.joinable() && m_ok) {
        // Let go of a reader that may still be waiting; if there is none, the
        // non-blocking open fails at once and nothing is left hanging.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    if (m_writer.joinable())
        m_writer.join();
    QFile::remove(m_path);
}

void vlTestFifo::release(const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(m_path);
    m_writer = std::thread([path, bytes] { feed(path, bytes); });
}

void vlTestFifo::releaseWhen(const std::atomic_bool &go, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(m_path);
    const std::atomic_bool *flag = &go;
    m_writer = std::thread([path, bytes, flag] {
        while (!flag->load())
            std::this_thread::yield();
        feed(path, bytes);
    });
}
