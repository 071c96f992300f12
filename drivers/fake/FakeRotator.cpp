/*
 * Simulates a rotator for tests and lets program arguments change how single members answer.
 * Arguments are first gathered into one script per member; only then are the entries of the member
 * table replaced by closures that play the script's effects and then fail, give the scripted reply
 * or do the original work. Moves and reads pass from the driver class to the engine, which records
 * them in its log and answers through AcceptMsg and motionEnded on its owner. The script must be
 * applied before the host's requests are served, since members called earlier still act
 * unscripted.
 */
#include "drivers/fake/FakeRotator.h"

#include "platform/Wait.h"
#include "platform/driverlink/DriverProtocol.h"
#include "text/NumberText.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace FakeDriver {

using DriverCommon::clsRotator;
using DriverCommon::DriverError;
using DriverCommon::MemberTable;

namespace {

// Indexes into the engine's per-axis arrays of positions, targets and timers.
constexpr int kAZ = 0;
constexpr int kEL = 1;

clsRotator::Axis axisOf(int axis)
{
    return axis == kAZ ? clsRotator::Axis::AZ : clsRotator::Axis::EL;
}

} // namespace

FakeRotator::FakeRotator(DriverCommon::DriverPort &port,
                         std::function<void(const QByteArray &)> writeRaw)
    : clsRotator(port, QStringLiteral("FAKE "), 1, 0, 0), m_writeRaw(std::move(writeRaw))
{
    auto engine = std::make_unique<FakeEngine>();
    // The plain pointer is taken before the move empties the unique_ptr; the base class owns the
    // engine from then on.
    m_fake = engine.get();
    setEngine(std::move(engine));
    members().addGet(QStringLiteral("FakeLog"), [this] { return QVariant(m_fake->log()); });
    members().addMethod(QStringLiteral("MoveToRadec"), 2, [this](const QVariantList &a) {
        m_fake->note(QStringLiteral("MoveToRadec ") +
                     PlainNumberText(DriverCommon::toDouble(a.value(0))).trimmed() +
                     QLatin1Char(' ') +
                     PlainNumberText(DriverCommon::toDouble(a.value(1))).trimmed());
        return QVariant();
    });
}

// Spellings that differ only in case share one script, and the first spelling is kept for adding a
// missing member. The reference points into a hash, so it must not be held across another call
// that may insert.
FakeRotator::Script &FakeRotator::script(const QString &member)
{
    const QString key = member.toLower();
    if (!m_spelling.contains(key))
        m_spelling.insert(key, member);
    return m_scripts[key];
}

