// Moving the antenna: the limit check with the flip over the zenith, the two-axis move in
// the order of the telescope definition, the single-axis moves with their delays, the
// bounded waits for the driver's Halted, unpark, and the operator's manual moves.
#include "control_point/Core.h"
#include "control_point/NumberFields.h"

#include "astrotext/NumberPicture.h"
#include "platform/LateBound.h"
#include "platform/Prompter.h"
#include "platform/Wait.h"
#include "text/NumberText.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ControlPoint {

using Platform::DriverResult;

namespace {

constexpr int kHaltedPollMs = 100;

constexpr NumberField kRequestedAZ = Fields::azimuth(u"Requested AZ");
constexpr NumberField kRequestedEL = Fields::elevation(u"Requested EL");

QString twoDecimals(double x)
{
    return NumberPicture::format(x, QStringLiteral("##0.00"));
}

// A delay in milliseconds as a wait can take it.
int delayMs(double ms)
{
    return ms > 0 ? ToInteger<int>(ms) : 0;
}

} // namespace

// ----- Waiting for Halted -------------------------------------------------------------

int Core::moveCallMs() const
{
    // Some drivers run a move to its end inside the command: its deadline covers the
    // longest move the definition allows, and a margin.
    const double axisSecs = std::max(AZTIMEOUT, ELTIMEOUT);
    const double boundSecs = axisSecs > 0 ? axisSecs : kDefaultHaltedWaitSecs;
    return ToInteger<int>(boundSecs * 1000.0 + m_driverCallMs);
}

Core::HaltedWait Core::waitForHalted(bool endsWithRun, bool readPositions)
{
    if (!m_rot)
        return HaltedWait::Failed;
    double bound = 0;
    // The time-out in force is that of the axes that move; with none moving (the look
    // before a move) the driver's own.
    for (const auto axis : {MotionWatch::AZ, MotionWatch::EL}) {
        if (m_watch.expect(axis) == MotionWatch::Expect::Moving)
            bound = std::max(bound, axis == MotionWatch::AZ ? AZTIMEOUT : ELTIMEOUT);
    }
    const DriverResult timeOut =
        bound > 0 ? DriverResult() : rotGet(QStringLiteral("AZTimeOutSeconds"));
    if (timeOut.ok) {
        // The driver's own value: one no wait can hold leaves the default bound.
        QString error;
        bound = CheckNumberField(timeOut.value.toDouble(),
                                 Fields::timeOutSeconds(u"AZTimeOutSeconds of the driver"), &error)
                    .value_or(0.0);
        if (!error.isEmpty())
            numberRefused(error, false);
    }
    if (!(bound > 0))
        bound = kDefaultHaltedWaitSecs;
    const qint64 boundMs = ToInteger<qint64>(bound * 1000.0);
    const quint64 run = m_runGeneration;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (endsWithRun && (runChangedSince(run) || !RunningTasks))
            return HaltedWait::Stopped;
        const DriverResult halted = rotGet(QStringLiteral("Halted"));
        if (!halted.ok)
            return HaltedWait::Failed;
        const bool atRest = Platform::isTrueValue(halted.value);
        AntennaMoving = !atRest;
        if (atRest)
            return judgeMoveEnd() ? HaltedWait::Halted : HaltedWait::MoveError;
        if (clock.elapsed() >= boundMs) {
            moveTimedOut(bound);
            return HaltedWait::TimedOut;
        }
        if (readPositions) {
            ReadAZ();
            ReadEL();
        }
        Platform::waitFor(kHaltedPollMs);
        if (!m_rot)
            return HaltedWait::Failed;
    }
}

void Core::moveTimedOut(double seconds)
{
    const QString text = QStringLiteral("Move timed out after ") +
                         PlainNumberText(seconds).trimmed() + QStringLiteral(" s");
    ++m_moveErrors;
    // Said once: a wait nested in another that runs out too has nothing new to say.
    if (m_alarm == text) {
        StopMoving();
        return;
    }
    m_alarm = text;
    Add2Log(text);
    // A driver that ended the move at its own time-out has said the same already.
    if (m_panel.txtStatus != text)
        setStatus(text);
    StopMoving();
    if (RunningTasks || RunningImmediate)
        stopTasksFor(text);
}

// ----- Limits -------------------------------------------------------------------------

