/*
 * Compares the latest reading of each axis with what it was last told to do and reports where the
 * two disagree. reading() and lost() keep the position side, the expect calls set the other side
 * and restart its timers, and judge() walks both axes and turns the difference into findings. The
 * flags and times in AxisState carry over between judge() calls, so findings depend on judge()
 * being called repeatedly with times from the same clock.
 */
#include "control_point/MotionWatch.h"

#include <algorithm>
#include <cmath>

namespace ControlPoint {

namespace {

// A move comes nearer to its target by at least this much to count as progress.
constexpr double kProgressDeg = 0.05;

} // namespace

void MotionWatch::setErrorBox(double azErr, double elErr)
{
    m_err[AZ] = azErr;
    m_err[EL] = elErr;
}

double MotionWatch::tolerance(Axis axis) const
{
    // The floor applies to standing and tracking; within() and the progress check use the error
    // box as it was set.
    return std::max(m_err[axis], kMinToleranceDeg);
}

double MotionWatch::offBy(Axis axis, double a, double b)
{
    double off = std::fabs(a - b);
    if (axis == AZ) {
        // 359.9 and 0.1 are two tenths apart.
        off = std::fmod(off, 360.0);
        // For 359.9 and 0.1 the plain difference 359.8 becomes 0.2; no azimuth offset exceeds 180.
        off = std::min(off, 360.0 - off);
    }
    return off;
}

bool MotionWatch::within(Axis axis, double a, double b) const
{
    // Positions come back as text: a difference far below any allowed error is no miss.
    constexpr double kSlack = 1e-9;
    return offBy(axis, a, b) <= m_err[axis] + kSlack;
}

void MotionWatch::reading(Axis axis, double degrees, qint64 nowMs)
{
    AxisState &s = m_axis[axis];
    // restAt stays put while readings are within kProgressDeg of it, so slow drift adds up: 10.00,
    // 10.03, 10.06 restarts the rest time at the third reading.
    if (!s.known || offBy(axis, degrees, s.restAt) > kProgressDeg) {
        s.restAt = degrees;
        s.restSinceMs = nowMs;
    }
    if (!s.known) {
        // Whatever it stood at before it was lost says nothing about now.
        s.reference.reset();
        s.lagSinceMs = -1;
    }
    // Set only now, because both checks above need to know whether the axis was unknown before
    // this reading.
    s.known = true;
    s.at = degrees;
    s.readMs = nowMs;
}

void MotionWatch::lost(Axis axis)
{
    m_axis[axis].known = false;
}

bool MotionWatch::restingFor(Axis axis, qint64 nowMs, qint64 ms) const
{
    const AxisState &s = m_axis[axis];
    return s.known && nowMs - s.restSinceMs >= ms;
}

void MotionWatch::expectStanding(Axis axis, qint64 nowMs)
{
    AxisState &s = m_axis[axis];
    if (s.expect != Expect::Standing) {
        s.expect = Expect::Standing;
        s.toldUncommanded = false;
    }
    // Each call drops the reference and starts a full settle time, so repeated stops put off the
    // comparison.
    s.reference.reset();
    s.settleUntilMs = nowMs + kSettleMs;
}

void MotionWatch::expectMove(Axis axis, double target, qint64 nowMs)
{
    AxisState &s = m_axis[axis];
    s.expect = Expect::Moving;
    s.target = target;
    s.moveStartMs = nowMs;
    // For an unknown azimuth 360 exceeds any real offset, so the first reading judged counts as
    // progress.
    s.bestOff = s.known ? offBy(axis, s.at, target) : 360.0;
    s.progressMs = nowMs;
    s.toldNoProgress = false;
}

void MotionWatch::expectTracking(Axis axis, qint64 nowMs)
{
    Q_UNUSED(nowMs);
    AxisState &s = m_axis[axis];
    s.expect = Expect::Tracking;
    s.lagSinceMs = -1;
    s.toldLag = false;
}

std::vector<MotionWatch::Finding>
MotionWatch::judge(qint64 nowMs, const std::function<std::optional<double>(Axis)> &trackTarget)
{
    std::vector<Finding> out;
    for (const Axis axis : {AZ, EL}) {
        AxisState &s = m_axis[axis];
        // Clearing known makes this finding come once; only reading() sets it again.
        if (s.known && nowMs - s.readMs > kUnreadMs) {
            s.known = false;
            out.push_back({Finding::Kind::Unread, axis, s.at, 0, false});
        }
        if (!s.known)
            continue;
        switch (s.expect) {
        case Expect::Standing:
            // While settling, the reference follows the axis, so coasting is not taken for motion.
            if (nowMs < s.settleUntilMs || !s.reference) {
                s.reference = s.at;
                break;
            }
            if (offBy(axis, s.at, *s.reference) > tolerance(axis)) {
                out.push_back(
                    {Finding::Kind::Uncommanded, axis, s.at, *s.reference, s.toldUncommanded});
                s.toldUncommanded = true;
                // The stop this calls for is given time to act before the axis is looked
                // at again.
                s.reference = s.at;
                s.settleUntilMs = nowMs + kSettleMs;
            }
            break;
        case Expect::Moving: {
            const double off = offBy(axis, s.at, s.target);
            // bestOff only shrinks, so swinging back and forth gains nothing: from 10.00, an
            // offset of 9.97 changes nothing and 9.94 restarts the time.
            if (off < s.bestOff - kProgressDeg) {
                s.bestOff = off;
                s.progressMs = nowMs;
            }
            if (!s.toldNoProgress && off > m_err[axis] && nowMs - s.progressMs > kNoProgressMs) {
                s.toldNoProgress = true;
                out.push_back({Finding::Kind::NoProgress, axis, s.at, s.target, false});
            }
            break;
        }
        case Expect::Tracking: {
            const std::optional<double> want = trackTarget ? trackTarget(axis) : std::nullopt;
            // Without a target the lag time is neither started nor cleared.
            if (!want)
                break;
            if (offBy(axis, s.at, *want) <= tolerance(axis)) {
                s.lagSinceMs = -1;
                break;
            }
            if (s.lagSinceMs < 0)
                s.lagSinceMs = nowMs;
            // Told once per expectTracking(); coming back into the box restarts the grace time but
            // not toldLag.
            if (!s.toldLag && nowMs - s.lagSinceMs > kLagGraceMs) {
                s.toldLag = true;
                out.push_back({Finding::Kind::TrackLag, axis, s.at, *want, false});
            }
            break;
        }
        }
    }
    return out;
}

} // namespace ControlPoint
