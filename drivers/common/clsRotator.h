#pragma once
// The driver class every rotator driver serves to its host: its members by name (the
// member table), its stored properties and their defaults, the park logic, positions set
// and read through the device engine, the identity text, connection, the report channel
// with the reply router AcceptMsg, and the end of the program.
//
// A concrete driver is a subclass: it either hands the class a RotatorEngine (the serial
// and PstRotator drivers), or overrides the members whose behaviour is its own (moves,
// reads, park, connect...). It may remove members it lacks and add members of its own
// through members(). Angles are degrees; the longitude the host writes is west-positive.
//
// Motion state. Halted means "no axis is moving", for every driver: a move sets it False
// when it starts (the common moves do this before they call the engine), and the driver
// sets it True when the move ends by arrival, stop, stall, limit or time-out, by calling
// motionEnded. Every move also arms a backstop: when an axis has not ended its move within
// its time-out (AZTimeOutSeconds / ELTimeOutSeconds, or 120 s when not above 0), the
// driver stops the device and the move counts as ended. A host's Let Halted is accepted
// and then corrected by this state: the next Get answers what the device does.
#include "drivers/common/MemberTable.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <memory>

namespace DriverCommon {

class DriverPort;
class RotatorEngine;

class clsRotator : public QObject
{
    Q_OBJECT
public:
    enum class Axis { AZ, EL };

    // `identityPrefix` is the driver kind with its blank ("SERIAL "); the version makes
    // the rest of the identity text ("SERIAL 02.00.000"). `connectFailurePrefix` starts
    // the status text of a failed ConnectToDevice ("SERIAL Driver connection request
    // failed: ").
    clsRotator(
        DriverPort &port, const QString &identityPrefix, int major, int minor, int revision,
        const QString &connectFailurePrefix = QStringLiteral("Driver connection request failed: "),
        QObject *parent = nullptr);
    ~clsRotator() override;

    // The members the host can reach, for subclasses to extend or trim.
    MemberTable &members() { return m_members; }

    // The device engine (serial, PstRotator); SetCaller is called with this object.
    void setEngine(std::unique_ptr<RotatorEngine> engine);
    // The engine; throws DriverError 91 when there is none.
    RotatorEngine &engine();
    bool hasEngine() const { return m_engine != nullptr; }

    // ---- members of the interface (their behaviour common to the drivers) ----
    virtual void TestELLimitLow() {}
    virtual void TestELLimitHigh() {}
    virtual void TestAZlimitLow() {}
    virtual void TestAZlimitHigh() {}
    virtual QVariant Tracking() { return m_Tracking; }
    virtual void setTracking(const QVariant &value) { m_Tracking = value; }
    double ParkAz() const { return m_ParkAz; }
    void setParkAz(double value) { m_ParkAz = value; }
    double ParkEL() const { return m_ParkEL; }
    void setParkEL(double value) { m_ParkEL = value; }
    // Elevation first, then azimuth; parked at once, without waiting for the moves.
    virtual void Park();
    // Stops the device; both axes count as at rest.
    virtual void StopMoving();
    qint32 StallTrigger() const { return m_StallTrigger; }
    void setStallTrigger(qint32 value) { m_StallTrigger = value; }
    // Stops the device, closes its link (errors ignored) and ends the program after the
    // reply.
    virtual void ShutDown();
    double AZTimeOutSeconds() const { return m_AZTimeOutSeconds; }
    void setAZTimeOutSeconds(double value) { m_AZTimeOutSeconds = value; }
    double ELTimeOutSeconds() const { return m_ELTimeOutSeconds; }
    void setELTimeOutSeconds(double value) { m_ELTimeOutSeconds = value; }
    void FireRotatorMsg(const QString &msg);
    // Both axes; the stored AZ and EL values and the targets stay as they are.
    virtual void MoveToAZEL(const QVariant &newAZ, const QVariant &newEL);
    virtual void MoveToEL(const QVariant &newEL);
    virtual void MoveToAZ(const QVariant &newAZ);
    // Stores the value as the position, then moves there.
    virtual void setEL(const QVariant &value);
    virtual void setAZ(const QVariant &value);
    // Refreshes the position from the device, then returns it. Fails (DriverError 13, the
    // message of positionUnknown) while the device's last answer for the axis told no
    // position.
    virtual QVariant EL();
    virtual QVariant AZ();
    virtual QVariant Async() { return false; }
    virtual void setAsync(const QVariant &) {}
    // True when no axis is moving (after refreshMotionState).
    virtual bool Halted();
    virtual void setHalted(bool value);
    virtual bool AtPark() { return m_AtPark; }
    virtual void UnPark() { m_AtPark = false; }
    // The engine's Connect; a failure becomes a status text and False.
    virtual QVariant ConnectToDevice(QString &deviceIni);
    virtual double Latitude() { return m_Latitude; }
    virtual void setLatitude(double value) { m_Latitude = value; }
    virtual double Longitude() { return m_Longitude; }
    virtual void setLongitude(double value) { m_Longitude = value; }
    // The reply router: positions, limit states and status texts. A position ("AZ <number>",
    // "EL <number>") that is no number, or no angle the axis can have, is no position: the
    // axis becomes unknown (positionUnknown).
    void AcceptMsg(const QString &m);
    virtual QVariant AlignmentMode() { return m_AlignmentMode; }
    virtual void DisconnectFromDevice();
    QString Identity() const { return m_Identity; }
    virtual QVariant CanCalibrate() { return false; }

