#pragma once
// A scripted serial device on the master side of a pseudo-terminal pair: the driver opens
// the slave path like any serial port. The device records every byte it receives and
// answers commands it was told to answer. It runs on the test's event loop, so it answers
// while the driver waits inside a read.
#include "platform/Wait.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace SerialTest {

class PtyDevice : public QObject
{
public:
    PtyDevice()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_slavePath = QString::fromLocal8Bit(name);
        // Raw on both sides: no echo, no line editing, no CR/LF translation.
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    }
    ~PtyDevice() override
    {
        delete m_notifier;
        if (m_master >= 0)
            ::close(m_master);
        // The slave stays open until here so that the master never reads a hang-up
        // while the driver has the port closed.
        if (m_slave >= 0)
            ::close(m_slave);
    }

    // The device goes away: both ends close, as when an adapter is pulled out.
    void unplug()
    {
        delete m_notifier;
        m_notifier = nullptr;
        ::close(m_master);
        ::close(m_slave);
        m_master = m_slave = -1;
    }

    bool ok() const { return m_master >= 0 && !m_slavePath.isEmpty(); }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // When the received bytes end with `command`, the device writes `reply` (in the given
    // chunks, each a write of its own, `gapMs` apart).
    void answer(const QByteArray &command, const QList<QByteArray> &replyChunks, int gapMs = 0)
    {
        m_script.append({command, replyChunks, gapMs});
    }
    void answer(const QByteArray &command, const QByteArray &reply)
    {
        answer(command, QList<QByteArray>{reply});
    }

    // A device with a mind of its own: when set, it gets every chunk read (also recorded)
    // instead of the scripted answers.
    std::function<void(const QByteArray &chunk)> onReceived;

    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }

    // Waits (bounded, generously) until the device has received at least `n` bytes.
    bool waitForBytes(qsizetype n, int timeoutMs = 10000)
    {
        return Platform::waitUntil([&] { return m_received.size() >= n; }, timeoutMs) ==
               Platform::WaitResult::Done;
    }

    void send(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done,
                                      static_cast<size_t>(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

private:
    struct Rule
    {
        QByteArray command;
        QList<QByteArray> chunks;
        int gapMs = 0;
    };

    void onReadable()
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            m_received.append(buf, n);
            if (onReceived)
                onReceived(QByteArray(buf, n));
            else
                m_pending.append(buf, n);
        }
        for (const Rule &r : std::as_const(m_script)) {
            if (!r.command.isEmpty() && m_pending.endsWith(r.command)) {
                m_pending.clear();
                for (qsizetype i = 0; i < r.chunks.size(); ++i) {
                    if (i > 0 && r.gapMs > 0)
                        Platform::waitFor(r.gapMs);
                    send(r.chunks.at(i));
                }
                break;
            }
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    QList<Rule> m_script;
    QByteArray m_received;
    QByteArray m_pending;
};

} // namespace SerialTest
