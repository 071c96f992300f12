// The host's link against real driver processes: the fake driver of this build tree,
// started from TelescopeDrivers/ as the control point starts a driver.
#include "DriverLinkTestSupport.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverLink.h"
#include "platform/driverlink/ReportPasser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/types.h>

using Platform::DriverLink;
using Platform::DriverResult;
using Platform::ReportChannel;
using namespace DriverProtocol;

namespace {

const QString kFake = QStringLiteral("Fake_Axis_Driver");

// True once no process of that id exists any more: not running, and reaped (a zombie
// still answers kill 0).
bool processGone(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

class DriverLinkTest : public ::testing::Test
{
protected:
    void start(const QStringList &script = {})
    {
        QString error;
        ASSERT_TRUE(link.start(kFake, script, &error)) << error.toStdString();
        pid = link.processId();
        ASSERT_GT(pid, 0);
        QObject::connect(
            &link, &DriverLink::reported, [this](ReportChannel c, const QString &text) {
                events.append(QStringLiteral("%1:%2").arg(static_cast<int>(c)).arg(text));
            });
    }
    void giveHandles() { ASSERT_TRUE(TestSupport::giveReportHandles(link)); }
    static QString at(ReportChannel c, const char *text)
    {
        return QStringLiteral("%1:%2").arg(static_cast<int>(c)).arg(QString::fromUtf8(text));
    }

    DriverLink link;
    qint64 pid = 0;
    QStringList events;
};

} // namespace

TEST_F(DriverLinkTest, TheDefaultMemberTableAnswersOverTheLink)
{
    start();
    struct Case
    {
        const char *member;
        QVariant want;
    };
    const Case cases[] = {
        {"Identity", QStringLiteral("FAKE 01.00.000")},
        {"Halted", true},
        {"ParkEL", 90.0},
        {"AZrange", 360.0},
        {"StallTrigger", 25},
        {"Tracking", 0},
        {"CanCalibrate", false},       // a False get
        {"AlignmentMode", QVariant()}, // an Empty get
        {"LimitSwitchAZCWval", QVariant()},
        {"halted", true}, // names without regard to case
    };
    for (const Case &c : cases) {
        const DriverResult r = link.get(QString::fromLatin1(c.member));
        ASSERT_TRUE(r.ok) << c.member << ": " << r.errorText.toStdString();
        EXPECT_EQ(r.value.typeId(), c.want.typeId()) << c.member;
        EXPECT_EQ(r.value, c.want) << c.member;
    }
    // A missing member is 438, which a host may take as False.
    const DriverResult missing = link.call(QStringLiteral("Calibrate"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.isMissingMember());
    EXPECT_EQ(missing.errorText, QStringLiteral("Object doesn't support this property or method"));
    EXPECT_EQ(link.let(QStringLiteral("Identity"), 1).errorNumber, kErrMissingMember);
    // A value of the wrong kind, and a wrong number of arguments.
    EXPECT_EQ(link.let(QStringLiteral("ParkAz"), QStringLiteral("north")).errorNumber,
              kErrTypeMismatch);
    EXPECT_EQ(link.call(QStringLiteral("MoveToAZEL"), {1}).errorNumber, kErrWrongArguments);
    // Settings written are read back; the link stays usable after failures.
    ASSERT_TRUE(link.let(QStringLiteral("ParkAz"), 181.25).ok);
    EXPECT_EQ(link.get(QStringLiteral("ParkAz")).value, QVariant(181.25));
    EXPECT_EQ(link.protocolErrorCount(), 0);
}

TEST_F(DriverLinkTest, AMemberTheDriverLacksIs438)
{
    start({QStringLiteral("remove:Tracking"), QStringLiteral("remove:CanCalibrate")});
    EXPECT_TRUE(link.let(QStringLiteral("Tracking"), 1).isMissingMember());
    EXPECT_TRUE(link.get(QStringLiteral("CanCalibrate")).isMissingMember());
    EXPECT_TRUE(link.get(QStringLiteral("ParkAz")).ok);
}

TEST_F(DriverLinkTest, ReportsArriveBeforeTheReplyInOrderRepeatsIncluded)
{
    start({QStringLiteral("report:Park:STATUS:MOVING: EL INCREASING"),
           QStringLiteral("report:Park:AZLIMHIGH:ON"),
           QStringLiteral("report:Park:STATUS:MOVING: EL INCREASING"),
           QStringLiteral("report:Park:STATUS:")});
    giveHandles();
    // What each receiver held, seen from its handler: every report is handled while the
    // call still waits, before it returns.
    bool returned = false;
    int handledBeforeReturn = 0;
    QObject::connect(&link, &DriverLink::reported, [&] {
        if (!returned)
            ++handledBeforeReturn;
    });
    const DriverResult r = link.call(QStringLiteral("Park"));
    returned = true;
    ASSERT_TRUE(r.ok) << r.errorText.toStdString();
    const QStringList want = {
        at(ReportChannel::Status, "MOVING: EL INCREASING"),
        at(ReportChannel::AZLimitHigh, "ON"),
        at(ReportChannel::Status, "MOVING: EL INCREASING"),
        at(ReportChannel::Status, ""),
        // The fake device arrives at once: the park position as the serial driver reports it.
        at(ReportChannel::EL, " 90"),
        at(ReportChannel::AZ, " 0"),
    };
    EXPECT_EQ(events, want);
    EXPECT_EQ(handledBeforeReturn, want.size());
    EXPECT_EQ(link.receiver(ReportChannel::Status)->count(), 3u);
    EXPECT_EQ(link.receiver(ReportChannel::AZLimitHigh)->text(), QStringLiteral("ON"));
    EXPECT_EQ(link.get(QStringLiteral("FakeLog")).value,
              QVariant(QStringLiteral("GotoEL 90|GotoAZ 0")));
}

TEST_F(DriverLinkTest, TheEventLoopRunsWhileACallWaits)
{
    start({QStringLiteral("delay:Park:300")});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const DriverResult r = link.call(QStringLiteral("Park"));
    const int ticksDuringCall = ticks;
    timer.stop();
    ASSERT_TRUE(r.ok);
    EXPECT_GE(ticksDuringCall, 3);
}

TEST_F(DriverLinkTest, AHandlerCallsTheDriverAgainWhileItIsInsideACall)
{
    // The driver reports, then waits inside Park; the host's handler of that report calls
    // the driver, which serves the nested call first.
    start({QStringLiteral("report:Park:STATUS:busy"), QStringLiteral("delay:Park:200")});
    giveHandles();
    QVariant nested;
    int nestedReports = 0;
    QObject::connect(link.receiver(ReportChannel::Status), &Platform::ReportReceiver::reported,
                     [&](const QString &text) {
                         if (text != QLatin1String("busy"))
                             return;
                         nested = link.get(QStringLiteral("Identity")).value;
                         // The driver's own moves are served meanwhile too.
                         nestedReports =
                             link.call(QStringLiteral("AcceptMsg"), {QStringLiteral("AZ 42")}).ok
                                 ? 1
                                 : 0;
                     });
    const DriverResult r = link.call(QStringLiteral("Park"));
    ASSERT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(nested, QVariant(QStringLiteral("FAKE 01.00.000")));
    EXPECT_EQ(nestedReports, 1);
    EXPECT_TRUE(events.contains(at(ReportChannel::AZ, " 42")));
}

TEST_F(DriverLinkTest, ReportsKeepArrivingWhileAHandlerWaits)
{
    // Two reports written back to back; the handler of the first waits for the second.
    start(
        {QStringLiteral("report:Park:STATUS:first"), QStringLiteral("report:Park:STATUS:second")});
    giveHandles();
    Platform::WaitResult waited = Platform::WaitResult::TimedOut;
    Platform::ReportReceiver *status = link.receiver(ReportChannel::Status);
    QObject::connect(status, &Platform::ReportReceiver::reported, [&](const QString &text) {
        if (text == QLatin1String("first"))
            waited = Platform::waitUntil([&] { return status->text() == QLatin1String("second"); },
                                         5000);
    });
    ASSERT_TRUE(link.call(QStringLiteral("Park")).ok);
    EXPECT_EQ(waited, Platform::WaitResult::Done);
}

TEST_F(DriverLinkTest, AStopDuringAMoveThatNeverEndsHaltsIt)
{
    start({QStringLiteral("movetime:never")});
    ASSERT_TRUE(link.let(QStringLiteral("AZ"), 120.0).ok);
    EXPECT_EQ(link.get(QStringLiteral("Halted")).value, QVariant(false));
    // The host's False is accepted; the driver still says what the axes do.
    ASSERT_TRUE(link.let(QStringLiteral("Halted"), false).ok);
    EXPECT_EQ(link.get(QStringLiteral("Halted")).value, QVariant(false));
    ASSERT_TRUE(link.call(QStringLiteral("StopMoving")).ok);
    EXPECT_EQ(link.get(QStringLiteral("Halted")).value, QVariant(true));
}

TEST_F(DriverLinkTest, AWaitForHaltedIsBoundedAndEndsTheMove)
{
    start({QStringLiteral("movetime:never")});
    giveHandles();
    ASSERT_TRUE(link.let(QStringLiteral("EL"), 45.0).ok);
    EXPECT_EQ(link.waitForHalted(0.2, nullptr, 20), DriverLink::HaltedWait::TimedOut);
    EXPECT_TRUE(events.contains(at(ReportChannel::Status, "Move timed out")));
    EXPECT_EQ(link.get(QStringLiteral("Halted")).value, QVariant(true));
    EXPECT_EQ(link.get(QStringLiteral("FakeLog")).value,
              QVariant(QStringLiteral("GotoEL 45|StopMoving")));
}

TEST_F(DriverLinkTest, AMoveEndsByItselfAndByTheDriversOwnTimeOut)
{
    start({QStringLiteral("movetime:100")});
    ASSERT_TRUE(link.let(QStringLiteral("AZ"), 10.0).ok);
    EXPECT_EQ(link.get(QStringLiteral("Halted")).value, QVariant(false));
    EXPECT_EQ(link.waitForHalted(10, nullptr, 10), DriverLink::HaltedWait::Halted);
    EXPECT_EQ(link.get(QStringLiteral("AZ")).value, QVariant(10.0));
    link.shutDown();

    // A device that never says it arrived: the driver's own backstop stops it.
    DriverLink second;
    ASSERT_TRUE(second.start(kFake, {QStringLiteral("movetime:never")}));
    ASSERT_TRUE(second.let(QStringLiteral("AZTimeOutSeconds"), 0.1).ok);
    ASSERT_TRUE(second.call(QStringLiteral("MoveToAZ"), {200}).ok);
    EXPECT_EQ(second.waitForHalted(10, nullptr, 10), DriverLink::HaltedWait::Halted);
    EXPECT_EQ(second.get(QStringLiteral("FakeLog")).value,
              QVariant(QStringLiteral("GotoAZ 200|StopMoving")));
}

TEST_F(DriverLinkTest, ACrashedDriverIsReportedAndTheNextCallFailsCleanly)
{
    start({QStringLiteral("crash:Park")});
    QString gone;
    QObject::connect(&link, &DriverLink::driverGone, [&](const QString &why) { gone = why; });
    const DriverResult r = link.call(QStringLiteral("Park"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, kErrDriverGone);
    EXPECT_FALSE(gone.isEmpty());
    EXPECT_FALSE(link.isRunning());
    ASSERT_FALSE(events.isEmpty());
    EXPECT_TRUE(events.last().startsWith(
        at(ReportChannel::Status, "Driver program Fake_Axis_Driver ended unexpectedly")))
        << events.last().toStdString();
    const DriverResult next = link.get(QStringLiteral("Identity"));
    EXPECT_FALSE(next.ok);
    EXPECT_EQ(next.errorNumber, kErrDriverGone);
    EXPECT_TRUE(Platform::waitUntil([&] { return processGone(pid); }, 5000) ==
                Platform::WaitResult::Done);
    // The link starts a new driver, whether or not the dead one was shut down first.
    start();
    EXPECT_TRUE(link.get(QStringLiteral("Identity")).ok);
}

TEST_F(DriverLinkTest, ARestartInsideAWaitingCallLeavesThatCallItsOwnEnd)
{
    // The driver ends while a call waits; a handler that runs inside that wait starts a
    // new driver on the same link. The waiting call ends as the old driver's call (it is
    // gone), never as an abandoned call, and the new driver answers.
    start({QStringLiteral("crash:Park")});
    QString restartError;
    bool restarted = false;
    QObject::connect(&link, &DriverLink::driverGone,
                     [&] { restarted = link.start(kFake, {}, &restartError); });
    const DriverResult r = link.call(QStringLiteral("Park"));
    ASSERT_TRUE(restarted) << restartError.toStdString();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, kErrDriverGone) << r.errorText.toStdString();
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("has ended"))) << r.errorText.toStdString();
    EXPECT_TRUE(link.isRunning());
    EXPECT_TRUE(link.get(QStringLiteral("Identity")).ok);
    EXPECT_EQ(link.protocolErrorCount(), 0);
}

