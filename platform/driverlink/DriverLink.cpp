#include "platform/driverlink/DriverLink.h"

#include "numbers/WholeNumber.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDriverLink, "horizel.driverlink", QtWarningMsg)

namespace Platform {

using namespace DriverProtocol;

namespace {

// Handles are small fixed numbers (from DriverLink::kFirstReportHandle); the driver only
// hands them back. Their values mean nothing beyond telling the channels apart (and 0,
// which switches a channel off).

// Late replies of abandoned calls are recognised for this many calls back.
constexpr int kAbandonedMemory = 256;

// A malformed line is told on the status channel at most this often.
constexpr qint64 kProblemReportIntervalMs = 10000;

// How long a withdrawal may wait for the pipe to take it.
constexpr int kWithdrawWriteMs = 100;

// How long the first calls after an unanswered one wait for the probe's answer.
constexpr int kProbeWaitMs = 1000;

// How long a driver that does not answer is given to end on its end signal.
constexpr int kHungEndMs = 1000;

// Without a set axis time-out a wait for Halted gives up after this long.
constexpr int kDefaultHaltedWaitMs = 120000;

QString secondsText(int ms)
{
    return QString::number(ms / 1000.0, 'g', 6);
}

} // namespace

bool isTrueValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString().trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    default:
        return value.isValid() && value.toDouble() != 0.0;
    }
}

bool isConnectedResult(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double)
        return value.toDouble() == 1.0;
    return false;
}

void ReportReceiver::setText(const QString &text)
{
    m_text = text;
    ++m_count;
    emit reported(text);
}

DriverLink::DriverLink(QObject *parent) : QObject(parent)
{
    for (auto &r : m_receivers)
        r = new ReportReceiver(this);
    m_problemClock.start();
}

DriverLink::~DriverLink()
{
    if (!m_process)
        return;
    m_shuttingDown = true;
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        // No nested wait in a destructor: a closed input makes the driver stop its device
        // and exit; the blocking waits below only reap it.
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(2000)) {
            m_process->terminate();
            if (!m_process->waitForFinished(1000)) {
                m_process->kill();
                m_process->waitForFinished(1000);
            }
        }
    }
    delete m_process;
    m_process = nullptr;
}

QString DriverLink::driverFolder()
{
    return binFolder() + QStringLiteral("/TelescopeDrivers");
}

bool DriverLink::isBareDriverName(const QString &driverName)
{
    if (driverName.isEmpty() || driverName == QLatin1String(".") ||
        driverName == QLatin1String(".."))
        return false;
    for (const QChar c : driverName) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString DriverLink::driverProgramPath(const QString &driverName)
{
    QString name = driverName;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return driverFolder() + u'/' + name;
}

bool DriverLink::start(const QString &driverName, const QStringList &arguments, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_process && m_process->state() != QProcess::NotRunning)
        return fail(QStringLiteral("A driver program is already running on this link."));
    if (m_process) {
        // A driver that has ended (crashed) and was never shut down: it is reaped already.
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }

    QString name = driverName;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    if (!isBareDriverName(name)) {
        return fail(QStringLiteral("The driver name \"%1\" is not the name of a program in the "
                                   "TelescopeDrivers folder.")
                        .arg(driverName));
    }
    const QString path = driverProgramPath(name);
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("The driver program %1 does not exist.").arg(path));
    if (!info.isFile() || !info.isExecutable())
        return fail(QStringLiteral("The driver program %1 is not an executable file.").arg(path));

    // Calls still waiting were made to the program that ended. Their waiters are deeper on
    // the stack and take their results when they resume: each ends as a call to a driver
    // that is gone, never as an abandoned call, whatever the new program does. (Ids keep
    // counting up, so no reply of the new program can settle them.)
    failAllPending(kErrDriverGone,
                   m_goneText.isEmpty()
                       ? QStringLiteral("The driver program %1 has ended.").arg(m_driverName)
                       : m_goneText);
    m_programPath = path;
    m_driverName = name;
    m_shuttingDown = false;
    m_goneText.clear();
    m_lastDriverStatus.clear();
    m_splitter.clear();
    m_abandoned.clear();
    m_probeId = 0;

    auto *process = new QProcess(this);
    process->setProgram(path);
    process->setArguments(arguments);
    process->setWorkingDirectory(driverFolder());
    // The driver's diagnostics go where ours go; only its standard output is the link.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const pid_t hostPid = ::getpid();
    process->setChildProcessModifier([hostPid] {
        // Runs in the child between fork and exec: when the host dies, the driver is told
        // to end (it stops its device first), and a host that died already ends it now.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != hostPid)
            ::_exit(127);
    });
    connect(process, &QProcess::readyReadStandardOutput, this, &DriverLink::onReadable,
            Qt::QueuedConnection);
    connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        onFinished(code, static_cast<int>(status));
    });

    qCDebug(lcDriverLink) << "start" << path << arguments;
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(10000)) {
        const QString why = process->errorString();
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
        delete process;
        return fail(
            QStringLiteral("The driver program %1 could not be started: %2").arg(path, why));
    }
    m_process = process;
    return true;
}