bool Core::AzimuthInRange(double azimuth) const
{
    if (AZRANGE > 360)
        return true;
    if (azimuth > AZMIN + AZRANGE)
        return false;
    if (AZMIN <= 0 || AZMIN + AZRANGE <= 360)
        return azimuth >= AZMIN;
    // The range passes 360: the gap lies from the top end (taken below 360) up to AZMIN.
    const double top = AZMIN + AZRANGE - 360;
    return !(azimuth >= top && azimuth <= AZMIN);
}

bool Core::pointingFor(double &az, double &el) const
{
    const double top = ELMIN + ELRANGE;
    if (el < ELMIN)
        return false;
    if (el <= top)
        return true;
    if (!ALLOWAZFLIP)
        return false;
    const double flippedEL = 180.0 - el;
    if (flippedEL > top)
        return false;
    double flippedAZ = az + 180.0;
    if (flippedAZ >= 360.0)
        flippedAZ -= 360.0;
    if (flippedAZ < AZMIN || flippedAZ > AZMIN + AZRANGE)
        return false;
    az = flippedAZ;
    el = flippedEL;
    return true;
}

short Core::CanMoveAZEL()
{
    // A halted antenna goes on at once; one that keeps moving past the time-out is refused.
    if (m_rot && waitForHalted(false) == HaltedWait::TimedOut)
        return 3;
    double az = RequestedAZ;
    double el = RequestedEL;
    if (!pointingFor(az, el))
        return 2;
    if (az != RequestedAZ || el != RequestedEL) {
        RequestedAZ = az;
        RequestedEL = el;
    }
    return AzimuthInRange(RequestedAZ) ? 0 : 1;
}

// ----- Moves --------------------------------------------------------------------------

void Core::MoveAZEL()
{
    const bool clockWasOn = m_timer1->isActive();
    m_timer1->stop();
    const auto restoreClock = qScopeGuard([this, clockWasOn] {
        if (clockWasOn)
            m_timer1->start();
        else
            m_timer1->stop();
    });
    if (!driverAvailable() || !requestedPositionGiven(true, true))
        return;
    const short r = CanMoveAZEL();
    m_elPasser.clearBusy();
    m_azPasser.clearBusy();
    if (r > 0) {
        QString why;
        switch (r) {
        case 1:
            why = QStringLiteral(" Azimuth out of range ") + m_panel.txtAZin;
            break;
        case 2:
            why = QStringLiteral(" Elevation out of range ") + m_panel.txtELin;
            break;
        default:
            why = QStringLiteral(" Already Moving.");
            break;
        }
        m_panel.LBLS = QStringLiteral("Task ") + PlainNumberText(CurrentTaskNum) +
                       QStringLiteral("  move err: ") + why;
        changed();
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
        // Outside a run no task is current; the immediate slot stands for the move.
        const int index = std::max(CurrentTaskNum, 0);
        const int upper = static_cast<int>(Tasks.size()) - 1;
        const TaskPtr task = index <= upper ? Tasks[static_cast<size_t>(index)] : nullptr;
        if (task && task->NoWait && (RunningTasks || RunningImmediate)) {
            if (index == 0)
                stopTasksFor(m_panel.LBLS);
            else if (CurrentTaskNum < upper)
                ++CurrentTaskNum;
        }
        return;
    }
    if (m_link->isConnected()) {
        SendToHL(QStringLiteral("TAZ:") + twoDecimals(RequestedAZ));
        yieldOnce();
        SendToHL(QStringLiteral("TEL:") + twoDecimals(RequestedEL));
    }
    if (MOVEUSINGRADEC) {
        // A slew by coordinates is watched to its end like any move.
        if (moveToRadecNow(true))
            DoMoveDelay();
        return;
    }
    // A stop while one axis moves (a stop command, the end of the run) holds the other.
    const quint64 stops = m_stopCount;
    const auto goOn = [this, stops] { return stops == m_stopCount; };
    switch (MOTORSEQUENCE) {
    case 0:
    case 1:
        if (MoveAZ() && goOn() && DoMoveDelay() && goOn())
            MoveEL();
        break;
    case 2:
        if (MoveEL() && goOn())
            MoveAZ();
        break;
    default:
        break; // a sequence the control point does not know commands no axis
    }
}

