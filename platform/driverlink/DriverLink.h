#pragma once
// The host's end of the driver link: starts a rotator driver program from TelescopeDrivers/,
// calls its members by name and takes its reports (the wire is DriverProtocol.h).
//
// A call waits for its reply in a nested event loop (Platform::waitUntil), so the host's
// clock, its sockets and the driver's reports keep being handled meanwhile: a report the
// driver writes before it replies reaches its receiver before the call returns, and a
// handler may call the driver again from inside (the driver serves such calls too). Every
// call has a deadline; a driver that dies or stops answering is reported on the status
// receiver and the call fails, and so does every later call on a dead link.
#include "platform/driverlink/DriverProtocol.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class QProcess;

namespace Platform {

// The driver's seven report channels. The host gives the driver one handle per channel
// (reportHandle) through the properties AZreportHandle, ELreportHandle, AZLimitLowHandle,
// AZLimitHighHandle, ELLimitLowHandle, ELLimitHighHandle and StatusReportHandle.
enum class ReportChannel { AZ, EL, AZLimitLow, AZLimitHigh, ELLimitLow, ELLimitHigh, Status };
constexpr int kReportChannelCount = 7;

// The outcome of one call, get or let.
struct DriverResult
{
    bool ok = false;
    QVariant value;      // the result; an invalid QVariant is Empty
    int errorNumber = 0; // when !ok: the driver's error number, or one of the link's own
    QString errorText;   // when !ok: its description
    bool isMissingMember() const { return !ok && errorNumber == DriverProtocol::kErrMissingMember; }
};

// True for the results that mean "connected": True or the number 1.
bool isConnectedResult(const QVariant &value);
// A Variant's truth: True, or a number other than 0; "True" as text in any case.
bool isTrueValue(const QVariant &value);

// One report receiver: it holds the text last reported and tells every report, a repeated
// text included, through reported().
class ReportReceiver : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QString text() const { return m_text; }
    // How many reports arrived so far.
    quint64 count() const { return m_count; }
    // Takes a report: stores it, then emits reported().
    void setText(const QString &text);

signals:
    void reported(const QString &text);

private:
    QString m_text;
    quint64 m_count = 0;
};

class DriverLink : public QObject
{
    Q_OBJECT
public:
    explicit DriverLink(QObject *parent = nullptr);
    // Ends a running driver without a nested wait: its input is closed (the driver stops
    // its device and exits), then it is terminated if it lingers; it is always reaped.
    ~DriverLink() override;

    // The folder the drivers live in: TelescopeDrivers beside the running programs.
    static QString driverFolder();
    // The program a driver name stands for, for messages too (also when the name is not
    // acceptable). A trailing ".exe" of a name written for another platform is dropped.
    static QString driverProgramPath(const QString &driverName);
    // True when the name is a bare program name: not empty, no folder part, not "." or
    // "..", no control characters.
    static bool isBareDriverName(const QString &driverName);

    // Starts the driver program `driverName` (a bare name, looked up in driverFolder())
    // with the arguments as they stand, never through a shell, and returns once it runs
    // (no nested wait). False, with a clear `error`, when the name is not bare, the
    // program is missing or not executable, it cannot be started, or a driver is already
    // running on this link. Calls still waiting on a program that ended fail as calls to
    // a driver that is gone (never as abandoned ones). The driver is told to end when the
    // thread that started it ends (the kernel's parent-death signal follows that thread):
    // start drivers from the main thread.
    bool start(const QString &driverName, const QStringList &arguments = {},
               QString *error = nullptr);
    bool isRunning() const;
    // A call went unanswered and the driver has not answered anything since.
    bool notAnswering() const { return m_probeId != 0; }
    QString programPath() const { return m_programPath; }
    qint64 processId() const;

    // Deadline of calls that name none; 30 s unless set.
    void setDefaultTimeoutMs(int ms);
    int defaultTimeoutMs() const { return m_defaultTimeoutMs; }

    // A method call, a property get and a property let by member name (matched by the
    // driver without regard to case). `timeoutMs` < 0 takes the default deadline. A call
    // whose deadline passes (or that is abandoned) is withdrawn: a driver that has not
    // begun it by then never runs it, so a late stop cannot undo a later move.
    //
    // At the deadline of an unanswered call the status receiver is told "Driver not
    // answering: ..." and the driver is asked a probe (its Identity). Until the driver
    // answers anything, calls wait at most a moment for it and then fail (kErrNoReply)
    // without being sent, and the calls still waiting when that moment has passed fail and
    // are withdrawn, so that none runs late and none holds its caller for its whole
    // deadline; the first answer is told as "Driver answering again.".
    DriverResult call(const QString &member, const QVariantList &arguments = {},
                      int timeoutMs = -1);
    // The same call; `overdue` runs at the deadline itself, once the request has been
    // withdrawn, also while the wait for the reply cannot end yet (a wait begun inside it
    // holds it): the caller can tell at once that the call went unanswered.
    DriverResult call(const QString &member, const QVariantList &arguments, int timeoutMs,
                      const std::function<void()> &overdue);
    DriverResult get(const QString &member, int timeoutMs = -1);
    DriverResult let(const QString &member, const QVariant &value, int timeoutMs = -1);