// Items take effect in order until the first unreadable one. On failure the removals, move time
// and stubborn flag read so far stay applied, but no member has been wrapped.
bool FakeRotator::applyScript(const QStringList &arguments, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    for (const QString &arg : arguments) {
        const QString verb = arg.section(u':', 0, 0);
        const QString member = arg.section(u':', 1, 1);
        // Takes everything after the second colon, so texts may hold colons themselves:
        // "error:Park:13:a:b" gives rest "13:a:b", then number 13 and text "a:b".
        const QString rest = arg.section(u':', 2);
        if (verb == QLatin1String("stubborn")) {
            m_stubborn = true;
        } else if (verb == QLatin1String("movetime")) {
            // Starts true because "never" skips toInt, which would otherwise set it.
            bool ok = true;
            const int ms = member == QLatin1String("never") ? -1 : member.toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("bad move time: ") + arg);
            m_fake->setMoveTimeMs(ms);
        } else if (member.isEmpty()) {
            return fail(QStringLiteral("no member in: ") + arg);
        } else if (verb == QLatin1String("remove")) {
            members().remove(member);
        } else if (verb == QLatin1String("reply")) {
            Script &s = script(member);
            if (!DriverProtocol::decodeValue(rest.toUtf8(), &s.reply))
                return fail(QStringLiteral("bad value token in: ") + arg);
            // A reply and an error for the same member exclude each other, and the later argument
            // wins; delays, reports and raw lines are kept beside either.
            s.replaces = true;
            s.fails = false;
        } else if (verb == QLatin1String("error")) {
            Script &s = script(member);
            bool ok = false;
            s.errorNumber = rest.section(u':', 0, 0).toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("bad error number in: ") + arg);
            s.errorText = rest.section(u':', 1);
            s.replaces = true;
            s.fails = true;
        } else if (verb == QLatin1String("delay")) {
            bool ok = false;
            script(member).delayMs = rest.toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("bad delay in: ") + arg);
        } else if (verb == QLatin1String("silent")) {
            script(member).silent = true;
        } else if (verb == QLatin1String("crash")) {
            script(member).crash = true;
        } else if (verb == QLatin1String("report")) {
            script(member).reports.append({rest.section(u':', 0, 0), rest.section(u':', 1)});
        } else if (verb == QLatin1String("raw")) {
            script(member).raws.append(rest.toUtf8() + '\n');
        } else if (verb == QLatin1String("longline")) {
            bool ok = false;
            const int n = rest.toInt(&ok);
            if (!ok || n < 0)
                return fail(QStringLiteral("bad length in: ") + arg);
            script(member).raws.append(QByteArray(n, 'x') + '\n');
        } else {
            return fail(QStringLiteral("unknown script item: ") + arg);
        }
    }
    // Wrapping waits until the scripts are complete, so each member gets a single layer. A second
    // run would wrap the wrappers and play their effects twice. It also means that a reply brings
    // back a removed member, whichever argument came first.
    wrapMembers();
    return true;
}

// Plays the effects in a fixed order, whatever the order of the arguments: crash, reports, raw
// lines, delay, silence.
void FakeRotator::before(const Script &s)
{
    if (s.crash) {
        // A real crash, but without a core file left behind in the drivers' folder.
        const struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        std::abort();
    }
    for (const auto &[channel, text] : s.reports) {
        const QString c = channel.toUpper();
        if (c == QLatin1String("AZ"))
            ReportAZ(text);
        else if (c == QLatin1String("EL"))
            ReportEL(text);
        else if (c == QLatin1String("AZLIMLOW"))
            ReportAZLimitLow(text);
        else if (c == QLatin1String("AZLIMHIGH"))
            ReportAZLimitHigh(text);
        else if (c == QLatin1String("ELLIMLOW"))
            ReportELLimitLow(text);
        else if (c == QLatin1String("ELLIMHIGH"))
            ReportELLimitHigh(text);
        else
            ReportStatus(text);
    }
    for (const QByteArray &raw : s.raws)
        m_writeRaw(raw);
    if (s.delayMs > 0)
        Platform::waitFor(s.delayMs);
    if (s.silent) {
        // Never answers; other requests are still served, and the program still ends when
        // the host goes.
        Platform::waitUntil(nullptr, -1);
    }
}

void FakeRotator::wrapMembers()
{
    for (auto it = m_scripts.cbegin(); it != m_scripts.cend(); ++it) {
        // The closures hold their own copy of the script, so later changes to m_scripts do not
        // reach them.
        const Script s = it.value();
        const QString name = m_spelling.value(it.key());
        MemberTable::Member *m = members().find(name);
        if (!m) {
            // Only a reply or an error can stand in for a missing member; a delay alone has no
            // work to precede.
            if (!s.replaces)
                continue; // nothing to wrap: calls keep failing as a missing member
            members().addGet(name, {});
            members().addLet(name, {});
            m = members().find(name);
        }
        // The effects come first even when the member then fails. The original work runs only when
        // neither a reply nor an error is scripted.
        auto answer = [this, s](const std::function<QVariant()> &work) -> QVariant {
            before(s);
            if (s.fails)
                throw DriverError{s.errorNumber, s.errorText};
            if (s.replaces)
                return s.reply;
            return work();
        };
        // The old functions are copied out before the entries are overwritten; a closure that went
        // through m->get would call itself.
        const MemberTable::Getter get = m->get;
        const MemberTable::Setter let = m->let;
        const MemberTable::Method call = m->call;
        if (get || s.replaces)
            m->get = [answer, get] { return answer([get] { return get ? get() : QVariant(); }); };
        // With a scripted reply, a write succeeds and its value is dropped, because the original
        // setter is not called.
        if (let || s.replaces) {
            m->let = [answer, let](const QVariant &v) {
                answer([let, v] {
                    if (let)
                        let(v);
                    return QVariant();
                });
            };
        }
        if (call) {
            m->call = [answer, call](const QVariantList &a) {
                return answer([call, a] { return call(a); });
            };
        }
    }
}