TEST_F(DriverLinkTest, ASilentDriverHitsTheDeadlineAndTheLinkGoesOn)
{
    start({QStringLiteral("silent:Park")});
    const DriverResult r = link.call(QStringLiteral("Park"), {}, 200);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, kErrNoReply);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last(),
              at(ReportChannel::Status, "Driver not answering: Park got no reply within 0.2 s."));
    // The driver still serves other calls (its Park waits on).
    const DriverResult next = link.get(QStringLiteral("Identity"));
    EXPECT_TRUE(next.ok);
    EXPECT_TRUE(link.isRunning());
}

// A driver that hangs (stopped by SIGSTOP) misses the deadline of a stop. The host has told
// the operator the stop was not confirmed and gone on; when the driver runs again, that
// stop must not reach the device late, behind the move word the host sent since.
TEST_F(DriverLinkTest, ACallThatMissedItsDeadlineNeverRunsLate)
{
    start({QStringLiteral("movetime:never")});
    ASSERT_TRUE(link.let(QStringLiteral("AZ"), 120.0).ok);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    const DriverResult stop = link.call(QStringLiteral("StopMoving"), {}, 300);
    EXPECT_EQ(stop.errorNumber, kErrNoReply);
    const DriverResult read = link.get(QStringLiteral("AZ"), 300);
    EXPECT_EQ(read.errorNumber, kErrNoReply);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGCONT), 0);
    ASSERT_TRUE(link.let(QStringLiteral("AZ"), 50.0).ok);
    EXPECT_EQ(link.get(QStringLiteral("FakeLog")).value,
              QVariant(QStringLiteral("GotoAZ 120|GotoAZ 50")));
    EXPECT_EQ(link.get(QStringLiteral("Halted")).value, QVariant(false));
    EXPECT_EQ(link.protocolErrorCount(), 0);
}

