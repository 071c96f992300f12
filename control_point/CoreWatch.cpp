// The motion watch: what the antenna should be doing (standing, moving to a target,
// following a track), the position read at least once a second whatever else runs, and
// what the control point does when the two disagree. Every driver, task type and entry
// point goes through it: the axis commands, the park, the stop and the tracking switch set
// its expectations, the report boxes give it the readings.
#include "control_point/Core.h"

#include "astrotext/NumberPicture.h"
#include "platform/LateBound.h"
#include "platform/Wait.h"
#include "text/NumberText.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace ControlPoint {

using Platform::DriverResult;
using Axis = MotionWatch::Axis;

namespace {

QString twoDecimals(double x)
{
    return NumberPicture::format(x, QStringLiteral("##0.00"));
}

QString axisWord(Axis axis)
{
    return axis == MotionWatch::AZ ? QStringLiteral("Azimuth") : QStringLiteral("Elevation");
}

QString axisShort(Axis axis)
{
    return axis == MotionWatch::AZ ? QStringLiteral("AZ") : QStringLiteral("EL");
}

// How long the readings of an axis that the driver calls halted must stand still before
// the axis counts as at rest away from its target.
constexpr qint64 kRestMs = 1500;

} // namespace

qint64 Core::watchNowMs() const
{
    return m_watchClock.isValid() ? m_watchClock.elapsed() : 0;
}

void Core::startMotionWatch()
{
    if (!m_watchTimer) {
        m_watchTimer = new QTimer(this);
        m_watchTimer->setInterval(kWatchTickMs);
        connect(m_watchTimer, &QTimer::timeout, this, &Core::watchTick);
    }
    if (!m_watchClock.isValid())
        m_watchClock.start();
    m_watch.setErrorBox(AZERR, ELERR);
    m_watchReadAtMs = -1;
    m_watchTimer->start();
}

void Core::operatorCommand()
{
    // The status line keeps what it shows until something replaces it.
    m_alarm.clear();
}

void Core::sayAlarm(const QString &text)
{
    m_alarm = text;
    m_panel.LBLS = text;
    changed();
    Add2Log(text);
    SendToHL(QStringLiteral("MSG: ") + text);
}

void Core::expectMove(Axis axis, double target)
{
    m_watch.expectMove(axis, target, watchNowMs());
}

void Core::expectStandingAll()
{
    const qint64 now = watchNowMs();
    m_watch.expectStanding(MotionWatch::AZ, now);
    m_watch.expectStanding(MotionWatch::EL, now);
}

void Core::watchTick()
{
    if (!m_rot || !TelescopeLoaded || m_loading || m_shutDown)
        return;
    const qint64 now = watchNowMs();
    m_watch.setErrorBox(AZERR, ELERR);

    // Reads run on their own turn of the event loop: a driver that is slow to answer holds
    // that read, never this look at the readings.
    const auto stale = [&](Axis axis) {
        return !m_watch.known(axis) || now - m_watch.readAtMs(axis) >= kWatchReadEveryMs;
    };
    if ((stale(MotionWatch::AZ) || stale(MotionWatch::EL)) && !m_watchReading &&
        (m_watchReadAtMs < 0 || now - m_watchReadAtMs >= kWatchReadEveryMs)) {
        m_watchReading = true;
        m_watchReadAtMs = now;
        QTimer::singleShot(0, this, &Core::watchRead);
    }

    std::optional<std::optional<std::pair<double, double>>> object;
    const auto trackTarget = [&](Axis axis) -> std::optional<double> {
        if (!object)
            object = trackPositionNow();
        if (!*object)
            return std::nullopt;
        return axis == MotionWatch::AZ ? (*object)->first : (*object)->second;
    };
    for (const MotionWatch::Finding &f : m_watch.judge(now, trackTarget))
        actOn(f);
}

