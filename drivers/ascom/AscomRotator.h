#pragma once
// The ASCOM driver: the driver class on an ASCOM telescope, reached over ASCOM Alpaca
// (AlpacaTelescope). It has no link of its own: at connection it binds to the telescope
// the connection string names by its Alpaca address (the first item without "="), and
// from then on turns the class's members into calls of the telescope interface by name.
// Besides the common members it offers MoveToRadec, and it maps the host's tracking modes
// (-1 off, 0 track, 1 track the Moon) onto the telescope's tracking and rates.
//
// Reports go straight to the report channel: positions in the "##0.00" form, status texts;
// nothing is written to the limit channels, and there is no AcceptMsg.
//
// Motion: a slew makes Halted False; Halted asks the telescope's Slewing while a move of
// ours runs, and with a telescope that can slew also when none does, so a slew started
// elsewhere reads as motion too; the motor flags the host reads are the telescope's
// Slewing. StopMoving aborts the slew (whatever fails before the abort), returns once the
// telescope confirms that it no longer slews, and says what happened to the slew; the
// telescope's settle time then passes before Halted reads True. An alt-azimuth move
// switches tracking off first. A move command whose answer never came within its deadline,
// or came only after a stop, must not be carried out: the telescope is told to abort, and
// again when the late answer says it took the command after all.
//
// Positions: a reading that is not a finite number in its axis's range makes the axis's
// position unknown (told once on the status channel, naming the answer); nothing is
// reported on its position channel, and a single-axis move, which commands the other
// axis too, is refused while the other axis's position is unknown.
#include "drivers/ascom/AlpacaTelescope.h"
#include "drivers/common/clsRotator.h"

#include <memory>

namespace Ascom {

class AscomRotator : public DriverCommon::clsRotator
{
    Q_OBJECT
public:
    // The right-ascension rate offset (seconds of right ascension per sidereal second)
    // that tracking at the Moon's rate sends: the Moon's mean eastward motion.
    static constexpr double kLunarRateOffset = 0.0365;
    // The longest settle wait the driver accepts from a telescope, in seconds.
    static constexpr int kMaxSettleSeconds = 600;
    // How long a stop waits for the telescope to confirm that it no longer slews, and how
    // often it asks meanwhile.
    static constexpr int kAbortConfirmMs = 5000;
    static constexpr int kAbortPollMs = 100;

    explicit AscomRotator(DriverCommon::DriverPort &port, QObject *parent = nullptr);
    ~AscomRotator() override;

    bool hasTelescope() const { return m_Telescope != nullptr; }
    AlpacaTelescope *telescope() { return m_Telescope.get(); }
    bool useLatLng() const { return m_UseLatLng; }
    bool tracks() const { return m_Tracks; }
    double raRate() const { return m_RARate; }
    double decRate() const { return m_DecRate; }

    // ---- members with behaviour of their own ----
    void Park() override;
    void StopMoving() override;
    void MoveToRadec(const QVariant &newRA, const QVariant &newDec);
    void MoveToAZEL(const QVariant &newAZ, const QVariant &newEL) override;
    void MoveToEL(const QVariant &newEL) override;
    void MoveToAZ(const QVariant &newAZ) override;
    void setEL(const QVariant &value) override;
    void setAZ(const QVariant &value) override;
    bool AtPark() override;
    void UnPark() override;
    QVariant ConnectToDevice(QString &deviceIni) override;
    void DisconnectFromDevice() override;
    double Latitude() override;
    void setLatitude(double value) override;
    double Longitude() override;
    void setLongitude(double value) override;
    QVariant Tracking() override;
    void setTracking(const QVariant &value) override;
    QVariant Async() override { return m_Async; }
    bool Halted() override;
    QVariant AlignmentMode() override { return m_AlignmentMode; }

protected:
    void UpdateAZ() override;
    void UpdateEL() override;
    void refreshMotionState() override;
    void shutDownDevice() override;

private:
    // The telescope calls; each fails with 91 when no telescope is held, and tells a
    // failure on the status channel before it passes it on.
    QVariant tGet(const QString &member);
    bool tCan(const QString &member);
    void tPut(const QString &member, const AlpacaTelescope::Parameters &parameters = {},
              int timeoutMs = AlpacaTelescope::kDefaultTimeoutMs);
    void tSet(const QString &member, const QVariant &value);
    AlpacaTelescope &telescopeOrFail();

    // Unparks a parked telescope that can unpark.
    void unparkIfParked();
    // The deadline of a call that returns only when the motion has ended.
    int slowCallTimeoutMs() const;
    // What a stop found.
    enum class StopResult { Parked, Aborted, WasAtRest };
    // Stops a slew and switches tracking off, unless the telescope is parked. The abort
    // goes out whatever failed before it; the call returns once the telescope says it no
    // longer slews (and fails when it still does).
    StopResult stopTelescope();
    // Sends a slew or park command. When its answer never came within the deadline, or
    // came after a stop, the telescope may carry it out: the driver tells it to abort, and
    // again when a late answer says it took the command.
    // `stops` is the count of stops when the move began.
    void moveCommand(const QString &member, const AlpacaTelescope::Parameters &parameters,
                     int timeoutMs, quint64 stops);
    // The deadline of a command that returns at once (an asynchronous slew): half the
    // move's own time-out (at least a second) when that is shorter than the usual request
    // deadline.
    int quickCommandTimeoutMs() const;
    // The answer to a command given up on came after all.
    void lateAnswer(const QString &member, bool carriedOut);
    // Tells the telescope to abort a command it should not carry out; the failure's text,
    // empty when the abort went through.
    QString abortAgain();
    // Refreshes one axis from the telescope (UpdateAZ, UpdateEL).
    void refreshPosition(bool azimuth);
    // A mount refuses an alt-azimuth slew while it tracks: tracking goes off first.
    void trackingOffForAltAz();
    // The motor flags of the host: what the telescope's Slewing says.
    bool motorOn(bool stored);
    // The telescope's settle time in whole seconds, held to 0 .. kMaxSettleSeconds.
    int settleSeconds();
    // The position of the other axis for a single-axis move: the stored value, or, when
    // nothing is stored or the stored one is unknown, the telescope's own; the move fails
    // when that cannot be read as a position.
    QVariant storedOrRead(bool azimuth);
    // The connection string's items (see ConnectToDevice).
    void applyItems(QString &s, QString *address);

    std::unique_ptr<AlpacaTelescope> m_Telescope;
    bool m_Async = false;
    bool m_UseLatLng = false;
    bool m_Tracks = false;
    double m_RARate = 0.0;
    double m_DecRate = 0.0;
    bool m_quiet = false; // connecting: failures have their own status text
    // Counts the stops: a move command answered after one was overtaken by it.
    quint64 m_stops = 0;
    // After a stop the telescope settles until then (ms since the epoch; 0: not settling).
    qint64 m_settledAtMs = 0;
};

} // namespace Ascom
