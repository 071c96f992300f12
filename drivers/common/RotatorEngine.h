#pragma once
// The device engine that the serial and PstRotator drivers forward to: the operations the
// common driver class calls by name. An engine reports back through its owner's public
// members: AcceptMsg for positions, limit states and status texts, and motionStarted /
// motionEnded for the motion state (see clsRotator). A failing operation throws
// DriverError; the host's call then fails with it.
#include <QString>
#include <QVariant>

namespace DriverCommon {

class clsRotator;

class RotatorEngine
{
public:
    virtual ~RotatorEngine() = default;
    // The driver object that receives the engine's reports; called once, at creation.
    virtual void SetCaller(clsRotator *owner) = 0;
    // Opens the device link with the connection string; the engine may consume the string.
    // True when connected.
    virtual bool Connect(QString &deviceIni) = 0;
    virtual void Disconnect() = 0;
    virtual void StopMoving() = 0;
    // Commands an axis to a position (degrees, the host's number passed on unchanged).
    virtual void GotoAZ(const QVariant &azimuth) = 0;
    virtual void GotoEL(const QVariant &elevation) = 0;
    // Asks the device for its position; the answer reaches the owner through AcceptMsg,
    // inside this call when the engine waits for it.
    virtual void ReadAZ() = 0;
    virtual void ReadEL() = 0;
};

} // namespace DriverCommon