void Core::watchRead()
{
    const auto done = qScopeGuard([this] { m_watchReading = false; });
    if (!m_rot || !TelescopeLoaded)
        return;
    // A driver that leaves the first read unanswered is not asked the second at once.
    if (readAxisPosition(true, true) && m_rot)
        readAxisPosition(false, true);
}

void Core::readPositionIfDue()
{
    const qint64 now = watchNowMs();
    const auto stale = [&](Axis axis) {
        return !m_watch.known(axis) || now - m_watch.readAtMs(axis) >= kWatchReadEveryMs;
    };
    if (!m_rot || m_readsUnanswered || m_watchReading ||
        !(stale(MotionWatch::AZ) || stale(MotionWatch::EL)))
        return;
    m_watchReading = true;
    m_watchReadAtMs = now;
    watchRead();
}

void Core::actOn(const MotionWatch::Finding &f)
{
    using Kind = MotionWatch::Finding::Kind;
    switch (f.kind) {
    case Kind::Unread: {
        const bool azimuth = f.axis == MotionWatch::AZ;
        if (!positionKnown(azimuth))
            break;
        positionUnknown(azimuth);
        const QString text = axisShort(f.axis) + QStringLiteral(" position unknown: no reading "
                                                                "for 2 s.");
        m_panel.LBLS = text;
        changed();
        Add2Log(text);
        SendToHL(QStringLiteral("MSG: ") + text);
        break;
    }
    case Kind::Uncommanded:
        // Told once; the stop is given again as long as the motion goes on.
        if (!f.repeat)
            sayAlarm(QStringLiteral("Motion without a command: ") + axisShort(f.axis) +
                     QStringLiteral(" moved from ") + twoDecimals(f.target) +
                     QStringLiteral(" to ") + twoDecimals(f.at) +
                     QStringLiteral("; the antenna is told to stop."));
        QTimer::singleShot(0, this, [this] { StopMoving(); });
        break;
    case Kind::NoProgress:
        moveError(axisWord(f.axis) + QStringLiteral(" made no progress for ") +
                  PlainNumberText(MotionWatch::kNoProgressMs / 1000).trimmed() +
                  QStringLiteral(" s at ") + twoDecimals(f.at) + QStringLiteral(", target ") +
                  twoDecimals(f.target));
        break;
    case Kind::TrackLag:
        trackingError(axisShort(f.axis) + QStringLiteral(" at ") + twoDecimals(f.at) +
                      QStringLiteral(" lags the object at ") + twoDecimals(f.target) +
                      QStringLiteral(" by more than its allowed error."));
        break;
    }
}

void Core::moveError(const QString &why)
{
    ++m_moveErrors;
    const QString text = QStringLiteral("Move Error: ") + why;
    m_alarm = text;
    m_panel.LBLS = text;
    changed();
    Add2Log(text);
    SendToHL(QStringLiteral("MSG:Move Error: ") + why);
    // A move given up is not left running.
    StopMoving();
}

void Core::trackingError(const QString &why)
{
    const int index = CurrentTaskNum;
    const QString text = QStringLiteral("Tracking Error: ") + why;
    if (CANTRACK)
        setDriverTracking(-1);
    StopMoving();
    m_alarm = text + QStringLiteral(" TRACKING TASK STOPPED!!!");
    if (index >= 0 && (RunningTasks || RunningImmediate))
        endTrackingTask(index, text);
    else
        sayAlarm(m_alarm);
}

