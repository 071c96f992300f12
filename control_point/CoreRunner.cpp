// Running the task list: preparing a task (its start and stop times and target), the
// one-second clock that executes and ends tasks, starting, stopping and pausing a run,
// and tracking.
#include "control_point/Core.h"
#include "control_point/CpText.h"
#include "control_point/NumberFields.h"

#include "admin_control/TrendmillAdmin1.h"
#include "astro/DateTimeValue.h"
#include "astrotext/NumberPicture.h"
#include "platform/Clock.h"
#include "platform/LateBound.h"
#include "platform/Prompter.h"
#include "platform/Wait.h"
#include "text/NumberText.h"

#include <QScopeGuard>
#include <QTimer>

#include <cmath>

namespace ControlPoint {

using Platform::DriverResult;

namespace {

constexpr short kMoonCode = 11;

QString hms(double date)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(date);
    return QStringLiteral("%1:%2:%3")
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'));
}

// A date-time as the client reads it back: the same text on every machine, rounded to
// the second as this window shows it (hms), so that both show the same time.
QString generalDateText(double date)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(date);
    return QStringLiteral("%1-%2-%3 %4")
        .arg(p.year, 4, 10, QLatin1Char('0'))
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'))
        .arg(hms(date));
}

QString twoDecimals(double x)
{
    return NumberPicture::format(x, QStringLiteral("##0.00"));
}

// A task's start or stop value as a fraction of a day; unreadable text counts as 0.
double timeOfDay(const Telescope::TaskValue &value)
{
    return FileRoutines::ParseTimeOfDay(value.toText()).value_or(0.0);
}

} // namespace

bool Core::clockRunning() const
{
    return m_timer1->isActive();
}

// ----- Preparing a task ---------------------------------------------------------------

void Core::skipTask(int index, const QString &text)
{
    m_panel.LBLS = text;
    changed();
    Add2Log(text);
    SendToHL(QStringLiteral("MSG: ") + text);
    advanceAfterSkip(index, text);
}

void Core::advanceAfterSkip(int index, const QString &reason)
{
    const int upper = static_cast<int>(Tasks.size()) - 1;
    if (index > 0 && index < upper)
        CurrentTaskNum = index + 1;
    else
        stopTasksFor(reason);
}

void Core::taskEndsAt(double goalAZ, double goalEL)
{
    ReadAZ();
    ReadEL();
    QStringList misses;
    for (const auto axis : {MotionWatch::AZ, MotionWatch::EL}) {
        const double goal = axis == MotionWatch::AZ ? goalAZ : goalEL;
        if (!m_watch.known(axis) || m_watch.within(axis, m_watch.at(axis), goal))
            continue;
        misses << (axis == MotionWatch::AZ ? QStringLiteral("Azimuth")
                                           : QStringLiteral("Elevation")) +
                      QStringLiteral(" halted at ") + twoDecimals(m_watch.at(axis)) +
                      QStringLiteral(", target ") + twoDecimals(goal);
    }
    if (!misses.isEmpty())
        moveError(misses.join(QStringLiteral("; ")));
}

void Core::driftNotPlaced(int index)
{
    // The move error has been said; the task is skipped as a task that cannot run is.
    Add2Log(QStringLiteral("Skipped current task - ") +
            Tasks[static_cast<size_t>(index)]->TaskType +
            QStringLiteral(" - its drift position was not reached."));
    advanceAfterSkip(index, m_alarm);
}

