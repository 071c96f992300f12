#pragma once
// The far ends of the telescope road, as the tests' stand-ins for a rotator:
//  - SerialRotator: a rotator controller on the master side of a pseudo-terminal that the
//    serial driver opens like any serial port. Its axes turn at a set speed toward the
//    last target it was sent; it answers position reads, stops on its stop command and
//    has a mechanical end on the azimuth axis whose limit switch it reports.
//  - PstPeer: a rotator program answering the PstRotator datagrams on loopback, its axes
//    turning the same way.
// Both run on the test's event loop, so they answer while the programs wait.
#include "PtyDevice.h"

#include "platform/Wait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Road {

// Two axes turning toward their targets at `speed` degrees per second of real time.
class Axes
{
public:
    Axes()
    {
        m_clock.start();
        m_life.start();
    }

    double speed = 20.0;
    // The azimuth axis stops at this end; its limit switch closes there.
    std::optional<double> azHighEnd;
    // A rotator that holds still: once at this azimuth, for pauseMs (a brake that catches),
    std::optional<double> pauseAtAz;
    int pauseMs = 0;
    // for this long after each go-to command (a ramp, a brake that releases late),
    int startDelayMs = 0;
    // or that takes go-to commands and does nothing (a controller that acknowledges only).
    bool ignoreMoves = false;
    // Stops that come while the rotator holds still are missed: it turns on toward its old
    // target when the hold ends.
    bool deafWhileHeld = false;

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
    void place(double azimuth, double elevation)
    {
        advance();
        m_az = m_targetAz = azimuth;
        m_el = m_targetEl = elevation;
    }
    void targetAz(double v)
    {
        advance();
        ++moves;
        if (ignoreMoves)
            return;
        m_targetAz = v;
        holdFor(startDelayMs);
    }
    void targetEl(double v)
    {
        advance();
        ++moves;
        if (ignoreMoves)
            return;
        m_targetEl = v;
        holdFor(startDelayMs);
    }
    void stop()
    {
        advance();
        ++stops;
        if (deafWhileHeld && m_life.elapsed() < m_holdUntilMs)
            return;
        m_targetAz = m_az;
        m_targetEl = m_el;
    }
    bool moving()
    {
        advance();
        return m_az != m_targetAz || m_el != m_targetEl;
    }
    bool atAzLimit()
    {
        advance();
        return azHighEnd && m_az >= *azHighEnd;
    }
    double lastTargetAz() const { return m_targetAz; }

    int moves = 0;
    int stops = 0;

private:
    void holdFor(int ms)
    {
        if (ms > 0)
            m_holdUntilMs = std::max(m_holdUntilMs, m_life.elapsed() + ms);
    }
    void advance()
    {
        const double seconds = m_clock.restart() / 1000.0;
        if (m_life.elapsed() < m_holdUntilMs)
            return;
        const double step = speed * seconds;
        auto turn = [step](double &at, double target) {
            if (std::fabs(target - at) <= step)
                at = target;
            else
                at += target > at ? step : -step;
        };
        const double azBefore = m_az;
        turn(m_az, m_targetAz);
        turn(m_el, m_targetEl);
        if (pauseAtAz && m_az != azBefore && (azBefore - *pauseAtAz) * (m_az - *pauseAtAz) <= 0) {
            m_az = *pauseAtAz;
            pauseAtAz.reset();
            holdFor(pauseMs);
        }
        if (azHighEnd && m_az > *azHighEnd)
            m_az = *azHighEnd;
        if (azHighEnd && m_targetAz > *azHighEnd && m_az >= *azHighEnd)
            m_targetAz = m_az;
    }

    QElapsedTimer m_clock;
    QElapsedTimer m_life;
    qint64 m_holdUntilMs = 0;
    double m_az = 0, m_el = 0, m_targetAz = 0, m_targetEl = 0;
};

// The serial rotator speaks (every command as the driver's device items below make it):
//   "AZ<ddd.d>\r", "EL<dd.d>\r"  go to          "STOP"  stop both axes
//   "RA", "RE"                   read: answered "AZ=<d.d>\r" / "EL=<d.d>\r", with
//                                "LIM21\r" / "LIM20\r" behind when the azimuth limit switch
//                                changed since the last read
// A CR behind a command ("STOP\r", "RA\r", as the README's set-up sends them) is taken as
// the noise between commands. The rotator can answer a read with nonsense in place of its
// position, or fall silent.
class SerialRotator : public QObject
{
public:
    SerialRotator()
    {
        m_pty.onReceived = [this](const QByteArray &chunk) {
            received.append(chunk);
            m_pending.append(chunk);
            takeCommands();
        };
    }

    bool ok() const { return m_pty.ok(); }
    QString slavePath() const { return m_pty.slavePath(); }