bool DriverLink::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running && m_goneText.isEmpty() &&
           !m_shuttingDown;
}

qint64 DriverLink::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void DriverLink::setDefaultTimeoutMs(int ms)
{
    m_defaultTimeoutMs = ms > 0 ? ms : 30000;
}

DriverResult DriverLink::call(const QString &member, const QVariantList &arguments, int timeoutMs)
{
    return request(Kind::Call, member, arguments, timeoutMs);
}

DriverResult DriverLink::call(const QString &member, const QVariantList &arguments, int timeoutMs,
                              const std::function<void()> &overdue)
{
    return request(Kind::Call, member, arguments, timeoutMs, overdue);
}

DriverResult DriverLink::get(const QString &member, int timeoutMs)
{
    return request(Kind::Get, member, {}, timeoutMs);
}

DriverResult DriverLink::let(const QString &member, const QVariant &value, int timeoutMs)
{
    return request(Kind::Let, member, {value}, timeoutMs);
}

DriverResult DriverLink::failure(int number, const QString &text)
{
    DriverResult r;
    r.errorNumber = number;
    r.errorText = text.isEmpty() ? errorText(number) : text;
    return r;
}

DriverResult DriverLink::request(Kind kind, const QString &member, const QVariantList &values,
                                 int timeoutMs, const std::function<void()> &overdue)
{
    if (!m_process || m_process->state() != QProcess::Running || !m_goneText.isEmpty())
        return failure(kErrDriverGone, m_goneText);
    if (m_shuttingDown && member.compare(QLatin1String("ShutDown"), Qt::CaseInsensitive) != 0)
        return failure(kErrCallAbandoned);
    // A name that cannot stand on the wire is no member of any driver.
    if (!isMemberName(member))
        return failure(kErrMissingMember);
    if (values.size() > kMaxArguments)
        return failure(kErrWrongArguments);
    const int deadline = timeoutMs < 0 ? m_defaultTimeoutMs : timeoutMs;
    // A driver that left a call unanswered is asked whether it still answers at all (the
    // probe). Until it does, nothing more is sent: a request queued behind a hang would run
    // whenever the driver comes back, long after its caller gave up, and each would hold
    // its caller for its whole deadline meanwhile. The probe's first moment is waited for,
    // so that a driver that only left one call unanswered goes on at once.
    if (m_probeId != 0) {
        QPointer<DriverLink> self(this);
        const bool answering = awaitProbe(deadline);
        if (!self)
            return failure(kErrCallAbandoned);
        if (!answering)
            return failure(kErrNoReply, notAnsweringText());
    }
    if (!m_process || m_process->state() != QProcess::Running || !m_goneText.isEmpty())
        return failure(kErrDriverGone, m_goneText);

    Message m;
    m.kind = kind;
    m.id = ++m_lastId;
    if (m.id == 0)
        m.id = ++m_lastId; // 0 is no id; after 2^32 calls the count starts again
    m.member = member;
    m.values = values;
    const QByteArray line = formatMessage(m);
    if (line.isEmpty())
        return failure(kErrNotSendable);

    const quint32 id = m.id;
    m_pending.insert(id, Pending{});
    qCDebug(lcDriverLink) << "out" << line.trimmed();
    m_process->write(line);

    QPointer<DriverLink> self(this);
    const auto settled = [this, self, id] {
        if (!self)
            return true;
        const auto it = m_pending.constFind(id);
        return it == m_pending.constEnd() || it->settled;
    };
    // Most calls of most drivers are answered at once (a property the driver holds): such
    // a reply is taken without a nested event loop. A call still unanswered after a moment
    // waits in the event loop, which keeps serving the clock, the client and the window
    // meanwhile.
    awaitQuickReply(settled, std::min(deadline, kQuickReplyMs));
    if (!self)
        return failure(kErrCallAbandoned);
    // The wait below cannot end while a wait that began inside it runs (a handler calling
    // the driver again, or anything else that waits), so it may notice its deadline late.
    // The driver is told at the deadline itself: a hung driver that runs again later must
    // not find the request still standing.
    bool withdrawn = false;
    WaitResult waited = WaitResult::Done;
    if (!settled()) {
        QTimer expiry;
        expiry.setSingleShot(true);
        expiry.setTimerType(Qt::PreciseTimer);
        connect(&expiry, &QTimer::timeout, this,
                [this, id, &withdrawn, &overdue, &member, deadline] {
                    const auto it = m_pending.constFind(id);
                    if (it == m_pending.constEnd() || it->settled)
                        return;
                    withdrawn = true;
                    withdraw(id);
                    // Said at the deadline itself, and once until the driver answers again: a wait
                    // that ends late (one begun inside it held it) has nothing more to tell.
                    unanswered(member, deadline);
                    if (overdue)
                        overdue();
                });
        expiry.start(deadline);
        waited = waitUntil(settled, deadline, nullptr, this);
    }
    if (!self || waited == WaitResult::GuardGone)
        return failure(kErrCallAbandoned);

    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return failure(kErrCallAbandoned);
    if (it->settled) {
        DriverResult r = it->result;
        m_pending.erase(it);
        return r;
    }
    m_pending.erase(it);
    rememberAbandoned(id);
    if (!withdrawn)
        withdraw(id);
    if (waited == WaitResult::Aborted)
        return failure(kErrCallAbandoned);
    if (!withdrawn)
        unanswered(member, deadline);
    return failure(kErrNoReply, QStringLiteral("The driver program did not answer %1 within %2 s.")
                                    .arg(member, secondsText(deadline)));
}