    // Ends the driver: calls its ShutDown (it stops the device, closes its link and
    // exits), closes its input, and reaps the process, terminating or killing it when it
    // does not exit within `graceMs` (a driver that is not answering is ended by its end
    // signal at once, and killed when it does not end on it). Calls still waiting fail.
    // Errors are not reported: this is the expected end. True when the driver answered its
    // ShutDown (it has stopped its device). Safe to call on a link that runs nothing.
    bool shutDown(int graceMs = 5000);

    // Waits, polling Halted every `pollMs`, until the driver says no axis is moving. The
    // wait is bounded by `axisTimeOutSeconds`, or 120 s when that is not above 0; when
    // it runs out, "Move timed out" goes to the status receiver and the driver is told to
    // StopMoving. Ends early when *abortFlag is set or a Halted read fails.
    enum class HaltedWait { Halted, TimedOut, Aborted, Failed };
    HaltedWait waitForHalted(double axisTimeOutSeconds, const bool *abortFlag = nullptr,
                             int pollMs = 100);

    // The handle to give the driver for a channel (never 0).
    static qint32 reportHandle(ReportChannel channel);
    // The channel a handle stands for; nullopt for any handle that was never given out (a
    // driver may send any 32-bit number).
    static constexpr std::optional<ReportChannel> channelOfHandle(qint32 handle)
    {
        if (handle < kFirstReportHandle || handle >= kFirstReportHandle + kReportChannelCount)
            return std::nullopt;
        return static_cast<ReportChannel>(handle - kFirstReportHandle);
    }
    // The handle of the first channel; the others follow in the order of ReportChannel.
    static constexpr qint32 kFirstReportHandle = 1;
    // The driver property that takes the handle of `channel` ("AZreportHandle", ...).
    static QString reportHandleMember(ReportChannel channel);
    ReportReceiver *receiver(ReportChannel channel) const;

    // The last text the driver itself sent to the status channel (not the link's own
    // notes): after the driver has ended, often the reason it gave.
    QString lastDriverStatus() const { return m_lastDriverStatus; }

    // Counters for tests and diagnostics.
    int protocolErrorCount() const { return m_protocolErrors; }
    int droppedReportCount() const { return m_droppedReports; }

signals:
    // Every report, after its receiver took it.
    void reported(Platform::ReportChannel channel, const QString &text);
    // The driver program ended without being asked to.
    void driverGone(const QString &why);
    // A line from the driver could not be used (malformed, overlong, a reply nobody waits for).
    void protocolError(const QString &what);

private:
    struct Pending
    {
        bool settled = false;
        DriverResult result;
    };

    DriverResult request(DriverProtocol::Kind kind, const QString &member,
                         const QVariantList &values, int timeoutMs,
                         const std::function<void()> &overdue = {});
    // Tells the driver that the host no longer waits for request `id`: one it has not
    // begun yet is never run.
    void withdraw(quint32 id);
    // A call of `member` went unanswered for `deadlineMs`: told once, and the probe asked.
    void unanswered(const QString &member, int deadlineMs);
    // Waits for the probe's answer while its first moment lasts (at most `deadlineMs`);
    // true when the driver has answered.
    bool awaitProbe(int deadlineMs);
    // The probe went unanswered for its moment: every call still waiting fails and is
    // withdrawn.
    void giveUpPending();
    // What a call refused or given up for a driver that does not answer fails with.
    QString notAnsweringText() const;
    // The driver answered something: a probe outstanding is over.
    void answered();
    void rememberAbandoned(quint32 id);
    void onReadable();
    void onFinished(int exitCode, int exitStatus);
    bool handleNextLine();
    // Waits up to `ms` for `settled`, handling the driver's lines in order as they come,
    // without an event loop: the first moment of every call. The program does nothing
    // else meanwhile, so the moment stays short.
    void awaitQuickReply(const std::function<bool()> &settled, int ms);
    static constexpr int kQuickReplyMs = 1;
    void drainAll();
    void handleLine(const QByteArray &line);
    void settle(quint32 id, const DriverResult &result);
    void failAllPending(int number, const QString &text);
    void protocolProblem(const QString &what);
    void reportStatus(const QString &text);
    // Ends the process: by its closed input within `graceMs`, else by its end signal, else
    // killed; a driver that is not `answering` goes to its end signal at once.
    void reapProcess(int graceMs, bool answering);
    static DriverResult failure(int number, const QString &text = {});

    QProcess *m_process = nullptr;
    QString m_programPath;
    QString m_driverName;
    bool m_shuttingDown = false;
    QString m_goneText;
    QString m_lastDriverStatus;
    int m_defaultTimeoutMs = 30000;
    quint32 m_lastId = 0;
    QHash<quint32, Pending> m_pending;
    QList<quint32> m_abandoned; // ids whose late replies are expected and dropped quietly
    quint32 m_probeId = 0;      // the probe outstanding after an unanswered call, or 0
    QElapsedTimer m_probeClock; // since the probe was asked
    DriverProtocol::LineSplitter m_splitter;
    std::array<ReportReceiver *, kReportChannelCount> m_receivers{};
    int m_protocolErrors = 0;
    int m_droppedReports = 0;
    QElapsedTimer m_problemClock;
    qint64 m_lastProblemReportMs = -1;
};

} // namespace Platform