void Core::InitTask()
{
    const int i = CurrentTaskNum;
    if (!m_rot || i < 0 || i >= static_cast<int>(Tasks.size()) || !Tasks[static_cast<size_t>(i)])
        return;
    const TaskPtr task = Tasks[static_cast<size_t>(i)];
    Telescope::clsRotatorTask &t = *task;
    // A later preparation or a stop that happens inside one of the waits below takes
    // over; this one then ends where it stands.
    const quint64 generation = ++m_prepGeneration;
    ++m_preparing;
    const auto done = qScopeGuard([this] { --m_preparing; });
    const auto overtaken = [this, generation] { return generation != m_prepGeneration; };

    if (AntennaMoving)
        StopMoving();
    yieldOnce();
    if (overtaken())
        return;

    t.TaskComplete = false;
    m_panel.LBLtaskNum = QString::number(i);
    // The allowed errors as the operator may have edited them; a value no error can have
    // leaves the one in use.
    if (const std::optional<double> e = typedNumber(m_panel.txtAZErr, Fields::angle(u"AZERR")))
        AZERR = *e;
    if (const std::optional<double> e = typedNumber(m_panel.txtELerr, Fields::angle(u"ELERR")))
        ELERR = *e;
    TrackingStarted = false;

    helperLet(QStringLiteral("PlanetNum"), t.Pnum);
    helperLet(QStringLiteral("RA"), t.ra);
    helperLet(QStringLiteral("Dec"), t.dec);
    helperLet(QStringLiteral("Alt"), t.EL);
    helperLet(QStringLiteral("Az"), t.AZ);

    rotLet(QStringLiteral("AZerror"), AZERR);
    rotLet(QStringLiteral("ELerror"), ELERR);

    TMConnectAllowed = true;
    t.Started = false;
    t.TaskComplete = false;

    const double utNowValue = utNow();
    const double localNow = utNowValue - UTBias;
    const double transit =
        helperCall(QStringLiteral("NextTransit"), {Platform::dateVariant(utNowValue), t.Pnum})
            .toDouble();
    const double nextLower = helperGet(QStringLiteral("NextLowerTransit")).toDouble();
    FillTaskBoxes(i);

    // The next lower transit (the object below the pole), for NTRANSIT- and NTRANSIT+:
    // the helper gives it for a fixed position or a planet; for others it is unknown.
    const auto lowerTransit = [&]() -> std::optional<double> {
        if (t.Pnum < -1 || t.Pnum > 7)
            return std::nullopt;
        const QVariant v = helperCall(QStringLiteral("NextTransit"),
                                      {Platform::dateVariant(utNowValue), t.Pnum, true});
        if (!v.isValid())
            return std::nullopt;
        return v.toDouble();
    };
    const QString cannotLower = QStringLiteral("Skipping Task ") + PlainNumberText(i) +
                                QStringLiteral(" Next lower transit cannot be computed.");
    const bool lowerCulmination = t.TaskType == QLatin1String("DRIFT LOWER CUL");

    const double startOffset = timeOfDay(t.StartVal());
    if (t.StartType == QLatin1String("UT")) {
        t.StartTime = std::floor(utNowValue) + startOffset;
    } else if (t.StartType == QLatin1String("LOCAL")) {
        t.StartTime = std::floor(localNow) + startOffset + UTBias;
    } else if (t.StartType == QLatin1String("TRANSIT-")) {
        t.StartTime = (lowerCulmination ? nextLower : transit) - startOffset;
    } else if (t.StartType == QLatin1String("NTRANSIT-")) {
        const std::optional<double> lower = lowerTransit();
        if (!lower) {
            skipTask(i, cannotLower);
            return;
        }
        t.StartTime = *lower - startOffset;
    } else if (t.StartType == QLatin1String("IMMEDIATE")) {
        t.StartTime = utNowValue;
    } else if (t.StartType == QLatin1String("DELAY")) {
        t.StartTime = utNowValue + startOffset;
    }
    m_panel.txtStartUT = hms(t.StartTime);

    const double stopOffset = timeOfDay(t.StopVal);
    if (t.StopType == QLatin1String("DURATION")) {
        t.StopTime = t.StartTime + stopOffset;
    } else if (t.StopType == QLatin1String("IMMEDIATE")) {
        // Such a task ends once it has completed; a day is room enough for that. A park
        // ends as soon as it has parked: its stop is its start, as the client is told.
        t.StopTime = t.TaskType == QLatin1String("PARK") ? t.StartTime : t.StartTime + 1.0;
    } else if (t.StopType == QLatin1String("UT")) {
        t.StopTime = std::floor(utNowValue) + stopOffset;
    } else if (t.StopType == QLatin1String("LOCAL")) {
        t.StopTime = std::floor(localNow) + stopOffset + UTBias;
    } else if (t.StopType == QLatin1String("TRANSIT+")) {
        t.StopTime = (lowerCulmination ? nextLower : transit) + stopOffset;
    } else if (t.StopType == QLatin1String("NTRANSIT+")) {
        const std::optional<double> lower = lowerTransit();
        if (!lower) {
            skipTask(i, cannotLower);
            return;
        }
        t.StopTime = *lower + stopOffset;
    }
    m_panel.txtStopUT = hms(t.StopTime);
    changed();

    QString line = QStringLiteral("Init Task ") + PlainNumberText(i) + QLatin1Char(' ') +
                   t.TaskType + QStringLiteral(" ") + QStringLiteral(" Start: ") +
                   hms(t.StartTime) + QStringLiteral("  Stop:") + hms(t.StopTime);
    const auto targetText = [&t] {
        return QStringLiteral(" Target EL:") + twoDecimals(t.EL) + QStringLiteral("  AZ:") +
               twoDecimals(t.AZ);
    };
    const auto unsupported = [&] {
        m_panel.LBLS = QStringLiteral("Task ") + PlainNumberText(i) +
                       QStringLiteral(" is of an unsupported type: ") + t.TaskType;
        changed();
        Add2Log(m_panel.LBLS);
        Add2Log(QStringLiteral("Skipped current task - ") + t.TaskType +
                QStringLiteral(" - UNSUPPORTED."));
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
        advanceAfterSkip(i, m_panel.LBLS);
    };

    const QString &type = t.TaskType;
    if (type == QLatin1String("AZEL")) {
        helperLet(QStringLiteral("Alt"), t.EL);
        helperLet(QStringLiteral("Az"), t.AZ);
        helperCall(QStringLiteral("ALTAZ2RADEC"), {Platform::dateVariant(t.StartTime)});
        TargetRA = helperGet(QStringLiteral("RA")).toDouble();
        TargetDec = helperGet(QStringLiteral("Dec")).toDouble();
        line += targetText();
    } else if (type == QLatin1String("RADEC")) {
        helperCall(QStringLiteral("RADEC2ALTAZ"), {Platform::dateVariant(t.StartTime)});
        t.EL = helperGet(QStringLiteral("Alt")).toDouble();
        t.AZ = helperGet(QStringLiteral("Az")).toDouble();
        line += targetText();
    } else if (type == QLatin1String("DRIFT")) {
        line += targetText();
        RequestedAZ = t.AZ;
        RequestedEL = t.EL;
        // The requested boxes name this task's position, which a refusal quotes.
        m_panel.txtAZin = twoDecimals(RequestedAZ);
        m_panel.txtELin = twoDecimals(RequestedEL);
        changed();
        const quint64 errors = m_moveErrors;
        MoveAZEL();
        if (overtaken())
            return;
        // A scan never runs from a position its antenna did not reach.
        if (m_moveErrors != errors) {
            driftNotPlaced(i);
            return;
        }
    } else if (lowerCulmination) {
        if (nextLower == 0) {
            skipTask(i, QStringLiteral("Skipping Task ") + PlainNumberText(i) +
                            QStringLiteral(" Object does not have lower culmination."));
            return;
        }
        helperCall(QStringLiteral("NextTransit"), {Platform::dateVariant(t.StartTime), t.Pnum});
        t.EL = helperGet(QStringLiteral("TransitELlower")).toDouble();
        t.AZ = helperGet(QStringLiteral("lat")).toDouble() < 0 ? 180.0 : 0.0;
        line += targetText();
        RequestedAZ = t.AZ;
        RequestedEL = t.EL;
        m_panel.txtAZin = twoDecimals(RequestedAZ);
        m_panel.txtELin = twoDecimals(RequestedEL);
        changed();
        const quint64 errors = m_moveErrors;
        MoveAZEL();
        if (overtaken())
            return;
        if (m_moveErrors != errors) {
            driftNotPlaced(i);
            return;
        }
    } else if (type == QLatin1String("TRACK")) {
        helperCall(QStringLiteral("RADEC2ALTAZ"), {Platform::dateVariant(t.StartTime)});
        t.EL = helperGet(QStringLiteral("Alt")).toDouble();
        t.AZ = helperGet(QStringLiteral("Az")).toDouble();
        line += targetText();
        m_panel.txtRAin = NumberPicture::format(t.ra, QStringLiteral("#0.00"));
        m_panel.txtDECLin = NumberPicture::format(t.dec, QStringLiteral("#0.00"));
        TargetRA = t.ra;
        TargetDec = t.dec;
    } else if (type == QLatin1String("UNPARK")) {
        line += QStringLiteral(" UNPARK ");
    } else if (type == QLatin1String("PARK")) {
        t.EL = PARKEL;
        t.AZ = PARKAZ;
        rotLet(QStringLiteral("ParkAz"), PARKAZ);
        rotLet(QStringLiteral("ParkEL"), PARKEL);
        line += targetText();
        if (PARKEL - ELERR <= ActualEL && ActualEL <= PARKEL + ELERR &&
            PARKAZ - AZERR <= ActualAZ && ActualAZ <= PARKAZ + AZERR) {
            m_panel.LBLS =
                QStringLiteral("Task ") + PlainNumberText(i) + QStringLiteral(" Already Parked!");
            changed();
        }
    } else if (type == QLatin1String("CALIBRATE")) {
        const DriverResult can = rotGet(QStringLiteral("CanCalibrate"));
        if (!can.ok || !Platform::isTrueValue(can.value)) {
            unsupported();
            return;
        }
    } else if (type == QLatin1String("LOOP")) {
        if (i > 1)
            CurrentTaskNum = 1;
        return;
    } else if (type == QLatin1String("END")) {
        cmdStopTasks_Click();
        return;
    } else {
        unsupported();
        return;
    }

    RequestedAZ = t.AZ;
    RequestedEL = t.EL;
    m_panel.txtAZin = twoDecimals(RequestedAZ);
    m_panel.txtELin = twoDecimals(RequestedEL);
    changed();
    Add2Log(line);
    SendToHL(QStringLiteral("CURRENTTASKNUM:") + PlainNumberText(i));
    SendToHL(QStringLiteral("CURRENTTASKSTART:") + generalDateText(t.StartTime));
    // The immediate task with the stop type IMMEDIATE ends as soon as it has completed, not
    // a day later (the day only keeps its window open until then): the client is told that
    // it stops where it starts, as the panel's stop time shows and as a park is told.
    const bool endsOnceDone = i == 0 && t.StopType == QLatin1String("IMMEDIATE");
    SendToHL(QStringLiteral("CURRENTTASKSTOP:") +
             generalDateText(endsOnceDone ? t.StartTime : t.StopTime));
    SendToHL(QStringLiteral("MSG: ") + line);
    // The driver moves to the park position itself, not through a move of ours: the
    // client's requested boxes (and the park's row) learn the target here, or keep the
    // last one.
    if (type == QLatin1String("PARK") && m_link->isConnected()) {
        SendToHL(QStringLiteral("TAZ:") + twoDecimals(RequestedAZ));
        SendToHL(QStringLiteral("TEL:") + twoDecimals(RequestedEL));
    }
    FillTaskBoxes(i);

    const short r = CanMoveAZEL();
    if (overtaken())
        return;
    if (r > 0) {
        QString why;
        if (r == 1)
            why = QStringLiteral(" Azimuth out of range ") + m_panel.txtAZin;
        else if (r == 2)
            why = QStringLiteral(" Elevation out of range ") + m_panel.txtELin;
        else
            why = QStringLiteral(" Move timed out.");
        Add2Log(QStringLiteral("Move Error: ") + why);
        // The operator and the client hear why, whatever happens to the task next.
        m_panel.LBLS = QStringLiteral("Move Error: ") + why;
        changed();
        SendToHL(QStringLiteral("MSG:Move Error: ") + why);
        const int upper = static_cast<int>(Tasks.size()) - 1;
        if (t.NoWait && (i < upper || i == 0)) {
            Add2Log(QStringLiteral("Skipped current task - ") + t.TaskType);
            if (i > 0)
                CurrentTaskNum = i + 1;
            else
                stopTasksFor(QStringLiteral("Move Error: ") + why);
            return;
        }
    }
    t.Started = true;
    m_panel.LBLS = QStringLiteral("Task ") + PlainNumberText(i) + QStringLiteral(" initialized ") +
                   hms(utNow());
    changed();
}

