#pragma once
// A scripted serial device on the master side of a pseudo-terminal pair: the driver opens
// the slave path like any serial port. The device records every byte it receives and
// answers commands it was told to answer. It runs on the test's event loop, so it answers
// while the driver waits inside a read.
#include "platform/Wait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <functional>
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

    // Takes what the driver has written so far at once, instead of at the next turn of the
    // event loop: a check of what a driver sent before it answered a call.
    void drain() { onReadable(); }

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

// Two axes turning toward their targets at `speed` degrees per second of real time, as a
// rotator does, with the habits that make a rotator hard to watch: after each go-to it may
// stand still for `startDelayMs` (a brake, a ramp), and it may halt for `pauseForMs` once it
// has turned for `pauseAfterMs` since that command, then turn on by itself. A stop ends
// the move where the axes stand.
class RotatorAxes
{
public:
    RotatorAxes() { m_clock.start(); }

    double speed = 20.0;
    qint64 startDelayMs = 0;
    qint64 pauseAfterMs = -1; // -1: no pause
    qint64 pauseForMs = 0;

    void place(double az, double el)
    {
        advance();
        m_az = m_targetAz = az;
        m_el = m_targetEl = el;
    }
    double az()
    {
        advance();
        return m_az;
    }
    double el()
    {
        advance();
        return m_el;
    }
    void goAz(double v)
    {
        advance();
        m_targetAz = v;
        commanded();
    }
    void goEl(double v)
    {
        advance();
        m_targetEl = v;
        commanded();
    }
    void stop()
    {
        advance();
        m_targetAz = m_az;
        m_targetEl = m_el;
        ++stops;
    }
    bool moving()
    {
        advance();
        return m_az != m_targetAz || m_el != m_targetEl;
    }
    double targetAz() const { return m_targetAz; }

    int stops = 0;

private:
    void commanded()
    {
        m_commandAt = m_clock.elapsed();
        m_turned = 0;
    }
    void advance()
    {
        const qint64 now = m_clock.elapsed();
        qint64 free = 0; // ms of [m_last, now) in which the axes may turn
        for (qint64 t = m_last; t < now;) {
            // The start delay counts from the command; the pause from the turning done since.
            qint64 until = now;
            const bool starting = t < m_commandAt + startDelayMs;
            if (starting) {
                until = std::min(now, m_commandAt + startDelayMs);
            } else if (pauseAfterMs >= 0 && m_turned >= pauseAfterMs &&
                       m_turned < pauseAfterMs + pauseForMs) {
                const qint64 left = pauseAfterMs + pauseForMs - m_turned;
                until = std::min(now, t + left);
                m_turned += until - t; // the pause passes with the clock
            } else {
                const qint64 beforePause =
                    pauseAfterMs >= 0 && m_turned < pauseAfterMs ? pauseAfterMs - m_turned : now;
                until = std::min(now, t + beforePause);
                free += until - t;
                m_turned += until - t;
            }
            t = until;
        }
        m_last = now;
        const double step = speed * double(free) / 1000.0;
        auto turn = [step](double &at, double target) {
            if (std::fabs(target - at) <= step)
                at = target;
            else
                at += target > at ? step : -step;
        };
        turn(m_az, m_targetAz);
        turn(m_el, m_targetEl);
    }

    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_commandAt = -1000000;
    qint64 m_turned = 0; // ms since the last command, the start delay left out
    double m_az = 0, m_el = 0, m_targetAz = 0, m_targetEl = 0;
};

// A serial rotator controller on the pseudo-terminal, with the commands of the README's
// set-up (readmeDeviceIni): "AZ<ddd.d>" CR and "EL<dd.d>" CR go to, "STOP" CR stops both
// axes, "RA" CR and "RE" CR are answered "AZ=<d.d>" CR / "EL=<d.d>" CR.
class PtyRotator : public QObject
{
public:
    PtyRotator()
    {
        m_pty.onReceived = [this](const QByteArray &chunk) {
            m_pending.append(chunk);
            for (qsizetype end; (end = m_pending.indexOf('\r')) >= 0;) {
                const QByteArray command = m_pending.left(end);
                m_pending.remove(0, end + 1);
                take(command);
            }
            if (m_pending.size() > 256)
                m_pending.clear();
        };
    }
    bool ok() const { return m_pty.ok(); }
    QString readmeDeviceIni() const
    {
        return QStringLiteral("COMPORT=%1|SETTINGS=9600_N_8_1|SAZPRE=AZ|SAZPOST=CHR[13]|"
                              "SAZFORMAT=000.0|SELPRE=EL|SELPOST=CHR[13]|SELFORMAT=00.0|"
                              "SSTOP=STOPCHR[13]|SREADAZ=RACHR[13]|SREADEL=RECHR[13]|AZPRE=AZ=|"
                              "AZPOST=CHR[13]|ELPRE=EL=|ELPOST=CHR[13]|WAITFORAZ=5000|"
                              "WAITFOREL=5000|")
            .arg(m_pty.slavePath());
    }
    // Takes what the driver has written so far at once (PtyDevice::drain).
    void drain() { m_pty.drain(); }

    RotatorAxes axes;
    QList<QByteArray> commands; // all but the reads

private:
    void take(const QByteArray &command)
    {
        if (command == "RA") {
            m_pty.send("AZ=" + QByteArray::number(axes.az(), 'f', 1) + '\r');
        } else if (command == "RE") {
            m_pty.send("EL=" + QByteArray::number(axes.el(), 'f', 1) + '\r');
        } else {
            commands << command;
            bool ok = false;
            const double v = command.mid(2).toDouble(&ok);
            if (command == "STOP")
                axes.stop();
            else if (ok && command.startsWith("AZ"))
                axes.goAz(v);
            else if (ok && command.startsWith("EL"))
                axes.goEl(v);
        }
    }

    PtyDevice m_pty;
    QByteArray m_pending;
};

} // namespace SerialTest