// A driver that hangs: once one call went unanswered, the next ones fail at once and are
// never sent, so none runs when the driver comes back and none holds its caller for its
// whole deadline. The hang is told once; the driver's first answer is told too.
TEST_F(DriverLinkTest, WhileTheDriverDoesNotAnswerCallsFailAtOnceAndNoneRunsLater)
{
    start();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    EXPECT_EQ(link.get(QStringLiteral("Halted"), 300).errorNumber, kErrNoReply);
    EXPECT_TRUE(link.notAnswering());
    Platform::waitFor(1200); // past the moment a driver is given to answer the probe
    QElapsedTimer clock;
    clock.start();
    const DriverResult move = link.let(QStringLiteral("AZ"), 50.0, 20000);
    const qint64 tookMs = clock.elapsed();
    EXPECT_EQ(move.errorNumber, kErrNoReply);
    EXPECT_LT(tookMs, 500);
    EXPECT_EQ(link.call(QStringLiteral("StopMoving"), {}, 5000).errorNumber, kErrNoReply);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGCONT), 0);
    const QString again = at(ReportChannel::Status, "Driver answering again.");
    ASSERT_EQ(Platform::waitUntil([&] { return events.contains(again); }, 5000),
              Platform::WaitResult::Done)
        << events.join(u'|').toStdString();
    EXPECT_FALSE(link.notAnswering());
    EXPECT_EQ(link.get(QStringLiteral("FakeLog")).value, QVariant(QString()));
    ASSERT_TRUE(link.let(QStringLiteral("AZ"), 60.0).ok);
    EXPECT_EQ(link.get(QStringLiteral("FakeLog")).value, QVariant(QStringLiteral("GotoAZ 60")));
    EXPECT_EQ(events, (QStringList{at(ReportChannel::Status,
                                      "Driver not answering: Halted got no reply within 0.3 s."),
                                   again}));
    EXPECT_EQ(link.protocolErrorCount(), 0);
}