// ----- Run, stop and pause ------------------------------------------------------------

void Core::RunTasks()
{
    if (!m_rot && m_driverEnded) {
        refuseForEndedDriver();
        return;
    }
    if (m_panel.LBLDriverID.isEmpty()) {
        m_panel.LBLS = QStringLiteral("No Driver Loaded!");
        changed();
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
        return;
    }
    if (Tasks.size() > 1) {
        CurrentTaskNum = 1;
    } else if (Tasks.empty() || !Tasks.front()) {
        m_panel.LBLS = QStringLiteral("No Tasks to Run.");
        changed();
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
        return;
    } else {
        CurrentTaskNum = 0;
    }
    // From here the run is under way. The stop below waits for the driver, and the
    // client's lines behind this command run inside that wait: one asking whether tasks
    // run is told they do, not what held before the command.
    m_startingRun = true;
    const auto started = qScopeGuard([this] { m_startingRun = false; });
    StopMoving();
    if (m_rot && CANTRACK)
        setDriverTracking(-1);
    RunningTasks = true;
    ++m_runGeneration;
    SendToHL(QStringLiteral("RUNNINGTASKS:1"));
    rotLet(QStringLiteral("Halted"), false);
    InitTask();
    if (RunningTasks) {
        m_panel.cmdRunTasksVisible = false;
        m_panel.cmdStopTasksVisible = true;
    }
    m_timer1->start();
    changed();
}

