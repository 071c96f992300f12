#include "drivers/pst/PstEngine.h"

#include "drivers/common/MemberTable.h"
#include "drivers/common/clsRotator.h"
#include "drivers/pst/PstProtocol.h"
#include "platform/Cp1252.h"
#include "platform/Wait.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QStringList>

#include <cmath>

namespace Pst {

using DriverCommon::clsRotator;

namespace {

// A reply is one short line; anything much longer is not PstRotator talking.
constexpr qint64 kMaxDatagramBytes = 4096;

// The error number as signed text, a blank before a number that is not negative.
QString signedNumber(int n)
{
    return (n >= 0 ? QStringLiteral(" ") : QString()) + QString::number(n);
}

bool isBroadcastAddress(const QHostAddress &a)
{
    if (a == QHostAddress(QHostAddress::Broadcast) || a.isMulticast())
        return true;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces)
        for (const QNetworkAddressEntry &e : i.addressEntries())
            if (!e.broadcast().isNull() && e.broadcast() == a)
                return true;
    return false;
}

// A port number from a connection-string value; -1 when it is none.
int portValue(const QString &value, int lowest)
{
    return ReadWholeField<int>(value, {u"port", double(lowest), 65535.0}).value_or(-1);
}

} // namespace

PstEngine::PstEngine()
{
    // PstRotator is reached at its own address: never through a proxy the environment
    // names (all_proxy), which would carry the datagrams elsewhere or refuse them.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    m_timer1.setInterval(kPollIntervalMs);
    m_timer1.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, &PstEngine::poll);
    connect(&m_socket, &QUdpSocket::readyRead, this, &PstEngine::onReadyRead);
    connect(&m_socket, &QUdpSocket::errorOccurred, this, &PstEngine::onSocketError);
    m_timer1.start();
    m_silenceWatch.setInterval(kPollIntervalMs / 2);
    connect(&m_silenceWatch, &QTimer::timeout, this, &PstEngine::checkSilence);
    m_silenceWatch.start();
}

PstEngine::~PstEngine()
{
    m_timer1.stop();
    m_socket.close();
    m_trace.close();
}

void PstEngine::SetCaller(clsRotator *owner)
{
    m_owner = owner;
}

void PstEngine::tell(const QString &text)
{
    if (m_owner)
        m_owner->AcceptMsg(text);
}

void PstEngine::failConnect(const QString &description)
{
    const QString text = QStringLiteral("Connect Error: ") + description;
    tell(text);
    if (m_trace.isOpen())
        m_trace.write(text);
    m_trace.close();
    m_socket.close();
    m_bound = false;
    m_remote.clear();
}

bool PstEngine::Connect(QString &deviceIni)
{
    m_trace.close();
    m_socket.close();
    m_bound = false;
    m_remote.clear();

    // Replies come from PstRotator on this machine unless the string names another host;
    // never from everyone on the network.
    QString remoteHost = QStringLiteral("127.0.0.1");
    int localPort = 9872;
    int remotePort = 9871;

    // Items end at "|"; what follows the last "|" is no item.
    QStringList items = deviceIni.split(u'|');
    deviceIni = items.takeLast();
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = item.left(eq).trimmed().toUpper();
        const QString value = item.mid(eq + 1).trimmed();
        if (key == QLatin1String("REMOTEHOST")) {
            remoteHost = value;
        } else if (key == QLatin1String("LOCALPORT")) {
            localPort = portValue(value, 0);
            if (localPort < 0) {
                failConnect(QStringLiteral("LOCALPORT must be a port number 0 to 65535: ") + value);
                return false;
            }
        } else if (key == QLatin1String("REMOTEPORT")) {
            remotePort = portValue(value, 1);
            if (remotePort < 0) {
                failConnect(QStringLiteral("REMOTEPORT must be a port number 1 to 65535: ") +
                            value);
                return false;
            }
        } else if (key == QLatin1String("TRACEFILE")) {
            m_trace.close();
            QString error;
            if (!value.isEmpty() && !m_trace.open(value, &error)) {
                failConnect(error);
                return false;
            }
        }
    }

    QHostAddress address(remoteHost);
    if (address.isNull()) {
        const QHostInfo info = QHostInfo::fromName(remoteHost);
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        if (address.isNull()) {
            failConnect(QStringLiteral("Unknown REMOTEHOST: ") + remoteHost);
            return false;
        }
    }
    if (address.protocol() != QAbstractSocket::IPv4Protocol ||
        address == QHostAddress(QHostAddress::AnyIPv4)) {
        failConnect(QStringLiteral("REMOTEHOST must be the IPv4 address of one machine: ") +
                    remoteHost);
        return false;
    }
    if (isBroadcastAddress(address)) {
        failConnect(QStringLiteral("REMOTEHOST may not be a broadcast address: ") + remoteHost);
        return false;
    }
    // A peer on this machine is heard on the loopback interface only.
    const QHostAddress local = address.isLoopback() ? QHostAddress(QHostAddress::LocalHost)
                                                    : QHostAddress(QHostAddress::AnyIPv4);
    // A failed bind is told once, as the connection's failure.
    m_binding = true;
    const bool bound = m_socket.bind(local, static_cast<quint16>(localPort));
    m_binding = false;
    if (!bound) {
        failConnect(m_socket.errorString());
        return false;
    }
    m_bound = true;
    m_remote = address;
    m_remotePort = static_cast<quint16>(remotePort);
    for (AxisState &a : m_axis)
        a.unanswered.invalidate();
    tell(QStringLiteral("Connected"));
    return true;
}