// A move waits for its answer longer than other calls. When another call goes unanswered
// meanwhile and the driver does not answer the probe either, the move is given up then, not
// at its own deadline, and it never runs when the driver comes back.
TEST_F(DriverLinkTest, ACallStillWaitingOnADriverThatDoesNotAnswerIsGivenUpWithIt)
{
    start();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    DriverResult read;
    QTimer::singleShot(50, &link, [&] { read = link.get(QStringLiteral("AZ"), 300); });
    QElapsedTimer clock;
    clock.start();
    const DriverResult move = link.let(QStringLiteral("AZ"), 50.0, 60000);
    const qint64 tookMs = clock.elapsed();
    EXPECT_EQ(read.errorNumber, kErrNoReply);
    EXPECT_EQ(move.errorNumber, kErrNoReply);
    EXPECT_LT(tookMs, 5000);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGCONT), 0);
    ASSERT_EQ(Platform::waitUntil([&] { return !link.notAnswering(); }, 5000),
              Platform::WaitResult::Done);
    EXPECT_EQ(link.get(QStringLiteral("FakeLog")).value, QVariant(QString()));
    EXPECT_EQ(link.protocolErrorCount(), 0);
}

// A driver that does not answer is ended without the waits a driver that answers is given
// to stop its device and exit.
TEST_F(DriverLinkTest, ADriverThatDoesNotAnswerIsEndedAtOnce)
{
    start();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    EXPECT_EQ(link.get(QStringLiteral("Halted"), 200).errorNumber, kErrNoReply);
    QElapsedTimer clock;
    clock.start();
    link.shutDown();
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(processGone(pid));
}