void Core::cmdRunTasks_Click()
{
    operatorCommand();
    if (m_link->isConnected()) {
        const Platform::MsgResult answer = Platform::prompter().message(
            QStringLiteral("If the task list at the connection point does not match the task "
                           "list on Horizel, then errors may occur in Horizel when you run the "
                           "task list manually and you have a live connection with Horizel. ") +
                QStringLiteral("\r\n\r\nDo you want to Run manually anyway?"),
            Platform::MsgButtons::YesNoCancel, Platform::MsgIcon::Question);
        if (answer != Platform::MsgResult::Yes)
            return;
    }
    RunTasks();
}

void Core::mnuPause_Click()
{
    Paused = !Paused;
    m_panel.mnuPauseChecked = Paused;
    m_panel.mnuPauseCaption = Paused ? QStringLiteral("&UnPause") : QStringLiteral("&Pause");
    m_panel.LBLS = Paused ? QStringLiteral("PAUSED") : QString();
    changed();
}

void Core::startImmediateTask()
{
    RunningImmediate = true;
    StopMoving();
    RunningTasks = true;
    ++m_runGeneration;
    SendToHL(QStringLiteral("RUNNINGTASKS:-1"));
    CurrentTaskNum = 0;
    InitTask();
    m_timer1->start();
}