void DriverLink::unanswered(const QString &member, int deadlineMs)
{
    if (m_probeId != 0 || m_shuttingDown || !m_process || m_process->state() != QProcess::Running ||
        !m_goneText.isEmpty())
        return;
    Message m;
    m.kind = Kind::Get;
    m.id = ++m_lastId;
    if (m.id == 0)
        m.id = ++m_lastId;
    m.member = QStringLiteral("Identity");
    const QByteArray line = formatMessage(m);
    qCDebug(lcDriverLink) << "out" << line.trimmed();
    m_process->write(line);
    m_probeId = m.id;
    m_probeClock.start();
    // A probe still unanswered after its moment means a driver that does not run: the
    // calls still waiting on it are given up then, rather than each at its own deadline
    // (a move's is long), and withdrawn, so that none runs when the driver comes back.
    QTimer::singleShot(kProbeWaitMs, this, [this, probe = m.id] {
        if (m_probeId == probe)
            giveUpPending();
    });
    reportStatus(QStringLiteral("Driver not answering: %1 got no reply within %2 s.")
                     .arg(member, secondsText(deadlineMs)));
}

QString DriverLink::notAnsweringText() const
{
    return QStringLiteral("The driver program %1 is not answering.").arg(m_driverName);
}

void DriverLink::giveUpPending()
{
    QList<quint32> ids;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->settled)
            continue;
        it->settled = true;
        it->result = failure(kErrNoReply, notAnsweringText());
        ids.append(it.key());
    }
    for (const quint32 id : std::as_const(ids)) {
        rememberAbandoned(id);
        withdraw(id);
    }
}

bool DriverLink::awaitProbe(int deadlineMs)
{
    QPointer<DriverLink> self(this);
    const auto over = [this, self] { return !self || m_probeId == 0; };
    // What the driver has written already counts, however long ago the probe was asked.
    awaitQuickReply(over, kQuickReplyMs);
    const qint64 left = std::min<qint64>(kProbeWaitMs - m_probeClock.elapsed(), deadlineMs);
    if (self && !over() && left > 0)
        waitUntil(over, static_cast<int>(left), nullptr, this);
    return self && m_probeId == 0 && m_process;
}

