#include "drivers/labjack/LabJackRotator.h"

#include "platform/Clock.h"
#include "text/CheckedNumber.h"

#include <QCoreApplication>

namespace LabJack {

using DriverCommon::DriverError;

namespace {

int axisIndex(DriverCommon::clsRotator::Axis axis)
{
    return axis == DriverCommon::clsRotator::Axis::AZ ? 0 : 1;
}

LabJack::Axis configAxis(DriverCommon::clsRotator::Axis axis)
{
    return axis == DriverCommon::clsRotator::Axis::AZ ? LabJack::Axis::AZ : LabJack::Axis::EL;
}

// A configuration message (what, CR LF, file, CR LF, why) as one status line:
// "what file: why".
QString oneLine(const QString &text)
{
    const QStringList parts = text.split(QLatin1String("\r\n"));
    if (parts.size() < 2)
        return text;
    return parts.at(0) + u' ' + parts.mid(1).join(QLatin1String(": "));
}

QString busyText()
{
    return QStringLiteral("Move refused: a move is already running.");
}

// The Empty position counts as 0.
double number(const QVariant &position)
{
    return position.isValid() ? position.toDouble() : 0.0;
}

} // namespace

LabJackRotator::LabJackRotator(DriverCommon::DriverPort &port, LabJackConfig config,
                               std::unique_ptr<LabJackDevice> device)
    : clsRotator(port, QStringLiteral("LJ "), 1, 2, 0,
                 QStringLiteral("LJ Driver connection request failed: ")),
      m_config(std::move(config)), m_device(std::move(device))
{
    if (!m_device)
        m_device = createDevice(m_config);
    m_Tracking = QVariant(); // stored only, Empty until the host writes it
    for (const QString *error :
         {&m_config.azTableError, &m_config.elTableError, &m_config.pinMapError}) {
        if (error->isEmpty())
            continue;
        m_pendingWarnings.append(oneLine(*error));
        qWarning("LabJackAxisDriver: %s", qPrintable(oneLine(*error)));
    }
    addOwnMembers();
}

LabJackRotator::~LabJackRotator() = default;

void LabJackRotator::addOwnMembers()
{
    DriverCommon::MemberTable &t = members();
    t.remove(QStringLiteral("CanCalibrate"));
    t.addMethod(QStringLiteral("GetDefaultLimitSwitchParams"), 0, [this](const QVariantList &) {
        GetDefaultLimitSwitchParams(m_config);
        return QVariant();
    });
    t.addMethod(QStringLiteral("ParseState"), 1, [](const QVariantList &a) {
        return QVariant(ParseState(DriverCommon::toText(a.at(0))));
    });
    // Warnings kept since creation reach the host once it says where status goes.
    t.addLet(QStringLiteral("StatusReportHandle"), [this](const QVariant &v) {
        setStatusReportHandle(DriverCommon::toLong(v));
        flushWarnings();
    });
}

void LabJackRotator::flushWarnings()
{
    if (m_StatusReportHandle == 0)
        return;
    const QStringList warnings = std::exchange(m_pendingWarnings, {});
    for (const QString &w : warnings)
        ReportStatus(w);
}

void LabJackRotator::checkConfiguration() const
{
    if (!m_config.pinMapError.isEmpty())
        throw DriverError{kErrConfiguration,
                          QStringLiteral("LabJack driver not configured, no line is driven: ") +
                              oneLine(m_config.pinMapError)};
}

void LabJackRotator::refuseWhileMoving()
{
    if (!m_moveRunning)
        return;
    ReportStatus(busyText());
    throw DriverError{kErrBusy, busyText()};
}

// ---- outputs ----

void LabJackRotator::setDirection(Axis axis, bool increasing)
{
    if (m_isShutDown)
        return;
    const PinAssignment &pin = axis == Axis::AZ ? m_config.AZDirectionPin : m_config.ELDirectionPin;
    qint32 state = increasing ? 1 : 0;
    if (pin.ActiveLevel == 0)
        state = 1 - state;
    checkConfiguration();
    m_device->digitalOut(m_config.DeviceNumber, pin.Channel, pin.LineKind, state);
}

void LabJackRotator::setMotor(Axis axis, bool on)
{
    if (m_isShutDown)
        return;
    // A halted driver switches no motor on; switching off always goes through.
    if (on && m_haltLatch)
        return;
    const PinAssignment &pin = axis == Axis::AZ ? m_config.AZMotorPin : m_config.ELMotorPin;
    qint32 state = on ? 1 : 0;
    if (pin.ActiveLevel == 0)
        state = 1 - state;
    checkConfiguration();
    m_device->digitalOut(m_config.DeviceNumber, pin.Channel, pin.LineKind, state);
    ReportStatus((axis == Axis::AZ ? QStringLiteral("AZ Motor ") : QStringLiteral("EL Motor ")) +
                 (on ? QStringLiteral("On") : QStringLiteral("Off")));
}

void LabJackRotator::motorsOffAfterFailure()
{
    for (Axis a : {Axis::AZ, Axis::EL}) {
        try {
            setMotor(a, false);
        } catch (const DriverError &) {
            // The device failed already; the other motor is still tried.
        }
    }
}

// ---- reads and limits ----

QVariant LabJackRotator::readAxis(Axis axis)
{
    if (m_isShutDown)
        return QVariant();
    const bool az = axis == Axis::AZ;
    checkConfiguration();
    const QVector<double> &table = az ? m_config.AZTable : m_config.ELTable;
    if (table.isEmpty()) {
        const QString &why = az ? m_config.azTableError : m_config.elTableError;
        throw DriverError{kErrConfiguration,
                          QStringLiteral("No calibration table for ") +
                              (az ? QStringLiteral("azimuth: ") : QStringLiteral("elevation: ")) +
                              oneLine(why)};
    }
    const float v = m_device->analogIn(m_config.DeviceNumber,
                                       az ? m_config.AZReadChannel : m_config.ELReadChannel);
    QCoreApplication::processEvents();
    const std::optional<double> degrees =
        TableLookup(table, v, configAxis(axis), [this](const QString &t) { ReportStatus(t); });
    const QVariant position = degrees ? QVariant(*degrees) : QVariant();
    (az ? m_AZ : m_EL) = position;
    if (degrees)
        (az ? ReportAZ(twoDecimalText(*degrees)) : ReportEL(twoDecimalText(*degrees)));
    else
        ReportStatus(az ? QStringLiteral("AZ reading off the calibration table.")
                        : QStringLiteral("EL reading off the calibration table."));
    testLimit(az ? AZLow : ELLow);
    testLimit(az ? AZHigh : ELHigh);
    return position;
}

void LabJackRotator::UpdateAZ()
{
    m_AZ = readAxis(Axis::AZ);
}

void LabJackRotator::UpdateEL()
{
    m_EL = readAxis(Axis::EL);
}

QVariant LabJackRotator::AZ()
{
    UpdateAZ();
    return m_AZ;
}

QVariant LabJackRotator::EL()
{
    UpdateEL();
    return m_EL;
}

void LabJackRotator::testLimit(Limit which)
{
    const PinAssignment *pin = nullptr;
    bool on = false;
    switch (which) {
    case AZLow:
        pin = &m_config.AZMinPin;
        on = number(m_AZ) <= m_AZmin;
        break;
    case AZHigh:
        pin = &m_config.AZMaxPin;
        on = number(m_AZ) >= m_AZmin + m_AZrange;
        break;
    case ELLow:
        pin = &m_config.ELMinPin;
        on = number(m_EL) <= m_ELmin;
        break;
    case ELHigh:
        pin = &m_config.ELMaxPin;
        on = number(m_EL) >= m_ELmin + m_ELrange;
        break;
    }
    if (pin->Channel != -1) {
        // After ShutDown the device is not touched any more.
        if (m_isShutDown)
            return;
        checkConfiguration();
        on = m_device->digitalIn(m_config.DeviceNumber, pin->Channel, pin->LineKind) ==
             pin->ActiveLevel;
    }
    QVariant &state = m_limitState[which];
    const QString text = on ? QStringLiteral("ON") : QStringLiteral("OFF");
    const bool changed = on ? state != QVariant(1) : state == QVariant(1);
    state = on ? 1 : 0;
    if (!changed)
        return;
    switch (which) {
    case AZLow:
        ReportAZLimitLow(text);
        break;
    case AZHigh:
        ReportAZLimitHigh(text);
        break;
    case ELLow:
        ReportELLimitLow(text);
        break;
    case ELHigh:
        ReportELLimitHigh(text);
        break;
    }
}

void LabJackRotator::TestAZlimitLow()
{
    testLimit(AZLow);
}

void LabJackRotator::TestAZlimitHigh()
{
    testLimit(AZHigh);
}

void LabJackRotator::TestELLimitLow()
{
    testLimit(ELLow);
}

void LabJackRotator::TestELLimitHigh()
{
    testLimit(ELHigh);
}

// ---- moves ----

bool LabJackRotator::moveAxis(Axis axis, const QVariant &target)
{
    const bool az = axis == Axis::AZ;
    const int i = axisIndex(axis);
    refuseWhileMoving();
    (az ? m_AZtarget : m_ELtarget) = target;
    if (m_isShutDown || m_haltLatch)
        return false;
    const double t = DriverCommon::toDouble(target);
    const double low = az ? m_AZmin : m_ELmin;
    const double high = low + (az ? m_AZrange : m_ELrange);
    if (t > high) {
        ReportStatus(az ? QStringLiteral("Requested AZ too high.")
                        : QStringLiteral("Requested EL too high."));
        return false;
    }
    if (t < low) {
        ReportStatus(az ? QStringLiteral("Requested AZ too low.")
                        : QStringLiteral("Requested EL too low."));
        return false;
    }
    try {
        checkConfiguration();
    } catch (const DriverError &e) {
        ReportStatus(e.description);
        throw;
    }

    m_moveRunning = true;
    // A stop ends this move for good, whatever is served after it before the loop looks
    // again (the host's Let Halted False and its next move may come in the same breath).
    const quint64 stopsAtStart = m_stops;
    struct Running
    {
        bool &flag;
        const quint64 &stops;
        quint64 atStart;
        // A stop has already let go of the flag, and a move served since may hold it.
        ~Running()
        {
            if (stops == atStart)
                flag = false;
        }
    } running{m_moveRunning, m_stops, stopsAtStart};
    auto stopped = [this, stopsAtStart] { return m_stops != stopsAtStart; };
    const quint64 moveNumber = ++m_moves;
    // A move served inside this one after a stop owns the motors and the motion state now.
    auto superseded = [this, moveNumber] { return m_moves != moveNumber; };

    const qint32 stallLimit = m_StallTrigger;
    const double timeOut = az ? m_AZTimeOutSeconds : m_ELTimeOutSeconds;
    QVariant &stored = az ? m_AZ : m_EL;
    stored = readAxis(axis);
    if (!stored.isValid())
        return false; // off the table: the read told why; nothing was switched on
    double position = stored.toDouble();
    double last = position;
    auto err = [this, az] { return az ? m_AZerror : m_ELerror; };
    auto deadlineFrom = [timeOut] {
        return Platform::clock().nowUtc().addMSecs(ToInteger<qint64>(timeOut * 1000.0));
    };
    QDateTime deadline = deadlineFrom();
    if (!(t > position + err()) && !(t < position - err()))
        return true;
    const bool increasing = t > position + err();

    bool stalled = false;
    bool arrived = false;
    bool timedOut = false;
    bool offTable = false;
    m_backstopFired[i] = false;
    motionStarted(axis);
    try {
        setDirection(axis, increasing);
        setMotor(axis, true);
        ReportStatus(az ? (increasing ? QStringLiteral("MOVING: AZ INCREASING")
                                      : QStringLiteral("MOVING: AZ DECREASING"))
                        : (increasing ? QStringLiteral("MOVING: EL INCREASING")
                                      : QStringLiteral("MOVING: EL DECREASING")));
        deadline = deadlineFrom();
        qint32 stallCount = 0;
        const Limit ahead = az ? (increasing ? AZHigh : AZLow) : (increasing ? ELHigh : ELLow);
        auto short_ = [&] { return increasing ? position < t - err() : position > t + err(); };
        while (short_() && !stalled && !timedOut && !m_haltLatch && !m_isShutDown && !stopped()) {
            stored = readAxis(axis);
            if (!stored.isValid()) {
                offTable = true;
                break;
            }
            position = stored.toDouble();
            const double lowNow = az ? m_AZmin : m_ELmin;
            const double highNow = lowNow + (az ? m_AZrange : m_ELrange);
            const bool travelEnd = increasing ? position >= highNow : position <= lowNow;
            if (travelEnd || m_limitState[ahead] == QVariant(1)) {
                m_haltLatch = true;
                continue;
            }
            if (stallLimit > 0) {
                const bool counts = increasing ? last > lowNow : last < highNow;
                if (position == last && counts) {
                    ++stallCount;
                } else {
                    stallCount = 0;
                    last = position;
                }
                if (stallCount > stallLimit)
                    stalled = true;
            }
            QCoreApplication::processEvents();
            if ((timeOut > 0 && Platform::clock().nowUtc() > deadline) || m_backstopFired[i])
                timedOut = true;
        }
        arrived = !offTable && !short_();
        if (!superseded())
            setMotor(axis, false);
    } catch (const DriverError &e) {
        // A failed device: both motors off as far as it still obeys, then the call fails.
        motorsOffAfterFailure();
        ReportStatus(QStringLiteral("LabJack error: ") + e.description);
        ReportStatus(QStringLiteral("MOVING: FALSE"));
        motionEnded(axis);
        throw;
    }
    if (superseded())
        return arrived;
    ReportStatus(QStringLiteral("MOVING: FALSE"));
    motionEnded(axis);
    if (timedOut)
        ReportStatus(az ? QStringLiteral("Azimuth move timed out.")
                        : QStringLiteral("Elevation move timed out."));
    else if (stalled)
        ReportStatus(az ? QStringLiteral("Azimuth move stalled.")
                        : QStringLiteral("Elevation move stalled."));
    else if (offTable)
        ReportStatus(
            az ? QStringLiteral("Azimuth move ended: reading off the calibration table.")
               : QStringLiteral("Elevation move ended: reading off the calibration table."));
    return arrived;
}

void LabJackRotator::MoveToAZ(const QVariant &newAZ)
{
    moveAxis(Axis::AZ, newAZ);
}

void LabJackRotator::MoveToEL(const QVariant &newEL)
{
    moveAxis(Axis::EL, newEL);
}

void LabJackRotator::MoveToAZEL(const QVariant &newAZ, const QVariant &newEL)
{
    if (m_isShutDown)
        return;
    refuseWhileMoving();
    moveAxis(Axis::AZ, newAZ);
    moveAxis(Axis::EL, newEL);
}

void LabJackRotator::Park()
{
    refuseWhileMoving();
    // A park that moves nothing, or stops short, is no park: the host is told so, and the
    // driver does not say it is parked.
    if (m_isShutDown || m_haltLatch)
        throw DriverError{kErrNotParked,
                          QStringLiteral("Park refused: the driver is halted (a stop is held "
                                         "until Halted is set False); nothing moved.")};
    if (!moveAxis(Axis::EL, QVariant(m_ParkEL)))
        throw DriverError{kErrNotParked,
                          QStringLiteral("Park not completed: the elevation did not reach ") +
                              twoDecimalText(m_ParkEL) + QStringLiteral(".")};
    if (!moveAxis(Axis::AZ, QVariant(m_ParkAz)))
        throw DriverError{kErrNotParked,
                          QStringLiteral("Park not completed: the azimuth did not reach ") +
                              twoDecimalText(m_ParkAz) + QStringLiteral(".")};
    m_AtPark = true;
}

void LabJackRotator::setAZ(const QVariant &value)
{
    refuseWhileMoving();
    m_AZ = value;
    moveAxis(Axis::AZ, value);
}

void LabJackRotator::setEL(const QVariant &value)
{
    refuseWhileMoving();
    m_EL = value;
    moveAxis(Axis::EL, value);
}

void LabJackRotator::StopMoving()
{
    m_haltLatch = true;
    // The move in progress, if any, is over: it ends at its next look, and a new move is
    // accepted from now on instead of being refused as "already running".
    ++m_stops;
    m_moveRunning = false;
    // A move in progress sees the latch at its next poll test and ends itself.
    motionEnded(Axis::AZ);
    motionEnded(Axis::EL);
    // Nothing can have been switched on without a usable pin map, and nothing is driven
    // on a guess.
    if (!m_config.pinMapError.isEmpty())
        return;
    std::optional<DriverError> failure;
    for (Axis a : {Axis::AZ, Axis::EL}) {
        try {
            setMotor(a, false);
        } catch (const DriverError &e) {
            if (!failure)
                failure = e;
        }
    }
    if (failure)
        throw *failure;
}

void LabJackRotator::setHalted(bool value)
{
    clsRotator::setHalted(value);
    // The host's True stops a running move at its next poll test; False clears the latch.
    m_haltLatch = value;
}

void LabJackRotator::moveTimedOut(Axis axis)
{
    // The running move sees this at its next poll and ends as timed out, motor off.
    m_backstopFired[axisIndex(axis)] = true;
    if (!m_moveRunning)
        motionEnded(axis);
}

void LabJackRotator::shutDownDevice()
{
    try {
        StopMoving();
    } catch (const DriverError &) {
        // Ending anyway.
    }
    m_isShutDown = true;
}

QVariant LabJackRotator::ConnectToDevice(QString &)
{
    flushWarnings();
    try {
        checkConfiguration();
        // The probe leaves both motors off and reads both position channels.
        m_device->probe(m_config.DeviceNumber);
        for (const PinAssignment *pin : {&m_config.AZMotorPin, &m_config.ELMotorPin})
            m_device->digitalOut(m_config.DeviceNumber, pin->Channel, pin->LineKind,
                                 pin->ActiveLevel == 0 ? 1 : 0);
        (void)m_device->analogIn(m_config.DeviceNumber, m_config.AZReadChannel);
        (void)m_device->analogIn(m_config.DeviceNumber, m_config.ELReadChannel);
    } catch (const DriverError &e) {
        // A device that cannot be reached (none, or a pin map that cannot be used) is a
        // connection that failed, as with every other driver: the result says so and the
        // status channel says why, in words the operator can act on.
        ReportStatus(QStringLiteral("LJ Driver connection request failed: ") + e.description);
        return QVariant(false);
    }
    return QVariant(1);
}

} // namespace LabJack