// ----- The clock ----------------------------------------------------------------------

void Core::Timer1_Timer()
{
    if (Paused) {
        const int second = Platform::clock().nowLocal().time().second();
        m_panel.LBLS = second % 2 == 0 ? QStringLiteral("PAUSED") : QStringLiteral("paused");
        changed();
        return;
    }
    if (!m_rot)
        TelescopeLoaded = false;
    if (!TelescopeLoaded)
        return;
    // A stop inside a tick switches the clock on again; the rest of that tick still runs,
    // and a tick that fires meanwhile leaves it alone.
    if (m_inTick)
        return;
    m_inTick = true;
    m_timer1->stop();
    const auto endOfTick = qScopeGuard([this] {
        m_inTick = false;
        m_timer1->start();
        changed();
    });

    m_link->checkDeadlines();

    const bool active = CurrentTaskNum >= 0 && (RunningTasks || RunningImmediate);
    const int i = CurrentTaskNum;
    const int upper = static_cast<int>(Tasks.size()) - 1;
    if (!active) {
        m_panel.Shape1 = Lamp::Black;
        m_panel.LBLRunning = QStringLiteral("Stopped");
        m_panel.cmdRunTasksVisible = upper > 0;
        m_panel.cmdStopTasksVisible = false;
    } else {
        m_panel.Shape1 = Lamp::Green;
        m_panel.LBLRunning = QStringLiteral("Running");
        m_panel.cmdRunTasksVisible = false;
        m_panel.cmdStopTasksVisible = true;
        // Past the end of the list (also when the immediate task's run was carried on by a
        // list run): the run is over.
        if (i > upper) {
            cmdStopTasks_Click();
            return;
        }
        const TaskPtr task = Tasks[static_cast<size_t>(i)];
        if (m_preparing > 0 || !task) {
            // A preparation started outside the clock is still waiting; it finishes first.
        } else if (!task->Started) {
            InitTask();
        } else {
            Telescope::clsRotatorTask &t = *task;
            const double now = utNow();
            // A park whose stop is its start parks once its start has come, and then ends.
            const bool parkToRun =
                t.TaskType == QLatin1String("PARK") && t.StopTime == t.StartTime && !t.TaskComplete;
            const bool inWindow =
                t.StartTime <= now && (now < t.StopTime || parkToRun) && !t.TaskComplete;
            if (inWindow) {
                if (t.UseTrendmill && TMConnectAllowed && !m_admin1->Connected())
                    TMConnectAllowed =
                        Trendmill_Connect(t.TrendmillIP, t.TrendmillPort, t.TrendmillPW);
                const QString &type = t.TaskType;
                if (type == QLatin1String("TRACK")) {
                    DoTracking(i);
                } else if (type == QLatin1String("PARK")) {
                    runPark();
                    t.StopTime = t.StartTime;
                    t.TaskComplete = true;
                } else if (type == QLatin1String("UNPARK")) {
                    const DriverResult r = UnPark();
                    if (!r.ok) {
                        m_panel.LBLS = QStringLiteral("UnPark Error: ") + r.errorText;
                        Add2Log(m_panel.LBLS);
                    }
                    t.TaskComplete = true;
                } else if (type == QLatin1String("CALIBRATE")) {
                    const DriverResult can = rotGet(QStringLiteral("CanCalibrate"));
                    if (can.ok && Platform::isTrueValue(can.value)) {
                        rotCall(QStringLiteral("Calibrate"), {}, moveCallMs());
                        CurrentTaskNum = i + 1;
                    }
                } else if (type == QLatin1String("RADEC") || type == QLatin1String("AZEL")) {
                    if (type == QLatin1String("RADEC")) {
                        helperLet(QStringLiteral("PlanetNum"), t.Pnum);
                        helperLet(QStringLiteral("RA"), t.ra);
                        helperLet(QStringLiteral("Dec"), t.dec);
                        helperCall(QStringLiteral("RADEC2ALTAZnow"));
                        RequestedEL = helperGet(QStringLiteral("Alt")).toDouble();
                        RequestedAZ = helperGet(QStringLiteral("Az")).toDouble();
                    } else {
                        RequestedAZ = t.AZ;
                        RequestedEL = t.EL;
                        m_panel.txtAZin =
                            NumberPicture::format(RequestedAZ, QStringLiteral("0.00"));
                        m_panel.txtELin =
                            NumberPicture::format(RequestedEL, QStringLiteral("0.00"));
                    }
                    // Where this move sends the antenna, whatever another command asks
                    // for while it runs.
                    double goalAZ = RequestedAZ;
                    double goalEL = RequestedEL;
                    pointingFor(goalAZ, goalEL);
                    const quint64 movesBefore = m_movesCommanded;
                    const quint64 errors = m_moveErrors;
                    const quint64 windowRun = m_runGeneration;
                    // Each axis's move is watched to its end: one that ends away from its
                    // target has said so (and stopped the antenna) by the time it returns.
                    MoveAZEL();
                    waitForHalted(true, true);
                    if (CANTRACK)
                        setDriverTracking(-1);
                    t.TaskComplete = true;
                    // A stop, or another command's move, may still have left the antenna
                    // away from where this task sent it.
                    if (m_movesCommanded != movesBefore && errors == m_moveErrors && m_rot &&
                        !runChangedSince(windowRun))
                        taskEndsAt(goalAZ, goalEL);
                }
            } else {
                const bool over = now > t.StopTime || !RunningTasks ||
                                  (t.StopTime == t.StartTime && !parkToRun) ||
                                  (t.StopType == QLatin1String("IMMEDIATE") && t.TaskComplete &&
                                   RunningImmediate);
                if (over) {
                    if (CANTRACK && (t.TaskType == QLatin1String("AZEL") ||
                                     t.TaskType == QLatin1String("RADEC") ||
                                     t.TaskType == QLatin1String("TRACK")))
                        setDriverTracking(-1);
                    t.Started = false;
                    Trendmill_Disconnect(i);
                    if (!RunningImmediate)
                        CurrentTaskNum = i + 1;
                    const int last = static_cast<int>(Tasks.size()) - 1;
                    const bool immediateDone = RunningImmediate && !Tasks.empty() &&
                                               Tasks.front() && Tasks.front()->TaskComplete;
                    if (CurrentTaskNum > last || (RunningImmediate && CurrentTaskNum > 0) ||
                        immediateDone) {
                        stopRun(!immediateDone);
                        RunningImmediate = false;
                        Tasks[0] = emptyTask();
                        if (last > 0)
                            FillTaskBoxes(1);
                        return;
                    }
                }
            }
        }
    }

    UpdateTrendmillCoords(i);
    helperLet(QStringLiteral("UTDate"), Platform::dateVariant(utNow()));

    // The position is read by the motion watch, at least once a second whatever the clock
    // is doing (a move holds the clock); the clock reads it itself only when the watch has
    // not read it within the second, never beside one of the watch's reads.
    readPositionIfDue();
    // The actual position as RA/Dec, without disturbing the helper object's target; none
    // while an axis's position is unknown.
    if (m_azKnown && m_elKnown) {
        const QVariant keptAz = helperGet(QStringLiteral("Az"));
        const QVariant keptAlt = helperGet(QStringLiteral("Alt"));
        const QVariant keptRA = helperGet(QStringLiteral("RA"));
        const QVariant keptDec = helperGet(QStringLiteral("Dec"));
        helperLet(QStringLiteral("Alt"), ActualEL);
        helperLet(QStringLiteral("Az"), ActualAZ);
        helperCall(QStringLiteral("ALTAZ2RADECnow"));
        ActualDec = helperGet(QStringLiteral("Dec")).toDouble();
        ActualRA = helperGet(QStringLiteral("RA")).toDouble();
        m_panel.txtDECL = NumberPicture::format(ActualDec, QStringLiteral("#0.00"));
        m_panel.txtRA = NumberPicture::format(ActualRA, QStringLiteral("##0.00"));
        helperLet(QStringLiteral("Az"), keptAz);
        helperLet(QStringLiteral("Alt"), keptAlt);
        helperLet(QStringLiteral("Dec"), keptDec);
        helperLet(QStringLiteral("RA"), keptRA);
    } else {
        m_panel.txtRA.clear();
        m_panel.txtDECL.clear();
    }

    if (m_link->isConnected() && m_azKnown) {
        m_link->send(QStringLiteral("AZ:") + twoDecimals(ActualAZ));
        yieldOnce();
    }
    if (m_link->isConnected() && m_elKnown)
        m_link->send(QStringLiteral("EL:") + twoDecimals(ActualEL));

    if (m_rot && !m_readsUnanswered) {
        rotCall(QStringLiteral("TestAZlimitHigh"));
        rotCall(QStringLiteral("TestAZlimitLow"));
        rotCall(QStringLiteral("TestELLimitHigh"));
        rotCall(QStringLiteral("TestELLimitLow"));
        const DriverResult halted = rotGet(QStringLiteral("Halted"));
        m_panel.ShapeMoving =
            halted.ok && !Platform::isTrueValue(halted.value) ? Lamp::Green : Lamp::Black;
    }
}

