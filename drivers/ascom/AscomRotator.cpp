#include "drivers/ascom/AscomRotator.h"

#include "drivers/common/DriverFields.h"
#include "platform/Clock.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverProtocol.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

#ifndef HORIZEL_VERSION_MAJOR
#define HORIZEL_VERSION_MAJOR 1
#define HORIZEL_VERSION_MINOR 0
#define HORIZEL_VERSION_PATCH 0
#endif

namespace Ascom {

using DriverCommon::DriverError;
using DriverCommon::toBool;
using DriverCommon::toDouble;
using DriverCommon::toField;
namespace Fields = DriverCommon::Fields;

namespace {

// A tracking rate of the connection string: seconds of right ascension per sidereal second,
// or arc seconds of declination per second; an hour per second is beyond any telescope.
constexpr NumberField kRateField(QStringView name)
{
    return {name, -3600.0, 3600.0};
}

const QString kNotConnected = QStringLiteral("Connect to ASCOM telescope before moving.");

// Where the telescope interface says its mount stands: azimuth 0 to 360 from north through
// east, altitude -90 to 90.
constexpr NumberField kMountAzimuth{u"Azimuth of the telescope", 0.0, 360.0};
constexpr NumberField kMountAltitude{u"Altitude of the telescope", -90.0, 90.0};

[[noreturn]] void objectNotSet()
{
    throw DriverError{DriverProtocol::kErrObjectNotSet,
                      DriverProtocol::errorText(DriverProtocol::kErrObjectNotSet)};
}

} // namespace

AscomRotator::AscomRotator(DriverCommon::DriverPort &port, QObject *parent)
    : clsRotator(port, QStringLiteral("ASCOM "), HORIZEL_VERSION_MAJOR, HORIZEL_VERSION_MINOR,
                 HORIZEL_VERSION_PATCH, QStringLiteral("ASCOM Driver connection request failed: "),
                 parent)
{
    DriverCommon::MemberTable &t = members();
    // Replies of a device link are this driver's own business: the host has no AcceptMsg.
    t.remove(QStringLiteral("AcceptMsg"));
    t.addMethod(QStringLiteral("MoveToRadec"), 2, [this](const QVariantList &a) {
        MoveToRadec(a.at(0), a.at(1));
        return QVariant();
    });
    // The driver runs no motors of its own: the host's motor flags tell whether the mount
    // slews, as its Slewing says.
    t.addGet(QStringLiteral("AZmotorOn"), [this] { return QVariant(motorOn(m_AZmotorOn)); });
    t.addGet(QStringLiteral("ELmotorOn"), [this] { return QVariant(motorOn(m_ELmotorOn)); });
}

AscomRotator::~AscomRotator() = default;

// ----- Telescope calls ----------------------------------------------------------------

AlpacaTelescope &AscomRotator::telescopeOrFail()
{
    if (!m_Telescope)
        objectNotSet();
    return *m_Telescope;
}

QVariant AscomRotator::tGet(const QString &member)
{
    AlpacaTelescope &t = telescopeOrFail();
    try {
        return t.get(member);
    } catch (const DriverError &e) {
        if (!m_quiet)
            ReportStatus(QStringLiteral("ASCOM ") + member + QStringLiteral(" failed: ") +
                         e.description);
        throw;
    }
}

bool AscomRotator::tCan(const QString &member)
{
    const QVariant v = tGet(member);
    if (v.typeId() != QMetaType::Bool) {
        const QString text = QStringLiteral("The telescope's %1 is not True or False.").arg(member);
        if (!m_quiet)
            ReportStatus(QStringLiteral("ASCOM ") + member + QStringLiteral(" failed: ") + text);
        throw DriverError{AlpacaTelescope::kErrNoAnswer, text};
    }
    return v.toBool();
}

void AscomRotator::tPut(const QString &member, const AlpacaTelescope::Parameters &parameters,
                        int timeoutMs)
{
    AlpacaTelescope &t = telescopeOrFail();
    try {
        t.put(member, parameters, timeoutMs);
    } catch (const DriverError &e) {
        if (!m_quiet)
            ReportStatus(QStringLiteral("ASCOM ") + member + QStringLiteral(" failed: ") +
                         e.description);
        throw;
    }
}

void AscomRotator::tSet(const QString &member, const QVariant &value)
{
    tPut(member, {{member, value}});
}

void AscomRotator::moveCommand(const QString &member, const AlpacaTelescope::Parameters &parameters,
                               int timeoutMs, quint64 stops)
{
    AlpacaTelescope &t = telescopeOrFail();
    try {
        t.putCommand(member, parameters, timeoutMs,
                     [this, member](bool carriedOut) { lateAnswer(member, carriedOut); });
    } catch (const DriverError &e) {
        ReportStatus(QStringLiteral("ASCOM ") + member + QStringLiteral(" failed: ") +
                     e.description);
        if (m_Telescope && m_Telescope->lastRequestTimedOut()) {
            // The command may still be waiting in the mount: the move is reported as
            // failed, so the mount must not make it later. A failed abort is on the status
            // line already; the move's own failure is the one the host gets.
            abortAgain();
        }
        throw;
    }
    if (m_stops == stops)
        return;
    // A stop came while the telescope had not yet answered: it may take the move after the
    // stop, and carry it out unless told to abort again.
    const QString abortFailure = abortAgain();
    throw DriverError{AlpacaTelescope::kErrNoAnswer,
                      QStringLiteral("The telescope answered %1 after the stop: ").arg(member) +
                          (abortFailure.isEmpty()
                               ? QStringLiteral("it was told to abort again.")
                               : QStringLiteral("aborting it again failed: ") + abortFailure)};
}

QString AscomRotator::abortAgain()
{
    try {
        tPut(QStringLiteral("AbortSlew"));
    } catch (const DriverError &e) {
        return e.description;
    }
    return {};
}

void AscomRotator::lateAnswer(const QString &member, bool carriedOut)
{
    // A command the telescope refused after all leaves nothing to undo.
    if (!carriedOut || !m_Telescope)
        return;
    const QString abortFailure = abortAgain();
    ReportStatus(
        QStringLiteral("The telescope answered %1 late, after it was given up: ").arg(member) +
        (abortFailure.isEmpty() ? QStringLiteral("it was told to abort again.")
                                : QStringLiteral("aborting it again failed: ") + abortFailure));
}

int AscomRotator::quickCommandTimeoutMs() const
{
    const double seconds = std::max(m_AZTimeOutSeconds, m_ELTimeOutSeconds);
    if (!(seconds > 0))
        return AlpacaTelescope::kDefaultTimeoutMs;
    // A command not answered within half the move's time-out leaves the move no time to be
    // made: it is given up (and well before the move's own time-out stops the mount).
    return std::clamp(ToInteger<int>(std::min(seconds * 500.0, 2.0e9)), 1000,
                      AlpacaTelescope::kDefaultTimeoutMs);
}

int AscomRotator::slowCallTimeoutMs() const
{
    double seconds = std::max(m_AZTimeOutSeconds, m_ELTimeOutSeconds);
    if (!(seconds > 0))
        seconds = 120;
    // The move's own time-out first stops it; the request gets half a minute more.
    return ToInteger<int>(std::min(seconds * 1000.0 + 30000.0, 2.0e9));
}

// ----- Connection ---------------------------------------------------------------------

void AscomRotator::applyItems(QString &s, QString *address)
{
    if (s.size() > 1 && !s.contains(QLatin1Char('|')))
        s += QLatin1Char('|');
    for (;;) {
        const qsizetype bar = s.indexOf(QLatin1Char('|'));
        if (bar <= 0)
            break; // no more items, or an empty one
        const QString item = s.left(bar);
        s.remove(0, bar + 1);
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0 && item.size() >= 2) {
            *address = item;
            continue;
        }
        if (item.size() < 4 || eq < 0)
            continue;
        const QString key = item.left(eq).trimmed().toUpper();
        const QString value = item.mid(eq + 1).trimmed();
        if (key == QLatin1String("USELATLNG"))
            m_UseLatLng = toBool(value);
        else if (key == QLatin1String("TRACKS"))
            m_Tracks = toBool(value);
        else if (key == QLatin1String("RIGHTASCENSIONRATE"))
            m_RARate = toField(value, kRateField(u"RIGHTASCENSIONRATE"));
        else if (key == QLatin1String("DECLINATIONRATE"))
            m_DecRate = toField(value, kRateField(u"DECLINATIONRATE"));
    }
}

