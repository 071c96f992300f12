#pragma once
// What a driver object needs of the program that serves it: a way to send a report to a
// handle the host gave, and a way to end the program. The driver runtime is the real one;
// tests put a recorder in its place.
#include <QString>
#include <QtGlobal>

namespace DriverCommon {

class DriverPort
{
public:
    virtual ~DriverPort() = default;
    // Sends `text` to the host's receiver `handle` (never 0). Does not wait for the host.
    virtual void sendReport(qint32 handle, const QString &text) = 0;
    // Ends the program once the reply of the request in progress has been written (at
    // once when no request is in progress). Nothing after that reply reaches the host.
    virtual void endProgram() = 0;
};

} // namespace DriverCommon