// ----- Tracking -----------------------------------------------------------------------

void Core::abandonTracking(int index, short code, bool trackingWasStarted)
{
    yieldOnce();
    if (trackingWasStarted)
        setDriverTracking(-1);
    StopMoving();
    // The reason goes with the code: the position the object has left the limits at.
    const QString why =
        code == 1 ? QStringLiteral(": Azimuth out of range ") + twoDecimals(RequestedAZ.degrees())
        : code == 2
            ? QStringLiteral(": Elevation out of range ") + twoDecimals(RequestedEL.degrees())
            : QStringLiteral(": Move timed out.");
    endTrackingTask(index, QStringLiteral("Move limit error #") + PlainNumberText(code) + why);
}

void Core::endTrackingTask(int index, const QString &text)
{
    Add2Log(text);
    m_panel.LBLS = text + QStringLiteral(" TRACKING TASK STOPPED!!!");
    changed();
    SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    // The immediate task has no next task: its run ends here.
    if (index == 0 || RunningImmediate)
        stopTasksFor(m_panel.LBLS);
    else
        CurrentTaskNum = index + 1;
}

void Core::DoTracking(int index)
{
    if (index < 0 || index >= static_cast<int>(Tasks.size()) || !Tasks[static_cast<size_t>(index)])
        return;
    const TaskPtr task = Tasks[static_cast<size_t>(index)];
    const quint64 run = m_runGeneration;
    if (CANTRACK && !m_driverCannotTrack) {
        if (!TrackingStarted) {
            TrackRate = task->Pnum == kMoonCode ? 1 : 0;
            helperLet(QStringLiteral("PlanetNum"), task->Pnum);
            helperLet(QStringLiteral("RA"), task->ra);
            helperLet(QStringLiteral("Dec"), task->dec);
            helperCall(QStringLiteral("RADEC2ALTAZnow"));
            RequestedEL = helperGet(QStringLiteral("Alt")).toDouble();
            RequestedAZ = helperGet(QStringLiteral("Az")).toDouble();
            const quint64 errors = m_moveErrors;
            MoveAZEL();
            if (m_moveErrors != errors && !runChangedSince(run)) {
                trackingError(QStringLiteral("the slew to the object did not arrive."));
                return;
            }
            // The slew: watched until the driver halts; the object may leave the limits
            // meanwhile. Each look is bounded by the driver's time-out.
            for (;;) {
                if (runChangedSince(run) || !RunningTasks)
                    return;
                const DriverResult halted = rotGet(QStringLiteral("Halted"));
                if (!halted.ok || Platform::isTrueValue(halted.value))
                    break;
                ReadAZ();
                yieldOnce();
                ReadEL();
                yieldOnce();
                const short r = CanMoveAZEL();
                if (runChangedSince(run))
                    return;
                if (r == 1 || r == 2) {
                    abandonTracking(index, r, true);
                    return;
                }
                yieldOnce();
            }
            if (runChangedSince(run) || !RunningTasks)
                return;
            // A mount that refuses to track would stand still while the task runs on.
            QString refusal;
            if (!setDriverTracking(TrackRate, &refusal)) {
                endTrackingTask(index, QStringLiteral("Tracking Error: ") + refusal);
                return;
            }
            TrackingStarted = true;
            m_trackingCheckedMs = Platform::clock().nowUtc().toMSecsSinceEpoch();
        }
    }
    // A mount that stopped tracking (switched off at the mount, or by a stop) leaves the
    // antenna standing while the object moves on: asked once a second, a finding of the
    // motion watch like a track that lags, and the task ends.
    if (CANTRACK && !m_driverCannotTrack && TrackingStarted) {
        const qint64 now = Platform::clock().nowUtc().toMSecsSinceEpoch();
        if (now - m_trackingCheckedMs >= 1000) {
            m_trackingCheckedMs = now;
            if (driverTracks() == false) {
                if (runChangedSince(run))
                    return;
                // Said, stopped and kept on the status line as the watch's own findings are.
                trackingError(QStringLiteral("The mount no longer tracks: the antenna does not "
                                             "follow the object."));
                return;
            }
            if (runChangedSince(run))
                return;
        }
    }
    // A driver that turned out to have no Tracking is followed by the control point's own
    // steps from this tick on.
    if (CANTRACK && !m_driverCannotTrack) {
        ReadAZ();
        ReadEL();
        RequestedAZ = ActualAZ;
        RequestedEL = ActualEL;
    } else {
        // The control point's own steps are moves: one that ends away from the object is a
        // track that does not follow it.
        const quint64 errors = m_moveErrors;
        UpdateTrack();
        if (m_moveErrors != errors && !runChangedSince(run)) {
            trackingError(QStringLiteral("the antenna did not follow the object."));
            return;
        }
    }
    if (runChangedSince(run))
        return;
    const short r = CanMoveAZEL();
    if (runChangedSince(run))
        return;
    if (r >= 1 && r <= 3)
        abandonTracking(index, r, false);
    else
        yieldOnce();
}

