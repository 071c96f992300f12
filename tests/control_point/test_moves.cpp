// Moves through the fake driver: the limit and flip rules, the motor sequence with its
// delays, the bounded waits for Halted, the range checks of every moving path, and the
// operator's manual moves.
#include "ControlPointTestSupport.h"

#include "astrotext/NumberPicture.h"
#include "platform/Prompter.h"
#include "text/NumberText.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimeZone>

using namespace CpTest;

namespace {

// Lists compare as their lines, so that a failure shows them.
std::string text(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// The client's lines from the first one equal to `first`, MSG lines only.
QStringList messagesFrom(const QStringList &lines, const QString &first)
{
    const qsizetype start = lines.indexOf(first);
    if (start < 0)
        return {};
    return lines.mid(start).filter(QRegularExpression(QStringLiteral("^MSG:")));
}

// `want` in its order among `lines`, others between them allowed: the position reads of the
// motion watch, which go on during a move, repeat what a scripted driver reports on them.
bool inOrder(const QStringList &lines, const QStringList &want)
{
    qsizetype at = 0;
    for (const QString &w : want) {
        at = lines.indexOf(w, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

TEST(Moves, LimitAndFlipTable)
{
    LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    ControlPoint::Core &core = scope.cp.core;
    const struct
    {
        bool flip;
        double elMin, elRange, azMin, azRange;
        double az, el;
        short want;
        double wantAz, wantEl; // the requested position afterwards
    } cases[] = {
        // Over the zenith: flipped when allowed and the flipped position fits.
        {true, 0, 90, 0, 360, 10, 100, 0, 190, 80},
        {true, 0, 80, 0, 360, 10, 100, 0, 190, 80},
        {true, 0, 80, 0, 360, 10, 95, 2, 10, 95},
        {false, 0, 90, 0, 360, 10, 100, 2, 10, 100},
        {false, 0, 80, 0, 360, 10, 95, 2, 10, 95},
        {true, 0, 90, 0, 180, 10, 100, 2, 10, 100}, // the flipped azimuth lies outside
        {true, 0, 90, 0, 360, 10, -1, 2, 10, -1},
        // An azimuth range that does not pass 360.
        {false, 0, 90, 90, 180, 45, 30, 1, 45, 30},
        {false, 0, 90, 90, 180, 270, 30, 0, 270, 30},
        {false, 0, 90, 90, 180, 271, 30, 1, 271, 30},
        // One that passes 360 (300 through 0 to 60).
        {false, 0, 90, 300, 120, 59, 30, 0, 59, 30},
        {false, 0, 90, 300, 120, 301, 30, 0, 301, 30},
        {false, 0, 90, 300, 120, 60, 30, 1, 60, 30},
        {false, 0, 90, 300, 120, 100, 30, 1, 100, 30},
        {false, 0, 90, 300, 120, 300, 30, 1, 300, 30},
        // Above 360: no azimuth limit.
        {false, 0, 90, 0, 450, 1000, 30, 0, 1000, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "az " << c.az << " el " << c.el << " azmin " << c.azMin
                                        << " azrange " << c.azRange << " elrange " << c.elRange);
        core.ALLOWAZFLIP = c.flip;
        core.ELMIN = c.elMin;
        core.ELRANGE = c.elRange;
        core.AZMIN = c.azMin;
        core.AZRANGE = c.azRange;
        core.RequestedAZ = c.az;
        core.RequestedEL = c.el;
        EXPECT_EQ(core.CanMoveAZEL(), c.want);
        EXPECT_DOUBLE_EQ(core.RequestedAZ, c.wantAz);
        EXPECT_DOUBLE_EQ(core.RequestedEL, c.wantEl);
    }
}

// The Halted contract: a halted antenna is never refused, whatever the time-out; one that
// never halts is refused once the bounded wait has run out, which is reported.
TEST(Moves, HaltedWaitIsBounded)
{
    {
        LoadedTelescope scope(QStringLiteral("AZTIMEOUT = 0\r\n"));
        scope.cp.core.RequestedAZ = 100;
        scope.cp.core.RequestedEL = 40;
        EXPECT_EQ(scope.cp.core.CanMoveAZEL(), 0);
    }
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Restless"), {QStringLiteral("reply:Halted:f")});
    LoadedTelescope scope(QStringLiteral("AZTIMEOUT = 1\r\n"), QStringLiteral("Restless"));
    ControlPoint::Core &core = scope.cp.core;
    const qsizetype logBefore = scope.fakeLog().size();
    const int from = scope.client->lines.size();
    core.RequestedAZ = 100;
    core.RequestedEL = 40;
    QElapsedTimer clock;
    clock.start();
    core.MoveAZEL();
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(core.panel().LBLS, "Task -1  move err:  Already Moving.");
    ASSERT_GE(scope.client->waitFor("MSG: Task -1  move err:  Already Moving.", 5000, from), 0);
    const QStringList lines = scope.client->since(from);
    // The time-out in force is named, and holds the status line until the next command.
    EXPECT_TRUE(lines.contains("MSG: Move timed out after 1 s"));
    EXPECT_EQ(core.statusLine(), "Move timed out after 1 s");
    EXPECT_FALSE(lines.contains("TAZ:100.00"));
    // Nothing moved; the antenna was told to stop.
    EXPECT_EQ(scope.fakeLogSince(logBefore), "StopMoving");
    EXPECT_TRUE(core.clockRunning());
}

TEST(Moves, MotorSequenceAndDelays)
{
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Delaying"), {QStringLiteral("report:AZ:STATUS:DELAY: 200"),
                                                QStringLiteral("report:EL:STATUS:EL command")});
    LoadedTelescope scope(QStringLiteral("DELAY = 300\r\n"), QStringLiteral("Delaying"));
    ControlPoint::Core &core = scope.cp.core;
    const qsizetype logBefore = scope.fakeLog().size();
    const int from = scope.client->lines.size();
    core.RequestedAZ = 100;
    core.RequestedEL = 40;
    QElapsedTimer clock;
    clock.start();
    core.MoveAZEL();
    // The driver's own 200 ms and three command delays of 300 ms at least.
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_TRUE(core.clockRunning());
    // After the delay the status line shows again what the driver said last.
    EXPECT_EQ(core.panel().txtStatus, "EL command");
    scope.client->waitFor("MSG: Driver command delay  300 ms", 5000,
                          scope.client->waitFor("MSG: EL command", 5000, from));
    // The clock's reads that follow the move repeat the driver's reports.
    QStringList lines = scope.client->since(from);
    const qsizetype lastDelay = lines.lastIndexOf("MSG: Driver command delay  300 ms");
    ASSERT_GE(lastDelay, 0);
    lines = lines.mid(0, lastDelay + 1);
    ASSERT_GE(lines.indexOf("TAZ:100.00"), 0);
    EXPECT_EQ(lines.indexOf("TEL:40.00"), lines.indexOf("TAZ:100.00") + 1);
    const QStringList said = messagesFrom(lines, "TAZ:100.00");
    EXPECT_TRUE(inOrder(said, {"MSG: DELAY: 200", "MSG: Driver issued delay  200 ms",
                               "MSG: ", "MSG: Driver command delay  300 ms",
                               "MSG: Driver command delay  300 ms", "MSG: EL command",
                               "MSG: Driver command delay  300 ms"}))
        << text(said);
    EXPECT_EQ(said.count("MSG: "), 1) << text(said);
    EXPECT_EQ(said.count("MSG: Driver command delay  300 ms"), 3) << text(said);
    EXPECT_EQ(scope.fakeLogSince(logBefore), "GotoAZ 100|GotoEL 40");
}

// A move the driver refuses is an error of its axis: shown, logged and sent to the client,
// and the driver's own words stay on the status line (no empty delay line wipes them). The
// other axis is not commanded after it.
TEST(Moves, ARefusedAxisCommandIsAnErrorThatStaysInView)
{
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Refusing"),
                   {QStringLiteral("report:AZ:STATUS:Slew refused by the mount"),
                    QStringLiteral("error:AZ:1041:Slew refused by the mount")});
    LoadedTelescope scope({}, QStringLiteral("Refusing"));
    ControlPoint::Core &core = scope.cp.core;
    core.mnuKeepLog_Click();
    const qsizetype logBefore = scope.fakeLog().size();
    const int from = scope.client->lines.size();
    core.RequestedAZ = 100;
    core.RequestedEL = 40;
    core.MoveAZEL();
    ASSERT_GE(scope.client->waitFor("MSG: AZ Move Error: Slew refused by the mount", 5000, from), 0)
        << text(scope.client->since(from));
    scope.client->settle();
    // The driver repeats its words on the reads that follow; the error is said once.
    QStringList said = messagesFrom(scope.client->since(from), "TAZ:100.00");
    EXPECT_EQ(said.count("MSG: AZ Move Error: Slew refused by the mount"), 1) << text(said);
    said.removeDuplicates();
    EXPECT_EQ(text(said), text(QStringList{"MSG: Slew refused by the mount",
                                           "MSG: AZ Move Error: Slew refused by the mount"}));
    EXPECT_EQ(core.panel().LBLS, "AZ Move Error: Slew refused by the mount");
    EXPECT_EQ(core.panel().txtStatus, "Slew refused by the mount");
    EXPECT_EQ(scope.fakeLogSince(logBefore), "");
    QFile log(core.LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("AZ Move Error: Slew refused by the mount"));
}

TEST(Moves, MotorSequenceOrder)
{
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    const struct
    {
        int sequence;
        const char *want;
    } cases[] = {{0, "GotoAZ 100|GotoEL 40"},
                 {1, "GotoAZ 101|GotoEL 41"},
                 {2, "GotoEL 42|GotoAZ 102"},
                 {5, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sequence);
        core.MOTORSEQUENCE = c.sequence;
        const qsizetype logBefore = scope.fakeLog().size();
        const int from = scope.client->lines.size();
        core.RequestedAZ = 100 + c.sequence % 3;
        core.RequestedEL = 40 + c.sequence % 3;
        core.MoveAZEL();
        EXPECT_EQ(scope.fakeLogSince(logBefore), QString::fromLatin1(c.want));
        // The targets go out whether or not an axis is commanded.
        EXPECT_GE(scope.client->waitForPrefix("TEL:", 5000, from), 0);
        EXPECT_TRUE(core.clockRunning());
    }
}

// Every path that moves one axis holds it to its range: the client's AZIMUTH: and
// ELEVATION:, and MoveEL tests the elevation asked for, not a box.
TEST(Moves, SingleAxisMovesCheckTheirRange)
{
    LoadedTelescope scope(QStringLiteral("AZMIN = 90\r\nAZRANGE = 180\r\n"));
    ControlPoint::Core &core = scope.cp.core;
    qsizetype logBefore = scope.fakeLog().size();
    int from = scope.client->lines.size();
    scope.client->send("AZIMUTH:45");
    ASSERT_GE(scope.client->waitFor("MSG: Requested AZ out of range: 45", 5000, from), 0);
    EXPECT_EQ(core.panel().LBLS, "Requested AZ out of range: 45");
    scope.client->send("ELEVATION:95");
    ASSERT_GE(scope.client->waitFor("MSG: Requested EL out of range: 95", 5000, from), 0);
    EXPECT_EQ(core.panel().LBLS, "Requested EL out of range: 95");
    // The refused words left the requested position the antenna's (0, 0), which the limits
    // refuse as well.
    EXPECT_EQ(core.panel().txtAZin, "0.00");
    EXPECT_EQ(core.panel().txtELin, "0.00");
    scope.client->send("MOVEAZ:");
    scope.client->send("MOVEEL:");
    scope.client->send("TELESCOPENAME?");
    ASSERT_GE(scope.client->waitFor("TELESCOPENAME: Dish", 5000, from), 0);
    EXPECT_GE(scope.client->waitFor("MSG: Requested AZ out of range: 0.00", 5000, from), 0);
    EXPECT_GE(scope.client->waitFor("MSG: Requested EL out of range: 0.00", 5000, from), 0);
    EXPECT_EQ(scope.fakeLogSince(logBefore), "");

    // The box may say anything: the elevation asked for is what counts.
    core.RequestedEL = 2;
    core.txtELin_Enter("50");
    core.RequestedEL = 2;
    EXPECT_FALSE(core.MoveEL());
    core.RequestedEL = 50;
    core.RequestedAZ = 200;
    logBefore = scope.fakeLog().size();
    EXPECT_TRUE(core.MoveEL());
    EXPECT_TRUE(core.MoveAZ());
    EXPECT_EQ(scope.fakeLogSince(logBefore), "GotoEL 50|GotoAZ 200");
}

TEST(ManualMoves, AzimuthOnlyAndElevationOnly)
{
    PinnedClock pinned(QDateTime(QDate(2026, 3, 10), QTime(5, 0), QTimeZone::utc()));
    LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    ControlPoint::Core &core = scope.cp.core;
    Platform::LateBound &helper = *core.astroHelper();
    helper.let("Az", 12.0);
    helper.let("Alt", 34.0);
    helper.let("RA", 5.0);
    helper.let("Dec", 6.0);
    core.txtEL_Change("45");

    qsizetype logBefore = scope.fakeLog().size();
    core.setRequestedBoxes("123.4", "45", "", "");
    core.mnuMoveAZ_Click();
    EXPECT_EQ(scope.fakeLogSince(logBefore), "StopMoving|GotoAZ 123.4");
    EXPECT_DOUBLE_EQ(core.RequestedAZ, 123.4);
    EXPECT_FALSE(core.panel().txtRAin.isEmpty());
    EXPECT_FALSE(core.panel().txtDECLin.isEmpty());
    // The sky position of the boxes, shown; the helper object's own position kept.
    EXPECT_EQ(core.panel().txtRAin, NumberPicture::format(core.ActualRA, "0.00"));
    EXPECT_DOUBLE_EQ(helper.get("Az").toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(helper.get("Alt").toDouble(), 34.0);
    EXPECT_DOUBLE_EQ(helper.get("RA").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(helper.get("Dec").toDouble(), 6.0);
    EXPECT_TRUE(core.clockRunning());

    // Elevation only: no stop first.
    logBefore = scope.fakeLog().size();
    core.setRequestedBoxes("123.4", "55", "", "");
    core.mnuMoveEL_Click();
    EXPECT_EQ(scope.fakeLogSince(logBefore), "GotoEL 55");

    // Above the top: the range message, the boxes already updated, the clock on again.
    logBefore = scope.fakeLog().size();
    core.setRequestedBoxes("123.4", "95", "", "");
    core.mnuMoveEL_Click();
    EXPECT_EQ(scope.fakeLogSince(logBefore), "");
    EXPECT_EQ(core.panel().LBLS, "Requested EL out of range: 95");
    EXPECT_FALSE(core.panel().txtRAin.isEmpty());
    EXPECT_TRUE(core.clockRunning());

    // An azimuth outside the range never reaches the driver.
    core.AZMIN = 90;
    core.AZRANGE = 180;
    logBefore = scope.fakeLog().size();
    core.setRequestedBoxes("45", "55", "", "");
    core.mnuMoveAZ_Click();
    EXPECT_EQ(scope.fakeLogSince(logBefore), "StopMoving");
    EXPECT_EQ(core.panel().LBLS, "Requested AZ out of range: 45");
}

TEST(ManualMoves, AzelAndRadec)
{
    PinnedClock pinned(QDateTime(QDate(2026, 3, 10), QTime(5, 0), QTimeZone::utc()));
    Platform::ScriptedPrompter prompts;
    {
        LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
        ControlPoint::Core &core = scope.cp.core;
        // Outside the limits: the move error, nothing moves, the clock runs again.
        qsizetype logBefore = scope.fakeLog().size();
        core.setRequestedBoxes("100", "95", "", "");
        core.mnuManualAZEL_Click();
        EXPECT_EQ(scope.fakeLogSince(logBefore), "StopMoving");
        EXPECT_EQ(core.panel().LBLS, "Task -1  move err:  Elevation out of range 95");
        EXPECT_TRUE(core.clockRunning());
        logBefore = scope.fakeLog().size();
        core.setRequestedBoxes("100", "45", "", "");
        core.mnuManualAZEL_Click();
        EXPECT_EQ(scope.fakeLogSince(logBefore), "StopMoving|GotoAZ 100|GotoEL 45");

        // RADEC without a declination: the message box alone.
        logBefore = scope.fakeLog().size();
        core.setRequestedBoxes("100", "45", "5.5", "  ");
        core.mnuManualRADEC_Click();
        EXPECT_EQ(text(prompts.messages()),
                  text(QStringList{"Please supply RA and DECL in the Requested position boxes."}));
        EXPECT_EQ(scope.fakeLogSince(logBefore), "");

        // RADEC by the axes: the position of the coordinates now, azimuth first.
        core.setRequestedBoxes("", "", "5.5", "60");
        core.mnuManualRADEC_Click();
        const QString want = "GotoAZ " + PlainNumberText(core.RequestedAZ).trimmed() + "|GotoEL " +
                             PlainNumberText(core.RequestedEL).trimmed();
        EXPECT_EQ(scope.fakeLogSince(logBefore), want);
        EXPECT_EQ(core.panel().txtRAin, "5.50");
        EXPECT_EQ(core.panel().txtDECLin, "60.00");
        EXPECT_TRUE(core.clockRunning());
    }
    // RADEC on a telescope that moves by coordinates: one MoveToRadec with the values typed.
    LoadedTelescope scope(QStringLiteral("MOVEUSINGRADEC = True\r\n"),
                          QStringLiteral("Fake_Axis_Driver"), false);
    ControlPoint::Core &core = scope.cp.core;
    const qsizetype logBefore = scope.fakeLog().size();
    core.setRequestedBoxes("", "", "5.5", "60");
    core.mnuManualRADEC_Click();
    EXPECT_EQ(scope.fakeLogSince(logBefore), "MoveToRadec 5.5 60");
}

// After a stop the immediate slot holds an empty task; its planet code must not turn the
// operator's RA/Dec into a planet's position (code 0 is Mercury).
TEST(ManualMoves, RadecAfterAStopPointsAtTheCoordinatesGiven)
{
    PinnedClock pinned(QDateTime(QDate(2026, 3, 10), QTime(5, 0), QTimeZone::utc()));
    Platform::ScriptedPrompter prompts;
    LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    ControlPoint::Core &core = scope.cp.core;
    Platform::LateBound &helper = *core.astroHelper();
    core.cmdStopTasks_Click();
    const qsizetype logBefore = scope.fakeLog().size();
    core.setRequestedBoxes("", "", "2.26", "60");
    core.mnuManualRADEC_Click();

    helper.let("PlanetNum", -1);
    helper.let("RA", 2.26);
    helper.let("Dec", 60.0);
    helper.call("RADEC2ALTAZnow");
    const QString want = "GotoAZ " + PlainNumberText(helper.get("Az").toDouble()).trimmed() +
                         "|GotoEL " + PlainNumberText(helper.get("Alt").toDouble()).trimmed();
    EXPECT_EQ(scope.fakeLogSince(logBefore).toStdString(), want.toStdString());
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// A box holding a number no position can have is refused before anything moves, with the
// reason on the status line; the clock runs again.
TEST(ManualMoves, ANumberNoPositionCanHaveIsRefused)
{
    PinnedClock pinned(QDateTime(QDate(2026, 3, 10), QTime(5, 0), QTimeZone::utc()));
    Platform::ScriptedPrompter prompts;
    LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    ControlPoint::Core &core = scope.cp.core;
    core.setRequestedBoxes("100", "45", "5", "60");
    core.mnuManualAZEL_Click();
    const struct
    {
        const char *az, *el, *ra, *dec;
        void (ControlPoint::Core::*move)();
        const char *device; // what reaches the device
        const char *why;
    } cases[] = {
        {"1e300", "45", "", "", &ControlPoint::Core::mnuMoveAZ_Click, "StopMoving",
         "Requested AZ out of range: 1e300 (allowed -360 to 720)"},
        {"100", "-1e300", "", "", &ControlPoint::Core::mnuMoveEL_Click, "",
         "Requested EL out of range: -1e300 (allowed -90 to 180)"},
        {"2147483648", "45", "", "", &ControlPoint::Core::mnuManualAZEL_Click, "StopMoving",
         "Requested AZ out of range: 2147483648 (allowed -360 to 720)"},
        {"", "", "1e400", "60", &ControlPoint::Core::mnuManualRADEC_Click, "",
         "Requested RA out of range: 1e400 (allowed 0 to 24)"},
        {"", "", "5", "-91", &ControlPoint::Core::mnuManualRADEC_Click, "",
         "Requested Dec out of range: -91 (allowed -90 to 90)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const double az = core.RequestedAZ, el = core.RequestedEL;
        const qsizetype logBefore = scope.fakeLog().size();
        core.setRequestedBoxes(c.az, c.el, c.ra, c.dec);
        (core.*c.move)();
        EXPECT_EQ(scope.fakeLogSince(logBefore).toStdString(), c.device);
        EXPECT_EQ(core.panel().LBLS.toStdString(), c.why);
        EXPECT_DOUBLE_EQ(core.RequestedAZ, az);
        EXPECT_DOUBLE_EQ(core.RequestedEL, el);
        EXPECT_TRUE(core.clockRunning());
    }
    EXPECT_TRUE(prompts.messages().isEmpty());
}
