// The reports that reach the window beyond the run state: the requested position into
// the move boxes and the running task's row, the reported position's readouts, the end
// of a running task, and a remote telescope's clock.
#include "ClientTestSupport.h"

#include "telescope/TaskLink.h"

#include <gtest/gtest.h>

using namespace Horizel;
using namespace ClientSupport;

namespace {

class ReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TaskReportParser &p = link.parser();
        p.requestedPosition = [this](bool elevation, const QString &text) {
            (elevation ? boxALT : boxAZ) = text;
        };
        p.antennaReadout = [this](bool elevation, const QString &text) {
            (elevation ? antALT : antAZ) = text;
        };
        p.tasksEnded = [this] { ++ended; };
        p.remoteClock = [this](double at) { clocks.append(at); };
        for (int i = 1; i <= 3; ++i) {
            Telescope::clsRotatorTask t;
            t.TaskType = QStringLiteral("AZEL");
            t.StartType = QStringLiteral("IMMEDIATE");
            t.StopType = QStringLiteral("IMMEDIATE");
            t.AZ = 10.0 * i;
            t.EL = 20;
            host.list.AddTaskToList(t, i);
        }
        host.list.ReListTasks();
    }
    void parse(const QString &line) { link.parser().ROT_ParseLine(line); }
    QString cell(int row, const char *caption) const
    {
        const qsizetype column = TaskList::columnCaptions().indexOf(QString::fromLatin1(caption));
        return host.list.rows().at(row).at(column);
    }

    Platform::ScriptedPrompter prompts;
    FakeClientHost host;
    ControlPointClient client{host};
    TelescopePanelState panel;
    TaskLink link{host, client, panel};
    QString boxALT, boxAZ, antALT, antAZ;
    int ended = 0;
    QList<double> clocks;
};

} // namespace

TEST_F(ReportsTest, RequestedPositionFillsTheBoxesAndTheRunningTasksRow)
{
    const QString az2 = cell(1, "AZ");
    // No task runs: only the boxes take the text, as it came.
    parse(QStringLiteral("CURRENTTASKNUM: -1"));
    parse(QStringLiteral("TEL: 33.5"));
    parse(QStringLiteral("TAZ:123.25"));
    EXPECT_EQ(boxALT, QStringLiteral(" 33.5"));
    EXPECT_EQ(boxAZ, QStringLiteral("123.25"));
    EXPECT_EQ(cell(1, "AZ"), az2);
    EXPECT_EQ(client.state().RequestedEL, 33.5);
    EXPECT_EQ(client.state().RequestedAZ, 123.25);
    // No text: the control point names no position for the axis.
    parse(QStringLiteral("TEL:"));
    EXPECT_EQ(boxALT, QString());
    EXPECT_EQ(client.state().RequestedEL, ClientState::kNotReported);
    EXPECT_EQ(client.state().RequestedAZ, 123.25);

    // Task 2 runs: its row's cells follow, written as the list writes its cells (the boxes
    // keep the control point's text); the others stay.
    parse(QStringLiteral("CURRENTTASKNUM: 2"));
    parse(QStringLiteral("TEL: 41"));
    parse(QStringLiteral("TAZ: 99.5"));
    EXPECT_EQ(boxALT, QStringLiteral(" 41"));
    EXPECT_EQ(cell(1, "EL"), QStringLiteral("041.00"));
    EXPECT_EQ(cell(1, "AZ"), QStringLiteral("099.50"));
    EXPECT_NE(cell(0, "AZ"), QStringLiteral("099.50"));
    EXPECT_NE(cell(2, "EL"), QStringLiteral("041.00"));

    // A task number beyond the rows touches no row.
    parse(QStringLiteral("CURRENTTASKNUM: 7"));
    parse(QStringLiteral("TAZ: 5"));
    EXPECT_EQ(boxAZ, QStringLiteral(" 5"));
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(cell(row, "AZ"), QStringLiteral("005.00"));
}

TEST_F(ReportsTest, ReportedPositionShowsWithTwoDecimals)
{
    const struct
    {
        const char *line;
        const char *alt;
        const char *az;
    } cases[] = {
        {"ELEVATION: 5", "5.00", ""},
        {"AZIMUTH: 7", "5.00", "7.00"},
        {"AZEL:123.4|45.6", "45.60", "123.40"},
        {"AZEL:200", "45.60", "123.40"},
        {"AZIMUTH: 359.996", "45.60", "360.00"},
    };
    for (const auto &c : cases) {
        parse(QString::fromLatin1(c.line));
        EXPECT_EQ(antALT, QString::fromLatin1(c.alt)) << c.line;
        EXPECT_EQ(antAZ, QString::fromLatin1(c.az)) << c.line;
    }
}

