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
// Slewing. StopMoving sends the abort before anything else, returns once the telescope
// confirms that it no longer slews and no longer tracks, and says what happened to the slew;
// the telescope's settle time then passes before Halted reads True. An alt-azimuth move
// switches tracking off first. Every write of Tracking is read back: a telescope that
// acknowledges a change it does not make fails the write.
//
// Commands given up: a move command whose answer never came within its deadline, or came
// only after a stop, must not be carried out: the telescope is told to abort, and again when
// the late answer says it took the command after all, or when no answer can come any more.
// A late answer never cancels a newer command: when the telescope has taken a newer move
// since, that move is sent again instead. For a while after such a command, and while its
// request is open, the driver watches the telescope's Slewing while no move of the host's is
// under way, and aborts a slew nobody commanded.
//
// The link: a telescope that cannot be reached, does not answer, or says it is not connected
// is told once, not at every poll; the driver then asks every second until it answers,
// connects it again when it says it is not connected, and carries out a stop that failed
// meanwhile, unless the host has commanded a move since. Other failures of a member are told
// once until that member answers again.
//
// Positions: a reading that is not a finite number in its axis's range makes the axis's
// position unknown (told once on the status channel, naming the answer, until the telescope
// answers a position again); nothing is reported on its position channel, and a single-axis
// move, which commands the other axis too, is refused while the other axis's position is
// unknown.
#include "drivers/ascom/AlpacaTelescope.h"
#include "drivers/common/clsRotator.h"

#include <QHash>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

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
    // How long a telescope is given to show a change of Tracking it acknowledged.
    static constexpr int kTrackingConfirmMs = 1000;
    // How long after a command given up the telescope's Slewing is watched, and how often.
    static constexpr int kGuardMs = 120000;
    static constexpr int kGuardPollMs = 1000;
    // How often a telescope that cannot be reached is asked again.
    static constexpr int kReconnectPollMs = 1000;
    // The deadline of the driver's own questions (the reconnection, the watch on Slewing).
    static constexpr int kProbeTimeoutMs = 3000;
    // The error of a change the telescope acknowledged and did not make.
    static constexpr int kErrNotCarriedOut = 0x40B;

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
    enum class StopResult { Parked, Aborted, TrackingEnded, WasAtRest };
    // Stops a slew and switches tracking off, unless the telescope is parked. The abort
    // goes out first; the call returns once the telescope says it no longer slews and no
    // longer tracks (and fails when it still does). `wasMoving`: a slew was known to run.
    StopResult stopTelescope(bool wasMoving);
    // Sends a slew or park command. When its answer never came within the deadline, or
    // came after a stop, the telescope may carry it out: the driver tells it to abort, and
    // again when a late answer says it took the command.
    // `stops` is the count of stops when the move began.
    void moveCommand(const QString &member, const AlpacaTelescope::Parameters &parameters,
                     int timeoutMs, quint64 stops);
    // A failure of a telescope call: told on the status channel once (see the top), and
    // the link's state kept.
    void callFailed(const QString &member, const DriverCommon::DriverError &e);
    // A telescope call answered: the link works, and the member's failure is over.
    void callAnswered(const QString &member);
    // The link is down (told once); the driver asks until the telescope answers again.
    void linkDown(const QString &text);
    // Asks a telescope that could not be reached, or was not connected, whether it answers
    // now; connects it again when needed and carries out the stop that failed meanwhile.
    void tryReconnect();
    // Watches the telescope for a while after a command whose outcome is open (see the top).
    void armGuard();
    void guardTick();
    // A move of the host's is under way: taken by the telescope, or on its way since the
    // latest stop.
    bool moveUnderWay() const;
    // Sets Tracking and reads it back; fails when the telescope does not do what it
    // acknowledged.
    void setTrackingChecked(bool on);
    // The deadline of a command that returns at once (an asynchronous slew): half the
    // move's own time-out (at least a second) when that is shorter than the usual request
    // deadline.
    int quickCommandTimeoutMs() const;
    // What became of a command given up on (`sequence` its number among the commands).
    void lateAnswer(const QString &member, quint64 sequence, AlpacaTelescope::Late outcome);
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
    // Counts the move commands and the stops: the latest is what the telescope should do.
    quint64 m_commandCount = 0;
    // The latest command, when it is a move the telescope took (sent again when a late
    // answer of an older one might have overtaken it); nothing after a stop or a command
    // given up.
    struct SentMove
    {
        QString member;
        AlpacaTelescope::Parameters parameters;
        int timeoutMs = 0;
    };
    std::optional<SentMove> m_latestMove;
    // The move commands on their way and not answered yet, and the latest stop (by their
    // numbers among the commands): one sent before that stop no longer counts as under way.
    QSet<quint64> m_flights;
    quint64 m_lastStop = 0;
    // The watch on Slewing after a command given up.
    QTimer m_guard;
    qint64 m_guardUntilMs = 0;
    bool m_guardBusy = false;
    bool m_guardTold = false;
    // The link: down since a failure, and the text told then.
    bool m_linkDown = false;
    bool m_mountNotConnected = false;
    bool m_reconnecting = false;
    QTimer m_reconnect;
    // A stop failed while the telescope could not be reached: it is carried out once it can.
    bool m_stopPending = false;
    // The failure told per member, until that member answers again.
    QHash<QString, QString> m_failureTold;
    // The position failure told per axis (0 azimuth, 1 elevation).
    QString m_positionTold[2];
    // After a stop the telescope settles until then (ms since the epoch; 0: not settling).
    qint64 m_settledAtMs = 0;
};

} // namespace Ascom
