#include "drivers/ascom/AscomRotator.h"

#include "drivers/common/DriverFields.h"
#include "platform/Clock.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverProtocol.h"

#include <QElapsedTimer>
#include <QScopeGuard>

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
    m_guard.setInterval(kGuardPollMs);
    QObject::connect(&m_guard, &QTimer::timeout, this, [this] { guardTick(); });
    m_reconnect.setInterval(kReconnectPollMs);
    QObject::connect(&m_reconnect, &QTimer::timeout, this, [this] { tryReconnect(); });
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
    QVariant value;
    try {
        value = t.get(member);
    } catch (const DriverError &e) {
        callFailed(member, e);
        throw;
    }
    callAnswered(member);
    return value;
}

bool AscomRotator::tCan(const QString &member)
{
    const QVariant v = tGet(member);
    if (v.typeId() != QMetaType::Bool) {
        const DriverError e{AlpacaTelescope::kErrNoAnswer,
                            QStringLiteral("The telescope's %1 is not True or False.").arg(member)};
        callFailed(member, e);
        throw e;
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
        // A command is told each time it fails: each is an order of its own.
        if (!m_quiet)
            ReportStatus(QStringLiteral("ASCOM ") + member + QStringLiteral(" failed: ") +
                         e.description);
        callFailed(QString(), e);
        throw;
    }
}

void AscomRotator::callFailed(const QString &member, const DriverError &e)
{
    if (m_quiet || !m_Telescope)
        return;
    const QString text =
        QStringLiteral("ASCOM ") + member + QStringLiteral(" failed: ") + e.description;
    using Failure = AlpacaTelescope::Failure;
    const Failure failure = m_Telescope->lastFailure();
    if (failure == Failure::Unreachable || failure == Failure::TimedOut) {
        linkDown(text);
        return;
    }
    if (failure == Failure::NotConnected && !m_mountNotConnected) {
        // The telescope as a whole, or only this member? Its Connected tells.
        bool connected = true;
        try {
            const QVariant v = m_Telescope->get(QStringLiteral("Connected"));
            connected = v.typeId() != QMetaType::Bool || v.toBool();
        } catch (const DriverError &) {
        }
        if (!connected)
            m_mountNotConnected = true;
    }
    if (failure == Failure::NotConnected && m_mountNotConnected) {
        linkDown(text);
        return;
    }
    if (member.isEmpty())
        return; // a command: told by tPut
    // A poll that keeps failing alike is told once, until the member answers again.
    if (m_failureTold.value(member) == text)
        return;
    m_failureTold.insert(member, text);
    ReportStatus(text);
}

void AscomRotator::callAnswered(const QString &member)
{
    m_failureTold.remove(member);
}

void AscomRotator::linkDown(const QString &text)
{
    if (!m_linkDown) {
        m_linkDown = true;
        ReportStatus(text);
    }
    if (!m_reconnect.isActive())
        m_reconnect.start();
}

void AscomRotator::tryReconnect()
{
    if (!m_Telescope || !m_linkDown) {
        m_reconnect.stop();
        return;
    }
    if (m_reconnecting)
        return;
    m_reconnecting = true;
    const auto done = qScopeGuard([this] { m_reconnecting = false; });
    bool connectedAgain = false;
    try {
        const QVariant connected = m_Telescope->get(QStringLiteral("Connected"), kProbeTimeoutMs);
        if (connected.typeId() == QMetaType::Bool && !connected.toBool()) {
            m_Telescope->put(QStringLiteral("Connected"), {{QStringLiteral("Connected"), true}},
                             kProbeTimeoutMs);
            connectedAgain = true;
        }
        // Answered, and connected: a read of the mount itself says it works again.
        m_Telescope->get(QStringLiteral("Slewing"), kProbeTimeoutMs);
    } catch (const DriverError &) {
        return; // still not there: asked again at the next second
    }
    m_linkDown = false;
    m_mountNotConnected = false;
    m_reconnect.stop();
    m_failureTold.clear();
    ReportStatus(connectedAgain
                     ? QStringLiteral("The telescope at %1 answers again; it was connected again.")
                           .arg(m_Telescope->address().text())
                     : QStringLiteral("The telescope at %1 answers again.")
                           .arg(m_Telescope->address().text()));
    if (!m_stopPending)
        return;
    ReportStatus(QStringLiteral("The stop that failed while the telescope could not be reached "
                                "is carried out now."));
    try {
        StopMoving();
    } catch (const DriverError &) {
        // Told on the status line; a link still down keeps the stop pending.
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
    const quint64 sequence = ++m_commandCount;
    m_latestMove.reset();
    m_flights.insert(sequence);
    try {
        t.putCommand(member, parameters, timeoutMs,
                     [this, member, sequence](AlpacaTelescope::Late outcome) {
                         lateAnswer(member, sequence, outcome);
                     });
    } catch (const DriverError &e) {
        m_flights.remove(sequence);
        ReportStatus(QStringLiteral("ASCOM ") + member + QStringLiteral(" failed: ") +
                     e.description);
        using Failure = AlpacaTelescope::Failure;
        const Failure failure = m_Telescope ? m_Telescope->lastFailure() : Failure::Other;
        callFailed(QString(), e);
        if (failure == Failure::TimedOut || failure == Failure::Unreachable) {
            // The command may have reached the mount (a connection that went before the
            // answer) or still wait in it: the move is reported as failed, so the mount must
            // not make it later. A failed abort is on the status line already, and is carried
            // out once the mount answers again; the move's own failure is the one the host
            // gets.
            abortAgain();
            armGuard();
        }
        throw;
    }
    m_flights.remove(sequence);
    if (m_stops == stops) {
        // Taken: the newest command the telescope has, unless a newer one came meanwhile.
        if (sequence == m_commandCount)
            m_latestMove = SentMove{member, parameters, timeoutMs};
        m_stopPending = false;
        return;
    }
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
        // A mount that cannot be reached is stopped once it can.
        if (m_linkDown)
            m_stopPending = true;
        return e.description;
    }
    return {};
}

