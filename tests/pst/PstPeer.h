#pragma once
// PstRotator's stand-in on loopback UDP: a rotator whose axes turn toward the last go-to
// (RotatorAxes: speed, a slow start, a pause), that obeys "GA:", "GE:" and "AR:0", and
// answers "RA:" / "RE:" with "AZ:<d.dd>" CR / "EL:<d.dd>" CR to the sender, unless told to
// answer otherwise: with a text of its own in place of the number ("nan", "ERROR",
// "1e999"), with a whole line of its own (garbage), with its reports frozen at what they
// said last, or not at all. It runs on the test's event loop.
#include "PtyDevice.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <QUdpSocket>

namespace PstTest {

class PstPeer : public QObject
{
public:
    PstPeer()
    {
        bound = socket.bind(QHostAddress::LocalHost, 0);
        connect(&socket, &QUdpSocket::readyRead, this, [this] { drain(); });
    }
    quint16 port() const { return socket.localPort(); }
    QString deviceIni() const
    {
        return QStringLiteral("REMOTEHOST=127.0.0.1|REMOTEPORT=%1|LOCALPORT=0|").arg(port());
    }

    // Takes every datagram that has arrived, at once: a check of what a driver sent
    // before it answered a call.
    void drain()
    {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            take(d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()));
        }
    }

    bool bound = false;
    SerialTest::RotatorAxes axes;
    // In place of the number of every answer, when not empty: "AZ:nan" CR.
    QByteArray valueInstead;
    // In place of the whole answer, when not empty (a line with no key).
    QByteArray lineInstead;
    bool silent = false;        // reads go unanswered; commands are still obeyed
    bool frozen = false;        // reads are answered with the positions told last
    QList<QByteArray> commands; // all but the reads
    int reads = 0;

private:
    void take(const QByteArray &data, const QHostAddress &from, quint16 fromPort)
    {
        const bool az = data == "RA:\r";
        if (az || data == "RE:\r") {
            ++reads;
            if (silent)
                return;
            double &told = az ? m_toldAz : m_toldEl;
            if (!frozen)
                told = az ? axes.az() : axes.el();
            const QByteArray value =
                valueInstead.isEmpty() ? QByteArray::number(told, 'f', 2) : valueInstead;
            const QByteArray line =
                lineInstead.isEmpty() ? (az ? "AZ:" : "EL:") + value : lineInstead;
            socket.writeDatagram(line + '\r', from, fromPort);
            return;
        }
        commands << data;
        bool ok = false;
        const double v = data.mid(3).trimmed().toDouble(&ok);
        if (data.startsWith("GA:") && ok)
            axes.goAz(v);
        else if (data.startsWith("GE:") && ok)
            axes.goEl(v);
        else if (data.startsWith("AR:"))
            axes.stop();
    }

    QUdpSocket socket;
    double m_toldAz = 0, m_toldEl = 0;
};

} // namespace PstTest