bool Core::requestedPositionGiven(bool azimuth, bool elevation)
{
    const bool azMissing = azimuth && !RequestedAZ.isSet();
    const bool elMissing = elevation && !RequestedEL.isSet();
    if (!azMissing && !elMissing)
        return true;
    const QString axes = azMissing && elMissing ? QStringLiteral("AZ and EL")
                         : azMissing            ? QStringLiteral("AZ")
                                                : QStringLiteral("EL");
    refuseAxisMove(QStringLiteral("No move: the requested ") + axes +
                   QStringLiteral(" is not known yet (the driver has not reported the "
                                  "antenna's position)."));
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    return false;
}

void Core::refuseAxisMove(const QString &text)
{
    m_panel.LBLS = text;
    changed();
    Add2Log(text);
}

bool Core::beginMove(const QString &errorPrefix)
{
    // One move at a time: a driver may refuse a move while another runs, and a move word
    // that comes during a move follows it. The move it follows is judged at its end.
    if (waitForHalted(false) == HaltedWait::TimedOut || !m_rot)
        return false;
    // A driver may hold a stop (its Halted latch) until the host clears it, and would move
    // nothing: every move the control point starts clears it first, as a run does.
    return clearHaltedBeforeMove(errorPrefix);
}

bool Core::commandAxis(const QString &axis, double degrees)
{
    if (!beginMove(axis + QStringLiteral(" Move Error: ")))
        return false;
    // A delay the driver asks for is one it asks for during this command.
    if (m_panel.txtStatus.contains(QLatin1String("DELAY: ")))
        m_panel.txtStatus.clear();
    // Expected before it is sent: some drivers make the whole move inside the command.
    const MotionWatch::Axis watched =
        axis == QLatin1String("AZ") ? MotionWatch::AZ : MotionWatch::EL;
    expectMove(watched, degrees);
    const DriverResult r = rotLet(axis, degrees, moveCallMs());
    if (r.ok) {
        ++m_movesCommanded;
        return true;
    }
    m_watch.expectStanding(watched, watchNowMs());
    m_panel.LBLS = axis + QStringLiteral(" Move Error: ") + r.errorText;
    changed();
    Add2Log(m_panel.LBLS);
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    return false;
}

bool Core::moveToRadec(double ra, double dec)
{
    if (!m_rot && m_driverEnded) {
        refuseForEndedDriver();
        return false;
    }
    if (!beginMove(QStringLiteral("Move Error: ")))
        return false;
    // The position the coordinates stand for now is where the antenna is to arrive.
    expectMove(MotionWatch::AZ, RequestedAZ.degrees());
    expectMove(MotionWatch::EL, RequestedEL.degrees());
    const DriverResult r = rotCall(QStringLiteral("MoveToRadec"), {ra, dec}, moveCallMs());
    if (r.ok) {
        ++m_movesCommanded;
        return true;
    }
    expectStandingAll();
    m_panel.LBLS = QStringLiteral("Move Error: ") + r.errorText;
    changed();
    Add2Log(m_panel.LBLS);
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    return false;
}

bool Core::moveToRadecNow(bool showTargets)
{
    // The whole position moves: both axes are held to their limits.
    if (!AzimuthInRange(RequestedAZ)) {
        refuseAxisMove(QStringLiteral("Requested AZ out of range: ") + m_panel.txtAZin);
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
        return false;
    }
    if (RequestedEL > ELMIN + ELRANGE || RequestedEL < ELMIN) {
        refuseAxisMove(QStringLiteral("Requested EL out of range: ") + m_panel.txtELin);
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
        return false;
    }
    helperLet(QStringLiteral("PlanetNum"), -1);
    helperLet(QStringLiteral("Alt"), RequestedEL.degrees());
    helperLet(QStringLiteral("Az"), RequestedAZ.degrees());
    helperCall(QStringLiteral("ALTAZ2RADECnow"));
    TargetRA = helperGet(QStringLiteral("RA")).toDouble();
    TargetDec = helperGet(QStringLiteral("Dec")).toDouble();
    if (showTargets) {
        m_panel.txtRAin = NumberPicture::format(TargetRA, QStringLiteral("0.00"));
        m_panel.txtDECLin = NumberPicture::format(TargetDec, QStringLiteral("0.00"));
        changed();
    }
    return moveToRadec(TargetRA, TargetDec);
}