TEST_F(DriverLinkTest, ShutDownLeavesNoProcessBehind)
{
    start({QStringLiteral("movetime:never")});
    ASSERT_TRUE(link.let(QStringLiteral("AZ"), 5.0).ok);
    link.shutDown();
    EXPECT_FALSE(link.isRunning());
    EXPECT_TRUE(processGone(pid));
    EXPECT_TRUE(events.isEmpty()); // the expected end is not reported
    const DriverResult after = link.get(QStringLiteral("Identity"));
    EXPECT_EQ(after.errorNumber, kErrDriverGone);
    // The link can start a driver again.
    start();
    EXPECT_TRUE(link.get(QStringLiteral("Halted")).ok);
}

TEST_F(DriverLinkTest, ADriverThatWillNotEndIsKilledAndReaped)
{
    start({QStringLiteral("stubborn")});
    link.shutDown(300);
    EXPECT_TRUE(processGone(pid));
}

TEST(DriverLinkEnd, DestroyingTheLinkEndsTheDriver)
{
    qint64 pid = 0;
    {
        DriverLink link;
        ASSERT_TRUE(link.start(kFake));
        pid = link.processId();
        ASSERT_TRUE(link.get(QStringLiteral("Identity")).ok);
    }
    EXPECT_TRUE(processGone(pid));
    {
        DriverLink link;
        ASSERT_TRUE(link.start(kFake, {QStringLiteral("stubborn")}));
        pid = link.processId();
        ASSERT_TRUE(link.get(QStringLiteral("Identity")).ok);
    }
    EXPECT_TRUE(processGone(pid));
}

TEST(DriverLinkEnd, ADriverWhoseHostHasGoneStopsItsDeviceAndExits)
{
    // A host that dies closes the driver's input; the driver then ends by itself.
    QProcess driver;
    driver.start(DriverLink::driverProgramPath(kFake), {});
    ASSERT_TRUE(driver.waitForStarted(10000));
    driver.write("G 1 Identity\n");
    ASSERT_TRUE(driver.waitForReadyRead(10000));
    EXPECT_EQ(driver.readLine(), QByteArray("R 1 sFAKE\\s01.00.000\n"));
    driver.closeWriteChannel();
    ASSERT_TRUE(driver.waitForFinished(10000));
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(driver.exitCode(), 0);
    // So does one told by a signal (the host asks the kernel for SIGTERM when it dies).
    driver.start(DriverLink::driverProgramPath(kFake), {});
    ASSERT_TRUE(driver.waitForStarted(10000));
    driver.write("G 1 Halted\n"); // answered: the driver is up and listening
    ASSERT_TRUE(driver.waitForReadyRead(10000));
    EXPECT_EQ(driver.readLine(), QByteArray("R 1 t\n"));
    driver.terminate();
    ASSERT_TRUE(driver.waitForFinished(10000));
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(driver.exitCode(), 0);
}

TEST(DriverLinkEnd, RequestsThatArriveTogetherAreServedWhileTheFirstWaits)
{
    // Two requests in one write: the first never answers, the second is answered anyway.
    QProcess driver;
    driver.start(DriverLink::driverProgramPath(kFake), {QStringLiteral("silent:Park")});
    ASSERT_TRUE(driver.waitForStarted(10000));
    driver.write("C 1 Park\nG 2 Identity\n");
    ASSERT_TRUE(driver.waitForReadyRead(10000));
    EXPECT_EQ(driver.readLine(), QByteArray("R 2 sFAKE\\s01.00.000\n"));
    driver.closeWriteChannel();
    ASSERT_TRUE(driver.waitForFinished(10000));
}