void DriverLink::answered()
{
    if (m_probeId == 0)
        return;
    // The probe's own answer, should it come after another, is expected and dropped.
    rememberAbandoned(m_probeId);
    m_probeId = 0;
    if (!m_shuttingDown)
        reportStatus(QStringLiteral("Driver answering again."));
}

void DriverLink::rememberAbandoned(quint32 id)
{
    m_abandoned.append(id);
    if (m_abandoned.size() > kAbandonedMemory)
        m_abandoned.removeFirst();
}

void DriverLink::withdraw(quint32 id)
{
    // A driver that hangs (stopped, swapped out) reads its input late: what it finds then
    // would run as if just asked for, after whatever the host has asked since.
    if (!m_process || m_process->state() != QProcess::Running)
        return;
    Message m;
    m.kind = Kind::Cancel;
    m.id = id;
    const QByteArray line = formatMessage(m);
    qCDebug(lcDriverLink) << "out" << line.trimmed();
    m_process->write(line);
    // Into the pipe now, not when the event loop next gets round to it: whoever is told
    // next that the call went unanswered may wake the driver at once. Nothing of ours runs
    // inside the process's own wait (as in awaitQuickReply); what it took meanwhile is
    // handled as if it had come afterwards.
    bool ended = false;
    {
        const QSignalBlocker quiet(m_process);
        m_process->waitForBytesWritten(kWithdrawWriteMs);
        ended = m_process->state() == QProcess::NotRunning;
    }
    if (ended)
        QMetaObject::invokeMethod(
            this,
            [this, process = QPointer<QProcess>(m_process)] {
                if (process && process == m_process)
                    onFinished(m_process->exitCode(), static_cast<int>(m_process->exitStatus()));
            },
            Qt::QueuedConnection);
    else if (m_process->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &DriverLink::onReadable, Qt::QueuedConnection);
}

void DriverLink::awaitQuickReply(const std::function<bool()> &settled, int ms)
{
    QPointer<DriverLink> self(this);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // What has come so far, line by line in order, as the event loop would take it.
        if (!self || !m_process)
            return;
        const QByteArray bytes = m_process->readAllStandardOutput();
        if (!bytes.isEmpty())
            m_splitter.feed(bytes);
        while (self && !settled() && handleNextLine()) {
        }
        if (!self || !m_process || settled() || m_process->state() != QProcess::Running)
            return;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return;
        // Nothing of ours runs inside the process's own wait: its signals are held back
        // (the output is taken above, an end is handled below), so no handler can end the
        // link under it, and no notice of output already taken is queued for later.
        bool more = false;
        bool ended = false;
        {
            const QSignalBlocker quiet(m_process);
            more = m_process->waitForReadyRead(static_cast<int>(left));
            ended = m_process->state() == QProcess::NotRunning;
        }
        if (ended) {
            onFinished(m_process->exitCode(), static_cast<int>(m_process->exitStatus()));
            return;
        }
        if (!more)
            return;
    }
}

void DriverLink::onReadable()
{
    if (!m_process)
        return;
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (!bytes.isEmpty())
        m_splitter.feed(bytes);
    handleNextLine();
}

bool DriverLink::handleNextLine()
{
    QByteArray line;
    const LineSplitter::Next next = m_splitter.next(&line);
    if (next == LineSplitter::Next::Nothing)
        return false;
    // One line per event, the next one posted before this one is handled: when a report
    // handler waits, the lines that came with its report are handled inside that wait
    // (as reports arriving at any time are), not held back behind it. With no line
    // behind this one nothing is posted: bytes still to come bring their own call.
    // Answers behind it (a read's report comes just before its reply) are taken right
    // after it instead: taking one only settles a call, and a call cannot return while a
    // wait above it runs, so nothing could see the difference but the cost of a pass of
    // the event loop.
    const bool answersBehind = m_splitter.onlyAnswersWaiting();
    if (m_splitter.hasNext() && !answersBehind)
        QMetaObject::invokeMethod(this, &DriverLink::handleNextLine, Qt::QueuedConnection);
    QPointer<DriverLink> self(this);
    if (next == LineSplitter::Next::Overlong)
        protocolProblem(
            QStringLiteral("a line longer than %1 bytes was dropped").arg(kMaxLineBytes));
    else
        handleLine(line);
    while (answersBehind && self && m_splitter.onlyAnswersWaiting() && handleNextLine()) {
    }
    return true;
}