bool Core::MoveAZ()
{
    m_azPasser.clearBusy();
    if (!driverAvailable() || !requestedPositionGiven(true, MOVEUSINGRADEC))
        return false;
    if (MOVEUSINGRADEC) {
        if (!moveToRadecNow(false))
            return false;
    } else {
        if (!AzimuthInRange(RequestedAZ)) {
            refuseAxisMove(QStringLiteral("Requested AZ out of range: ") + m_panel.txtAZin);
            SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
            return false;
        }
        if (!commandAxis(QStringLiteral("AZ"), RequestedAZ.degrees()))
            return false;
    }
    waitForDriverDelay();
    return DoMoveDelay();
}

bool Core::MoveEL()
{
    m_elPasser.clearBusy();
    if (!driverAvailable() || !requestedPositionGiven(MOVEUSINGRADEC, true))
        return false;
    if (RequestedEL > ELMIN + ELRANGE || RequestedEL < ELMIN) {
        refuseAxisMove(QStringLiteral("Requested EL out of range: ") + m_panel.txtELin);
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
        return false;
    }
    if (MOVEUSINGRADEC) {
        if (!moveToRadecNow(false))
            return false;
    } else {
        if (!commandAxis(QStringLiteral("EL"), RequestedEL.degrees()))
            return false;
    }
    waitForDriverDelay();
    return DoMoveDelay();
}

void Core::waitForDriverDelay()
{
    // A driver that needs time after an axis command says so on its status channel.
    if (!m_panel.txtStatus.contains(QLatin1String("DELAY: ")))
        return;
    QString error;
    const std::optional<double> asked = ReadNumberField(
        m_panel.txtStatus.mid(7), Fields::delayMs(u"DELAY asked by the driver"), &error);
    if (!asked) {
        numberRefused(error, false);
        return;
    }
    const double d = *asked;
    setStatus(QStringLiteral("Driver issued delay ") + PlainNumberText(d) + QStringLiteral(" ms"));
    Platform::waitFor(delayMs(d));
    setStatus(QString());
}

bool Core::DoMoveDelay()
{
    // No delay set: the status line keeps what the driver said during the command (an
    // error stays until something replaces it). A delay shows while it runs, and then the
    // driver's text is back.
    const int ms = delayMs(DELAY);
    if (ms > 0) {
        const QString driverSaid = m_panel.txtStatus;
        setStatus(QStringLiteral("Driver command delay ") + PlainNumberText(DELAY) +
                  QStringLiteral(" ms"));
        Platform::waitFor(ms);
        m_panel.txtStatus = driverSaid;
        changed();
    }
    if (!m_rot)
        return false;
    const quint64 errors = m_moveErrors;
    const HaltedWait w = waitForHalted(false);
    return w != HaltedWait::TimedOut && w != HaltedWait::MoveError && errors == m_moveErrors;
}

DriverResult Core::UnPark()
{
    if (!m_rot) {
        DriverResult none;
        none.ok = true;
        return none;
    }
    return rotCall(QStringLiteral("UnPark"), {}, moveCallMs());
}

// ----- Manual moves -------------------------------------------------------------------

void Core::setRequestedBoxes(const QString &az, const QString &el, const QString &ra,
                             const QString &dec)
{
    m_panel.txtAZin = az;
    m_panel.txtELin = el;
    m_panel.txtRAin = ra;
    m_panel.txtDECLin = dec;
}

void Core::showManualRADEC(double alt, double az)
{
    // The helper's own position is borrowed for the conversion and given back.
    const QVariant keptAz = helperGet(QStringLiteral("Az"));
    const QVariant keptAlt = helperGet(QStringLiteral("Alt"));
    const QVariant keptRA = helperGet(QStringLiteral("RA"));
    const QVariant keptDec = helperGet(QStringLiteral("Dec"));
    helperLet(QStringLiteral("Alt"), alt);
    helperLet(QStringLiteral("Az"), az);
    helperCall(QStringLiteral("ALTAZ2RADECnow"));
    ActualDec = helperGet(QStringLiteral("Dec")).toDouble();
    ActualRA = helperGet(QStringLiteral("RA")).toDouble();
    m_panel.txtDECLin = NumberPicture::format(ActualDec, QStringLiteral("0.00"));
    m_panel.txtRAin = NumberPicture::format(ActualRA, QStringLiteral("0.00"));
    helperLet(QStringLiteral("Az"), keptAz);
    helperLet(QStringLiteral("Alt"), keptAlt);
    helperLet(QStringLiteral("Dec"), keptDec);
    helperLet(QStringLiteral("RA"), keptRA);
    changed();
}