    // The seven report handles, 0 until the host writes them.
    void setAZreportHandle(qint32 h) { m_AZreportHandle = h; }
    void setELreportHandle(qint32 h) { m_ELreportHandle = h; }
    void setAZLimitLowHandle(qint32 h) { m_AZLimitLowHandle = h; }
    void setAZLimitHighHandle(qint32 h) { m_AZLimitHighHandle = h; }
    void setELLimitLowHandle(qint32 h) { m_ELLimitLowHandle = h; }
    void setELLimitHighHandle(qint32 h) { m_ELLimitHighHandle = h; }
    void setStatusReportHandle(qint32 h) { m_StatusReportHandle = h; }

    // Stored properties without behaviour of their own.
    double AZerror() const { return m_AZerror; }
    double AZmin() const { return m_AZmin; }
    double AZrange() const { return m_AZrange; }
    double ELerror() const { return m_ELerror; }
    double ELmin() const { return m_ELmin; }
    double ELrange() const { return m_ELrange; }
    QVariant AZtarget() const { return m_AZtarget; }
    QVariant ELtarget() const { return m_ELtarget; }
    // The stored positions, without a refresh.
    QVariant storedAZ() const { return m_AZ; }
    QVariant storedEL() const { return m_EL; }

    // ---- positions the device could not tell ----
    // The device answered the axis's read with something that is no position (`answer` as
    // it came, `why` what is wrong with it): the stored position is dropped (Empty), reads of
    // the axis fail with a message that names the answer until the device tells a position
    // again, and the status channel is told once, not at every read of the same answer.
    void positionUnknown(Axis axis, const QString &answer, const QString &why);
    // The same for a device that has not told the axis's position for too long: `text` is
    // the message, told once until the device tells a position again.
    void positionLost(Axis axis, const QString &text);
    // The failure of the axis's last answer; empty while the device tells its position.
    QString positionFailure(Axis axis) const;

    // ---- motion state (see the top of this file) ----
    // A move of the axis has started: Halted is False until it ends. Arms the backstop.
    void motionStarted(Axis axis);
    // The axis is at rest (arrival, stop, stall, limit, time-out).
    void motionEnded(Axis axis);
    bool isMoving(Axis axis) const;
    bool isMoving() const { return isMoving(Axis::AZ) || isMoving(Axis::EL); }
    // A move ended short of its target in the driver's own judgement (a stall): the device
    // is told to stop (StopMoving, which ends both axes' moves) before `text` is told, so
    // that Halted never answers True while the rotator may still be turning on.
    void moveEndedShort(Axis axis, const QString &text);