// A control point without a driver (ended, unloaded, a failed load), or whose driver no
// longer answers reads, knows no position: what was reported before is taken off the
// readouts and the state; a driver's identity or another message leaves them as they are.
TEST_F(ReportsTest, NoDriverOrNoAnswerMeansNoReportedPosition)
{
    for (const char *line :
         {"DRIVERID:", "MSG:Telescope Driver is not responding to read request."}) {
        SCOPED_TRACE(line);
        parse(QStringLiteral("AZEL:123.4|45.6"));
        parse(QStringLiteral("DRIVERID:PST 01.00.000"));
        parse(QStringLiteral("MSG: MOVING: FALSE"));
        EXPECT_EQ(antAZ, QStringLiteral("123.40"));
        EXPECT_EQ(antALT, QStringLiteral("45.60"));
        parse(QString::fromLatin1(line));
        EXPECT_EQ(antAZ, QString());
        EXPECT_EQ(antALT, QString());
        EXPECT_EQ(client.state().ReportedAZ, ClientState::kNotReported);
        EXPECT_EQ(client.state().ReportedEL, ClientState::kNotReported);
    }
}

// What the control point says when an axis has no position: its driver's word, its own
// refusal of what the driver read, a driver that no longer answers reads. Only the axes
// named are emptied; other messages leave the readouts alone.
TEST_F(ReportsTest, AnAxisTheControlPointSaysIsUnknownIsBlank)
{
    const struct
    {
        const char *line;
        bool az, el;
    } cases[] = {
        {"MSG: AZ unknown: the device answered \"nan\" (not a number).", true, false},
        {"MSG: EL unknown: the device answered \"1e999\" (outside -90 to 90).", false, true},
        {"MSG: AZ reported by the driver not a number: ERROR", true, false},
        {"MSG: EL reported by the driver out of range: 400 (allowed -90 to 90)", false, true},
        {"MSG:Telescope Driver is not responding to read request.", true, true},
        {"MSG:Move Error: Azimuth position not known", true, false},
        {"MSG: Antenna position unknown.", true, true},
        {"MSG: AZ position unknown: no reading for 2 s.", true, false},
        {"MSG: EL position unknown: no reading for 2 s.", false, true},
        {"MSG: MOVING: FALSE", false, false},
        {"MSG:Move Error: Azimuth halted at 115.00, target 200.00", false, false},
        {"MSG:Tasks Stopped at Control Point.", false, false},
        {"MSG:Unknown command.", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        parse(QStringLiteral("AZEL:150|45.5"));
        parse(QString::fromLatin1(c.line));
        EXPECT_EQ(antAZ, c.az ? QString() : QStringLiteral("150.00"));
        EXPECT_EQ(antALT, c.el ? QString() : QStringLiteral("45.50"));
        EXPECT_EQ(client.state().ReportedAZ == ClientState::kNotReported, c.az);
        EXPECT_EQ(client.state().ReportedEL == ClientState::kNotReported, c.el);
    }
    // A position reported again shows again.
    parse(QStringLiteral("MSG: AZ unknown: the device answered \"nan\" (not a number)."));
    parse(QStringLiteral("AZIMUTH: 151"));
    EXPECT_EQ(antAZ, QStringLiteral("151.00"));
}

// Another telescope at the control point (another name, another driver): the position
// shown and the one asked for were the other telescope's. The same name and driver again,
// as every status burst repeats them, leave them.
TEST_F(ReportsTest, AnotherTelescopeAtTheControlPointBlanksThePosition)
{
    const struct
    {
        const char *line;
        bool blank;
    } steps[] = {
        {"TELESCOPENAME: Dish", false},       {"DRIVERID:PST 01.00.000", false},
        {"TELESCOPENAME: Dish", false},       {"DRIVERID:PST 01.00.000", false},
        {"TELESCOPENAME: Other", true},       {"DRIVERID:Serial 02.00.000", true},
        {"DRIVERID:Serial 02.00.000", false}, {"TELESCOPENAME: other", false},
    };
    host.settings.TelescopeName = QStringLiteral("Dish");
    // The name question is answered No (queued in place: copying the answer trips a false
    // uninitialised-use warning of g++).
    prompts.script.emplace_back(std::in_place_index<0>, Platform::MsgResult::No);
    for (const auto &s : steps) {
        SCOPED_TRACE(s.line);
        parse(QStringLiteral("AZEL:150|45.5"));
        parse(QStringLiteral("TAZ:150.00"));
        parse(QStringLiteral("TEL:45.50"));
        parse(QString::fromLatin1(s.line));
        EXPECT_EQ(antAZ.isEmpty(), s.blank);
        EXPECT_EQ(antALT.isEmpty(), s.blank);
        // Where the antenna was asked to point goes with its telescope.
        EXPECT_EQ(boxAZ.isEmpty(), s.blank);
        EXPECT_EQ(boxALT.isEmpty(), s.blank);
        EXPECT_EQ(client.state().RequestedEL == ClientState::kNotReported, s.blank);
    }
}

// What the control point says when the antenna may not be doing what it was told (a stop
// it could not confirm, motion without a command, a track lost) stays on
// the state line whatever it says behind it, until the client's next command; the status
// list takes every message. A newer alarm replaces an older one.
TEST_F(ReportsTest, AnAlarmStaysOnTheStateLineUntilTheNextCommand)
{
    const RunItems &items = link.runItems();
    const char *const alarms[] = {
        " Stop Error: The driver did not answer within 5 s. The stop was not confirmed: the "
        "antenna may still be moving.",
        " Motion without a command: AZ moved from 100.00 to 104.00; the antenna is told to stop.",
        " Tracking Error: AZ at 10.00 lags the object at 52.00 by more than its allowed error. "
        "TRACKING TASK STOPPED!!!",
        " Stop confirmed late by the driver.",
        "Tasks Stopped at Control Point. Stop Error: the antenna may still be moving.",
    };
    for (const char *alarm : alarms) {
        SCOPED_TRACE(alarm);
        const QString text = QString::fromLatin1(alarm);
        parse(QStringLiteral("MSG:") + text);
        for (const char *behind :
             {"MSG:Tasks Stopped at Control Point.", "MSG: MOVING: FALSE",
              "MSG:Telescope Driver is not responding to read request.", "MSG: DELAY: 500",
              "MSG: Driver not answering: StopMoving got no reply within 5 s."}) {
            parse(QString::fromLatin1(behind));
            EXPECT_EQ(items.LBLRotStat, text) << behind;
            EXPECT_EQ(items.LBLRotStatTip, text) << behind;
            EXPECT_EQ(host.status.last(), QString::fromLatin1(behind).mid(4)) << behind;
        }
        // The operator's next command: what comes after it shows.
        ++client.state().LinesSent;
        parse(QStringLiteral("MSG:Tasks Stopped at Control Point."));
        EXPECT_EQ(items.LBLRotStat, QStringLiteral("Tasks Stopped at Control Point."));
    }
    // A newer alarm replaces the one shown.
    parse(QStringLiteral("MSG:") + QString::fromLatin1(alarms[0]));
    parse(QStringLiteral("MSG:") + QString::fromLatin1(alarms[3]));
    EXPECT_EQ(items.LBLRotStat, QString::fromLatin1(alarms[3]));
}

TEST_F(ReportsTest, TheEndOfARunningTaskIsAnnouncedOnce)
{
    parse(QStringLiteral("RUNNINGTASKS:-1"));
    EXPECT_EQ(ended, 0);
    parse(QStringLiteral("RUNNINGTASKS:0"));
    EXPECT_EQ(ended, 1);
    // Already idle: a further 0 rebuilds the list but ends nothing.
    parse(QStringLiteral("RUNNINGTASKS:0"));
    EXPECT_EQ(ended, 1);
    parse(QStringLiteral("RUNNINGTASKS:1"));
    // No state (beyond an int, or beyond every double) ends nothing.
    parse(QStringLiteral("RUNNINGTASKS:1e5000"));
    parse(QStringLiteral("RUNNINGTASKS:1e300"));
    EXPECT_EQ(ended, 1);
    parse(QStringLiteral("RUNNINGTASKS:1"));
    parse(QStringLiteral("RUNNINGTASKS:-2"));
    EXPECT_EQ(ended, 2);
}

TEST_F(ReportsTest, RemoteClockReachesTheViewsOnlyWithASite)
{
    host.settings.TelescopeIsRemote = true;
    ASSERT_EQ(host.settings.TelescopeLatitude, -999.0) << "not known yet";
    parse(QStringLiteral("TIME: 46000.5"));
    EXPECT_TRUE(clocks.isEmpty()) << "no site reported yet";
    parse(QStringLiteral("LATITUDE: 0"));
    parse(QStringLiteral("LONGITUDE: 0"));
    parse(QStringLiteral("TIME: 46000.5"));
    EXPECT_TRUE(clocks.isEmpty()) << "a site of 0 and 0 counts as none";
    parse(QStringLiteral("LONGITUDE: 355.25"));
    parse(QStringLiteral("TIME: 46000.75"));
    ASSERT_EQ(clocks.size(), 1);
    EXPECT_EQ(clocks[0], 46000.75);
    // The control point sends its clock as date text.
    parse(QStringLiteral("TIME: 2025-12-09 18:00:00"));
    ASSERT_EQ(clocks.size(), 2);
    EXPECT_NEAR(clocks[1], 46000.75, 1e-9);
    parse(QStringLiteral("TIME: never"));
    EXPECT_EQ(clocks.size(), 2);
    host.settings.TelescopeIsRemote = false;
    parse(QStringLiteral("TIME: 46001"));
    EXPECT_EQ(clocks.size(), 2);
}

TEST_F(ReportsTest, NumbersOutOfTheirRangeChangeNothingAndAreSaidOnce)
{
    host.settings.TelescopeIsRemote = true;
    parse(QStringLiteral("LATITUDE: 52.5"));
    parse(QStringLiteral("LONGITUDE: 355.25"));
    parse(QStringLiteral("RA: 5.5"));
    parse(QStringLiteral("DEC: -20"));
    parse(QStringLiteral("AZEL:123.4|45.6"));
    parse(QStringLiteral("EWBW: 12"));
    parse(QStringLiteral("NSBW: 14"));
    const ClientState before = client.state();
    const QString antennaAZ = antAZ;
    ASSERT_TRUE(host.status.isEmpty()) << host.status.join('|').toStdString();

    const char *const words[] = {"LATITUDE",  "LONGITUDE", "RA",   "DEC", "AZIMUTH",
                                 "ELEVATION", "EWBW",      "NSBW", "AZEL"};
    const char *const values[] = {"1e300",    "-1e300",     "1e999",       "-1e999",
                                  "9.99e307", "2147483648", "-2147483649", "9223372036854775808",
                                  "1e5000",   "-1e4933"};
    for (const char *word : words) {
        for (const char *value : values) {
            const bool pair = std::string_view(word) == "AZEL";
            const QString line = QStringLiteral("%1: %2%3")
                                     .arg(QLatin1String(word), QLatin1String(value),
                                          pair ? QStringLiteral("|45") : QString());
            SCOPED_TRACE(line.toStdString());
            host.status.clear();
            parse(line);
            parse(line); // a peer repeating it floods nothing
            ASSERT_EQ(host.status.size(), 1);
            EXPECT_TRUE(host.status[0].startsWith(
                QStringLiteral("%1 out of range: %2 (allowed ")
                    .arg(QLatin1String(pair ? "AZIMUTH" : word), QLatin1String(value))))
                << host.status[0].toStdString();
        }
    }
    // Also the elevation of a pair, after a good azimuth: nothing of the pair is taken.
    parse(QStringLiteral("AZEL:10|1e300"));
    EXPECT_EQ(host.settings.TelescopeLatitude, 52.5);
    EXPECT_EQ(host.settings.TelescopeLongitude, 355.25);
    EXPECT_EQ(host.settings.TelescopeEWBW, 12);
    EXPECT_EQ(host.settings.TelescopeNSBW, 14);
    const ClientState after = client.state();
    EXPECT_EQ(after.TelescopeRA, before.TelescopeRA);
    EXPECT_EQ(after.TelescopeDec, before.TelescopeDec);
    EXPECT_EQ(after.ReportedAZ, before.ReportedAZ);
    EXPECT_EQ(after.ReportedEL, before.ReportedEL);
    EXPECT_EQ(antAZ, antennaAZ);

    // The edges of each range are taken.
    parse(QStringLiteral("LATITUDE: -90"));
    parse(QStringLiteral("LONGITUDE: -360"));
    parse(QStringLiteral("RA: 24"));
    EXPECT_EQ(host.settings.TelescopeLatitude, -90);
    EXPECT_EQ(host.settings.TelescopeLongitude, -360);
    EXPECT_EQ(client.state().TelescopeRA, 24);
}