void AscomRotator::lateAnswer(const QString &member, quint64 sequence,
                              AlpacaTelescope::Late outcome)
{
    Q_UNUSED(sequence)
    // A command the telescope refused after all leaves nothing to undo.
    if (outcome == AlpacaTelescope::Late::Refused || !m_Telescope)
        return;
    const bool answered = outcome == AlpacaTelescope::Late::CarriedOut;
    const QString what =
        answered
            ? QStringLiteral("The telescope answered %1 late, after it was given up: ").arg(member)
            : QStringLiteral("No answer to %1 will come, and it may have been carried out: ")
                  .arg(member);
    if (m_latestMove) {
        // The telescope has taken a newer move since: the old command must not overtake it,
        // so the newer one is sent again rather than aborted.
        const SentMove again = *m_latestMove;
        QString failure;
        try {
            moveCommand(again.member, again.parameters, again.timeoutMs, m_stops);
        } catch (const DriverError &e) {
            failure = e.description;
        }
        ReportStatus(what +
                     (failure.isEmpty()
                          ? QStringLiteral("the newer move was sent again.")
                          : QStringLiteral("sending the newer move again failed: ") + failure));
        return;
    }
    const QString abortFailure = abortAgain();
    ReportStatus(what + (abortFailure.isEmpty()
                             ? QStringLiteral("it was told to abort again.")
                             : QStringLiteral("aborting it again failed: ") + abortFailure));
    armGuard();
}

void AscomRotator::armGuard()
{
    m_guardUntilMs = Platform::clock().nowUtc().toMSecsSinceEpoch() + kGuardMs;
    m_guardTold = false;
    if (!m_guard.isActive())
        m_guard.start();
}

bool AscomRotator::moveUnderWay() const
{
    if (m_latestMove)
        return true;
    for (const quint64 flight : m_flights) {
        if (flight > m_lastStop)
            return true;
    }
    return false;
}

void AscomRotator::guardTick()
{
    if (!m_Telescope) {
        m_guard.stop();
        return;
    }
    const bool open = m_Telescope->openCommands() > 0;
    if (!open && Platform::clock().nowUtc().toMSecsSinceEpoch() >= m_guardUntilMs) {
        m_guard.stop();
        return;
    }
    // A link that is down is looked after by the reconnection.
    if (m_guardBusy || m_linkDown || moveUnderWay())
        return;
    m_guardBusy = true;
    const auto done = qScopeGuard([this] { m_guardBusy = false; });
    bool slewing = false;
    try {
        slewing = toBool(m_Telescope->get(QStringLiteral("Slewing"), kProbeTimeoutMs));
    } catch (const DriverError &) {
        return;
    }
    if (!slewing || moveUnderWay())
        return;
    // Nobody commanded this slew: a command given up, or one the mount took after a stop.
    const QString abortFailure = abortAgain();
    if (m_guardTold)
        return;
    m_guardTold = true;
    ReportStatus(QStringLiteral("The telescope slews although no move of ours is under way (a "
                                "command given up or stopped was carried out late): ") +
                 (abortFailure.isEmpty() ? QStringLiteral("it was told to abort.")
                                         : QStringLiteral("aborting it failed: ") + abortFailure));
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
        stopTelescope(isMoving());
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
        setTrackingChecked(false);
}