bool Core::setDriverTracking(int rate, QString *refusal)
{
    if (m_driverCannotTrack)
        return true;
    const DriverResult r = rotLet(QStringLiteral("Tracking"), rate);
    if (!r.ok && !r.isMissingMember() && refusal)
        *refusal = r.errorText;
    if (r.ok) {
        // An acknowledged write is no proof: a mount may answer it and do nothing.
        const std::optional<bool> tracks = driverTracks();
        if (tracks && *tracks != (rate >= 0)) {
            const QString why =
                rate >= 0 ? QStringLiteral("The mount acknowledged tracking but does not track.")
                          : QStringLiteral("The mount acknowledged the end of tracking but "
                                           "still tracks.");
            if (refusal)
                *refusal = why;
            if (rate < 0) {
                m_panel.LBLS = QStringLiteral("Tracking Error: ") + why;
                changed();
                Add2Log(m_panel.LBLS);
                SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
            }
            return false;
        }
        // What the mount then does is watched: following its object, or standing.
        const qint64 now = watchNowMs();
        for (const auto axis : {MotionWatch::AZ, MotionWatch::EL}) {
            if (rate >= 0)
                m_watch.expectTracking(axis, now);
            else if (m_watch.expect(axis) == MotionWatch::Expect::Tracking)
                m_watch.expectStanding(axis, now);
        }
    }
    if (!r.isMissingMember())
        return r.ok;
    // The definition says the telescope can track, but its driver cannot: without this
    // the antenna would slew once and then stand still while the object moves on.
    m_driverCannotTrack = true;
    Add2Log(QStringLiteral("The driver ") + DriverName +
            QStringLiteral(" has no Tracking: the control point tracks by its own steps."));
    return true;
}

