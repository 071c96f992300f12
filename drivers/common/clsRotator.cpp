/*
 * Implements the driver object behind the host's calls: it builds the member table, holds host
 * numbers to their fields, forwards device work to an engine and sends reports to the handles the
 * host gave. Each axis has a moving flag and a single-shot timer, set by motionStarted and cleared
 * by motionEnded, so a move that never reports its end is still stopped. Positions come back
 * through AcceptMsg, which stores a good value or records a failure; the AZ and EL getters request
 * a reading and then return the value or raise that failure. An engine must be set before any of
 * its operations can work.
 */
#include "drivers/common/clsRotator.h"

#include "astrotext/NumberPicture.h"
#include "drivers/common/DriverFields.h"
#include "drivers/common/DriverPort.h"
#include "drivers/common/RotatorEngine.h"
#include "platform/Cp1252.h"
#include "platform/driverlink/DriverProtocol.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>

namespace DriverCommon {

namespace {

// A move whose axis has no time-out of its own ends after this long at the latest.
constexpr int kDefaultMoveTimeoutMs = 120000;

// Index into the arrays kept per axis. The constructor's timer loop relies on the same order, AZ
// at 0 and EL at 1.
int axisIndex(clsRotator::Axis axis)
{
    return axis == clsRotator::Axis::AZ ? 0 : 1;
}

// A device's answer as a message shows it: trimmed, at most 40 characters, and every
// character that cannot be shown in the driver's own escape (CHR[13]).
QString shownAnswer(const QString &answer)
{
    constexpr qsizetype kMaxShown = 40;
    const QString trimmed = answer.trimmed();
    QString shown;
    // The limit counts characters of the answer before escaping, so a tab shown as CHR[9] uses up
    // one of the 40.
    for (const QChar c : QStringView(trimmed).left(kMaxShown)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("CHR[%1]").arg(c.unicode());
        else
            shown += c;
    }
    if (trimmed.size() > kMaxShown)
        shown += QStringLiteral("...");
    return shown;
}

// The number a single character stands for in a limit reply: its digit, else 0.
int digitValue(QChar c)
{
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

} // namespace

clsRotator::clsRotator(DriverPort &port, const QString &identityPrefix, int major, int minor,
                       int revision, const QString &connectFailurePrefix, QObject *parent)
    : QObject(parent), m_port(port), m_connectFailurePrefix(connectFailurePrefix)
{
    // The numbers are padded to two, two and three digits, so 1, 2, 3 gives "01.02.003". The
    // arguments are filled in before the prefix is joined, so a percent sign in the prefix stays
    // as it is.
    m_Identity = identityPrefix + QStringLiteral("%1.%2.%3")
                                      .arg(major, 2, 10, QLatin1Char('0'))
                                      .arg(minor, 2, 10, QLatin1Char('0'))
                                      .arg(revision, 3, 10, QLatin1Char('0'));
    for (int i = 0; i < 2; ++i) {
        m_backstop[i].setSingleShot(true);
        const Axis axis = i == 0 ? Axis::AZ : Axis::EL;
        connect(&m_backstop[i], &QTimer::timeout, this, [this, axis] {
            // The flag is checked again when the timer fires, so an axis whose move has already
            // ended is left alone.
            if (isMoving(axis))
                moveTimedOut(axis);
        });
    }
    buildMembers();
}

clsRotator::~clsRotator() = default;

// The engine is stored before SetCaller runs, so a call it makes back into this object already
// finds it. A null engine is accepted and makes later device operations fail in engine().
void clsRotator::setEngine(std::unique_ptr<RotatorEngine> engine)
{
    m_engine = std::move(engine);
    if (m_engine)
        m_engine->SetCaller(this);
}

// Gives device operations one place to fail with the object-not-set error instead of reaching
// through a null pointer.
RotatorEngine &clsRotator::engine()
{
    if (!m_engine)
        throw DriverError{DriverProtocol::kErrObjectNotSet,
                          DriverProtocol::errorText(DriverProtocol::kErrObjectNotSet)};
    return *m_engine;
}

// Fills the table with handlers that hold this object's address or pointers to its fields, so they
// are valid for this object alone and no longer than it lives. The order of the calls is the order
// in which the table lists the names; a let and a get of one name may be added apart, as for
// StallTrigger.
void clsRotator::buildMembers()
{
    MemberTable &t = m_members;
    // A number the host writes is held to its field before anything keeps it.
    auto doubleProperty = [&t](const QString &name, double *field, const NumberField &domain) {
        t.addGet(name, [field] { return QVariant(*field); });
        // The conversion throws before the assignment, so a refused value leaves the old one in
        // place.
        t.addLet(name, [field, domain](const QVariant &v) { *field = toField(v, domain); });
    };
    // The positions a move goes to.
    const auto az = [](const QVariant &v) { return QVariant(toField(v, Fields::azimuth(u"AZ"))); };
    // AcceptMsg holds the device's answers to the same azimuth and elevation fields, so commands
    // and replies share one range.
    const auto el = [](const QVariant &v) {
        return QVariant(toField(v, Fields::elevation(u"EL")));
    };
    auto boolProperty = [&t](const QString &name, bool *field) {
        t.addGet(name, [field] { return QVariant(*field); });
        t.addLet(name, [field](const QVariant &v) { *field = toBool(v); });
    };
    // Handles have a let and no get, so reading one fails with error 438. Setting one to 0
    // silences its reports, see report().
    auto handle = [&t](const QString &name, qint32 *field) {
        t.addLet(name, [field](const QVariant &v) { *field = toLong(v); });
    };
    // No host uses the limit-switch values: a Let keeps nothing, a Get is Empty.
    auto limitSwitchValue = [&t](const QString &name) {
        t.addLet(name, [](const QVariant &) {});
        t.addGet(name, [] { return QVariant(); });
    };

    // In the order of the interface.
    t.addMethod(QStringLiteral("TestELLimitLow"), 0, [this](const QVariantList &) {
        TestELLimitLow();
        return QVariant();
    });
    t.addMethod(QStringLiteral("TestELLimitHigh"), 0, [this](const QVariantList &) {
        TestELLimitHigh();
        return QVariant();
    });
    t.addMethod(QStringLiteral("TestAZlimitLow"), 0, [this](const QVariantList &) {
        TestAZlimitLow();
        return QVariant();
    });
    t.addMethod(QStringLiteral("TestAZlimitHigh"), 0, [this](const QVariantList &) {
        TestAZlimitHigh();
        return QVariant();
    });
    t.addGet(QStringLiteral("Tracking"), [this] { return Tracking(); });
    t.addLet(QStringLiteral("Tracking"), [this](const QVariant &v) { setTracking(v); });
    doubleProperty(QStringLiteral("ParkAz"), &m_ParkAz, Fields::azimuth(u"ParkAz"));
    doubleProperty(QStringLiteral("ParkEL"), &m_ParkEL, Fields::elevation(u"ParkEL"));
    t.addMethod(QStringLiteral("Park"), 0, [this](const QVariantList &) {
        Park();
        return QVariant();
    });
    t.addMethod(QStringLiteral("StopMoving"), 0, [this](const QVariantList &) {
        StopMoving();
        return QVariant();
    });
    t.addLet(QStringLiteral("StallTrigger"),
             [this](const QVariant &v) { m_StallTrigger = toLong(v); });
    t.addMethod(QStringLiteral("ShutDown"), 0, [this](const QVariantList &) {
        ShutDown();
        return QVariant();
    });
    t.addGet(QStringLiteral("StallTrigger"), [this] { return QVariant(m_StallTrigger); });
    doubleProperty(QStringLiteral("AZTimeOutSeconds"), &m_AZTimeOutSeconds,
                   Fields::timeOutSeconds(u"AZTimeOutSeconds"));
    doubleProperty(QStringLiteral("ELTimeOutSeconds"), &m_ELTimeOutSeconds,
                   Fields::timeOutSeconds(u"ELTimeOutSeconds"));
    limitSwitchValue(QStringLiteral("LimitSwitchELlowerVal"));
    limitSwitchValue(QStringLiteral("LimitSwitchELupperVal"));
    limitSwitchValue(QStringLiteral("LimitSwitchAZCCWval"));
    t.addMethod(QStringLiteral("FireRotatorMsg"), 1, [this](const QVariantList &a) {
        FireRotatorMsg(toText(a.at(0)));
        return QVariant();
    });
    limitSwitchValue(QStringLiteral("LimitSwitchAZCWval"));
    // Both values are converted before the move begins, so a bad elevation is refused before the
    // azimuth axis is commanded.
    t.addMethod(QStringLiteral("MoveToAZEL"), 2, [this, az, el](const QVariantList &a) {
        MoveToAZEL(az(a.at(0)), el(a.at(1)));
        return QVariant();
    });
    t.addMethod(QStringLiteral("MoveToEL"), 1, [this, el](const QVariantList &a) {
        MoveToEL(el(a.at(0)));
        return QVariant();
    });
    t.addMethod(QStringLiteral("MoveToAZ"), 1, [this, az](const QVariantList &a) {
        MoveToAZ(az(a.at(0)));
        return QVariant();
    });
    handle(QStringLiteral("AZreportHandle"), &m_AZreportHandle);
    handle(QStringLiteral("ELLimitLowHandle"), &m_ELLimitLowHandle);
    handle(QStringLiteral("ELLimitHighHandle"), &m_ELLimitHighHandle);
    handle(QStringLiteral("AZLimitLowHandle"), &m_AZLimitLowHandle);
    handle(QStringLiteral("AZLimitHighHandle"), &m_AZLimitHighHandle);
    handle(QStringLiteral("ELreportHandle"), &m_ELreportHandle);
    handle(QStringLiteral("StatusReportHandle"), &m_StatusReportHandle);
    t.addLet(QStringLiteral("EL"), [this, el](const QVariant &v) { setEL(el(v)); });
    t.addGet(QStringLiteral("EL"), [this] { return EL(); });
    t.addLet(QStringLiteral("AZ"), [this, az](const QVariant &v) { setAZ(az(v)); });
    t.addGet(QStringLiteral("AZ"), [this] { return AZ(); });
    doubleProperty(QStringLiteral("AZerror"), &m_AZerror, Fields::angle(u"AZerror"));
    doubleProperty(QStringLiteral("AZmin"), &m_AZmin, Fields::azimuthStart(u"AZmin"));
    doubleProperty(QStringLiteral("AZrange"), &m_AZrange, Fields::azimuthRange(u"AZrange"));
    doubleProperty(QStringLiteral("ELerror"), &m_ELerror, Fields::angle(u"ELerror"));
    doubleProperty(QStringLiteral("ELmin"), &m_ELmin, Fields::elevationStart(u"ELmin"));
    doubleProperty(QStringLiteral("ELrange"), &m_ELrange, Fields::elevationRange(u"ELrange"));
    t.addGet(QStringLiteral("MoveInc"), [this] { return m_MoveInc; });
    // Kept as the host sent it, with no conversion or range check, so it reads back unchanged.
    t.addLet(QStringLiteral("MoveInc"), [this](const QVariant &v) { m_MoveInc = v; });
    boolProperty(QStringLiteral("AZmotorDirection"), &m_AZmotorDirection);
    boolProperty(QStringLiteral("ELmotorDirection"), &m_ELmotorDirection);
    t.addGet(QStringLiteral("Async"), [this] { return Async(); });
    t.addLet(QStringLiteral("Async"), [this](const QVariant &v) { setAsync(v); });
    t.addGet(QStringLiteral("Halted"), [this] { return QVariant(Halted()); });
    t.addLet(QStringLiteral("Halted"), [this](const QVariant &v) { setHalted(toBool(v)); });
    boolProperty(QStringLiteral("AZmotorOn"), &m_AZmotorOn);
    boolProperty(QStringLiteral("ELmotorOn"), &m_ELmotorOn);
    t.addGet(QStringLiteral("AtPark"), [this] { return QVariant(AtPark()); });
    t.addMethod(QStringLiteral("UnPark"), 0, [this](const QVariantList &) {
        UnPark();
        return QVariant();
    });
    t.addMethod(QStringLiteral("ConnectToDevice"), 1, [this](const QVariantList &a) {
        // The engine may consume the string, so it works on a local copy and its changes do not
        // reach the host.
        QString ini = toText(a.at(0));
        return ConnectToDevice(ini);
    });
    t.addGet(QStringLiteral("Latitude"), [this] { return QVariant(Latitude()); });
    t.addLet(QStringLiteral("Latitude"),
             [this](const QVariant &v) { setLatitude(toField(v, Fields::latitude(u"Latitude"))); });
    t.addGet(QStringLiteral("Longitude"), [this] { return QVariant(Longitude()); });
    t.addLet(QStringLiteral("Longitude"), [this](const QVariant &v) {
        setLongitude(toField(v, Fields::longitude(u"Longitude")));
    });
    t.addMethod(QStringLiteral("AcceptMsg"), 1, [this](const QVariantList &a) {
        AcceptMsg(toText(a.at(0)));
        return QVariant();
    });
    t.addGet(QStringLiteral("AlignmentMode"), [this] { return AlignmentMode(); });
    t.addMethod(QStringLiteral("DisconnectFromDevice"), 0, [this](const QVariantList &) {
        DisconnectFromDevice();
        return QVariant();
    });
    t.addGet(QStringLiteral("Identity"), [this] { return QVariant(m_Identity); });
    t.addGet(QStringLiteral("CanCalibrate"), [this] { return CanCalibrate(); });
}

// Marks the axis as moving around a command. The mark is set first because an engine may report
// the end of the motion inside the call, and setting it afterwards would leave a finished axis
// marked as moving.
template <typename F> void clsRotator::runMove(Axis axis, F &&command)
{
    const bool alreadyMoving = isMoving(axis);
    motionStarted(axis);
    try {
        command();
    } catch (...) {
        // The command never went out: nothing moves because of it, but a move the axis
        // was already making goes on.
        if (!alreadyMoving)
            motionEnded(axis);
        // Thrown on unchanged, so the host's call fails with the engine's own number and
        // description.
        throw;
    }
}

// Sends elevation first, then azimuth. When the elevation command fails, azimuth is not commanded
// and m_AtPark keeps its value, since the flag is set once both commands have returned without an
// error.
void clsRotator::Park()
{
    runMove(Axis::EL, [this] { engine().GotoEL(QVariant(m_ParkEL)); });
    runMove(Axis::AZ, [this] { engine().GotoAZ(QVariant(m_ParkAz)); });
    m_AtPark = true;
}

// The engine is told first. If it throws, both axes keep their moving flags and running timers, so
// a time-out can still try the stop again.
void clsRotator::StopMoving()
{
    engine().StopMoving();
    motionEnded(Axis::AZ);
    motionEnded(Axis::EL);
}

// The device is stopped and disconnected before the program is asked to end, because afterwards
// nothing could reach it.
void clsRotator::ShutDown()
{
    shutDownDevice();
    m_port.endProgram();
}

// Stop and disconnect each have their own handler, so a failed stop, or an engine that was never
// set, does not prevent the disconnect attempt or pass an error to the caller.
void clsRotator::shutDownDevice()
{
    try {
        StopMoving();
    } catch (const DriverError &) {
        // Ending anyway: the device link closes with the program.
    }
    try {
        DisconnectFromDevice();
    } catch (const DriverError &) {
    }
}

void clsRotator::FireRotatorMsg(const QString &)
{
    // No defined effect: the object it would pass the text to never exists.
}

// Azimuth goes first. If it fails, elevation is not commanded; if elevation fails, the azimuth
// move already begun goes on and the host still receives the error.
void clsRotator::MoveToAZEL(const QVariant &newAZ, const QVariant &newEL)
{
    runMove(Axis::AZ, [&] { engine().GotoAZ(newAZ); });
    runMove(Axis::EL, [&] { engine().GotoEL(newEL); });
}

// The target is stored before the command goes out and stays stored when the command fails.
void clsRotator::MoveToEL(const QVariant &newEL)
{
    m_ELtarget = newEL;
    runMove(Axis::EL, [this] { engine().GotoEL(m_ELtarget); });
}

void clsRotator::MoveToAZ(const QVariant &newAZ)
{
    m_AZtarget = newAZ;
    runMove(Axis::AZ, [this] { engine().GotoAZ(m_AZtarget); });
}

// Writing the property is a move command. The requested value is also kept as the position until a
// device answer in AcceptMsg replaces it.
void clsRotator::setEL(const QVariant &value)
{
    m_EL = value;
    MoveToEL(value);
}

void clsRotator::setAZ(const QVariant &value)
{
    m_AZ = value;
    MoveToAZ(value);
}

// The read must come first: with an engine that waits, the answer passes through AcceptMsg inside
// UpdateEL, and the checks below then see the new state. With one that does not wait, the last
// known position or failure is returned.
QVariant clsRotator::EL()
{
    UpdateEL();
    failUnknownPosition(Axis::EL);
    return m_EL;
}

QVariant clsRotator::AZ()
{
    UpdateAZ();
    failUnknownPosition(Axis::AZ);
    return m_AZ;
}

// An empty text means that no failure stands for the axis; otherwise the text itself becomes the
// description of a type mismatch error.
void clsRotator::failUnknownPosition(Axis axis) const
{
    const QString &failure = m_positionFailure[axisIndex(axis)];
    if (!failure.isEmpty())
        throw DriverError{DriverProtocol::kErrTypeMismatch, failure};
}

void clsRotator::positionUnknown(Axis axis, const QString &answer, const QString &why)
{
    // Yields for instance: AZ unknown: the device answered "abc" (not a number). The three texts
    // are filled in by one arg call, so a "%1" inside the device's answer is not taken for a
    // placeholder.
    positionLost(axis, QStringLiteral("%1 unknown: the device answered \"%2\" (%3).")
                           .arg(axis == Axis::AZ ? QStringLiteral("AZ") : QStringLiteral("EL"),
                                shownAnswer(answer), why));
}

void clsRotator::positionLost(Axis axis, const QString &text)
{
    (axis == Axis::AZ ? m_AZ : m_EL) = QVariant();
    const int i = axisIndex(axis);
    // Told once: a device that keeps answering so is not told every second. A text that
    // found no status handle yet (before the host gave it) is told at its next occasion.
    if (m_positionFailure[i] == text && m_positionFailureTold[i])
        return;
    m_positionFailure[i] = text;
    // With no handle the report below is dropped, so the failure is marked as not told and the
    // next identical one is tried again.
    m_positionFailureTold[i] = m_StatusReportHandle != 0;
    ReportStatus(text);
}

// Empty while no failure stands; a good position in AcceptMsg clears it.
QString clsRotator::positionFailure(Axis axis) const
{
    return m_positionFailure[axisIndex(axis)];
}

void clsRotator::UpdateAZ()
{
    engine().ReadAZ();
}

void clsRotator::UpdateEL()
{
    engine().ReadEL();
}

// The motion state is refreshed before the flags are read, and the value the host last wrote to
// Halted plays no part in the answer.
bool clsRotator::Halted()
{
    refreshMotionState();
    return !isMoving();
}

void clsRotator::setHalted(bool value)
{
    // Accepted, but the answer to the next Get is what the axes do.
    m_hostHalted = value;
}

// A DriverError becomes a status report with the connect prefix and a False result, so the host's
// call itself succeeds. A missing engine takes the same path. When the engine returns false
// without throwing, no status is added here.
QVariant clsRotator::ConnectToDevice(QString &deviceIni)
{
    try {
        return QVariant(engine().Connect(deviceIni));
    } catch (const DriverError &e) {
        ReportStatus(m_connectFailurePrefix + e.description);
        return QVariant(false);
    }
}

void clsRotator::DisconnectFromDevice()
{
    engine().Disconnect();
}

// Sorts a text by its beginning. "AZ 123.5" stores 123.5 and reports it on the azimuth handle,
// "LIM 31" reports state 1 on the low elevation limit, and other texts go to the status handle.
// Texts of three characters or fewer are dropped, because a position prefix alone takes three.
void clsRotator::AcceptMsg(const QString &m)
{
    if (m.size() <= 3)
        return;
    const QStringView head = QStringView(m).left(3);
    if (head == u"EL " || head == u"AZ ") {
        // A position the device replied: one that is no number, or no angle an antenna can
        // have, is told and makes the axis unknown; it is never kept, and never taken as 0.
        const bool az = head == u"AZ ";
        const Axis axis = az ? Axis::AZ : Axis::EL;
        const QString answer = m.mid(3);
        const NumberField field = az ? Fields::azimuth(u"AZ") : Fields::elevation(u"EL");
        const std::optional<double> v = deviceNumber(answer);
        if (!v) {
            positionUnknown(axis, answer, QStringLiteral("not a number"));
        } else if (!NumberFieldHolds(field, *v)) {
            // The limits are quoted from the field that refused the value, so the message follows
            // the field when its range changes.
            positionUnknown(
                axis, answer,
                QStringLiteral("outside %1 to %2")
                    .arg(TrimmedNumberText(field.minValue), TrimmedNumberText(field.maxValue)));
        } else {
            // Cleared before the value is reported, so the getter works again, and the same
            // failure, should it return later, counts as new and is told again.
            m_positionFailure[axisIndex(axis)].clear();
            if (az) {
                m_AZ = *v;
                ReportAZ(PlainNumberText(*v));
            } else {
                m_EL = *v;
                ReportEL(PlainNumberText(*v));
            }
        }
    } else if (m.startsWith(QLatin1String("LIM ")) && m.size() == 6) {
        const QString state = QString::number(digitValue(m.at(5)));
        // Switch numbers 1 to 4 have a handle each. Other digits, and characters that are no digit
        // and so count as 0, are ignored.
        switch (digitValue(m.at(4))) {
        case 1:
            ReportAZLimitLow(state);
            break;
        case 2:
            ReportAZLimitHigh(state);
            break;
        case 3:
            ReportELLimitLow(state);
            break;
        case 4:
            ReportELLimitHigh(state);
            break;
        default:
            break;
        }
    } else {
        ReportStatus(m);
    }
}

// Starting an axis that is already moving restarts its timer, so a new command gets the full time
// again.
void clsRotator::motionStarted(Axis axis)
{
    const int i = axisIndex(axis);
    m_moving[i] = true;
    const double seconds = axis == Axis::AZ ? m_AZTimeOutSeconds : m_ELTimeOutSeconds;
    const int ms =
        seconds > 0 ? ToInteger<int>(std::min(seconds * 1000.0, 2.0e9)) : kDefaultMoveTimeoutMs;
    // At least 1 ms, so a tiny positive time-out still passes through the event loop instead of
    // becoming a zero interval.
    m_backstop[i].start(std::max(ms, 1));
}

// May be called for an axis that is not moving, as StopMoving does for both axes; clearing the
// flag and stopping an idle timer change nothing then.
void clsRotator::motionEnded(Axis axis)
{
    const int i = axisIndex(axis);
    m_moving[i] = false;
    m_backstop[i].stop();
}

bool clsRotator::isMoving(Axis axis) const
{
    return m_moving[axisIndex(axis)];
}

// Runs from the axis timer. StopMoving stops the whole device, so a time-out on one axis also ends
// a move on the other. Errors are reported as status here, since no host call is waiting to
// receive them.
void clsRotator::moveTimedOut(Axis axis)
{
    try {
        StopMoving();
    } catch (const DriverError &e) {
        ReportStatus(QStringLiteral("Stop after a move time-out failed: ") + e.description);
    }
    const double seconds = axis == Axis::AZ ? m_AZTimeOutSeconds : m_ELTimeOutSeconds;
    ReportStatus(QStringLiteral("Move timed out after %1 s")
                     .arg(QString::number(seconds > 0 ? seconds : kDefaultMoveTimeoutMs / 1000.0)));
    // Needed when the stop failed: StopMoving then threw before clearing any flag, and this axis
    // would count as moving with its timer already spent. The other axis keeps its own flag and
    // timer.
    motionEnded(axis);
}

// Ends a move that stopped short of its target, with the caller's text as the status. It follows
// the same pattern as a time-out, so the axis is marked as ended even when the stop fails.
void clsRotator::moveEndedShort(Axis axis, const QString &text)
{
    try {
        StopMoving();
    } catch (const DriverError &e) {
        ReportStatus(QStringLiteral("Stop after a stalled move failed: ") + e.description);
    }
    ReportStatus(text);
    motionEnded(axis);
}

QString clsRotator::twoDecimalText(double value)
{
    return NumberPicture::format(value, QStringLiteral("##0.00"));
}

// Handle 0 means the host has not asked for this report, and the text is dropped.
void clsRotator::report(qint32 handle, const QString &text)
{
    if (handle == 0)
        return;
    // The trip through the code page and back limits the text to characters which that code page
    // can carry before it goes to the port.
    m_port.sendReport(handle, Platform::Cp1252::decode(Platform::Cp1252::encode(text)));
}

void clsRotator::ReportAZ(const QString &text)
{
    report(m_AZreportHandle, text);
}

void clsRotator::ReportEL(const QString &text)
{
    report(m_ELreportHandle, text);
}

void clsRotator::ReportAZLimitLow(const QString &text)
{
    report(m_AZLimitLowHandle, text);
}

void clsRotator::ReportAZLimitHigh(const QString &text)
{
    report(m_AZLimitHighHandle, text);
}

void clsRotator::ReportELLimitLow(const QString &text)
{
    report(m_ELLimitLowHandle, text);
}

void clsRotator::ReportELLimitHigh(const QString &text)
{
    report(m_ELLimitHighHandle, text);
}

// Silent until the host has set the status handle, which is why positionLost notes whether its
// text could be told.
void clsRotator::ReportStatus(const QString &text)
{
    report(m_StatusReportHandle, text);
}

} // namespace DriverCommon