void DriverLink::drainAll()
{
    if (!m_process)
        return;
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (!bytes.isEmpty())
        m_splitter.feed(bytes);
    QPointer<DriverLink> self(this);
    while (self && m_process && handleNextLine()) {
    }
}

void DriverLink::handleLine(const QByteArray &line)
{
    qCDebug(lcDriverLink) << "in" << line;
    Message m;
    QString why;
    if (!parseMessage(line, &m, &why)) {
        protocolProblem(QStringLiteral("unreadable line (%1)").arg(why));
        return;
    }
    switch (m.kind) {
    case Kind::Reply:
    case Kind::Error: {
        // Whatever it answers, late or not, the driver runs and reads its requests again.
        answered();
        const auto it = m_pending.find(m.id);
        if (it == m_pending.end()) {
            if (!m_abandoned.contains(m.id))
                protocolProblem(
                    QStringLiteral("a reply for call %1, which nobody waits for").arg(m.id));
            return;
        }
        if (it->settled) {
            protocolProblem(QStringLiteral("a second reply for call %1").arg(m.id));
            return;
        }
        DriverResult r;
        if (m.kind == Kind::Reply) {
            r.ok = true;
            r.value = m.values.value(0);
        } else {
            r.errorNumber = m.errorNumber;
            r.errorText = m.text;
        }
        settle(m.id, r);
        return;
    }
    case Kind::Report: {
        const std::optional<ReportChannel> channel = channelOfHandle(m.handle);
        if (!channel) {
            // As a text sent to a window that does not exist: dropped.
            ++m_droppedReports;
            return;
        }
        if (*channel == ReportChannel::Status)
            m_lastDriverStatus = m.text;
        m_receivers[static_cast<size_t>(*channel)]->setText(m.text);
        emit reported(*channel, m.text);
        return;
    }
    case Kind::Call:
    case Kind::Get:
    case Kind::Let:
    case Kind::Cancel:
        protocolProblem(QStringLiteral("a request from the driver"));
        return;
    }
}

void DriverLink::settle(quint32 id, const DriverResult &result)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    it->settled = true;
    it->result = result;
}

void DriverLink::failAllPending(int number, const QString &text)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (!it->settled) {
            it->settled = true;
            it->result = failure(number, text);
        }
    }
}

void DriverLink::protocolProblem(const QString &what)
{
    ++m_protocolErrors;
    qCWarning(lcDriverLink).noquote() << m_driverName << what;
    emit protocolError(what);
    // A driver that writes garbage must not flood the status line.
    const qint64 now = m_problemClock.elapsed();
    if (m_lastProblemReportMs < 0 || now - m_lastProblemReportMs >= kProblemReportIntervalMs) {
        m_lastProblemReportMs = now;
        reportStatus(QStringLiteral("Driver link: %1.").arg(what));
    }
}

void DriverLink::reportStatus(const QString &text)
{
    const auto status = static_cast<size_t>(ReportChannel::Status);
    m_receivers[status]->setText(text);
    emit reported(ReportChannel::Status, text);
}

void DriverLink::onFinished(int exitCode, int exitStatus)
{
    // Lines written before the end still count: a reply, then an exit.
    drainAll();
    if (!m_process)
        return;
    const bool expected = m_shuttingDown;
    const QString how = exitStatus == QProcess::CrashExit
                            ? QStringLiteral("it crashed")
                            : QStringLiteral("exit code %1").arg(exitCode);
    m_goneText = QStringLiteral("The driver program %1 has ended (%2).").arg(m_driverName, how);
    m_probeId = 0;
    failAllPending(kErrDriverGone, m_goneText);
    if (!expected) {
        reportStatus(
            QStringLiteral("Driver program %1 ended unexpectedly (%2).").arg(m_driverName, how));
        emit driverGone(m_goneText);
    }
}