TEST_F(DriverLinkTest, MalformedLinesFromTheDriverChangeNothing)
{
    start({QStringLiteral("raw:Park:R 999 t"),                  // a reply nobody waits for
           QStringLiteral("raw:Park:P i1 sa\tb"),               // an unescaped TAB
           QStringLiteral("raw:Park:\x01\x02 garbage"),         // no message at all
           QStringLiteral("raw:Park:P i1"),                     // a report without text
           QStringLiteral("raw:Park:C 5 Park"),                 // a request from the driver
           QStringLiteral("longline:Park:70000"),               // over the cap
           QStringLiteral("raw:Park:P i999 sto\\sno\\swindow"), // a handle never given: dropped
           QStringLiteral("report:Park:STATUS:still fine")});
    giveHandles();
    const DriverResult r = link.call(QStringLiteral("Park"));
    ASSERT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(link.protocolErrorCount(), 6);
    EXPECT_EQ(link.droppedReportCount(), 1);
    // Only the first problem reached the status receiver (no flood); the good report after
    // the garbage came through, and no receiver took a broken line.
    EXPECT_EQ(events.filter(QStringLiteral("Driver link:")).size(), 1);
    EXPECT_TRUE(events.contains(at(ReportChannel::Status, "still fine")));
    EXPECT_EQ(link.receiver(ReportChannel::AZ)->text(), QStringLiteral(" 0"));
    EXPECT_TRUE(link.get(QStringLiteral("Identity")).ok);
}

// The numeric words a driver writes, at the integer limits and beyond what any field of
// the host takes: a report handle names a receiver only when the host gave it out (a
// handle of -2147483648 or 2147483647 is dropped like any other stranger), an error number
// comes through as sent, and a value crosses as the finite number it is, for the host to
// hold to its field. What cannot be a token (NaN, an infinity, 2^31) is no message at all.
TEST_F(DriverLinkTest, NumericWordsAtTheLimits)
{
    static_assert(!DriverLink::channelOfHandle(std::numeric_limits<qint32>::min()));
    static_assert(!DriverLink::channelOfHandle(std::numeric_limits<qint32>::max()));
    for (const qint32 handle :
         {std::numeric_limits<qint32>::min(), -1, 0, 8, std::numeric_limits<qint32>::max()})
        EXPECT_FALSE(DriverLink::channelOfHandle(handle)) << handle;
    for (int c = 0; c < Platform::kReportChannelCount; ++c) {
        const auto channel = static_cast<ReportChannel>(c);
        EXPECT_EQ(DriverLink::channelOfHandle(DriverLink::reportHandle(channel)), channel);
    }

    start({QStringLiteral("raw:Park:P i-2147483648 sfrom\\sthe\\sbottom"),
           QStringLiteral("raw:Park:P i2147483647 sfrom\\sthe\\stop"),
           QStringLiteral("raw:Park:P i-1 sminus\\sone"),
           QStringLiteral("raw:Park:P i8 sone\\stoo\\sfar"), QStringLiteral("raw:Park:P inan sx"),
           QStringLiteral("raw:Park:P i2147483648 sx"),
           QStringLiteral("report:Park:STATUS:still here"), QStringLiteral("reply:AZ:d1e300"),
           QStringLiteral("reply:EL:d-1e300"), QStringLiteral("reply:ParkAz:i-2147483648"),
           QStringLiteral("error:Halted:-2147483648:the bottom"),
           QStringLiteral("raw:UnPark:R 1 dnan"), QStringLiteral("raw:UnPark:R 1 dinf"),
           QStringLiteral("raw:UnPark:E 1 i2147483648 sx")});
    giveHandles();
    ASSERT_TRUE(link.call(QStringLiteral("Park")).ok);
    EXPECT_EQ(link.droppedReportCount(), 4);
    EXPECT_EQ(link.protocolErrorCount(), 2);
    EXPECT_TRUE(events.contains(at(ReportChannel::Status, "still here")));
    EXPECT_EQ(link.get(QStringLiteral("AZ")).value, QVariant(1e300));
    EXPECT_EQ(link.get(QStringLiteral("EL")).value, QVariant(-1e300));
    EXPECT_EQ(link.get(QStringLiteral("ParkAz")).value,
              QVariant(std::numeric_limits<qint32>::min()));
    const DriverResult halted = link.get(QStringLiteral("Halted"));
    EXPECT_FALSE(halted.ok);
    EXPECT_EQ(halted.errorNumber, std::numeric_limits<qint32>::min());
    // Replies nobody waits for, and no reply at all: the call itself is still answered.
    EXPECT_TRUE(link.call(QStringLiteral("UnPark")).ok);
    EXPECT_EQ(link.protocolErrorCount(), 5);
}

