#include "drivers/serial/Form1.h"

#include "drivers/common/MemberTable.h"
#include "drivers/common/clsRotator.h"
#include "platform/Cp1252.h"
#include "platform/Wait.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>

namespace SerialDriver {

using DriverCommon::DriverError;

namespace {

// Numbers of the port's own failures, as the serial-port component gave them.
constexpr int kErrInvalidValue = 380; // a setting the port does not take
constexpr int kErrPortOpen = 8002;    // the port cannot be opened
constexpr int kErrPortWrite = 8020;   // the port cannot be written

QString numberText(double v)
{
    return PlainNumberText(v);
}

// A whole-number setting read as a number, within its range; anything else is refused.
qint32 wholeSetting(const QString &key, const QString &value, qint32 minValue, qint32 maxValue)
{
    const double n = std::nearbyint(LeadingNumberWithRadix(value));
    if (!(n >= minValue && n <= maxValue)) {
        throw DriverError{kErrInvalidValue,
                          QStringLiteral("Invalid property value: %1 = %2 (%3 to %4)")
                              .arg(key, value)
                              .arg(minValue)
                              .arg(maxValue)};
    }
    return ToInteger<qint32>(n);
}

// A pause or wait of the connection string in milliseconds, read as the other numbers of
// the string are (a "&H" number too), up to a day; anything else is refused.
double delaySetting(const QString &key, const QString &value)
{
    QString error;
    const std::optional<double> ms =
        CheckNumberField(LeadingNumberWithRadix(value), {key, 0.0, 86400000.0}, &error);
    if (!ms)
        throw DriverError{kErrInvalidValue, QStringLiteral("Invalid property value: ") + error};
    return *ms;
}

QSerialPort::Parity parityOf(char letter)
{
    switch (letter) {
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::FlowControl flowOf(qint32 handshaking)
{
    switch (handshaking) {
    case 1:
        return QSerialPort::SoftwareControl;
    case 2:
    case 3: // XON/XOFF together with RTS/CTS is beyond the port: RTS/CTS wins.
        return QSerialPort::HardwareControl;
    default:
        return QSerialPort::NoFlowControl;
    }
}

} // namespace

Form1::Form1(QObject *parent) : QObject(parent)
{
    // The defaults of a new engine: port 1, "9600,N,8,1", buffers 512 and 1024,
    // thresholds 1 and 0, no read waits.
    m_settings.device = comPortDevice(QStringLiteral("1")).value_or(QStringLiteral("/dev/ttyS0"));
    m_port.setPortName(m_settings.device);
    m_port.setBaudRate(m_settings.line.baudRate);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(m_settings.inBufferSize);
    connect(&m_port, &QSerialPort::readyRead, this, &Form1::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &Form1::onPortError);
    for (Axis axis : {Axis::AZ, Axis::EL}) {
        QTimer &t = setup(axis).moveDelay;
        t.setSingleShot(true);
        connect(&t, &QTimer::timeout, this, [this, axis] { moveEnded(axis); });
        QTimer &poll = setup(axis).movePoll;
        poll.setInterval(kMovePollMs);
        connect(&poll, &QTimer::timeout, this, [this, axis] { pollMove(axis); });
    }
}

Form1::~Form1()
{
    m_trace.close();
    if (m_port.isOpen())
        m_port.close();
}

void Form1::SetCaller(DriverCommon::clsRotator *owner)
{
    m_owner = owner;
}

QString Form1::deviceText(const QByteArray &bytes)
{
    return Platform::Cp1252::decode(bytes);
}

void Form1::trace(const QString &entry)
{
    if (m_trace.isOpen())
        m_trace.write(entry);
}

void Form1::status(const QString &text)
{
    if (m_owner)
        m_owner->ReportStatus(text);
}

// ---------------------------------------------------------------- connect

bool Form1::Connect(QString &iniString)
{
    m_trace.close();
    m_decimal.clear();
    m_buffer.clear();
    m_reset.clear();
    m_awaitingAck = false;

    QString rest = iniString;
    qsizetype bar;
    while ((bar = rest.indexOf(u'|')) >= 0) {
        const QString item = rest.left(bar);
        rest.remove(0, bar + 1);
        QString key;
        QString value;
        SplitKeyValue(item, key, value);
        if (key == item)
            continue; // no "="
        try {
            applyItem(key.toUpper(), value);
        } catch (const DriverError &e) {
            connectFailed(e.description);
            iniString = rest;
            return false;
        }
    }
    iniString = rest;

    // The reset goes out before "Connected" is told, so that a reset the port cannot
    // send makes the connect fail instead of following a success.
    if (!m_reset.isEmpty()) {
        try {
            sendStep(m_reset, false);
        } catch (const DriverError &e) {
            connectFailed(e.description);
            return false;
        }
    }
    if (m_owner)
        m_owner->AcceptMsg(QStringLiteral("Connected"));
    return true;
}

void Form1::connectFailed(const QString &description)
{
    const QString text = QStringLiteral("Connect Error: ") + description;
    if (m_owner)
        m_owner->AcceptMsg(text);
    trace(text + QStringLiteral("\r\n"));
    m_trace.close();
}

void Form1::applyItem(const QString &key, const QString &value)
{
    QString traceValue = value;
    auto escaped = [&value] {
        return StringStuff::ExpandChrCodes(Platform::Cp1252::encode(value));
    };

    if (key == u"COMPORT" || key == u"SETTINGS" || key == u"OUTBUFFERSIZE" ||
        key == u"INBUFFERSIZE" || key == u"RTHRESHOLD" || key == u"STHRESHOLD" ||
        key == u"COMHANDSHAKING") {
        if (key == u"SETTINGS")
            traceValue.replace(u'_', u',');
        applyPortKey(key, value);
    } else if (key == u"ACK") {
        m_ack = escaped();
    } else if (key == u"AZPRE") {
        m_az.replyPre = escaped();
    } else if (key == u"AZPOST") {
        m_az.replyPost = escaped();
    } else if (key == u"ELPRE") {
        m_el.replyPre = escaped();
    } else if (key == u"ELPOST") {
        m_el.replyPost = escaped();
    } else if (key == u"LIMITPRE") {
        m_limitPre = escaped();
    } else if (key == u"LIMITPOST") {
        m_limitPost = escaped();
    } else if (key == u"AZFORMAT") {
        m_az.replyFormat = value;
    } else if (key == u"ELFORMAT") {
        m_el.replyFormat = value;
    } else if (key == u"SAZPRE") {
        m_az.movePre = escaped();
    } else if (key == u"SAZPOST") {
        m_az.movePost = escaped();
    } else if (key == u"SELPRE") {
        m_el.movePre = escaped();
    } else if (key == u"SELPOST") {
        m_el.movePost = escaped();
    } else if (key == u"SSTOP") {
        m_stop = escaped();
    } else if (key == u"SAZFORMAT") {
        m_az.moveFormat = value;
    } else if (key == u"SELFORMAT") {
        m_el.moveFormat = value;
    } else if (key == u"SAZEQUATION") {
        m_az.equation = value;
    } else if (key == u"SELEQUATION") {
        m_el.equation = value;
    } else if (key == u"SREADAZ") {
        m_az.readCommand = escaped();
    } else if (key == u"SREADEL") {
        m_el.readCommand = escaped();
    } else if (key == u"SRESET") {
        m_reset = escaped();
    } else if (key == u"DECIMAL") {
        m_decimal = value;
    } else if (key == u"AZMOVEDELAY") {
        m_az.moveDelayMs = delaySetting(key, value);
    } else if (key == u"ELMOVEDELAY") {
        m_el.moveDelayMs = delaySetting(key, value);
    } else if (key == u"WAITFORAZ") {
        m_az.waitMs = delaySetting(key, value);
    } else if (key == u"WAITFOREL") {
        m_el.waitMs = delaySetting(key, value);
    } else if (key == u"TRACEFILE") {
        m_trace.close();
        if (!value.isEmpty()) {
            QString error;
            if (!m_trace.open(value, &error)) {
                throw DriverError{75, error}; // "Path/File access error"
            }
        }
        return;
    } else {
        return; // a key outside the table
    }
    trace(QStringLiteral("DEVICE INI> ") + key + QStringLiteral(" = ") + traceValue +
          QStringLiteral("\r\n"));
}

void Form1::applyPortKey(const QString &key, const QString &value)
{
    if (key == u"COMPORT") {
        QString why;
        const std::optional<QString> device = comPortDevice(value, &why);
        if (!device)
            throw DriverError{kErrInvalidValue, why};
        if (m_port.isOpen() && *device != m_settings.device)
            m_port.close(); // the next command opens the new port
        m_settings.device = *device;
        m_port.setPortName(*device);
        return;
    }
    if (key == u"SETTINGS") {
        QString text = value;
        text.replace(u'_', u',');
        QString why;
        const std::optional<LineSettings> line = parseLineSettings(text, &why);
        if (!line)
            throw DriverError{kErrInvalidValue, why};
        const bool ok =
            m_port.setBaudRate(line->baudRate) && m_port.setParity(parityOf(line->parity)) &&
            m_port.setDataBits(static_cast<QSerialPort::DataBits>(line->dataBits)) &&
            m_port.setStopBits(line->stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        if (!ok) {
            throw DriverError{kErrInvalidValue,
                              QStringLiteral("The port does not take the settings \"%1\": %2")
                                  .arg(text, m_port.errorString())};
        }
        m_settings.line = *line;
        return;
    }
    if (key == u"OUTBUFFERSIZE") {
        m_settings.outBufferSize = wholeSetting(key, value, 1, 1 << 20);
    } else if (key == u"INBUFFERSIZE") {
        m_settings.inBufferSize = wholeSetting(key, value, 1, 1 << 20);
        m_port.setReadBufferSize(m_settings.inBufferSize);
    } else if (key == u"RTHRESHOLD") {
        m_settings.rThreshold = wholeSetting(key, value, 0, 32767);
    } else if (key == u"STHRESHOLD") {
        m_settings.sThreshold = wholeSetting(key, value, 0, 32767);
    } else if (key == u"COMHANDSHAKING") {
        const qint32 mode = wholeSetting(key, value, 0, 3);
        if (!m_port.setFlowControl(flowOf(mode))) {
            throw DriverError{kErrInvalidValue,
                              QStringLiteral("The port does not take the handshaking %1: %2")
                                  .arg(mode)
                                  .arg(m_port.errorString())};
        }
        m_settings.handshaking = mode;
    }
}

// ---------------------------------------------------------------- sending

void Form1::sendStep(const QByteArray &text, bool setsAcknowledgement, const QString &traceEntry)
{
    if (!m_port.isOpen() && !m_port.open(QIODevice::ReadWrite)) {
        const QString why = m_port.errorString();
        m_port.clearError();
        throw DriverError{
            kErrPortOpen,
            QStringLiteral("Cannot open the port %1: %2").arg(m_settings.device, why)};
    }
    if (setsAcknowledgement && !m_ack.isEmpty())
        m_awaitingAck = true;
    if (!text.isEmpty()) {
        if (m_port.write(text) != text.size()) {
            const QString why = m_port.errorString();
            m_port.clearError();
            throw DriverError{
                kErrPortWrite,
                QStringLiteral("Cannot write to the port %1: %2").arg(m_settings.device, why)};
        }
        m_port.flush();
    }
    trace((traceEntry.isNull() ? QStringLiteral("OUT > ") + deviceText(text) : traceEntry) +
          QStringLiteral("\r\n"));
}

void Form1::SendToCOM(const QString &text)
{
    sendStep(Platform::Cp1252::encode(text), true);
}

void Form1::GotoAZ(const QVariant &azimuth)
{
    goTo(Axis::AZ, azimuth);
}

void Form1::GotoEL(const QVariant &elevation)
{
    goTo(Axis::EL, elevation);
}

void Form1::goTo(Axis axis, const QVariant &requested)
{
    AxisSetup &a = setup(axis);
    const bool az = axis == Axis::AZ;
    double requestedDeg = 0.0;
    QByteArray valueText;
    try {
        requestedDeg = DriverCommon::toDouble(requested);
        double working = requestedDeg;
        if (!a.equation.isEmpty()) {
            QString formula = a.equation;
            formula.replace(az ? QLatin1String("AZIMUTH") : QLatin1String("ELEVATION"),
                            localeGeneralNumberText(working));
            if (!a.evaluator)
                a.evaluator = std::make_unique<clsEquation>();
            a.evaluator->setEquation(formula);
            a.evaluator->Solve();
            working = a.evaluator->Solution();
        }
        valueText = moveValueText(working, a.moveFormat, m_decimal);
        sendStep(a.movePre + valueText + a.movePost, true);
    } catch (const EquationError &e) {
        moveFailed(axis, e.number, e.description, a.movePre + valueText + a.movePost);
        throw DriverError{e.number, e.description};
    } catch (const DriverError &e) {
        moveFailed(axis, e.number, e.description, a.movePre + valueText + a.movePost);
        throw;
    }

    a.hasTarget = true;
    a.targetDeg = requestedDeg;
    a.freshReading = false;
    a.readingAtPoll.reset();
    a.unchangedPolls = 0;
    a.seenMoving = false;
    if (a.moveDelayMs > 0) {
        if (m_owner)
            m_owner->AcceptMsg(QStringLiteral("DELAY: ") + numberText(a.moveDelayMs));
        a.movePoll.stop();
        a.moveDelay.start(ToInteger<int>(a.moveDelayMs));
    } else if (readsPosition(a)) {
        // The position read tells the arrival (or the stall), whoever else reads it.
        a.moveDelay.stop();
        a.movePoll.start();
    } else {
        // Nothing tells when such a device has arrived: the move counts as done once sent.
        moveEnded(axis);
    }
}

bool Form1::readsPosition(const AxisSetup &a) const
{
    return !a.readCommand.isEmpty() && !a.replyPost.isEmpty();
}

void Form1::pollMove(Axis axis)
{
    AxisSetup &a = setup(axis);
    const bool az = axis == Axis::AZ;
    const auto ownerAxis =
        az ? DriverCommon::clsRotator::Axis::AZ : DriverCommon::clsRotator::Axis::EL;
    if (!m_owner || !m_owner->isMoving(ownerAxis)) {
        a.movePoll.stop();
        return;
    }
    // A stall: the position the device tells, once it has begun to change, no longer
    // changes, short of the target. A device that tells nothing, or an axis that has not
    // started yet, is no stall: the move's time-out ends that one.
    if (a.freshReading && a.reading) {
        a.freshReading = false;
        if (a.readingAtPoll && *a.readingAtPoll == *a.reading) {
            if (a.seenMoving && ++a.unchangedPolls >= std::max(m_owner->StallTrigger(), 1)) {
                stalled(axis);
                return;
            }
        } else {
            a.seenMoving = a.seenMoving || a.readingAtPoll.has_value();
            a.unchangedPolls = 0;
        }
        a.readingAtPoll = a.reading;
    }
    // A read the host is waiting for asks already; its answer serves both.
    if (a.waiting)
        return;
    try {
        sendStep(a.readCommand, false);
    } catch (const DriverError &e) {
        // The port cannot be written: the move's time-out ends the move; the trace says why.
        trace((az ? QStringLiteral("ReadAZ Error: ") : QStringLiteral("ReadEL Error: ")) +
              e.description + QStringLiteral("  #") + numberText(e.number) +
              (az ? QStringLiteral("  ReadAZ cmd: ") : QStringLiteral("  ReadEL cmd: ")) +
              deviceText(a.readCommand) + QStringLiteral("\r\n"));
    }
}

void Form1::stalled(Axis axis)
{
    AxisSetup &a = setup(axis);
    const bool az = axis == Axis::AZ;
    const QString text =
        QStringLiteral("%1 stopped moving at %2, short of %3.")
            .arg(az ? QStringLiteral("AZ") : QStringLiteral("EL"),
                 TrimmedNumberText(a.reading.value_or(0.0)), TrimmedNumberText(a.targetDeg));
    trace(text + QStringLiteral("\r\n"));
    a.moveDelay.stop();
    a.movePoll.stop();
    if (!m_owner)
        return;
    // Halted is True only once the rotator has been told to stop: a stalled rotator that
    // turns on later would otherwise turn with nobody's command.
    m_owner->moveEndedShort(
        az ? DriverCommon::clsRotator::Axis::AZ : DriverCommon::clsRotator::Axis::EL, text);
    if (m_stop.isEmpty())
        status(QStringLiteral("No stop command (SSTOP) is set: the rotator was not told to stop."));
}

void Form1::moveFailed(Axis axis, int number, const QString &description, const QByteArray &command)
{
    const QString entry =
        (axis == Axis::AZ ? QStringLiteral("Go to AZ err: ") : QStringLiteral("Go to EL err: ")) +
        description + QStringLiteral("  #") + numberText(number) + QStringLiteral("  cmd: ") +
        deviceText(command);
    trace(entry + QStringLiteral("\r\n"));
    status(entry);
}

void Form1::moveEnded(Axis axis)
{
    setup(axis).moveDelay.stop();
    setup(axis).movePoll.stop();
    if (m_owner)
        m_owner->motionEnded(axis == Axis::AZ ? DriverCommon::clsRotator::Axis::AZ
                                              : DriverCommon::clsRotator::Axis::EL);
}

void Form1::StopMoving()
{
    if (m_stop.isEmpty())
        return;
    try {
        sendStep(m_stop, true);
    } catch (const DriverError &e) {
        const QString entry = QStringLiteral("Stop err: ") + e.description + QStringLiteral("  #") +
                              numberText(e.number) + QStringLiteral("  cmd: ") + deviceText(m_stop);
        trace(entry + QStringLiteral("\r\n"));
        status(entry);
        throw;
    }
    m_az.moveDelay.stop();
    m_el.moveDelay.stop();
    m_az.movePoll.stop();
    m_el.movePoll.stop();
}

void Form1::ReadAZ()
{
    read(Axis::AZ);
}

void Form1::ReadEL()
{
    read(Axis::EL);
}

void Form1::read(Axis axis)
{
    AxisSetup &a = setup(axis);
    const bool az = axis == Axis::AZ;
    try {
        if (a.readCommand.isEmpty()) {
            // Opens the port like any send; there is nothing to write.
            sendStep(QByteArray(), false,
                     az ? QStringLiteral("OUT > SREADAZ not specified.")
                        : QStringLiteral("OUT > SREADEL not specified."));
        } else {
            sendStep(a.readCommand, false);
        }
    } catch (const DriverError &e) {
        a.waiting = false;
        const QString entry =
            (az ? QStringLiteral("ReadAZ Error: ") : QStringLiteral("ReadEL Error: ")) +
            e.description + QStringLiteral("  #") + numberText(e.number) +
            (az ? QStringLiteral("  ReadAZ cmd: ") : QStringLiteral("  ReadEL cmd: ")) +
            deviceText(a.readCommand);
        trace(entry + QStringLiteral("\r\n"));
        status(entry);
        throw;
    }
    if (a.waitMs > 0 && !a.readCommand.isEmpty()) {
        a.waiting = true;
        const int ms = ToInteger<int>(a.waitMs);
        Platform::waitUntil([&a] { return !a.waiting; }, ms);
        if (a.waiting) {
            const QString text = az ? QStringLiteral("Timed out waiting for AZ reading. ")
                                    : QStringLiteral("Timed out waiting for EL reading. ");
            trace(text + QStringLiteral("\r\n"));
            // Told once: a host reads every second, and a silent device would flood it.
            if (!a.silenceTold)
                status(text.trimmed());
            a.silenceTold = true;
        }
    }
    a.waiting = false;
}

void Form1::Disconnect()
{
    m_az.movePoll.stop();
    m_el.movePoll.stop();
    if (m_port.isOpen())
        m_port.close();
    if (m_trace.isOpen()) {
        m_trace.write(QStringLiteral("DISCONNECT ISSUED"));
        m_trace.close();
    }
}

// ---------------------------------------------------------------- receiving

void Form1::onPortError(QSerialPort::SerialPortError error)
{
    // A device that went away (a USB adapter pulled out): close the port, so that the
    // next command opens it afresh and fails clearly while the device is missing.
    if (error != QSerialPort::ResourceError || !m_port.isOpen())
        return;
    const QString text =
        QStringLiteral("Port %1 lost: %2").arg(m_settings.device, m_port.errorString());
    m_port.close();
    m_port.clearError();
    trace(text + QStringLiteral("\r\n"));
    status(text);
}

void Form1::onReadyRead()
{
    // The receive threshold: nothing is taken before that many characters are waiting,
    // and a threshold of 0 asks for no notification at all.
    if (m_settings.rThreshold <= 0 || m_port.bytesAvailable() < m_settings.rThreshold)
        return;
    handleReceived(m_port.readAll());
}

void Form1::handleReceived(const QByteArray &text)
{
    if (!m_ack.isEmpty() && m_awaitingAck && text == m_ack) {
        m_awaitingAck = false;
        trace(QStringLiteral("IN > ACK\r\n"));
        return;
    }
    trace(QStringLiteral("IN > ") + deviceText(text) + QStringLiteral("\r\n"));
    if (text.isEmpty())
        return;
    m_buffer.append(text);
    dropUnframedText();

    QByteArray value;
    if (cutFrame(m_az.replyPre, m_az.replyPost, value))
        reportAxisReply(Axis::AZ, value);
    if (cutFrame(m_el.replyPre, m_el.replyPost, value))
        reportAxisReply(Axis::EL, value);
    if (cutFrame(m_limitPre, m_limitPost, value)) {
        if (m_owner)
            m_owner->AcceptMsg(QStringLiteral("LIM ") + deviceText(value));
    }

    dropUnframedText();
    if (m_buffer.size() > kReceiveBufferCap) {
        const qsizetype dropped = m_buffer.size() - kReceiveBufferCap / 4;
        m_buffer.remove(0, dropped);
        trace(QStringLiteral("Receive buffer full: %1 characters dropped.\r\n").arg(dropped));
        dropUnframedText();
    }
}

bool Form1::cutFrame(const QByteArray &pre, const QByteArray &post, QByteArray &valueText)
{
    const qsizetype open = pre.isEmpty() ? 0 : m_buffer.indexOf(pre);
    const qsizetype close = post.isEmpty() ? 0 : m_buffer.indexOf(post);
    if (open < 0 || close < 0 || close <= open)
        return false;
    const QByteArray frame = m_buffer.mid(open, close - open + 1);
    m_buffer.replace(frame, QByteArray());
    valueText = frame;
    if (!pre.isEmpty())
        valueText.replace(pre, QByteArray());
    if (!post.isEmpty())
        valueText.replace(post, QByteArray());
    return true;
}

void Form1::dropUnframedText()
{
    // Text before the first opening text of every reply kind in use can never belong to
    // a frame; left in place, a closing text in it would hold back the frames behind it.
    // A kind is in use when it has a closing text (without one it never frames).
    qsizetype earliest = -1;
    bool anyInUse = false;
    QList<const QByteArray *> openings;
    const std::pair<const QByteArray *, const QByteArray *> kinds[] = {
        {&m_az.replyPre, &m_az.replyPost},
        {&m_el.replyPre, &m_el.replyPost},
        {&m_limitPre, &m_limitPost}};
    for (const auto &[pre, post] : kinds) {
        if (post->isEmpty())
            continue;
        anyInUse = true;
        if (pre->isEmpty())
            return; // a frame may begin anywhere
        openings.append(pre);
        const qsizetype at = m_buffer.indexOf(*pre);
        if (at >= 0 && (earliest < 0 || at < earliest))
            earliest = at;
    }
    if (!anyInUse) {
        m_buffer.clear();
        return;
    }
    if (earliest > 0) {
        m_buffer.remove(0, earliest);
    } else if (earliest < 0) {
        // Keep only the end that may be the start of an opening text still arriving.
        qsizetype keep = 0;
        for (const QByteArray *pre : std::as_const(openings)) {
            for (qsizetype n = std::min(m_buffer.size(), pre->size() - 1); n > keep; --n) {
                if (m_buffer.endsWith(pre->left(n))) {
                    keep = n;
                    break;
                }
            }
        }
        m_buffer = m_buffer.right(keep);
    }
}

void Form1::reportAxisReply(Axis axis, const QByteArray &valueText)
{
    AxisSetup &a = setup(axis);
    const bool az = axis == Axis::AZ;
    const auto ownerAxis =
        az ? DriverCommon::clsRotator::Axis::AZ : DriverCommon::clsRotator::Axis::EL;
    // The device answered: a read waiting for it is over, whatever the answer tells.
    a.waiting = false;
    a.silenceTold = false;
    QString why;
    const std::optional<double> value = replyValue(valueText, a.replyFormat, &why);
    if (!value) {
        trace(QStringLiteral("Reply dropped (%1): %2\r\n").arg(why, deviceText(valueText)));
        if (m_owner)
            m_owner->positionUnknown(ownerAxis, deviceText(valueText), why);
        return;
    }
    if (!m_owner)
        return;
    m_owner->AcceptMsg((az ? QStringLiteral("AZ ") : QStringLiteral("EL ")) + numberText(*value));
    if (!m_owner->positionFailure(ownerAxis).isEmpty())
        return; // no angle the axis can have: no position, and so no arrival either
    a.reading = *value;
    a.freshReading = true;
    // A position within the allowed error of the target ends the move.
    if (a.hasTarget) {
        const double allowed = az ? m_owner->AZerror() : m_owner->ELerror();
        if (m_owner->isMoving(ownerAxis) && std::fabs(*value - a.targetDeg) <= allowed)
            moveEnded(axis);
    }
}

} // namespace SerialDriver