bool DriverLink::shutDown(int graceMs)
{
    if (!m_process)
        return false;
    bool confirmed = false;
    bool answering = m_probeId == 0;
    if (m_process->state() == QProcess::Running && m_goneText.isEmpty() && !m_shuttingDown) {
        m_shuttingDown = true;
        QPointer<DriverLink> self(this);
        const DriverResult r = request(Kind::Call, QStringLiteral("ShutDown"), {}, graceMs);
        if (!self)
            return false;
        confirmed = r.ok;
        answering = r.errorNumber != kErrNoReply;
    }
    m_shuttingDown = true;
    if (!m_process)
        return confirmed; // a handler ended the link meanwhile
    reapProcess(graceMs, answering);
    failAllPending(kErrCallAbandoned, QStringLiteral("The driver program was shut down."));
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    // Not deleted here: this may run inside one of the process's own signals.
    process->deleteLater();
    m_goneText = QStringLiteral("The driver program %1 was shut down.").arg(m_driverName);
    return confirmed;
}

void DriverLink::reapProcess(int graceMs, bool answering)
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->closeWriteChannel();
    QPointer<QProcess> process(m_process);
    auto ended = [process] { return !process || process->state() == QProcess::NotRunning; };
    m_probeId = 0;
    if (!answering) {
        // A driver that does not answer will not read its closed input either. One that was
        // stopped (SIGSTOP) is let run so that the end signal stops its device on the way
        // out; one that still does not end is killed.
        const qint64 pid = process->processId();
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGCONT);
        process->terminate();
        if (waitUntil(ended, kHungEndMs) == WaitResult::Done || !process)
            return;
        process->kill();
        process->waitForFinished(2000);
        return;
    }
    if (waitUntil(ended, graceMs) == WaitResult::Done || !process)
        return;
    qCWarning(lcDriverLink).noquote() << m_driverName << "did not exit; terminating it";
    process->terminate();
    if (waitUntil(ended, 2000) == WaitResult::Done || !process)
        return;
    process->kill();
    process->waitForFinished(2000);
}

DriverLink::HaltedWait DriverLink::waitForHalted(double axisTimeOutSeconds, const bool *abortFlag,
                                                 int pollMs)
{
    const int bound = axisTimeOutSeconds > 0
                          ? ToInteger<int>(std::min(axisTimeOutSeconds * 1000.0, 2.0e9))
                          : kDefaultHaltedWaitMs;
    QPointer<DriverLink> self(this);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A driver that hangs must not hold the wait much past its bound.
        const int left = std::max(0, static_cast<int>(bound - clock.elapsed()));
        const DriverResult r =
            get(QStringLiteral("Halted"), std::min(m_defaultTimeoutMs, std::max(1000, left)));
        if (!self || !r.ok)
            return HaltedWait::Failed;
        if (isTrueValue(r.value))
            return HaltedWait::Halted;
        if (abortFlag && *abortFlag)
            return HaltedWait::Aborted;
        if (clock.elapsed() >= bound) {
            reportStatus(QStringLiteral("Move timed out"));
            if (self)
                call(QStringLiteral("StopMoving"));
            return HaltedWait::TimedOut;
        }
        const int rest = static_cast<int>(bound - clock.elapsed());
        const WaitResult w = waitFor(std::max(1, std::min(pollMs, rest)), abortFlag, this);
        if (!self || w == WaitResult::GuardGone)
            return HaltedWait::Failed;
        if (w == WaitResult::Aborted)
            return HaltedWait::Aborted;
    }
}

qint32 DriverLink::reportHandle(ReportChannel channel)
{
    return kFirstReportHandle + static_cast<qint32>(channel);
}

QString DriverLink::reportHandleMember(ReportChannel channel)
{
    switch (channel) {
    case ReportChannel::AZ:
        return QStringLiteral("AZreportHandle");
    case ReportChannel::EL:
        return QStringLiteral("ELreportHandle");
    case ReportChannel::AZLimitLow:
        return QStringLiteral("AZLimitLowHandle");
    case ReportChannel::AZLimitHigh:
        return QStringLiteral("AZLimitHighHandle");
    case ReportChannel::ELLimitLow:
        return QStringLiteral("ELLimitLowHandle");
    case ReportChannel::ELLimitHigh:
        return QStringLiteral("ELLimitHighHandle");
    case ReportChannel::Status:
        return QStringLiteral("StatusReportHandle");
    }
    return {};
}

ReportReceiver *DriverLink::receiver(ReportChannel channel) const
{
    return m_receivers[static_cast<size_t>(channel)];
}

} // namespace Platform