TEST_F(DriverLinkTest, ValuesCrossWithAPointWhateverTheLocales)
{
    // The driver runs in a German locale, the host has a German default.
    const QByteArray savedLanguage = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    start();
    if (savedLanguage.isEmpty())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", savedLanguage);
    giveHandles();
    ASSERT_TRUE(link.let(QStringLiteral("ParkAz"), 234.5).ok);
    EXPECT_EQ(link.get(QStringLiteral("ParkAz")).value, QVariant(234.5));
    ASSERT_TRUE(link.let(QStringLiteral("ELmin"), QStringLiteral("2.5")).ok);
    EXPECT_EQ(link.get(QStringLiteral("ELmin")).value, QVariant(2.5));
    ASSERT_TRUE(link.call(QStringLiteral("AcceptMsg"), {QStringLiteral("EL -0.25")}).ok);
    EXPECT_EQ(link.receiver(ReportChannel::EL)->text(), QStringLiteral("-.25"));
    QLocale::setDefault(saved);
}

TEST(DriverLinkStart, OnlyABareNameInsideTelescopeDriversStarts)
{
    DriverLink link;
    const char *refused[] = {"",
                             ".",
                             "..",
                             "../bin/Fake_Axis_Driver",
                             "/bin/sh",
                             "sub/Fake_Axis_Driver",
                             "..\\Fake_Axis_Driver",
                             "Fake\nDriver"};
    for (const char *name : refused) {
        QString error;
        EXPECT_FALSE(link.start(QString::fromUtf8(name), {}, &error)) << name;
        EXPECT_TRUE(error.contains(
            QLatin1String("is not the name of a program in the TelescopeDrivers folder")))
            << name << ": " << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(link.start(QStringLiteral("No_Such_Driver"), {}, &error));
    EXPECT_EQ(error, QStringLiteral("The driver program %1 does not exist.")
                         .arg(DriverLink::driverFolder() + QStringLiteral("/No_Such_Driver")));
    EXPECT_FALSE(link.isRunning());
    EXPECT_EQ(link.get(QStringLiteral("Identity")).errorNumber, kErrDriverGone);
    // A name written for another platform, with its ".exe", names the same program.
    ASSERT_TRUE(link.start(QStringLiteral("Fake_Axis_Driver.EXE"), {}, &error))
        << error.toStdString();
    EXPECT_TRUE(link.get(QStringLiteral("Identity")).ok);
    EXPECT_FALSE(link.start(kFake, {}, &error));
    EXPECT_EQ(error, QStringLiteral("A driver program is already running on this link."));
}

TEST(DriverLinkStart, AFileThatIsNoProgramDoesNotStart)
{
    // Programs are looked up beside the running programs; point that at a folder of our own.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray savedBin = qgetenv("HORIZEL_BIN_DIR");
    qputenv("HORIZEL_BIN_DIR", bin.path().toUtf8());
    ASSERT_TRUE(QDir(bin.path()).mkpath(QStringLiteral("TelescopeDrivers")));
    QFile plain(bin.path() + QStringLiteral("/TelescopeDrivers/Plain_Driver"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a program");
    plain.close();
    DriverLink link;
    QString error;
    EXPECT_FALSE(link.start(QStringLiteral("Plain_Driver"), {}, &error));
    EXPECT_EQ(
        error,
        QStringLiteral("The driver program %1 is not an executable file.").arg(plain.fileName()));
    qputenv("HORIZEL_BIN_DIR", savedBin);
}

TEST(DriverLinkEnd, ADriverThatEndsRightAfterAReportFailsTheCallAndTheReportCounts)
{
    // A driver that reports and ends at once, as it takes its first request: the call is
    // usually still waiting for its first moment then, without the event loop.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray savedBin = qgetenv("HORIZEL_BIN_DIR");
    qputenv("HORIZEL_BIN_DIR", bin.path().toUtf8());
    ASSERT_TRUE(QDir(bin.path()).mkpath(QStringLiteral("TelescopeDrivers")));
    QFile script(bin.path() + QStringLiteral("/TelescopeDrivers/Short_Driver"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nread request\nprintf 'P i1 s42\\n'\nexit 3\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    for (int round = 0; round < 3; ++round) {
        DriverLink link;
        QString error;
        ASSERT_TRUE(link.start(QStringLiteral("Short_Driver"), {}, &error)) << error.toStdString();
        QStringList reports;
        int gone = 0;
        QObject::connect(&link, &DriverLink::reported, [&](ReportChannel c, const QString &text) {
            reports << QStringLiteral("%1:%2").arg(static_cast<int>(c)).arg(text);
        });
        QObject::connect(&link, &DriverLink::driverGone, [&] { ++gone; });
        const DriverResult r = link.get(QStringLiteral("Identity"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorNumber, kErrDriverGone);
        EXPECT_EQ(gone, 1);
        EXPECT_FALSE(link.isRunning());
        ASSERT_EQ(reports.size(), 2) << reports.join(u'|').toStdString();
        EXPECT_EQ(reports.at(0), QStringLiteral("%1:42").arg(static_cast<int>(ReportChannel::AZ)));
        EXPECT_TRUE(reports.at(1).contains(QLatin1String("ended unexpectedly (exit code 3)")))
            << reports.at(1).toStdString();
        EXPECT_EQ(link.get(QStringLiteral("Identity")).errorNumber, kErrDriverGone);
    }
    qputenv("HORIZEL_BIN_DIR", savedBin);
}

TEST_F(DriverLinkTest, APositionReportedWhileThePreviousIsPassedOnIsNotLost)
{
    // As the control point passes positions on: the pass yields (here: it reads the driver,
    // whose answer reports a newer position nested inside the pass).
    start();
    giveHandles();
    QStringList passed;
    bool first = true;
    Platform::ReportPasser passer([&](const QString &text) {
        passed.append(text);
        if (first) {
            first = false;
            ASSERT_TRUE(link.call(QStringLiteral("AcceptMsg"), {QStringLiteral("AZ 2")}).ok);
        }
    });
    QObject::connect(link.receiver(ReportChannel::AZ), &Platform::ReportReceiver::reported,
                     [&](const QString &text) { passer.offer(text); });
    ASSERT_TRUE(link.call(QStringLiteral("AcceptMsg"), {QStringLiteral("AZ 1")}).ok);
    EXPECT_EQ(passed, (QStringList{QStringLiteral(" 1"), QStringLiteral(" 2")}));
    EXPECT_EQ(link.receiver(ReportChannel::AZ)->count(), 2u);
}

TEST(ReportPasser, TheNewestReportIsPassedOnAfterABusyPass)
{
    QStringList passed;
    Platform::ReportPasser *self = nullptr;
    QStringList nestedDuringPass;
    Platform::ReportPasser passer([&](const QString &text) {
        passed.append(text);
        // Reports that arrive while this one is passed on (as from inside a driver call).
        for (const QString &n : std::as_const(nestedDuringPass))
            self->offer(n);
        nestedDuringPass.clear();
    });
    self = &passer;
    nestedDuringPass = {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")};
    passer.offer(QStringLiteral("10"));
    // 11 and 12 were stale by the time the pass ended; 13, the last, went out.
    EXPECT_EQ(passed, (QStringList{QStringLiteral("10"), QStringLiteral("13")}));
    EXPECT_FALSE(passer.isBusy());
    // Repeats are passed on too.
    passer.offer(QStringLiteral("13"));
    EXPECT_EQ(passed.size(), 3);
}

TEST(ReportPasser, ClearingTheBusyFlagLetsTheNextReportThroughAtOnce)
{
    QStringList passed;
    Platform::ReportPasser *self = nullptr;
    bool nest = true;
    Platform::ReportPasser passer([&](const QString &text) {
        passed.append(text);
        if (nest) {
            nest = false;
            self->offer(QStringLiteral("kept"));
            self->clearBusy(); // a new move starts from inside the pass
            self->offer(QStringLiteral("through"));
        }
    });
    self = &passer;
    passer.offer(QStringLiteral("first"));
    EXPECT_EQ(passed, (QStringList{QStringLiteral("first"), QStringLiteral("through")}));
}