void AscomRotator::setTrackingChecked(bool on)
{
    tSet(QStringLiteral("Tracking"), on);
    // An acknowledged write is no proof: a mount may answer it and do nothing.
    QElapsedTimer clock;
    clock.start();
    bool now = tCan(QStringLiteral("Tracking"));
    while (now != on && clock.elapsed() < kTrackingConfirmMs) {
        Platform::waitFor(kAbortPollMs);
        now = tCan(QStringLiteral("Tracking"));
    }
    if (now == on)
        return;
    const QString text =
        on ? QStringLiteral("The telescope acknowledged Tracking=True but does not track.")
           : QStringLiteral("The telescope acknowledged Tracking=False but still tracks.");
    ReportStatus(text);
    throw DriverError{kErrNotCarriedOut, text};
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
        setTrackingChecked(true);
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
            setTrackingChecked(false);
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
        QString &told = m_positionTold[azimuth ? 0 : 1];
        if (!v) {
            position = QVariant();
            if (!isNumber)
                error = field.name.toString() + QStringLiteral(" is not a number: ") +
                        (type == QMetaType::QString
                             ? QLatin1Char('"') + answer.toString().left(40) + QLatin1Char('"')
                             : AlpacaTelescope::wireText(answer).left(40));
            // Told once, not at every poll, until the telescope answers otherwise.
            if (told != error) {
                told = error;
                ReportStatus(error);
            }
            return;
        }
        told.clear();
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

AscomRotator::StopResult AscomRotator::stopTelescope(bool wasMoving)
{
    // The abort goes first: on a mount that answers slowly, every question before it would
    // let the slew run on. What the report needs is asked afterwards.
    std::optional<DriverError> abortFailure;
    try {
        telescopeOrFail().put(QStringLiteral("AbortSlew"));
    } catch (const DriverError &e) {
        // A parked mount has no slew to stop.
        if (e.number == AlpacaTelescope::kErrInvalidWhileParked)
            return StopResult::Parked;
        ReportStatus(QStringLiteral("ASCOM AbortSlew failed: ") + e.description);
        callFailed(QString(), e);
        abortFailure = e;
    }
    // A mount whose AtPark cannot be read is stopped as if it were not parked.
    bool parked = false;
    try {
        parked = tCan(QStringLiteral("AtPark"));
    } catch (const DriverError &) {
    }
    if (parked && !abortFailure)
        return StopResult::Parked;
    if (!abortFailure) {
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
    }
    // A mount that still tracks still moves. A refused Tracking=False matters only where
    // the mount tracks: a mount that was not tracking has stopped all the same.
    std::optional<DriverError> trackingFailure;
    // Whether it tracked, for the report: a mount that tracks moves too.
    bool wasTracking = false;
    try {
        wasTracking = tCan(QStringLiteral("Tracking"));
    } catch (const DriverError &) {
    }
    bool canSetTracking = true;
    try {
        canSetTracking = tCan(QStringLiteral("CanSetTracking"));
        if (canSetTracking) {
            try {
                telescopeOrFail().set(QStringLiteral("Tracking"), false);
            } catch (const DriverError &e) {
                trackingFailure = e;
            }
        }
    } catch (const DriverError &e) {
        trackingFailure = e; // whether it can be switched off is not known
    }
    bool tracking = true;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            tracking = tCan(QStringLiteral("Tracking"));
        } catch (const DriverError &e) {
            if (!trackingFailure)
                trackingFailure = e;
            tracking = true; // not known: it may track on
            break;
        }
        if (!tracking || trackingFailure || clock.elapsed() >= kTrackingConfirmMs)
            break;
        Platform::waitFor(kAbortPollMs);
    }
    if (abortFailure)
        throw *abortFailure;
    if (tracking) {
        const QString text =
            trackingFailure ? trackingFailure->description
            : canSetTracking
                ? QStringLiteral("The telescope acknowledged Tracking=False but still tracks.")
                : QStringLiteral("The telescope tracks, and it cannot be told to stop tracking.");
        if (!trackingFailure)
            ReportStatus(text);
        throw DriverError{trackingFailure ? trackingFailure->number : kErrNotCarriedOut, text};
    }
    if (wasMoving)
        return StopResult::Aborted;
    return wasTracking ? StopResult::TrackingEnded : StopResult::WasAtRest;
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
    m_lastStop = ++m_commandCount;
    m_latestMove.reset();
    // A command still open may be carried out after the stop: the telescope is watched.
    if (m_Telescope->openCommands() > 0)
        armGuard();
    // Whether a slew ran, for the report, is what the driver saw last (the host reads Halted
    // at every tick): the abort goes out before any question.
    StopResult result = StopResult::WasAtRest;
    try {
        result = stopTelescope(isMoving());
    } catch (const DriverError &) {
        // A mount that cannot be reached is stopped once it can, unless a move comes first.
        m_stopPending = m_linkDown;
        throw;
    }
    m_stopPending = false;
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
                 : result == StopResult::TrackingEnded
                     ? QStringLiteral("Stopped: tracking was switched off.")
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
    if (mode < 0) {
        setTrackingChecked(false);
        return;
    }
    tSet(QStringLiteral("Tracking"), false);
    if (tCan(QStringLiteral("CanSetRightAscensionRate")))
        tSet(QStringLiteral("RightAscensionRate"), m_RARate);
    if (tCan(QStringLiteral("CanSetDeclinationRate")) && m_DecRate != 0)
        tSet(QStringLiteral("DeclinationRate"), m_DecRate);
    setTrackingChecked(true);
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