QVariant AscomRotator::ConnectToDevice(QString &deviceIni)
{
    // A telescope already held is stopped and let go first; a failure here fails the call.
    if (m_Telescope) {
        StopMoving();
        tSet(QStringLiteral("Connected"), false);
        m_Telescope.reset();
        m_Async = false;
    }
    QVariant result;
    m_quiet = true;
    try {
        QString address;
        applyItems(deviceIni, &address);
        if (address.isEmpty()) {
            m_quiet = false;
            ReportStatus(QStringLiteral("ASCOM driver name not supplied in connection request."));
            return QVariant(0);
        }
        const std::optional<AlpacaAddress> parsed = AlpacaAddress::parse(address);
        if (!parsed)
            throw DriverError{
                429, QStringLiteral("Not an Alpaca telescope address: %1 (host:port/device "
                                    "expected, for example 192.168.1.20:11111/0)")
                         .arg(address)};
        m_Telescope = std::make_unique<AlpacaTelescope>(*parsed);
        tSet(QStringLiteral("Connected"), true);
        m_Async = tCan(QStringLiteral("CanSlewAltAzAsync"));
        m_AlignmentMode = tGet(QStringLiteral("AlignmentMode"));
        result = QVariant(1);
    } catch (const DriverError &e) {
        m_quiet = false;
        ReportStatus(QStringLiteral("ASCOM Driver connection request failed: ") + e.description);
        return result;
    }
    m_quiet = false;
    return result;
}

