/*
 * Drives one TCP link to the strip-chart program: requests go out as frames, and replies come back
 * through onReadyRead and handleReply, which update the members and raise the signals. Connect
 * runs the whole opening sequence and waits on flags such as m_loggedOn and m_statusPending that
 * handleReply sets or clears. ResetConnection returns the link and its flags to the logged-off
 * state. Since waits, yields and signals can run host code that deletes this object, methods that
 * go on afterwards hold a QPointer to themselves and check it before touching a member.
 */
#include "admin_control/TrendmillAdmin1.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>

namespace Proto = TrendmillAdminProtocol;

namespace {

// Puts a space where a minus sign would stand, so 7100 becomes " 7100" and -1 stays "-1".
QString signedText(qint64 n)
{
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

QString timeText(const QDateTime &local)
{
    return local.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

TrendmillAdmin1::TrendmillAdmin1(QObject *parent) : QObject(parent), Socket1(new QTcpSocket(this))
{
    // The strip-chart program is reached at its own address: never through a web proxy
    // the environment names (http_proxy), which cannot carry this protocol nor bind.
    Socket1->setProxy(QNetworkProxy::NoProxy);
    // The administration requests follow each other closely (log-on, profile, captions,
    // start): each goes out at once instead of waiting for the previous one's acknowledgement.
    connect(Socket1, &QTcpSocket::connected, this,
            [this] { Socket1->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    // onReadyRead runs from the event loop, which is why Connect must let events run while it
    // waits for a reply.
    connect(Socket1, &QTcpSocket::readyRead, this, &TrendmillAdmin1::onReadyRead);
    connect(Socket1, &QTcpSocket::disconnected, this, [this] {
        // Only a close by the program is an event; our own resets say so themselves.
        if (!m_resetting)
            WriteTrace(QStringLiteral("Disconnect Event Occurred."));
    });
    // A socket error is only traced here. During Connect the host learns of it because the waits
    // also end when the link is gone.
    connect(Socket1, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        WriteTrace(QStringLiteral("Socket Error: ") + signedText(static_cast<int>(e)) +
                   QStringLiteral("  ") + Socket1->errorString());
    });
}

TrendmillAdmin1::~TrendmillAdmin1()
{
    // No trace or signal from a socket that goes away with us.
    Socket1->disconnect(this);
    Socket1->abort();
}

// The guard lives on the stack, so it can still be read after an event handler has deleted this
// object. On false the caller must return without touching a member.
bool TrendmillAdmin1::yieldOnce()
{
    const QPointer<TrendmillAdmin1> self(this);
    QCoreApplication::processEvents();
    return !self.isNull();
}

bool TrendmillAdmin1::Connected() const
{
    return Socket1->state() == QAbstractSocket::ConnectedState;
}

QString TrendmillAdmin1::LocalIP() const
{
    const QHostAddress address = Socket1->localAddress();
    return address.isNull() ? QString() : address.toString();
}

// Only stores the port; it takes effect at the bind in the next Connect.
bool TrendmillAdmin1::setLocalPort(int port)
{
    if (port < 0 || port > 65535)
        return false;
    m_localPort = port;
    return true;
}

bool TrendmillAdmin1::setTrendmillAdminPort(int port)
{
    if (port < 1 || port > 65535)
        return false;
    m_adminPort = port;
    WriteTrace(QStringLiteral("TM Admin Port = ") + signedText(port));
    return true;
}

void TrendmillAdmin1::setTrendmillAdminPassword(const QString &password)
{
    m_password = password;
    // The trace records that the password was set, but leaves out its value.
    WriteTrace(QStringLiteral("TM PW param set to "));
}

void TrendmillAdmin1::setTrendmillMode(const QString &mode)
{
    // Any other text is dropped without a signal. That includes "Client - Connected", which a
    // status can put into m_mode, so writing such a mode back changes nothing.
    if (mode != kStandAlone && mode != kServerMode && mode != kClientMode)
        return;
    // m_loggingData comes from the last status and is cleared by a reset, so this test is as
    // recent as that status.
    if (mode == kClientMode && m_loggingData) {
        emit NewError(QStringLiteral("Can't change to Client Mode - Logging Data."));
        return;
    }
    m_mode = mode;
    // When logged off the mode is only stored. Connect does not send it, and the next status that
    // names a mode replaces it.
    if (Connected() && m_loggedOn)
        SendModeRequest();
}

void TrendmillAdmin1::ResetConnection()
{
    // Keeps the disconnected slot quiet while the link is closed below, so the trace shows one
    // reset line rather than a disconnect by the program.
    m_resetting = true;
    if (Connected()) {
        // What is still queued (a disconnect notice) goes out before the link closes.
        Socket1->flush();
        Socket1->disconnectFromHost();
    }
    // A link that cannot close at once, or a connection still being made, is dropped:
    // nothing may linger half open behind a reset.
    if (Socket1->state() != QAbstractSocket::UnconnectedState)
        Socket1->abort();
    Socket1->close();
    m_resetting = false;
    m_loggingData = false;
    m_statusPending = false;
    // Connect's log-on wait also tests the connection, so a reset from a handler ends that wait
    // instead of letting it run to its limit.
    m_loggedOn = false;
    WriteTrace(QStringLiteral("Connection reset routine ran."));
}

bool TrendmillAdmin1::writeBytes(const QByteArray &bytes)
{
    // write returns -1 on an error, which never equals the size. Success means that the socket has
    // queued the bytes, not that the program has received them.
    if (Socket1->write(bytes) == bytes.size())
        return true;
    m_lastError = Socket1->errorString();
    return false;
}

bool TrendmillAdmin1::sendRequest(int code, const QByteArray &payload, Needs needs, bool yieldAfter,
                                  const QString &trace)
{
    // A request held back here counts as success, so callers can't tell from true that anything
    // was sent.
    if (!Connected() || (needs == Needs::LogOn && !m_loggedOn))
        return true;
    if (!writeBytes(Proto::frame(code, payload)))
        return false;
    // The bytes are already accepted, so the result stays true even when the control is gone; only
    // the trace is skipped. As the trace follows the yield, replies handled in it may be traced
    // before the request.
    if (yieldAfter && !yieldOnce())
        return true;
    WriteTrace(trace);
    return true;
}

// Checks only for a connection; its caller setTrendmillMode checks the log-on. The trace is
// written before the bytes, so nothing touches a member after the yield and its result can be
// ignored.
void TrendmillAdmin1::SendModeRequest()
{
    if (!Connected())
        return;
    // Stand-alone is the starting choice and holds for any mode that is neither client nor server.
    int code = Proto::kStandAloneMode;
    QString trace = QStringLiteral("Mode Change Request to: Stand Alone Mode.");
    if (m_mode == kClientMode) {
        code = Proto::kClientMode;
        trace = QStringLiteral("Mode Change Request to: Client Mode.");
    } else if (m_mode == kServerMode) {
        code = Proto::kServerMode;
        trace = QStringLiteral("Mode Change Request to: Server Mode.");
    }
    WriteTrace(trace);
    if (writeBytes(Proto::frame(code)))
        yieldOnce();
}

bool TrendmillAdmin1::SendMsgToTrendmill(const QString &NewMsg)
{
    return sendRequest(Proto::kSendMessage, Platform::Cp1252::encode(NewMsg), Needs::Connection,
                       false, QStringLiteral("Msg sent to TM ") + NewMsg);
}

void TrendmillAdmin1::LoadProfile(const QString &ProfileFileName)
{
    sendRequest(Proto::kLoadProfile, Platform::Cp1252::encode(ProfileFileName), Needs::LogOn, false,
                QStringLiteral("Profile ") + ProfileFileName +
                    QStringLiteral(" load request sent to TM."));
}

bool TrendmillAdmin1::setTrendmillProfile(const QString &profile)
{
    // Stored before any check, so TrendmillProfile returns the new text even when nothing is sent.
    // A later profile reply overwrites it.
    m_profile = profile;
    if (profile.isEmpty())
        return true;
    return sendRequest(Proto::kSendProfile, Platform::Cp1252::encode(profile), Needs::LogOn, false,
                       QStringLiteral("Profile sent to TM"));
}

void TrendmillAdmin1::GetTrendmillProfile()
{
    sendRequest(Proto::kGetProfile, {}, Needs::Connection, false,
                QStringLiteral("Profile request sent to TM"));
}

void TrendmillAdmin1::StopChart()
{
    sendRequest(Proto::kStopChart, {}, Needs::LogOn, true,
                QStringLiteral("Stop chart request sent to TM."));
}

void TrendmillAdmin1::StartChart()
{
    sendRequest(Proto::kStartChart, {}, Needs::LogOn, true,
                QStringLiteral("Start chart request sent to TM."));
}

void TrendmillAdmin1::GetRemoteStatus()
{
    // Set before sending, because the reply may be handled during the yield inside sendRequest and
    // must find the flag already up to clear it.
    m_statusPending = true;
    sendRequest(Proto::kGetStatus, {}, Needs::Connection, true,
                QStringLiteral("Remote status request sent to TM."));
}

void TrendmillAdmin1::UpdateStatus()
{
    GetRemoteStatus();
}

void TrendmillAdmin1::Publish()
{
    sendRequest(Proto::kPublish, {}, Needs::LogOn, true,
                QStringLiteral("Publish request sent to TM."));
}

void TrendmillAdmin1::Unpublish()
{
    sendRequest(Proto::kUnpublish, {}, Needs::LogOn, true,
                QStringLiteral("Unpublish request sent to TM."));
}

void TrendmillAdmin1::GetSessionLog()
{
    sendRequest(Proto::kGetSessionLog, {}, Needs::Connection, false,
                QStringLiteral("Session Log request sent to TM."));
}

// The warning has to go out while the link is still open. It yields once, then ResetConnection
// flushes what is still queued before closing.
void TrendmillAdmin1::Disconnect()
{
    const QPointer<TrendmillAdmin1> self(this);
    sendRequest(Proto::kDisconnect, {}, Needs::Connection, true,
                QStringLiteral("Disconnect warning sent to TM."));
    if (self)
        ResetConnection();
}

bool TrendmillAdmin1::Connect()
{
    const QPointer<TrendmillAdmin1> self(this);
    // Resetting first leaves the socket unconnected, as bind and connectToHost need, and clears
    // m_loggedOn so that an old log-on can't satisfy the wait below.
    ResetConnection();
    m_buffer.clear(); // a new link starts with no half frame of the old one

    // With no local address and port 0 there is no bind, and the system chooses both when
    // connecting.
    if (!m_localIP.isEmpty() || m_localPort != 0) {
        QHostAddress local;
        // Only a port was given. An IPv6 text in m_adminIP picks AnyIPv6 and an IPv4 text AnyIPv4;
        // a host name parses as neither and gets Any.
        if (m_localIP.isEmpty()) {
            // Bind the family of the program's address, so that the connect can succeed.
            const QHostAddress remote(m_adminIP);
            local = remote.protocol() == QAbstractSocket::IPv6Protocol   ? QHostAddress::AnyIPv6
                    : remote.protocol() == QAbstractSocket::IPv4Protocol ? QHostAddress::AnyIPv4
                                                                         : QHostAddress::Any;
        } else if (!local.setAddress(m_localIP)) {
            m_lastError = QStringLiteral("The local address %1 is not valid.").arg(m_localIP);
            return false;
        }
        if (!Socket1->bind(local, static_cast<quint16>(m_localPort))) {
            m_lastError = Socket1->errorString();
            return false;
        }
    }
    // True here and at the later guards means only that the socket did not fail; the control may
    // no longer exist.
    if (!yieldOnce())
        return true;

    Socket1->connectToHost(m_adminIP, static_cast<quint16>(m_adminPort));
    WriteTrace(QStringLiteral("Connect Initated."));
    // A refused connection ends the wait at once: the attempt is over.
    const Platform::WaitResult connecting = Platform::waitUntil(
        [this] {
            return Socket1->state() == QAbstractSocket::ConnectedState ||
                   Socket1->state() == QAbstractSocket::UnconnectedState;
        },
        m_limits.connectMs, nullptr, this);
    if (!self || connecting == Platform::WaitResult::GuardGone)
        return true;
    if (!Connected()) {
        // A connection that comes in late must not stay open, logged off, behind the host.
        Socket1->abort();
        emit NewError(QStringLiteral("Failed to Connect to Trendmill."));
        return true;
    }

    // The password travels as bare bytes, without marker, code or terminator, unlike the requests.
    // An empty one sends nothing, and the wait for the acceptance still follows.
    if (!m_password.isEmpty() && !writeBytes(Platform::Cp1252::encode(m_password)))
        return false;
    if (!yieldOnce())
        return true;
    WriteTrace(QStringLiteral("Log on PW sent to TM."));

    // A link that closes cannot bring the acceptance any more.
    Platform::waitUntil([this] { return m_loggedOn || !Connected(); }, m_limits.logOnMs, nullptr,
                        this);
    if (!self)
        return true;
    WriteTrace(QStringLiteral("Logged On status = ") +
               (m_loggedOn ? QStringLiteral("True") : QStringLiteral("False")));
    // Reached on the time limit, on a closed link, and after a "someone else" reply, whose reset
    // ends the wait. In that last case the host gets both error messages.
    if (!m_loggedOn) {
        emit NewError(QStringLiteral("Password not Accepted."));
        if (self)
            ResetConnection();
        return true;
    }

    emit NewStatusMsg(QStringLiteral("Password Accepted."));
    if (!self)
        return true;
    GetRemoteStatus();
    if (!self)
        return true;
    // A link closed by the program ends this wait with the flag still set and raises the error; a
    // reset clears the flag, so no error follows.
    Platform::waitUntil([this] { return !Connected() || !m_statusPending; }, m_limits.statusMs,
                        nullptr, this);
    if (self && m_statusPending)
        emit NewError(QStringLiteral("Status Not Received."));
    return true;
}

void TrendmillAdmin1::onReadyRead()
{
    const QPointer<TrendmillAdmin1> self(this);
    // Data that comes while a reply is handled (its yields) waits in the socket: the
    // socket does not announce it again, so it is taken here.
    while (self && Socket1->bytesAvailable() > 0) {
        const QByteArray block = Socket1->readAll();
        WriteTrace(QStringLiteral("Socket received: ") + Proto::traceText(block));
        m_buffer.append(block);
        // One block may hold several frames or part of one, so frames are taken until no
        // terminator is left. self is tested each time because handling a reply can delete this
        // object.
        while (self) {
            const std::optional<QByteArray> bytes = m_buffer.takeFrameBytes();
            if (!bytes)
                break;
            // Bytes that do not form a valid frame are dropped without a signal; reading goes on
            // with the next frame.
            if (const std::optional<Proto::Frame> frame = Proto::parseFrame(*bytes))
                handleReply(*frame);
        }
        // Asked only after the loop has run out of terminators, so what counts against the cap is
        // a single unfinished frame.
        if (self && m_buffer.overflowed()) {
            m_buffer.clear();
            emit NewError(kReceiveOverflow);
            if (self)
                ResetConnection();
            return;
        }
    }
}

void TrendmillAdmin1::handleReply(const Proto::Frame &frame)
{
    const QPointer<TrendmillAdmin1> self(this);
    switch (frame.code) {
    case Proto::kPasswordAccepted:
        // Set before the yield and the signal, so a handler that runs in either already sees the
        // log-on.
        m_loggedOn = true;
        if (!yieldOnce())
            return;
        emit NewStatusMsg(QStringLiteral("Password Accepted."));
        if (self)
            yieldOnce();
        break;
    case Proto::kSomeoneElseLoggedIn:
        emit NewError(QStringLiteral("Someone Else Already Is Logged In!"));
        if (self)
            ResetConnection();
        break;
    case Proto::kProfile:
        m_profile = Platform::Cp1252::decode(frame.payload);
        emit NewStatusMsg(QStringLiteral("Profile Received from Remote"));
        break;
    case Proto::kProfileAccepted:
        emit NewStatusMsg(QStringLiteral("Remote Accepted new Profile"));
        break;
    case Proto::kStatus: {
        const QString text = Platform::Cp1252::decode(frame.payload);
        const Proto::Status status = Proto::parseStatus(text);
        // A field that the text does not mention keeps its earlier value.
        if (status.loggingData)
            m_loggingData = *status.loggingData;
        if (status.mode)
            m_mode = *status.mode;
        if (status.published)
            m_published = *status.published;
        // Cleared before the signal, so a handler that reads StatusPending finds the request
        // answered.
        m_statusPending = false;
        emit NewStatusMsg(QStringLiteral("Status Received: ") + text);
        break;
    }
    case Proto::kSessionLog:
        // The first part replaces the old log and raises the signal. Parts with the following code
        // are appended silently, so the log may still grow after the host was told.
        m_sessionLog = Platform::Cp1252::decode(frame.payload);
        emit NewStatusMsg(QStringLiteral("Session Log Received ") +
                          timeText(Platform::clock().nowLocal()));
        break;
    case Proto::kSessionLogMore:
        m_sessionLog += Platform::Cp1252::decode(frame.payload);
        break;
    default:
        break; // not a reply of ours
    }
}

QString TrendmillAdmin1::traceFile(const QDate &localDate)
{
    return QDir(Platform::programFolder())
        .filePath(localDate.toString(QStringLiteral("yyMMdd")) + QStringLiteral("admintrace.txt"));
}

void TrendmillAdmin1::WriteTrace(const QString &text)
{
    if (!m_trace)
        return;
    // One reading of the clock gives both file name and time, so an entry made around midnight
    // can't land in the wrong day's file.
    const QDateTime now = Platform::clock().nowLocal();
    // Opened and closed for each entry, so the trace moves to a new file when the date changes.
    QFile file(traceFile(now.date()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // the trace never stops the link
    file.write(Platform::Cp1252::encode(timeText(now) + QStringLiteral("  ") + text +
                                        QStringLiteral("\r\n\r\n")));
}