void PstEngine::Disconnect()
{
    m_socket.close();
    m_bound = false;
    m_remote.clear();
    m_trace.close();
}

void PstEngine::send(const QByteArray &datagram, const QString &traceLabel)
{
    QString failure;
    int number = -1;
    if (!m_bound || m_remote.isNull()) {
        failure = QStringLiteral("Not connected");
    } else if (m_socket.writeDatagram(datagram, m_remote, m_remotePort) != datagram.size()) {
        failure = m_socket.errorString();
        number = static_cast<int>(m_socket.error());
    }
    if (!failure.isEmpty() && m_trace.isOpen())
        m_trace.write(traceLabel + failure + QStringLiteral("  #") + signedNumber(number));
}

void PstEngine::StopMoving()
{
    send(PstProtocol::stop(), QStringLiteral("Stop err: "));
    for (AxisState &a : m_axis) {
        a.target.reset();
        a.seenMoving = false;
    }
}

void PstEngine::GotoAZ(const QVariant &azimuth)
{
    const double az = DriverCommon::toDouble(azimuth);
    m_axis[AZ].target = az;
    m_axis[AZ].seenMoving = false;
    send(PstProtocol::gotoAZ(az), QStringLiteral("Go to AZ err: "));
}

void PstEngine::GotoEL(const QVariant &elevation)
{
    const double el = DriverCommon::toDouble(elevation);
    m_axis[EL].target = el;
    m_axis[EL].seenMoving = false;
    send(PstProtocol::gotoEL(el), QStringLiteral("Go to EL err: "));
}

void PstEngine::ReadAZ()
{
    if (!m_axis[AZ].unanswered.isValid())
        m_axis[AZ].unanswered.start();
    send(PstProtocol::readAZ(), QStringLiteral("ReadAZ Error: "));
}

void PstEngine::ReadEL()
{
    if (!m_axis[EL].unanswered.isValid())
        m_axis[EL].unanswered.start();
    send(PstProtocol::readEL(), QStringLiteral("ReadEL Error: "));
}

void PstEngine::poll()
{
    if (m_polling)
        return;
    m_polling = true;

    m_elReplied = false;
    m_awaited = EL;
    ReadEL();
    Platform::waitUntil([this] { return m_elReplied; }, kReplyWaitMs, nullptr, this);
    if (!m_elReplied)
        lost(EL);
    m_azReplied = false;
    m_awaited = AZ;
    ReadAZ();
    Platform::waitUntil([this] { return m_azReplied; }, kReplyWaitMs, nullptr, this);
    if (!m_azReplied)
        lost(AZ);
    m_awaited.reset();
    // A silent peer tells nothing about the motion of the axis it did not answer for.
    motionRule(m_azReplied, m_elReplied);

    m_polling = false;
    m_timer1.start();
}

void PstEngine::lost(AxisIndex i)
{
    if (!m_owner)
        return;
    // Said once until PstRotator answers with a position again (positionLost).
    if (i == AZ)
        m_owner->positionLost(clsRotator::Axis::AZ,
                              QStringLiteral("Timeout waiting for AZ from Pst."));
    else
        m_owner->positionLost(clsRotator::Axis::EL,
                              QStringLiteral("Timeout waiting for ALT from Pst."));
}

void PstEngine::checkSilence()
{
    // Also for the host's own reads, between polls: a position PstRotator has not
    // confirmed when asked for two seconds is no longer where the antenna is.
    if (!m_bound)
        return;
    for (AxisIndex i : {AZ, EL}) {
        if (m_axis[i].unanswered.isValid() && m_axis[i].unanswered.elapsed() > kSilenceMs)
            lost(i);
    }
}