void AscomRotator::DisconnectFromDevice()
{
    if (m_Telescope && tCan(QStringLiteral("Connected")))
        tSet(QStringLiteral("Connected"), false);
}

void AscomRotator::shutDownDevice()
{
    if (!m_Telescope)
        return;
    // Tell the mount to stop before the program ends; the settle wait is of no use here.
    try {
        stopTelescope();
    } catch (const DriverError &) {
    }
    motionEnded(Axis::AZ);
    motionEnded(Axis::EL);
    try {
        DisconnectFromDevice();
    } catch (const DriverError &) {
    }
}

// ----- Moves --------------------------------------------------------------------------

void AscomRotator::unparkIfParked()
{
    if (tCan(QStringLiteral("AtPark")) && tCan(QStringLiteral("CanUnpark")))
        tPut(QStringLiteral("UnPark"));
}

void AscomRotator::MoveToAZEL(const QVariant &newAZ, const QVariant &newEL)
{
    if (!m_Telescope) {
        ReportStatus(kNotConnected);
        return;
    }
    // A stop from here on, while the telescope has not yet answered, overtakes the move.
    const quint64 stops = m_stops;
    unparkIfParked();
    const double az = toDouble(newAZ);
    const double el = toDouble(newEL);
    const AlpacaTelescope::Parameters target = {{QStringLiteral("Azimuth"), az},
                                                {QStringLiteral("Altitude"), el}};
    const bool async = tCan(QStringLiteral("CanSlewAltAzAsync"));
    if (!async && !tCan(QStringLiteral("CanSlewAltAz"))) {
        ReportStatus(QStringLiteral("Driver Cannot SlewToAltaz."));
        return;
    }
    trackingOffForAltAz();
    motionStarted(Axis::AZ);
    motionStarted(Axis::EL);
    try {
        if (async)
            moveCommand(QStringLiteral("SlewToAltAzAsync"), target, quickCommandTimeoutMs(), stops);
        else
            moveCommand(QStringLiteral("SlewToAltAz"), target, slowCallTimeoutMs(), stops);
    } catch (const DriverError &) {
        motionEnded(Axis::AZ);
        motionEnded(Axis::EL);
        throw;
    }
    if (!async) {
        motionEnded(Axis::AZ);
        motionEnded(Axis::EL);
        UpdateAZ();
        UpdateEL();
    }
}

void AscomRotator::trackingOffForAltAz()
{
    // A target in azimuth and altitude stays where it is on the ground; a mount that
    // tracks refuses the slew, or would carry the target off with the sky.
    if (tCan(QStringLiteral("Tracking")) && tCan(QStringLiteral("CanSetTracking")))
        tSet(QStringLiteral("Tracking"), false);
}

