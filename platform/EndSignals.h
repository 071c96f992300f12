#pragma once
// The signals that ask a program to end from outside: SIGTERM (a service manager, kill),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal or the session closed). Each is
// turned into an event of the program's own event loop, so the program ends through its
// ordinary shut-down (the antenna stopped, the driver unloaded, the log written) instead of
// being cut off.
//
// The handler does only what is safe in a signal handler: it writes the signal's number as
// one byte into a pipe. A socket notifier on the other end of the pipe emits received()
// from the event loop, where anything may be done. A signal that comes while the program
// is inside a nested wait is handled inside that wait, as any other event.
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace Platform {

class EndSignals : public QObject
{
    Q_OBJECT
public:
    explicit EndSignals(QObject *parent = nullptr);
    // Gives the three signals back to their default action.
    ~EndSignals() override;

    // Catches the three signals from now on. One object per process at a time (a signal
    // handler can reach only one pipe); false, with `error`, when another holds them or
    // the pipe cannot be made.
    bool install(QString *error = nullptr);

    // "SIGTERM", "SIGINT", "SIGHUP"; "signal <n>" for any other.
    static QString name(int signalNumber);

signals:
    // One of the three signals arrived (each arrival once).
    void received(int signalNumber);

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    int m_readEnd = -1;
    bool m_installed = false;
};

} // namespace Platform