void PstEngine::motionRule(bool azAnswered, bool elAnswered)
{
    const bool azChanged = azAnswered && m_lastAZReply != m_prevAZReply;
    const bool elChanged = elAnswered && m_lastELReply != m_prevELReply;
    if (azAnswered)
        m_prevAZReply = m_lastAZReply;
    if (elAnswered)
        m_prevELReply = m_lastELReply;

    // Motion PstRotator makes on its own: an axis is moving after two polls that saw a
    // change.
    if (azChanged || elChanged) {
        m_azChanged = m_azChanged || azChanged;
        m_elChanged = m_elChanged || elChanged;
        if (++m_changeCount >= 2) {
            m_changeCount = 0;
            if (m_owner) {
                if (m_azChanged && !m_owner->isMoving(clsRotator::Axis::AZ))
                    m_owner->motionStarted(clsRotator::Axis::AZ);
                if (m_elChanged && !m_owner->isMoving(clsRotator::Axis::EL))
                    m_owner->motionStarted(clsRotator::Axis::EL);
            }
            m_azChanged = m_elChanged = false;
        }
    }
    if (azAnswered)
        axisMotion(AZ, azChanged);
    if (elAnswered)
        axisMotion(EL, elChanged);
}

void PstEngine::axisMotion(AxisIndex i, bool changed)
{
    if (!m_owner)
        return;
    AxisState &a = m_axis[i];
    const auto axis = i == AZ ? clsRotator::Axis::AZ : clsRotator::Axis::EL;
    if (!m_owner->isMoving(axis)) {
        a.target.reset(); // a move that ended elsewhere (a stop, its time-out)
        a.seenMoving = false;
        return;
    }
    if (!a.target) {
        // Turning without a command: at rest at the first poll without a change.
        if (!changed)
            m_owner->motionEnded(axis);
        return;
    }
    const QVariant position = i == AZ ? m_owner->storedAZ() : m_owner->storedEL();
    if (!position.isValid() || !m_owner->positionFailure(axis).isEmpty())
        return; // no position: neither arrived nor stalled; the move's time-out decides
    const double at = position.toDouble();
    const double allowed = i == AZ ? m_owner->AZerror() : m_owner->ELerror();
    if (std::fabs(at - *a.target) <= allowed) {
        a.target.reset();
        a.seenMoving = false;
        m_owner->motionEnded(axis);
        return;
    }
    if (changed) {
        a.seenMoving = true;
        return;
    }
    if (!a.seenMoving)
        return; // still starting: a brake or a ramp may hold it a while
    const QString text = QStringLiteral("%1 stopped moving at %2, short of %3.")
                             .arg(i == AZ ? QStringLiteral("AZ") : QStringLiteral("EL"),
                                  TrimmedNumberText(at), TrimmedNumberText(*a.target));
    a.target.reset();
    a.seenMoving = false;
    // PstRotator is told to stop before the move counts as ended: a rotator that only
    // paused would otherwise turn on with nobody's command.
    m_owner->moveEndedShort(axis, text);
}

void PstEngine::onReadyRead()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram(kMaxDatagramBytes);
        if (!d.isValid())
            break;
        bool ok = false;
        const QHostAddress from(d.senderAddress().toIPv4Address(&ok));
        if (!ok || from != m_remote || d.senderPort() != m_remotePort) {
            ++m_ignored;
            continue;
        }
        handleDatagram(d.data());
    }
}

void PstEngine::handleDatagram(const QByteArray &bytes)
{
    QString text = Platform::Cp1252::decode(bytes);
    if (text.size() < PstProtocol::kMinDatagramChars)
        return;
    text = PstProtocol::repairLeadingZero(text);
    if (m_trace.isOpen())
        m_trace.write(text);
    const PstProtocol::Replies r = PstProtocol::parseReplies(text);
    if (r.az) {
        m_lastAZReply = *r.az;
        m_azReplied = true;
        answer(AZ, *r.az);
    }
    if (r.el) {
        m_lastELReply = *r.el;
        m_elReplied = true;
        answer(EL, *r.el);
    }
    if (!r.az && !r.el && r.unkeyed && m_awaited) {
        // An answer to the request the poll waits for, but no reply PstRotator makes.
        const AxisIndex i = *m_awaited;
        (i == AZ ? m_lastAZReply : m_lastELReply) = *r.unkeyed;
        (i == AZ ? m_azReplied : m_elReplied) = true;
        m_axis[i].unanswered.invalidate();
        if (m_owner)
            m_owner->positionUnknown(i == AZ ? clsRotator::Axis::AZ : clsRotator::Axis::EL,
                                     *r.unkeyed, QStringLiteral("not a position"));
    }
}

void PstEngine::answer(AxisIndex i, const QString &value)
{
    m_axis[i].unanswered.invalidate();
    if (PstProtocol::isPosition(value)) {
        tell((i == AZ ? QStringLiteral("AZ ") : QStringLiteral("EL ")) + value);
    } else if (m_owner) {
        m_owner->positionUnknown(i == AZ ? clsRotator::Axis::AZ : clsRotator::Axis::EL, value,
                                 value.isEmpty() ? QStringLiteral("no value")
                                                 : QStringLiteral("not a number"));
    }
}

void PstEngine::onSocketError()
{
    if (m_binding)
        return;
    const QString text = QStringLiteral("Winsock Error: ") + m_socket.errorString();
    tell(text);
    if (m_trace.isOpen())
        m_trace.write(text);
}

} // namespace Pst