QVariant AscomRotator::storedOrRead(bool azimuth)
{
    // A single-axis move commands the other axis too; with nothing stored yet (or a
    // reading that was no position), it keeps the telescope where it is rather than
    // sending it to 0, and it is not made at all while that position cannot be read.
    const QVariant stored = azimuth ? m_AZ : m_EL;
    if (stored.isValid() || !m_Telescope)
        return stored;
    refreshPosition(azimuth);
    const QVariant read = azimuth ? m_AZ : m_EL;
    if (!read.isValid())
        throw DriverError{DriverCommon::kErrInvalidValue,
                          azimuth ? QStringLiteral("No move: the telescope's azimuth is not known, "
                                                   "and a move sends both axes.")
                                  : QStringLiteral("No move: the telescope's altitude is not "
                                                   "known, and a move sends both axes.")};
    return read;
}

void AscomRotator::MoveToEL(const QVariant &newEL)
{
    m_ELtarget = newEL;
    unparkIfParked();
    MoveToAZEL(storedOrRead(true), m_ELtarget);
}

void AscomRotator::MoveToAZ(const QVariant &newAZ)
{
    m_AZtarget = newAZ;
    unparkIfParked();
    MoveToAZEL(m_AZtarget, storedOrRead(false));
}

void AscomRotator::setEL(const QVariant &value)
{
    m_EL = value;
    MoveToAZEL(storedOrRead(true), value);
}

void AscomRotator::setAZ(const QVariant &value)
{
    m_AZ = value;
    MoveToAZEL(value, storedOrRead(false));
}

void AscomRotator::MoveToRadec(const QVariant &newRA, const QVariant &newDec)
{
    if (!m_Telescope) {
        ReportStatus(kNotConnected);
        return;
    }
    const quint64 stops = m_stops;
    unparkIfParked();
    if (!tCan(QStringLiteral("CanSlew"))) {
        ReportStatus(QStringLiteral("Cannot Slew to Coordinates (RADEC)."));
        return;
    }
    const double ra = toField(newRA, RaHoursField(u"RA"));
    const double dec = toField(newDec, DecDegreesField(u"Dec"));
    const AlpacaTelescope::Parameters target = {{QStringLiteral("RightAscension"), ra},
                                                {QStringLiteral("Declination"), dec}};
    const bool canSetTracking = tCan(QStringLiteral("CanSetTracking"));
    if (canSetTracking)
        tSet(QStringLiteral("Tracking"), true);
    const bool async = tCan(QStringLiteral("CanSlewAsync"));
    motionStarted(Axis::AZ);
    motionStarted(Axis::EL);
    try {
        if (async)
            moveCommand(QStringLiteral("SlewToCoordinatesAsync"), target, quickCommandTimeoutMs(),
                        stops);
        else
            moveCommand(QStringLiteral("SlewToCoordinates"), target, slowCallTimeoutMs(), stops);
    } catch (const DriverError &) {
        motionEnded(Axis::AZ);
        motionEnded(Axis::EL);
        throw;
    }
    if (!async) {
        motionEnded(Axis::AZ);
        motionEnded(Axis::EL);
        if (canSetTracking)
            tSet(QStringLiteral("Tracking"), false);
    }
}

// ----- Positions and motion -----------------------------------------------------------

void AscomRotator::UpdateAZ()
{
    refreshPosition(true);
}

void AscomRotator::UpdateEL()
{
    refreshPosition(false);
}

void AscomRotator::refreshPosition(bool azimuth)
{
    QVariant &position = azimuth ? m_AZ : m_EL;
    if (m_Telescope) {
        const QString member = azimuth ? QStringLiteral("Azimuth") : QStringLiteral("Altitude");
        const NumberField field = azimuth ? kMountAzimuth : kMountAltitude;
        QVariant answer;
        try {
            answer = tGet(member);
        } catch (const DriverError &) {
            // Where the axis stands is not known now; the old reading is no longer it.
            position = QVariant();
            throw;
        }
        // A position the telescope answers that no antenna can have, or an answer that is
        // no number at all, is told and leaves the position unknown: never kept as 0, and
        // never the previous reading shown as the current one.
        const int type = answer.typeId();
        const bool isNumber =
            type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::LongLong;
        QString error;
        const std::optional<double> v =
            isNumber ? CheckNumberField(answer.toDouble(), field, &error) : std::nullopt;
        if (!v) {
            position = QVariant();
            if (!isNumber)
                error = field.name.toString() + QStringLiteral(" is not a number: ") +
                        (type == QMetaType::QString
                             ? QLatin1Char('"') + answer.toString().left(40) + QLatin1Char('"')
                             : AlpacaTelescope::wireText(answer).left(40));
            ReportStatus(error);
            return;
        }
        position = *v;
    }
    if (!position.isValid())
        return;
    const QString text = twoDecimalText(toDouble(position));
    if (azimuth)
        ReportAZ(text);
    else
        ReportEL(text);
}

