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
// Slewing. StopMoving aborts the slew (whatever fails before the abort) and waits the
// telescope's settle time. An alt-azimuth move switches tracking off first; a move whose
// answer never came is followed by an abort.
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
    // Stops a slew and switches tracking off, unless the telescope is parked. True when
    // it was not parked (a stop was sent). The abort goes out whatever failed before it.
    bool stopTelescope();
    // Sends a slew or park command. When its answer never came, the telescope may still
    // carry it out later: having given up on it, the driver tells the telescope to abort.
    void moveCommand(const QString &member, const AlpacaTelescope::Parameters &parameters,
                     int timeoutMs = AlpacaTelescope::kDefaultTimeoutMs);
    // A mount refuses an alt-azimuth slew while it tracks: tracking goes off first.
    void trackingOffForAltAz();
    // The motor flags of the host: what the telescope's Slewing says.
    bool motorOn(bool stored);
    // Waits the telescope's settle time, yielding.
    void settleWait();
    // The position of the other axis for a single-axis move: the stored value, or, when
    // nothing is stored yet, the telescope's own.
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
};

} // namespace Ascom