    // ---- the report channel ----
    // Each sends its text to the host's receiver when the handle is set, else nothing.
    // Characters the code page of the reports lacks become "?".
    void ReportAZ(const QString &text);
    void ReportEL(const QString &text);
    void ReportAZLimitLow(const QString &text);
    void ReportAZLimitHigh(const QString &text);
    void ReportELLimitLow(const QString &text);
    void ReportELLimitHigh(const QString &text);
    void ReportStatus(const QString &text);
    // The two position text forms of the reports: the plain number (" 12.5", "-.5") is
    // PlainNumberText of text/NumberText.h; this is the "##0.00" form ("12.50", "-0.50"),
    // with "." whatever the locale.
    static QString twoDecimalText(double value);

protected:
    // Refreshes the stored position: the common form asks the engine to read; the answer
    // comes back through AcceptMsg.
    virtual void UpdateAZ();
    virtual void UpdateEL();
    // Lets a driver that learns its motion by asking the device do so before Halted is
    // answered; it then calls motionEnded. The common form does nothing.
    virtual void refreshMotionState() {}
    // The backstop of a move ran out: stops the device (StopMoving), says "Move timed out
    // after N s"; the axis counts as at rest afterwards whatever the stop did.
    virtual void moveTimedOut(Axis axis);
    // What ShutDown does to the device before the program ends: StopMoving, then
    // DisconnectFromDevice, each failure ignored.
    virtual void shutDownDevice();

    DriverPort &port() { return m_port; }

    // Fields of the interface, with the initial values all drivers share.
    QVariant m_AlignmentMode;
    double m_Longitude = 0.0;
    double m_Latitude = 0.0;
    qint32 m_AZreportHandle = 0;
    qint32 m_ELreportHandle = 0;
    qint32 m_StatusReportHandle = 0;
    double m_AZTimeOutSeconds = 0.0;
    double m_ELTimeOutSeconds = 0.0;
    qint32 m_StallTrigger = 25;
    QVariant m_AZ;
    QVariant m_EL;
    QVariant m_AZtarget;
    QVariant m_ELtarget;
    double m_ParkAz = 0.0;
    double m_ParkEL = 90.0;
    bool m_AtPark = false;
    QVariant m_MoveInc;
    bool m_AZmotorDirection = false;
    bool m_ELmotorDirection = false;
    bool m_AZmotorOn = false;
    bool m_ELmotorOn = false;
    double m_ELerror = 1.0;
    double m_AZerror = 1.0;
    double m_ELmin = 0.0;
    double m_ELrange = 90.0;
    double m_AZmin = 0.0;
    double m_AZrange = 360.0;
    QVariant m_Tracking = QVariant(0);
    qint32 m_ELLimitLowHandle = 0;
    qint32 m_ELLimitHighHandle = 0;
    qint32 m_AZLimitLowHandle = 0;
    qint32 m_AZLimitHighHandle = 0;
    bool m_hostHalted = true; // the value the host wrote last (corrected by the motion state)

private:
    void buildMembers();
    void report(qint32 handle, const QString &text);
    // Runs one axis command as a move: motion started before it, ended again if it fails.
    template <typename F> void runMove(Axis axis, F &&command);

    DriverPort &m_port;
    QString m_Identity;
    QString m_connectFailurePrefix;
    std::unique_ptr<RotatorEngine> m_engine;
    MemberTable m_members;
    // Throws the axis's position failure, when there is one.
    void failUnknownPosition(Axis axis) const;

    bool m_moving[2] = {false, false};
    QString m_positionFailure[2];
    bool m_positionFailureTold[2] = {false, false};
    QTimer m_backstop[2];
};

} // namespace DriverCommon