std::optional<std::pair<double, double>> Core::trackPositionNow()
{
    const TaskPtr task = currentTask();
    if (!task || task->TaskType != QLatin1String("TRACK") || !m_astroHelper)
        return std::nullopt;
    const QStringList members = {QStringLiteral("PlanetNum"), QStringLiteral("RA"),
                                 QStringLiteral("Dec"), QStringLiteral("Alt"),
                                 QStringLiteral("Az")};
    QVariantList kept;
    for (const QString &m : members)
        kept << helperGet(m);
    helperLet(QStringLiteral("PlanetNum"), task->Pnum);
    helperLet(QStringLiteral("RA"), task->ra);
    helperLet(QStringLiteral("Dec"), task->dec);
    helperCall(QStringLiteral("RADEC2ALTAZnow"));
    const double az = helperGet(QStringLiteral("Az")).toDouble();
    const double el = helperGet(QStringLiteral("Alt")).toDouble();
    for (qsizetype i = 0; i < members.size(); ++i)
        helperLet(members.at(i), kept.at(i));
    return std::make_pair(az, el);
}

bool Core::judgeMoveEnd()
{
    const auto moving = [this](Axis axis) {
        return m_watch.expect(axis) == MotionWatch::Expect::Moving;
    };
    if (!moving(MotionWatch::AZ) && !moving(MotionWatch::EL))
        return true;
    const quint64 errors = m_moveErrors;
    const quint64 stops = m_stopCount;
    // Where the axes stand now, not where they stood at the last look.
    ReadAZ();
    ReadEL();
    // A driver may call a move done before the antenna has come to rest (after a move
    // delay, say): a move still coming nearer to its target has not ended yet.
    for (;;) {
        if (!m_rot || stops != m_stopCount || errors != m_moveErrors)
            return errors == m_moveErrors;
        const qint64 now = watchNowMs();
        bool underWay = false;
        for (const Axis axis : {MotionWatch::AZ, MotionWatch::EL}) {
            if (!moving(axis) || !m_watch.known(axis))
                continue;
            if (!m_watch.within(axis, m_watch.at(axis), m_watch.target(axis)) &&
                !m_watch.restingFor(axis, now, kRestMs))
                underWay = true;
        }
        if (!underWay)
            break;
        Platform::waitFor(100);
    }
    QStringList misses;
    bool unchecked = false;
    double timedOutSecs = 0;
    const qint64 now = watchNowMs();
    for (const Axis axis : {MotionWatch::AZ, MotionWatch::EL}) {
        if (!moving(axis))
            continue;
        if (!m_watch.known(axis)) {
            unchecked = true;
            continue;
        }
        if (m_watch.within(axis, m_watch.at(axis), m_watch.target(axis)))
            continue;
        misses << axisWord(axis) + QStringLiteral(" halted at ") + twoDecimals(m_watch.at(axis)) +
                      QStringLiteral(", target ") + twoDecimals(m_watch.target(axis));
        // A driver that ends a move at its own time-out: the move outlasted its time-out.
        const double limit = axis == MotionWatch::AZ ? AZTIMEOUT : ELTIMEOUT;
        if (limit > 0 && now - m_watch.moveStartedMs(axis) >= ToInteger<qint64>(limit * 1000.0))
            timedOutSecs = std::max(timedOutSecs, limit);
    }
    // A mount that parks at a position of its own has arrived when it says it is parked
    // (the other drivers park where the definition says, and set AtPark when they are
    // told to park, not when they arrive).
    if (m_parkUnderWay && !misses.isEmpty() && driverIsAscom() && driverSaysParked()) {
        misses.clear();
        timedOutSecs = 0;
    }
    if (timedOutSecs > 0) {
        moveTimedOut(timedOutSecs);
        return false;
    }
    if (!misses.isEmpty()) {
        moveError(misses.join(QStringLiteral("; ")));
        return false;
    }
    expectStandingAll();
    if (unchecked && !m_toldUnchecked && !m_positionEverRead) {
        // A set-up that cannot read counts a move as done once the driver says so.
        m_toldUnchecked = true;
        m_panel.LBLS = QStringLiteral("The antenna's position cannot be read: moves count as "
                                      "done when the driver says so, unchecked.");
        changed();
        Add2Log(m_panel.LBLS);
        SendToHL(QStringLiteral("MSG: ") + m_panel.LBLS);
    }
    return true;
}

} // namespace ControlPoint
