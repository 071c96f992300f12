#pragma once
// The driver program's end of the link: reads the host's requests from standard input,
// runs them on the driver object's member table, and writes replies and reports to
// standard output, one line each (the wire is platform/driverlink/DriverProtocol.h).
//
// Requests are served as they arrive, also while an earlier one is still running: a member
// that waits yields to the event loop (Platform::waitUntil), and a request that arrives
// meanwhile (a stop during a move, a position read) runs inside it and is answered first.
// A request the host withdraws (it stopped waiting for it) before it was begun is never run.
//
// The program ends through the driver's ShutDown (after its reply), or when the host is
// gone: standard input closed, or SIGTERM, SIGINT or SIGHUP (the host asks the kernel for
// a SIGTERM when it dies; a service manager, a logout or Ctrl+C send them too). Either way
// the driver's ShutDown runs first, so the device is told to stop before the program ends;
// after a signal the driver then says so on the status channel ("Ended by SIGTERM: the
// device was told to stop.") and on standard error. Standard output belongs to the link alone: the
// runtime points the program's own standard output at standard error, so stray output of
// any library cannot break a line.
#include "drivers/common/DriverPort.h"
#include "platform/driverlink/DriverProtocol.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace Platform {
class EndSignals;
}

namespace DriverCommon {

class clsRotator;

class DriverRuntime : public QObject, public DriverPort
{
    Q_OBJECT
public:
    explicit DriverRuntime(QObject *parent = nullptr);
    ~DriverRuntime() override;

    // Takes over standard input and output and the end signals. False, with `error`, when
    // that fails.
    bool open(QString *error = nullptr);
    // The object whose members the host calls; requests are served from now on.
    void serve(clsRotator *rotator);

    void sendReport(qint32 handle, const QString &text) override;
    void endProgram() override;

    // Writes bytes to the link as they stand (the fake driver's malformed lines).
    void writeRaw(const QByteArray &bytes);

private:
    void onInput();
    void onSignal(int signalNumber);
    // Moves the lines that have come into the requests waiting, dropping the ones the
    // host has withdrawn.
    void takeInput();
    void processLines();
    void handleRequest(const DriverProtocol::Message &request);
    void write(const QByteArray &line);
    void hostGone();
    // Stops the device (the driver's ShutDown) and ends the program; `signalName` names
    // the end signal that asked for it, empty when the host has gone.
    void endProgramNow(const QString &signalName);
    [[noreturn]] void finish();

    clsRotator *m_rotator = nullptr;
    int m_in = 0;
    int m_out = -1;
    QSocketNotifier *m_inNotifier = nullptr;
    Platform::EndSignals *m_endSignals = nullptr;
    DriverProtocol::LineSplitter m_splitter;
    // Requests read and not begun yet, in the order they came.
    QList<DriverProtocol::Message> m_waiting;
    int m_depth = 0; // requests in progress, nested
    bool m_endAfterReply = false;
    bool m_eof = false;
    bool m_ending = false;
    bool m_linkBroken = false;
};

// The main() of a driver program: creates the application, the runtime and the driver
// object that `create` makes (it receives the runtime, which is the object's DriverPort,
// and the program's arguments), and serves the host until the program ends. Returns only
// when the start fails.
using RotatorFactory = std::function<std::unique_ptr<clsRotator>(DriverRuntime &runtime,
                                                                 const QStringList &arguments)>;
int runDriver(int argc, char **argv, const RotatorFactory &create);

} // namespace DriverCommon