void Core::mnuMoveAZ_Click()
{
    operatorCommand();
    StopMoving();
    m_timer1->stop();
    const auto restartClock = qScopeGuard([this] { m_timer1->start(); });
    const std::optional<double> az = typedNumber(m_panel.txtAZin, kRequestedAZ);
    if (!az)
        return;
    // The actual position boxes hold only what the driver reported within its range.
    showManualRADEC(LeadingNumber(m_panel.txtEL), *az);
    RequestedAZ = *az;
    rotLet(QStringLiteral("Halted"), false);
    MoveAZ();
}

void Core::mnuMoveEL_Click()
{
    operatorCommand();
    m_timer1->stop();
    const auto restartClock = qScopeGuard([this] { m_timer1->start(); });
    const std::optional<double> el = typedNumber(m_panel.txtELin, kRequestedEL);
    if (!el)
        return;
    showManualRADEC(*el, LeadingNumber(m_panel.txtAZ));
    RequestedEL = *el;
    rotLet(QStringLiteral("Halted"), false);
    MoveEL();
}

void Core::mnuManualAZEL_Click()
{
    operatorCommand();
    m_timer1->stop();
    const auto restartClock = qScopeGuard([this] { m_timer1->start(); });
    StopMoving();
    const std::optional<double> el = typedNumber(m_panel.txtELin, kRequestedEL);
    const std::optional<double> az = el ? typedNumber(m_panel.txtAZin, kRequestedAZ) : std::nullopt;
    if (!el || !az)
        return;
    showManualRADEC(*el, *az);
    RequestedEL = *el;
    RequestedAZ = *az;
    MoveAZEL();
}

void Core::mnuManualRADEC_Click()
{
    operatorCommand();
    if (m_panel.txtRAin.trimmed().isEmpty() || m_panel.txtDECLin.trimmed().isEmpty()) {
        Platform::prompter().message(
            QStringLiteral("Please supply RA and DECL in the Requested position boxes."));
        return;
    }
    // The coordinates typed are the target: whatever object the helper held last (a
    // task's planet) plays no part.
    const std::optional<double> ra = typedNumber(m_panel.txtRAin, RaHoursField(u"Requested RA"));
    const std::optional<double> dec =
        ra ? typedNumber(m_panel.txtDECLin, DecDegreesField(u"Requested Dec")) : std::nullopt;
    if (!ra || !dec)
        return;
    helperLet(QStringLiteral("PlanetNum"), -1);
    helperLet(QStringLiteral("RA"), *ra);
    helperLet(QStringLiteral("Dec"), *dec);
    helperCall(QStringLiteral("RADEC2ALTAZnow"));
    TargetRA = *ra;
    TargetDec = *dec;
    RequestedEL = helperGet(QStringLiteral("Alt")).toDouble();
    RequestedAZ = helperGet(QStringLiteral("Az")).toDouble();
    const QString twoPlaces = QStringLiteral("0.00");
    m_panel.txtELin = NumberPicture::format(RequestedEL, twoPlaces);
    m_panel.txtAZin = NumberPicture::format(RequestedAZ, twoPlaces);
    m_panel.txtRAin = NumberPicture::format(TargetRA, twoPlaces);
    m_panel.txtDECLin = NumberPicture::format(TargetDec, twoPlaces);
    m_timer1->stop();
    changed();
    rotLet(QStringLiteral("Halted"), false);
    // The position the coordinates stand for now is held to the limits of both axes before
    // either moves: a target below the horizon must not turn the azimuth first.
    if (!AzimuthInRange(RequestedAZ)) {
        refuseAxisMove(QStringLiteral("Requested AZ out of range: ") + m_panel.txtAZin);
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    } else if (RequestedEL > ELMIN + ELRANGE || RequestedEL < ELMIN) {
        refuseAxisMove(QStringLiteral("Requested EL out of range: ") + m_panel.txtELin);
    } else if (MOVEUSINGRADEC) {
        moveToRadec(TargetRA, TargetDec);
    } else {
        const quint64 stops = m_stopCount;
        if (MoveAZ() && stops == m_stopCount)
            MoveEL();
    }
    m_timer1->start();
}

} // namespace ControlPoint
