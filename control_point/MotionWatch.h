#pragma once
// What each axis of the antenna should be doing, and what its readings say it does. The
// control point tells the watch every expectation it sets (a move to a target, a stop, an
// arrival, a track) and every reading it gets; the watch says where the two disagree. It
// keeps no clock and calls nothing: times are given to it in milliseconds of one steady
// clock, so it is tested with plain numbers.
//
// The rules, per axis:
//  - A reading older than kUnreadMs makes the axis unknown (once). An unknown axis is
//    never compared with anything until it is read again.
//  - Standing: after a settle time (the antenna coasts after a stop or an arrival), a
//    reading more than the tolerance away from where the axis came to rest is motion
//    nobody commanded. The finding repeats, marked as a repeat, while the motion goes on
//    after each settle, so that the stop can be given again without being said again.
//  - Moving: a move whose readings come no nearer to its target for kNoProgressMs, counted
//    from the command, makes no progress (a rotator that only starts slowly is given that
//    long to start). Where a move ends is judged by arrived() when the driver says Halted.
//  - Tracking: a reading farther from where the object stands now than the error box,
//    for longer than kLagGraceMs, is a track that lags.
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace ControlPoint {

class MotionWatch
{
public:
    enum Axis { AZ = 0, EL = 1 };
    enum class Expect { Standing, Moving, Tracking };

    struct Finding
    {
        enum class Kind { Unread, Uncommanded, NoProgress, TrackLag };
        Kind kind = Kind::Unread;
        Axis axis = AZ;
        double at = 0;     // the reading
        double target = 0; // Uncommanded: where the axis stood; else where it should be
        bool repeat = false;
    };

    // Readings older than this leave the axis unknown.
    static constexpr qint64 kUnreadMs = 2000;
    // The time an antenna is given to come to rest after a stop or an arrival.
    static constexpr qint64 kSettleMs = 2000;
    static constexpr qint64 kNoProgressMs = 10000;
    static constexpr qint64 kLagGraceMs = 3000;
    // The least motion that counts, whatever the error box: readings come as text with
    // two decimals, and a mount's own tracking drifts by less than this in seconds.
    static constexpr double kMinToleranceDeg = 0.1;

    // The allowed errors (degrees) of the loaded telescope: the box of an arrival and of a
    // track, and the tolerance of a standing axis.
    void setErrorBox(double azErr, double elErr);
    double errorBox(Axis axis) const { return m_err[axis]; }

    void reading(Axis axis, double degrees, qint64 nowMs);
    // The axis's position is not known any more (a report that is no position, a driver
    // gone): nothing is compared until it is read again.
    void lost(Axis axis);
    bool known(Axis axis) const { return m_axis[axis].known; }
    double at(Axis axis) const { return m_axis[axis].at; }
    qint64 readAtMs(Axis axis) const { return m_axis[axis].readMs; }
    // The reading has not changed by more than the tolerance for `ms`.
    bool restingFor(Axis axis, qint64 nowMs, qint64 ms) const;

    // Standing from now. An axis that stands already keeps what it has told, so a stop
    // given because of motion does not make that motion news again.
    void expectStanding(Axis axis, qint64 nowMs);
    void expectMove(Axis axis, double target, qint64 nowMs);
    void expectTracking(Axis axis, qint64 nowMs);
    Expect expect(Axis axis) const { return m_axis[axis].expect; }
    double target(Axis axis) const { return m_axis[axis].target; }
    // When the axis's move under way was commanded.
    qint64 moveStartedMs(Axis axis) const { return m_axis[axis].moveStartMs; }

    // Degrees between two positions of the axis (azimuths the short way round).
    static double offBy(Axis axis, double a, double b);
    bool within(Axis axis, double a, double b) const;

    // What disagrees now. `trackTarget` gives where a tracking axis should be now.
    std::vector<Finding> judge(qint64 nowMs,
                               const std::function<std::optional<double>(Axis)> &trackTarget);

private:
    double tolerance(Axis axis) const;

    struct AxisState
    {
        bool known = false;
        double at = 0;
        qint64 readMs = 0;
        double restAt = 0;      // where the readings last came to rest
        qint64 restSinceMs = 0; // since when they have stayed there
        Expect expect = Expect::Standing;
        double target = 0;
        qint64 moveStartMs = 0;
        // Standing: where it came to rest, and until when it may still coast.
        std::optional<double> reference;
        qint64 settleUntilMs = 0;
        bool toldUncommanded = false;
        // Moving: the nearest it came to the target, and when.
        double bestOff = 0;
        qint64 progressMs = 0;
        bool toldNoProgress = false;
        // Tracking: since when it lags.
        qint64 lagSinceMs = -1;
        bool toldLag = false;
    };
    AxisState m_axis[2];
    double m_err[2] = {1.0, 1.0};
};

} // namespace ControlPoint