std::optional<bool> Core::driverTracks()
{
    const DriverResult r = rotGet(QStringLiteral("Tracking"));
    if (!r.ok || r.value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return r.value.toBool();
}

bool Core::driverSaysParked()
{
    const DriverResult r = rotGet(QStringLiteral("AtPark"));
    return r.ok && r.value.typeId() == QMetaType::Bool && r.value.toBool();
}

bool Core::UpdateTrack()
{
    const TaskPtr task = currentTask();
    if (!task)
        return false;
    helperLet(QStringLiteral("PlanetNum"), task->Pnum);
    helperLet(QStringLiteral("RA"), task->ra);
    helperLet(QStringLiteral("Dec"), task->dec);
    helperCall(QStringLiteral("RADEC2ALTAZnow"));
    TargetRA = helperGet(QStringLiteral("RA")).toDouble();
    TargetDec = helperGet(QStringLiteral("Dec")).toDouble();
    m_panel.txtRAin = NumberPicture::format(TargetRA, QStringLiteral("#0.00"));
    m_panel.txtDECLin = NumberPicture::format(TargetDec, QStringLiteral("#0.00"));
    RequestedEL = helperGet(QStringLiteral("Alt")).toDouble();
    RequestedAZ = helperGet(QStringLiteral("Az")).toDouble();
    m_panel.txtELin = twoDecimals(RequestedEL);
    m_panel.txtAZin = twoDecimals(RequestedAZ);
    changed();
    if (CanMoveAZEL() != 0)
        return false;
    if (std::fabs(ActualAZ - RequestedAZ) >= AZERR || std::fabs(ActualEL - RequestedEL) >= ELERR)
        MoveAZEL();
    yieldOnce();
    return true;
}

} // namespace ControlPoint