bool AscomRotator::motorOn(bool stored)
{
    if (!m_Telescope)
        return stored;
    return tCan(QStringLiteral("Slewing"));
}

void AscomRotator::refreshMotionState()
{
    if (!m_Telescope)
        return;
    // While a move of ours runs the telescope's Slewing says when it ends, whichever slew
    // the telescope offers; otherwise only a telescope that can slew is asked.
    if (!isMoving() && !tCan(QStringLiteral("CanSlew")))
        return;
    const bool slewing = toBool(tGet(QStringLiteral("Slewing")));
    if (!slewing) {
        motionEnded(Axis::AZ);
        motionEnded(Axis::EL);
    } else if (!isMoving()) {
        motionStarted(Axis::AZ);
        motionStarted(Axis::EL);
    }
}

// ----- Park and stop ------------------------------------------------------------------

void AscomRotator::Park()
{
    // The host announces the definition's park position; the operator is told whether the
    // mount goes there or to a park position of its own.
    const QString definitionPark =
        QStringLiteral("AZ %1 EL %2").arg(twoDecimalText(m_ParkAz), twoDecimalText(m_ParkEL));
    const quint64 stops = m_stops;
    if (m_Telescope && tCan(QStringLiteral("CanPark"))) {
        ReportStatus(QStringLiteral("Parking at the telescope's own park position, not at the "
                                    "definition's (") +
                     definitionPark + QStringLiteral(")."));
        motionStarted(Axis::AZ);
        motionStarted(Axis::EL);
        try {
            moveCommand(QStringLiteral("Park"), {}, slowCallTimeoutMs(), stops);
        } catch (const DriverError &) {
            motionEnded(Axis::AZ);
            motionEnded(Axis::EL);
            throw;
        }
        return;
    }
    if (m_Telescope)
        ReportStatus(QStringLiteral("Parking at the definition's park position (") +
                     definitionPark + QStringLiteral("): the telescope cannot park by itself."));
    // Elevation first, then the azimuth, which keeps the park elevation rather than going
    // back to the elevation stored before the park.
    MoveToEL(m_ParkEL);
    m_AZtarget = m_ParkAz;
    unparkIfParked();
    MoveToAZEL(m_AZtarget, m_ParkEL);
    m_AtPark = true;
}

void AscomRotator::UnPark()
{
    m_AtPark = false;
    if (m_Telescope && tCan(QStringLiteral("CanUnpark")))
        tPut(QStringLiteral("UnPark"));
}

bool AscomRotator::AtPark()
{
    if (m_Telescope)
        m_AtPark = tCan(QStringLiteral("AtPark"));
    return m_AtPark;
}

AscomRotator::StopResult AscomRotator::stopTelescope()
{
    // A lost stop leaves the mount slewing, so the abort goes out whatever fails before it
    // (each failure is on the status line). A mount whose AtPark cannot be read is stopped
    // as if it were not parked.
    bool parked = false;
    try {
        parked = tCan(QStringLiteral("AtPark"));
    } catch (const DriverError &) {
    }
    if (parked)
        return StopResult::Parked;
    // Whether a slew ran, for the report; unknown counts as one.
    bool wasSlewing = true;
    try {
        wasSlewing = tCan(QStringLiteral("Slewing"));
    } catch (const DriverError &) {
    }
    // A refused Tracking=False matters only where the mount still tracks once the slew is
    // aborted (one refuses while it slews): it is asked again then, and only then is a
    // refusal a failure of the stop. A mount that was not tracking has stopped all the same.
    bool trackingLeftOn = false;
    try {
        if (tCan(QStringLiteral("CanSetTracking")))
            telescopeOrFail().set(QStringLiteral("Tracking"), false);
    } catch (const DriverError &) {
        trackingLeftOn = true;
    }
    try {
        tPut(QStringLiteral("AbortSlew"));
    } catch (const DriverError &e) {
        // A parked mount has no slew to stop.
        if (e.number == AlpacaTelescope::kErrInvalidWhileParked)
            return StopResult::Parked;
        throw;
    }
    // The stop holds once the telescope says it no longer slews.
    QElapsedTimer clock;
    clock.start();
    bool slewing = tCan(QStringLiteral("Slewing"));
    while (slewing && clock.elapsed() < kAbortConfirmMs) {
        Platform::waitFor(kAbortPollMs);
        slewing = tCan(QStringLiteral("Slewing"));
    }
    if (slewing) {
        const QString text = QStringLiteral("The telescope still slews after AbortSlew.");
        ReportStatus(text);
        throw DriverError{AlpacaTelescope::kErrNoAnswer, text};
    }
    // A mount that still tracks still moves: the stop fails when it cannot be switched off.
    if (trackingLeftOn && tCan(QStringLiteral("Tracking")) &&
        tCan(QStringLiteral("CanSetTracking")))
        tSet(QStringLiteral("Tracking"), false);
    return wasSlewing ? StopResult::Aborted : StopResult::WasAtRest;
}