void FakeRotator::ShutDown()
{
    if (m_stubborn) {
        // A driver that hangs on its way out: no reply, deaf to SIGTERM, nothing read any
        // more. Only SIGKILL ends it.
        ::signal(SIGTERM, SIG_IGN);
        // pause returns once a signal handler has run, hence the loop.
        for (;;)
            ::pause();
    }
    clsRotator::ShutDown();
}

FakeEngine::FakeEngine()
{
    for (int i = 0; i < 2; ++i) {
        m_arrival[i].setSingleShot(true);
        // The timers are members of the engine, so no timeout can reach a destroyed object.
        QObject::connect(&m_arrival[i], &QTimer::timeout, [this, i] { arrive(i); });
    }
}

// Must run before any connect, move or read, which use the owner unchecked.
void FakeEngine::SetCaller(clsRotator *owner)
{
    m_owner = owner;
}

// The attempt is logged before the test, so failed connections show in the log too. The match on
// "FAIL" is case-sensitive.
bool FakeEngine::Connect(QString &deviceIni)
{
    m_log.append(QStringLiteral("Connect ") + deviceIni);
    if (deviceIni.contains(QLatin1String("FAIL")))
        throw DriverError{5, QStringLiteral("Invalid procedure call")};
    m_owner->AcceptMsg(QStringLiteral("Connected"));
    return true;
}

void FakeEngine::Disconnect()
{
    m_log.append(QStringLiteral("Disconnect"));
}

// The position changes only on arrival, so a move from 0 to 180 stopped halfway still reads 0.
void FakeEngine::StopMoving()
{
    m_log.append(QStringLiteral("StopMoving"));
    for (QTimer &t : m_arrival)
        t.stop();
}

void FakeEngine::GotoAZ(const QVariant &azimuth)
{
    m_log.append(QStringLiteral("GotoAZ ") +
                 PlainNumberText(DriverCommon::toDouble(azimuth)).trimmed());
    startMove(kAZ, azimuth);
}

void FakeEngine::GotoEL(const QVariant &elevation)
{
    m_log.append(QStringLiteral("GotoEL ") +
                 PlainNumberText(DriverCommon::toDouble(elevation)).trimmed());
    startMove(kEL, elevation);
}

// With time 0 the arrival happens inside this call; a negative time starts no timer. A new move
// restarts a running timer and replaces its target, so 90 followed by 180 arrives once, at 180.
void FakeEngine::startMove(int axis, const QVariant &target)
{
    m_target[axis] = DriverCommon::toDouble(target);
    if (m_moveTimeMs == 0)
        arrive(axis);
    else if (m_moveTimeMs > 0)
        m_arrival[axis].start(m_moveTimeMs);
}

void FakeEngine::arrive(int axis)
{
    m_position[axis] = m_target[axis];
    // The position is told before the move is ended, so a host that sees Halted True finds the new
    // position already stored.
    m_owner->AcceptMsg((axis == kAZ ? QStringLiteral("AZ ") : QStringLiteral("EL ")) +
                       PlainNumberText(m_position[axis]));
    m_owner->motionEnded(axisOf(axis));
}

// Answers before returning; during a timed move it still tells the position from before the move.
void FakeEngine::ReadAZ()
{
    m_owner->AcceptMsg(QStringLiteral("AZ ") + PlainNumberText(m_position[kAZ]));
}

void FakeEngine::ReadEL()
{
    m_owner->AcceptMsg(QStringLiteral("EL ") + PlainNumberText(m_position[kEL]));
}

} // namespace FakeDriver
