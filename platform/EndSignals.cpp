/*
 * Turns SIGTERM, SIGINT and SIGHUP into Qt signals by way of a pipe. The handler writes the signal
 * number as one byte, the notifier wakes the event loop, and onReadable() drains the pipe and
 * emits received(). The handler can reach only g_writeEnd, which also marks that an object holds
 * the signals: -1 means free.
 */
#include "platform/EndSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, the only thing the handler touches.
std::atomic<int> g_writeEnd{-1};

void onEndSignal(int signalNumber)
{
    // write() may change errno, and the interrupted code may be about to read its own.
    const int saved = errno;
    const int fd = g_writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = static_cast<char>(signalNumber);
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject *parent) : QObject(parent)
{
}

EndSignals::~EndSignals()
{
    // An object whose install() failed must leave the signals and pipe of the current holder
    // alone.
    if (!m_installed)
        return;
    // Default actions return before the pipe closes, so a later signal no longer starts the
    // handler.
    for (const int s : kSignals)
        ::signal(s, SIG_DFL);
    const int writeEnd = g_writeEnd.exchange(-1);
    if (writeEnd >= 0)
        ::close(writeEnd);
    delete m_notifier;
    ::close(m_readEnd);
}

bool EndSignals::install(QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_installed)
        return true;
    if (g_writeEnd.load() >= 0)
        return fail(QStringLiteral("The end signals are already caught in this program."));
    int fds[2];
    // Non-blocking, so a full pipe cannot hang the handler and the read loop ends once the pipe is
    // empty.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) < 0)
        return fail(QStringLiteral("Cannot make the pipe for the end signals."));
    m_readEnd = fds[0];
    // Stored before the handlers go in, so the first signal already finds its pipe.
    g_writeEnd.store(fds[1]);
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::onReadable);

    struct sigaction sa = {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &sa, nullptr);
    m_installed = true;
    return true;
}

QString EndSignals::name(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

void EndSignals::onReadable()
{
    char bytes[64];
    for (;;) {
        const ssize_t n = ::read(m_readEnd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        // A negative count here is usually EAGAIN: everything waiting has been read.
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            emit received(static_cast<unsigned char>(bytes[i]));
    }
}

} // namespace Platform