int AscomRotator::settleSeconds()
{
    // Whole seconds; a value out of all reason from the telescope is held to the bounds.
    const double asked = toDouble(tGet(QStringLiteral("SlewSettleTime")));
    return ToInteger<int>(
        std::clamp(std::isfinite(asked) ? std::floor(asked) : 0.0, 0.0, double(kMaxSettleSeconds)));
}

void AscomRotator::StopMoving()
{
    telescopeOrFail();
    ++m_stops;
    const StopResult result = stopTelescope();
    motionEnded(Axis::AZ);
    motionEnded(Axis::EL);
    if (result == StopResult::Parked)
        return;
    // The call returns once the slew has stopped; the telescope then settles, and Halted
    // stays False until it has (a host's wait for Halted is bounded by its own time-out).
    int settle = 0;
    try {
        settle = settleSeconds();
    } catch (const DriverError &) {
    }
    m_settledAtMs =
        settle > 0 ? Platform::clock().nowUtc().toMSecsSinceEpoch() + settle * 1000LL : 0;
    ReportStatus(result == StopResult::Aborted ? QStringLiteral("Stopped: the slew was aborted.")
                                               : QStringLiteral("Stopped: no slew was running."));
}

bool AscomRotator::Halted()
{
    const bool atRest = clsRotator::Halted();
    if (m_settledAtMs == 0)
        return atRest;
    if (isMoving() || Platform::clock().nowUtc().toMSecsSinceEpoch() >= m_settledAtMs) {
        // Settled, or a new move has begun: its own motion state answers from now on.
        m_settledAtMs = 0;
        return atRest;
    }
    return false;
}

// ----- Tracking and site --------------------------------------------------------------

QVariant AscomRotator::Tracking()
{
    if (m_Telescope)
        m_Tracking = tCan(QStringLiteral("Tracking"));
    return m_Tracking;
}

void AscomRotator::setTracking(const QVariant &value)
{
    double mode = toDouble(value);
    m_Tracking = value;
    if (mode > 2) {
        m_Tracking = QVariant(0);
        mode = 0;
    }
    m_RARate = mode == 1 ? kLunarRateOffset : 0.0;
    if (!m_Telescope || !tCan(QStringLiteral("CanSetTracking")))
        return;
    tSet(QStringLiteral("Tracking"), false);
    if (mode < 0)
        return;
    if (tCan(QStringLiteral("CanSetRightAscensionRate")))
        tSet(QStringLiteral("RightAscensionRate"), m_RARate);
    if (tCan(QStringLiteral("CanSetDeclinationRate")) && m_DecRate != 0)
        tSet(QStringLiteral("DeclinationRate"), m_DecRate);
    tSet(QStringLiteral("Tracking"), true);
}

double AscomRotator::Latitude()
{
    telescopeOrFail();
    return toDouble(tGet(QStringLiteral("SiteLatitude")));
}

void AscomRotator::setLatitude(double value)
{
    if (!m_UseLatLng)
        return;
    telescopeOrFail();
    tSet(QStringLiteral("SiteLatitude"), value);
}

double AscomRotator::Longitude()
{
    telescopeOrFail();
    // East-positive -180..180 to the system's west-positive 0..360.
    const double east = toDouble(tGet(QStringLiteral("SiteLongitude")));
    if (east < 0)
        return -east;
    if (east > 0)
        return 360.0 - east;
    return 0.0;
}

void AscomRotator::setLongitude(double west)
{
    if (!m_UseLatLng)
        return;
    telescopeOrFail();
    tSet(QStringLiteral("SiteLongitude"), west > 180 ? 360.0 - west : -west);
}

} // namespace Ascom