    // The device items of the serial driver for this rotator.
    QString deviceIni(int moveDelayMs) const
    {
        return QStringLiteral("COMPORT=%1|SAZPRE=AZ|SAZPOST=CHR[13]|SAZFORMAT=000.0|"
                              "SELPRE=EL|SELPOST=CHR[13]|SELFORMAT=00.0|SSTOP=STOP|"
                              "AZPRE=AZ=|AZPOST=CHR[13]|ELPRE=EL=|ELPOST=CHR[13]|"
                              "LIMITPRE=LIM|LIMITPOST=CHR[13]|SREADAZ=RA|SREADEL=RE|"
                              "WAITFORAZ=5000|WAITFOREL=5000|AZMOVEDELAY=%2|ELMOVEDELAY=%2|")
            .arg(m_pty.slavePath())
            .arg(moveDelayMs);
    }
    // The device items of the README's example of a serial rotator, on this rotator's port.
    QString readmeDeviceIni() const
    {
        return QStringLiteral("COMPORT=%1|SETTINGS=9600_N_8_1|SAZPRE=AZ|SAZPOST=CHR[13]|"
                              "SAZFORMAT=000.0|SELPRE=EL|SELPOST=CHR[13]|SELFORMAT=00.0|"
                              "SSTOP=STOPCHR[13]|SREADAZ=RACHR[13]|SREADEL=RECHR[13]|AZPRE=AZ=|"
                              "AZPOST=CHR[13]|ELPRE=EL=|ELPOST=CHR[13]|WAITFORAZ=5000|"
                              "WAITFOREL=5000|")
            .arg(m_pty.slavePath());
    }

    // What a read is answered with: the position while this is empty, else this text in its
    // place ("nan", "1e999", "ERROR"): "AZ=nan\r".
    QByteArray answerInstead;
    // True: reads go unanswered (moves and stops are still obeyed).
    bool silent = false;

    Axes axes;
    // Every byte received, for failure messages and checks.
    QByteArray received;
    QList<QByteArray> commands;

private:
    void send(const QByteArray &bytes) { m_pty.send(bytes); }
    QByteArray limitChange()
    {
        const bool at = axes.atAzLimit();
        if (at == m_limitShown)
            return {};
        m_limitShown = at;
        return at ? QByteArray("LIM21\r") : QByteArray("LIM20\r");
    }
    static QByteArray number(double v) { return QByteArray::number(v, 'f', 1); }
    QByteArray position(double v) const
    {
        return answerInstead.isEmpty() ? number(v) : answerInstead;
    }

    void takeCommands()
    {
        for (;;) {
            if (m_pending.startsWith("RA")) {
                commands << "RA";
                m_pending.remove(0, 2);
                if (!silent)
                    send("AZ=" + position(axes.az()) + '\r' + limitChange());
            } else if (m_pending.startsWith("RE")) {
                commands << "RE";
                m_pending.remove(0, 2);
                if (!silent)
                    send("EL=" + position(axes.el()) + '\r');
            } else if (m_pending.startsWith("STOP")) {
                commands << "STOP";
                m_pending.remove(0, 4);
                axes.stop();
            } else if (m_pending.startsWith("AZ") || m_pending.startsWith("EL")) {
                const qsizetype end = m_pending.indexOf('\r');
                if (end < 0)
                    break; // the rest is still on its way
                const QByteArray command = m_pending.left(end);
                m_pending.remove(0, end + 1);
                commands << command;
                bool ok = false;
                const double v = command.mid(2).toDouble(&ok);
                if (ok && command.startsWith("AZ"))
                    axes.targetAz(v);
                else if (ok)
                    axes.targetEl(v);
            } else if (!m_pending.isEmpty() &&
                       !QByteArray("RASTOPAZEL").contains(m_pending.left(1))) {
                m_pending.remove(0, 1); // noise
            } else {
                // A command's first characters only: wait for the rest, but never grow.
                if (m_pending.size() > 64)
                    m_pending.clear();
                break;
            }
        }
    }

    SerialTest::PtyDevice m_pty;
    QByteArray m_pending;
    bool m_limitShown = false;
};

// PstRotator's datagrams: "GA:<ddd.dd>\r", "GE:<dd.dd>\r" go to, "AR:0\r" stop, "RA:\r" and
// "RE:\r" read (answered "AZ:<d.dd>\r" / "EL:<d.dd>\r" to the sender).
class PstPeer : public QObject
{
public:
    PstPeer()
    {
        bound = socket.bind(QHostAddress::LocalHost, 0);
        connect(&socket, &QUdpSocket::readyRead, this, [this] { onReadable(); });
    }
    quint16 port() const { return socket.localPort(); }
    QString deviceIni() const
    {
        return QStringLiteral("REMOTEHOST=127.0.0.1|REMOTEPORT=%1|LOCALPORT=0|").arg(port());
    }

    // PstRotator ends: its port closes, and nothing answers any more.
    void vanish() { socket.close(); }

    bool bound = false;
    // False: the reads go unanswered, as before PstRotator has found its rotator.
    bool answerReads = true;
    Axes axes;
    QList<QByteArray> commands; // all but the reads

private:
    void onReadable()
    {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            const QByteArray data = d.data();
            auto answer = [&](const QByteArray &text) {
                socket.writeDatagram(text, d.senderAddress(), static_cast<quint16>(d.senderPort()));
            };
            if ((data == "RA:\r" || data == "RE:\r") && !answerReads)
                continue;
            if (data == "RA:\r") {
                answer("AZ:" + QByteArray::number(axes.az(), 'f', 2) + '\r');
                continue;
            }
            if (data == "RE:\r") {
                answer("EL:" + QByteArray::number(axes.el(), 'f', 2) + '\r');
                continue;
            }
            commands << data;
            bool ok = false;
            const double v = data.mid(3).trimmed().toDouble(&ok);
            if (data.startsWith("GA:") && ok)
                axes.targetAz(v);
            else if (data.startsWith("GE:") && ok)
                axes.targetEl(v);
            else if (data.startsWith("AR:"))
                axes.stop();
        }
    }

    QUdpSocket socket;
};

} // namespace Road
