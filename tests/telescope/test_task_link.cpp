// The task side of the control-point link: the report parser's tables (run state,
// messages, keywords, task records, the clock, the telescope's name), lines split at any
// point of a stream, the exact bytes of a task record, the stop, count and list waits with
// each outcome, and the task lists reconciled at log-on against the real control point.
#include "ClientTestSupport.h"

#include "telescope/TaskLink.h"
#include "telescope/TaskRecord.h"

#include "astro/DateTimeValue.h"

#include <QSignalBlocker>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace Horizel;
using namespace ClientSupport;
using Platform::MsgResult;

namespace {

// Builds a well-formed one-hour AZEL task whose position lies inside the limits the parser
// accepts, so a test has to damage or override a field to get a refusal. The values also appear in
// the expected bytes of the record test: -1, 3266 and the two True words there come from here, so
// a change here needs the same change in that string.
Telescope::clsRotatorTask azelTask(const QString &name, double az = 180, double el = 45)
{
    Telescope::clsRotatorTask t;
    t.TaskType = QStringLiteral("AZEL");
    t.StartType = QStringLiteral("IMMEDIATE");
    t.setStartVal(QStringLiteral("00:00:00"));
    t.StopType = QStringLiteral("DURATION");
    t.StopVal = QStringLiteral("01:00:00");
    t.Pnum = -1;
    t.AZ = az;
    t.EL = el;
    // The damaged-record test replaces a TAB-enclosed "True" in the formatted record with "Maybe".
    // At least one flag set here has to stay true, or that replacement finds nothing and the
    // record stays valid.
    t.NoWait = true;
    t.TrendmillPort = 3266;
    t.TrendmillStop = true;
    t.ObjectName = name;
    return t;
}

// Holds one complete client without a running control point. Tests either hand lines straight to
// the parser or open a link to a scripted or real control point, then read the results from the
// host, the client's state, the panel and the run items.
class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "Dish" is the name the reconciling tests compare with. The tests on the real control
        // point wait for it to report this same name, which then raises no question.
        host.settings.TelescopeName = QStringLiteral("Dish");
        host.settings.TelescopeIP = QStringLiteral("127.0.0.1");
        host.settings.TelescopePW = QStringLiteral("QUORL");
    }
    // Goes straight into the parser with one line and no line ending, so no socket, splitting or
    // waiting takes part. Effects are visible as soon as the call returns.
    void parse(const QString &line) { link.parser().ROT_ParseLine(line); }
    // The values met in these tests are 1 for a running list, -1 for a single immediate task, 0
    // for nothing running, and -2, which is what a stop that got no answer leaves behind.
    qint16 runState() { return client.state().TaskRunState; }
    // Fills slots 1 to n and leaves slot 0 free for the immediate task. The azimuth is ten times
    // the slot number, so slot 3 holds 30. With n at 0 the list stays as it is, which the
    // empty-list case of the run command uses.
    void addTasks(int n)
    {
        for (int i = 1; i <= n; ++i)
            host.list.AddTaskToList(azelTask(QStringLiteral("AZEL"), 10.0 * i), i);
    }

    // Collects the messages and answers the questions from its script. A test that builds a
    // prompter of its own takes them over while that one lives, so this one then records nothing.
    Platform::ScriptedPrompter prompts;
    FakeClientHost host;
    ControlPointClient client{host};
    TelescopePanelState panel;
    // Declared last because it is built from the three members before it, and members are
    // constructed in the order of declaration. The panel is used by reference: tests assign a
    // fresh TelescopePanelState to it and the parser goes on writing to the same object.
    TaskLink link{host, client, panel};
};

} // namespace

TEST_F(LinkTest, RunStateFollowsTheTable)
{
    // One report line applied to a known run state. The state before matters as much as the line:
    // RUNNINGTASKS:1 gives the caption "&Stop Task List" from 0, but from -2, with a stop still
    // outstanding, the caption stays at "&Run Task List".
    struct Case
    {
        int before;
        const char *line;
        int after;
        const char *listCaption;
        bool runThis;
        const char *taskNumber;
    };
    const std::vector<Case> cases = {
        {0, "RUNNINGTASKS:1", 1, "&Stop Task List", true, "0"},
        {1, "RUNNINGTASKS:0", 0, "&Run Task List", true, "0"},
        {-1, "RUNNINGTASKS:0", 0, "&Run Task List", true, "0"},
        {-2, "RUNNINGTASKS:1", 1, "&Run Task List", true, "0"},
        {-2, "RUNNINGTASKS:0", 0, "&Run Task List", true, "0"},
        {0, "RUNNINGTASKS:-1", -1, "&Stop Task", false, "m"},
        {1, "RUNNINGTASKS:-1", -1, "&Stop Task", false, "m"},
        {1, "RUNNINGTASKS:7", 7, "&Run Task List", true, "0"},
        {1, "MSG:No Tasks Running", 0, "&Run Task List", true, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The same line occurs with several starting states, so both are traced to tell which row
        // failed.
        SCOPED_TRACE(c.before);
        // Run items and panel start fresh in each round. Otherwise a caption or an "m" left by the
        // previous row could pass for the result of this one.
        link.runItems() = RunItems();
        panel = TelescopePanelState();
        client.state().TaskRunState = static_cast<qint16>(c.before);
        parse(QString::fromLatin1(c.line));
        EXPECT_EQ(runState(), c.after);
        EXPECT_EQ(link.runItems().runTaskListCaption, c.listCaption);
        EXPECT_EQ(link.runItems().runThisTaskEnabled, c.runThis);
        EXPECT_EQ(panel.LBLTasknum, c.taskNumber);
    }
    // The end of an immediate task lists the whole list again.
    addTasks(2);
    // Removes the displayed rows while both tasks stay in their slots. The two rows found
    // afterwards can therefore come only from the listing that the change from -1 to 0 sets off.
    host.list.clearRows();
    client.state().TaskRunState = -1;
    parse(QStringLiteral("RUNNINGTASKS:0"));
    EXPECT_EQ(host.list.rows().size(), 2);
}

TEST_F(LinkTest, MessagesColourThePanelOrReachTheStatusList)
{
    // A message either colours one of the two axis fields or is listed in the status, and the
    // table pins which. A limit reached is red, a motor on is green and a cleared limit is back to
    // black.
    struct Case
    {
        const char *text;
        QColor azBack, altBack;
        bool listed;
    };
    const QColor black(Qt::black);
    const std::vector<Case> cases = {
        {"AZ Upper Limit Reached", Qt::red, black, false},
        {"EL Lower Limit Reached", black, Qt::red, false},
        {"EL Motor On", black, Qt::green, false},
        {"AZ Motor On", Qt::green, black, false},
        {"AZ Lower Limit Cleared", black, black, false},
        {"Moving to park.", black, black, true},
        {" Log On Accepted.", black, black, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        panel = TelescopePanelState();
        // The status is compared as a whole list below, so lines from the row before have to go
        // first.
        host.status.clear();
        parse(QStringLiteral("MSG:") + QString::fromLatin1(c.text));
        EXPECT_EQ(panel.LBLAntAzBack, c.azBack);
        EXPECT_EQ(panel.LBLAntALTBack, c.altBack);
        EXPECT_EQ(host.status, c.listed ? QStringList{QString::fromLatin1(c.text)} : QStringList{});
        // The tip takes the text of every message in the table, including those that merely colour
        // the panel and are kept out of the status list.
        EXPECT_EQ(link.runItems().LBLRotStatTip, c.text);
    }
    // Only the exact text logs on; the leading blank above did not.
    EXPECT_FALSE(client.state().TelescopeLoggedOn);
    parse(QStringLiteral("MSG:Log On Accepted."));
    EXPECT_TRUE(client.state().TelescopeLoggedOn);
}

// A move or task the control point refuses ends with its stop report the same moment: the
// state line keeps the reason until something new replaces it; every message still goes
// to the status list.
TEST_F(LinkTest, AStopReportBehindARefusalLeavesTheReasonOnTheStateLine)
{
    const QString stop = QStringLiteral("Tasks Stopped at Control Point.");
    const QString initTrack = QStringLiteral(" Init Task  0 TRACK  Start: 07:00:00  Stop:08:00:00");
    const QString elevation = QStringLiteral("Move Error:  Elevation out of range -62.89");
    // An entry "+" stands for a command line the client sends.
    struct Case
    {
        const char *what;
        QStringList steps;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"the runner's move error", {initTrack, elevation, stop}, elevation},
        {"a move refused outside its limits",
         {QStringLiteral(" Task 0  move err:  Azimuth out of range 400.00"), stop},
         QStringLiteral(" Task 0  move err:  Azimuth out of range 400.00")},
        {"an axis the driver would not move",
         {QStringLiteral(" AZ Move Error: Halted"), stop},
         QStringLiteral(" AZ Move Error: Halted")},
        {"a message that only colours the panel is nothing new",
         {elevation, QStringLiteral(" AZ Motor Off"), stop},
         elevation},
        {"a task that started is no reason", {initTrack, stop}, stop},
        {"the user's own stop is new", {elevation, QStringLiteral("+"), stop}, stop},
        {"a newer message replaces the reason",
         {elevation, QStringLiteral("Moving to park."), stop},
         stop},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        link.runItems() = RunItems();
        host.status.clear();
        QStringList listed;
        for (const QString &step : c.steps) {
            if (step == QLatin1String("+")) {
                // A command by the user is imitated by raising the counter of lines sent, with no
                // socket involved. That is enough for the stop report that follows to count as new
                // and to replace the error on the state line.
                ++client.state().LinesSent;
                continue;
            }
            parse(QStringLiteral("MSG:") + step);
            // Motor messages colour the panel and do not reach the status list, so they are left
            // out of the expected lines.
            if (!step.contains(QLatin1String("Motor")))
                listed.append(step);
        }
        EXPECT_EQ(link.runItems().LBLRotStat, c.shown);
        EXPECT_EQ(link.runItems().LBLRotStatTip, c.shown) << "the tip reads what the line shows";
        EXPECT_EQ(host.status, listed);
    }
}

TEST_F(LinkTest, LinesAreTakenByTheirLeadingKeyword)
{
    // Starts at a value other than 0 so that "EWBW:0" further down makes a visible change. With 0
    // here, a line that was ignored would pass as well.
    host.settings.TelescopeEWBW = 5;
    parse(QStringLiteral("RA: 12.5"));
    // tRA, tDEC and AZERR contain or resemble keywords the parser knows. They must not be taken
    // for them: the right ascension stays 12.5 and the declination -30.
    parse(QStringLiteral("tRA: 3"));
    parse(QStringLiteral("DEC:-30"));
    parse(QStringLiteral("tDEC: 9"));
    parse(QStringLiteral("AZERR: 4"));
    parse(QStringLiteral("EWBW:0"));
    EXPECT_EQ(client.state().TelescopeRA, 12.5);
    EXPECT_EQ(client.state().TelescopeDec, -30);
    EXPECT_EQ(host.settings.TelescopeEWBW, 0);
    // A keyword without a value reads as 0 and overwrites the 12.5, unlike an AZEL line with one
    // half missing, which changes nothing.
    parse(QStringLiteral("RA:"));
    EXPECT_EQ(client.state().TelescopeRA, 0);

    QList<std::pair<std::optional<double>, std::optional<double>>> beam;
    // The two angles are optional because a line may report one axis alone. ELEVATION gives an
    // altitude and an empty azimuth, so a receiver can keep the azimuth it has; AZEL gives both.
    link.parser().beamReported = [&](std::optional<double> az, std::optional<double> alt) {
        beam.append({az, alt});
    };
    QList<std::pair<bool, double>> widths;
    // The flag is true for the east-west width and false for the north-south one, so "NSBW: 7.5"
    // arrives as false and 7.5. The EWBW line above came before this callback was set and is
    // therefore not in the list.
    link.parser().beamWidth = [&](bool ew, double w) { widths.append({ew, w}); };
    parse(QStringLiteral("NSBW: 7.5"));
    EXPECT_EQ(widths, (QList<std::pair<bool, double>>{{false, 7.5}}));
    parse(QStringLiteral("ELEVATION: 30"));
    parse(QStringLiteral("AZEL:123.4|45.6"));
    ASSERT_EQ(beam.size(), 2);
    EXPECT_EQ(beam[0].second, 30.0);
    EXPECT_FALSE(beam[0].first.has_value());
    EXPECT_EQ(beam[1].first, 123.4);
    EXPECT_EQ(beam[1].second, 45.6);
    EXPECT_EQ(client.state().ReportedAZ, 123.4);
    EXPECT_EQ(client.state().ReportedEL, 45.6);
    // Without the second number after the bar the whole line is dropped, and the azimuth stays at
    // 123.4 instead of becoming 99.
    parse(QStringLiteral("AZEL:99"));
    EXPECT_EQ(client.state().ReportedAZ, 123.4);

    // A message or a task name holding another keyword stays what its line begins with.
    parse(QStringLiteral("MSG:Slewing to RA: 4 DEC: 5"));
    // Still the 0 from the empty RA line. A parser that searched inside the message would have set
    // 4 here.
    EXPECT_EQ(client.state().TelescopeRA, 0);
    EXPECT_EQ(host.status.last(), "Slewing to RA: 4 DEC: 5");
    // The name of the task carries three keywords. The run state staying 0 and the name arriving
    // unchanged show that the rest of a TASK line is treated as data.
    const QString record = Telescope::TaskRecord::format(
        QStringLiteral("TASK:"), 1, azelTask(QStringLiteral("MSG:RUNNINGTASKS:1 RA: 7")));
    parse(record);
    EXPECT_EQ(runState(), 0);
    EXPECT_EQ(client.state().TelescopeRA, 0);
    ASSERT_NE(host.list.task(1), nullptr);
    EXPECT_EQ(host.list.task(1)->ObjectName, "MSG:RUNNINGTASKS:1 RA: 7");

    parse(QStringLiteral("TEL:12.5"));
    parse(QStringLiteral("TAZ:200"));
    // The move targets are kept as the text that was received, not converted to numbers.
    EXPECT_EQ(link.runItems().txtMoveToALT, "12.5");
    EXPECT_EQ(link.runItems().txtMoveToAZ, "200");

    // A blank driver name is reported as no driver loaded. A real one is trimmed at both ends
    // before it goes into the settings, here from " Fake 1.2 " to "Fake 1.2".
    parse(QStringLiteral("DRIVERID: "));
    EXPECT_EQ(host.status.last(), "Telescope reports no driver loaded!");
    parse(QStringLiteral("DRIVERID: Fake 1.2 "));
    EXPECT_EQ(host.settings.TelescopeDriverID, "Fake 1.2");
    EXPECT_EQ(host.status.last(), "Telescope driver version: Fake 1.2");

    // Slot 1 was filled by the record above. A positive number is shown with a leading blank, "
    // 1", in the place where -1 has its sign; 0 means the immediate task and is shown as a green
    // "i".
    parse(QStringLiteral("CURRENTTASKNUM: 1"));
    EXPECT_EQ(link.runItems().selectedRow, 1);
    EXPECT_EQ(panel.LBLTasknum, " 1");
    parse(QStringLiteral("CURRENTTASKNUM: 0"));
    EXPECT_EQ(panel.LBLTasknum, "i");
    EXPECT_EQ(panel.LBLTasknumColour, TelescopePanelState::TaskColour::Green);
    parse(QStringLiteral("CURRENTTASKNUM:-1"));
    EXPECT_EQ(panel.LBLTasknum, "-1");
    // With -1 no listed task is current, so the selection is back at row 0 and the number is black
    // again.
    EXPECT_EQ(link.runItems().selectedRow, 0);
    EXPECT_EQ(panel.LBLTasknumColour, TelescopePanelState::TaskColour::Black);
}

TEST_F(LinkTest, ATaskNumberOrCountPastEveryDoubleChangesNothing)
{
    addTasks(3);
    // Sets the values that the refused lines must leave alone: current task 2 and a count of 3.
    // Both differ from 0, so a number wrongly read as 0 would show.
    parse(QStringLiteral("CURRENTTASKNUM: 2"));
    parse(QStringLiteral("NUMTASKS: 3"));
    ASSERT_EQ(panel.LBLTasknum, " 2");
    // Each of these once read as 0: the immediate task shown as running, no tasks listed.
    const struct
    {
        QString line;
        // The one status line expected for the refusal. It repeats the number as received, but a
        // long one is cut after 40 characters and ends in dots, as the row with 400 nines shows.
        // The upper rows exceed what a double can hold, about 1.8e308; 40000 is an ordinary number
        // that is merely above 32767.
        QString why;
    } cases[] = {
        {QStringLiteral("CURRENTTASKNUM: 1e5000"),
         QStringLiteral("CURRENTTASKNUM out of range: 1e5000 (allowed -32768 to 32767)")},
        {QStringLiteral("CURRENTTASKNUM:-1e4933"),
         QStringLiteral("CURRENTTASKNUM out of range: -1e4933 (allowed -32768 to 32767)")},
        {QStringLiteral("CURRENTTASKNUM:") + QString(400, u'9'),
         QStringLiteral("CURRENTTASKNUM out of range: ") + QString(40, u'9') +
             QStringLiteral("... (allowed -32768 to 32767)")},
        {QStringLiteral("NUMTASKS:1e400"),
         QStringLiteral("NUMTASKS out of range: 1e400 (allowed 0 to 32767)")},
        {QStringLiteral("NUMTASKS: 40000"),
         QStringLiteral("NUMTASKS out of range: 40000 (allowed 0 to 32767)")},
    };
    for (const auto &c : cases) {
        host.status.clear();
        parse(c.line);
        // Comparing the whole list checks that each refusal gives exactly one line, not one from
        // the number conversion and another from the range check.
        EXPECT_EQ(host.status, QStringList{c.why}) << c.line.toStdString();
        EXPECT_EQ(client.state().CurrentTaskNum, 2) << c.line.toStdString();
        EXPECT_EQ(panel.LBLTasknum, " 2") << c.line.toStdString();
        EXPECT_EQ(client.state().ControlPointNumTasks, 3) << c.line.toStdString();
    }
    // Numbers in range read as they always have, halves to even.
    parse(QStringLiteral("CURRENTTASKNUM: 2.5"));
    EXPECT_EQ(client.state().CurrentTaskNum, 2);
    parse(QStringLiteral("NUMTASKS: 4"));
    EXPECT_EQ(client.state().ControlPointNumTasks, 4);
}

TEST_F(LinkTest, TaskRecordsFillTheirSlotsWithHoles)
{
    addTasks(2);
    // Rows are counted relative to this number because slots and rows differ: a hole and slot 0
    // have no row.
    const int rowsBefore = static_cast<int>(host.list.rows().size());
    // Beyond the count the control point announced, a record is refused with one line.
    parse(QStringLiteral("NUMTASKS: 5"));
    host.status.clear();
    parse(
        Telescope::TaskRecord::format(QStringLiteral("TASK:"), 6, azelTask(QStringLiteral("Far"))));
    EXPECT_EQ(host.list.last(), 2);
    EXPECT_EQ(host.status, QStringList{"Error in Task 6 received from Control Point: The task "
                                       "index is beyond the 5 tasks it announced."});
    parse(
        Telescope::TaskRecord::format(QStringLiteral("TASK:"), 5, azelTask(QStringLiteral("Far"))));
    ASSERT_EQ(host.list.last(), 5);
    // Record 5 extends the list past two slots nobody filled. They hold null, so code that walks
    // from 1 to last() has to check each slot.
    EXPECT_EQ(host.list.task(3), nullptr);
    EXPECT_EQ(host.list.task(4), nullptr);
    ASSERT_NE(host.list.task(5), nullptr);
    EXPECT_EQ(host.list.task(5)->ObjectName, "Far");
    EXPECT_EQ(host.list.task(5)->AZ, 180);
    EXPECT_EQ(host.list.rows().size(), rowsBefore + 1);

    // Slot 0 is the immediate task: filled, not listed.
    parse(Telescope::TaskRecord::format(QStringLiteral("TASK:"), 0,
                                        azelTask(QStringLiteral("Now"), 7)));
    EXPECT_EQ(host.list.task(0)->AZ, 7);
    EXPECT_EQ(host.list.rows().size(), rowsBefore + 1);

    // A damaged record adds nothing and says why.
    QString bad =
        Telescope::TaskRecord::format(QStringLiteral("TASK:"), 2, azelTask(QStringLiteral("X")));
    // Keeps the number of fields and spoils only the words for true, so the refusal comes from the
    // content of a field and not from a record that is too short.
    bad.replace(QStringLiteral("\tTrue\t"), QStringLiteral("\tMaybe\t"));
    host.status.clear();
    parse(bad);
    ASSERT_EQ(host.status.size(), 1);
    EXPECT_TRUE(
        host.status[0].startsWith(QStringLiteral("Error in Task 2 received from Control Point: ")))
        << host.status[0].toStdString();
    // A refused record leaves the earlier task of its slot in place; it does not clear the slot.
    EXPECT_EQ(host.list.task(2)->ObjectName, "AZEL");
    EXPECT_EQ(host.list.rows().size(), rowsBefore + 1);
    // Without any TAB the line is dropped silently. The status still has the single line of the
    // damaged record, as it was not cleared in between.
    parse(QStringLiteral("TASK:no tabs at all"));
    EXPECT_EQ(host.status.size(), 1);

    // A position the control point itself refuses is no task of its list.
    host.status.clear();
    // The number is well formed and fits a double, so the range check has to catch it: the azimuth
    // must lie between -360 and 720.
    parse(Telescope::TaskRecord::format(QStringLiteral("TASK:"), 2,
                                        azelTask(QStringLiteral("Beyond"), 1e300)));
    ASSERT_EQ(host.status.size(), 1);
    EXPECT_EQ(host.status[0], "Error in Task 2 received from Control Point: AZ out of range: "
                              "1E+300 (allowed -360 to 720)");
    EXPECT_EQ(host.list.task(2)->ObjectName, "AZEL");

    // Tasks loaded at the control point make the whole local list outdated, so all slots are
    // dropped, the immediate task in slot 0 included, and not just the listed rows.
    parse(QStringLiteral("NEWTASKSLOADED:Night.tsk"));
    EXPECT_EQ(host.list.last(), 0);
    EXPECT_EQ(host.list.task(0), nullptr);
    EXPECT_TRUE(host.list.rows().isEmpty());
    EXPECT_EQ(host.status.last(), "Driver Loaded New Task File: Night.tsk");
}

TEST_F(LinkTest, RemoteClockInBothFormsAndOnlyForRemoteTelescopes)
{
    const double at = DateTimeValue::fromParts(2026, 12, 17, 13, 30, 15);
    // The same line is parsed twice. While the telescope is not remote it is ignored and the time
    // stays 0; after the flag is set it is taken, so the setting is looked at for each line.
    parse(QStringLiteral("TIME: 46000.5"));
    EXPECT_EQ(client.state().TelescopeTime, 0.0);
    host.settings.TelescopeIsRemote = true;
    parse(QStringLiteral("TIME: 46000.5"));
    EXPECT_EQ(client.state().TelescopeTime, 46000.5);
    parse(QStringLiteral("TIME: 2026-12-17 13:30:15"));
    EXPECT_NEAR(client.state().TelescopeTime, at, 1e-9);
    // Text that is neither a number nor a date and time keeps the last good clock value instead of
    // setting it to 0.
    parse(QStringLiteral("TIME: soon"));
    EXPECT_NEAR(client.state().TelescopeTime, at, 1e-9);
    parse(QStringLiteral("LATITUDE: 52.5"));
    EXPECT_EQ(host.settings.TelescopeLatitude, 52.5);
}

TEST_F(LinkTest, TelescopeNameReconciled)
{
    // What becomes of our name against the one the control point reports. Names equal apart from
    // case and outer blanks need no question, an empty name of ours adopts theirs, and "NONE" has
    // ours loaded without asking. Two different names are the one case that asks.
    struct Case
    {
        const char *what;
        const char *ours;
        const char *reported;
        QList<MsgResult> answers;
        int questions;
        const char *nameAfter;
        bool loadSent;
    };
    const std::vector<Case> cases = {
        {"same but case and blanks", "Dish", "  dish ", {}, 0, "Dish", false},
        {"none of our own", "", "Big Dish", {}, 0, "Big Dish", false},
        {"other, keep theirs", "Dish", "Horn", {MsgResult::No}, 1, "Horn", false},
        {"other, force ours", "Dish", "Horn", {MsgResult::Yes}, 1, "Dish", true},
        {"nothing loaded there", "Dish", "NONE", {}, 0, "Dish", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server;
        host.settings.TelescopePort = server.port();
        ASSERT_TRUE(openRawLink(client, server));
        // The control point answers the stop at once.
        QObject::connect(server.peer, &QTcpSocket::readyRead, [&] {
            if (server.received.contains("STOPTASKS:") &&
                !server.received.contains("TELESCOPENAME:"))
                server.peer->write("RUNNINGTASKS:0\r\n");
        });
        host.settings.TelescopeName = QString::fromLatin1(c.ours);
        // Lives for one case, so the number of questions and their answers are counted per case
        // and not over the whole table.
        Platform::ScriptedPrompter local;
        // An answer to a question goes in as the first alternative of the script's variant, and
        // has to be queued before the line is parsed, because the question is asked during that
        // call.
        for (MsgResult a : c.answers)
            local.script.emplace_back(std::in_place_index<0>, a);
        parse(QStringLiteral("TELESCOPENAME:") + QString::fromLatin1(c.reported));
        EXPECT_EQ(static_cast<int>(local.asked.size()), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(local.messages().value(0),
                      "The Control Point is connected to Horn\r\n\r\nYour requested telescope is "
                      "Dish\r\n\r\nDo you want to force the Control Point to load Dish?\r\n");
        }
        EXPECT_EQ(host.settings.TelescopeName, c.nameAfter);
        if (c.loadSent) {
            Platform::waitUntil(
                [&] { return server.lines().contains(QStringLiteral("TELESCOPENAME:Dish")); },
                5000);
            // The exact list also checks the order: the running tasks are stopped before another
            // telescope is loaded.
            EXPECT_EQ(server.lines(), (QStringList{"STOPTASKS:", "TELESCOPENAME:Dish"}));
        } else {
            // That nothing is sent can be shown only by waiting a while. Without the pause a line
            // still on its way would be missed.
            Platform::waitFor(50);
            EXPECT_TRUE(server.lines().isEmpty());
        }
        EXPECT_EQ(host.linkTip,
                  QStringLiteral("Press to disconnect from telescope ") + c.nameAfter);
        // Closes the link so that the next case can open one to its own server.
        client.socket().abort();
    }
}

TEST_F(LinkTest, ALoadIsAskedForOnceWhileItsAnswerIsOutstanding)
{
    // A control point without a telescope that says "NONE" to the name question while
    // the load the window asked for still runs (it reads the question inside the load's
    // waits), and answers the load only when the test says.
    ScriptedServer server;
    server.onAccept = {"Password Required\r\n", "TELESCOPENAME: NONE\r\n"};
    server.afterPassword = burst(0);
    server.replies["STOPTASKS:"] = {"MSG:No Tasks Running at Control Point.\r\n"
                                    "RUNNINGTASKS:0\r\n"};
    server.replies["TELESCOPENAME?"] = {"TELESCOPENAME: NONE\r\n"};
    host.settings.TelescopePort = server.port();
    // Counts the load requests the control point has received. The test rests on this number
    // rising by one at the right moments and not otherwise.
    const auto loads = [&] { return server.lines().count(QStringLiteral("TELESCOPENAME:Dish")); };
    const auto story = [&] {
        return (server.lines().join(u'|') + QStringLiteral("\n") + host.status.join(u'|'))
            .toStdString();
    };
    // What the window sent on what it has heard so far has reached the control point.
    const auto allSent = [&] {
        const qsizetype before = server.lines().count(QStringLiteral("MOVE?"));
        return client.sendLine(QStringLiteral("MOVE?")) &&
               Platform::waitUntil(
                   [&] { return server.lines().count(QStringLiteral("MOVE?")) > before; }, 5000) ==
                   Platform::WaitResult::Done;
    };
    const auto told = [&](const QByteArray &lines, const QString &status) {
        // The search starts behind the lines already present. "Telescope at Control Point: NONE"
        // appears several times in this test, and an old one would end the wait at once.
        const qsizetype from = host.status.size();
        server.peer->write(lines);
        return Platform::waitUntil([&] { return host.status.indexOf(status, from) >= 0; }, 5000) ==
               Platform::WaitResult::Done;
    };

    // The "NONE" at the greeting asks for the load; the answer to the question after the
    // log-on, told while it runs, asks for nothing more.
    client.ConnectToTelescope();
    ASSERT_TRUE(host.connected) << story();
    // Two reports of "NONE" have to be in: the one from the greeting and the answer to the name
    // question. Checking the loads after the first alone would not test the repeated request.
    ASSERT_EQ(Platform::waitUntil(
                  [&] {
                      return host.status.count(
                                 QStringLiteral("Telescope at Control Point: NONE")) >= 2;
                  },
                  5000),
              Platform::WaitResult::Done)
        << story();
    ASSERT_TRUE(allSent()) << story();
    EXPECT_EQ(loads(), 1) << story();

    // Once the load is answered, by the name or by a failure, a "NONE" asks again.
    const struct
    {
        const char *what;
        QByteArray answer;
        QString status;
    } answers[] = {
        {"loaded", "TELESCOPENAME:Dish\r\n", QStringLiteral("Telescope at Control Point: Dish")},
        {"failed", "MSG:Could not load Dish.TDF\r\n", QStringLiteral("Could not load Dish.TDF")},
    };
    for (const auto &a : answers) {
        SCOPED_TRACE(a.what);
        // The rounds build on each other. The first ends with a load that is asked for and
        // unanswered, and the failure message of the second answers it. The number of loads goes
        // from 1 to 2 and then to 3.
        const qsizetype before = loads();
        ASSERT_TRUE(told(a.answer, a.status)) << story();
        ASSERT_TRUE(
            told("TELESCOPENAME: NONE\r\n", QStringLiteral("Telescope at Control Point: NONE")))
            << story();
        ASSERT_TRUE(allSent()) << story();
        EXPECT_EQ(loads(), before + 1) << story();
    }
}

TEST_F(LinkTest, AStopIsConfirmedOnlyByWhatArrivesAfterIt)
{
    ScriptedServer server;
    ASSERT_TRUE(openRawLink(client, server));
    RunningClock clock;
    const struct
    {
        // The first two cases must not count as stopped. In the last one the message alone
        // confirms the stop, with no RUNNINGTASKS line behind it.
        const char *what;
        QByteArray answer;
        bool stopped;
    } cases[] = {
        {"no answer", "", false},
        {"still running", "RUNNINGTASKS:1\r\n", false},
        {"stopped", "MSG:Tasks Stopped at Control Point.\r\nRUNNINGTASKS:0\r\n", true},
        {"none ran", "MSG:No Tasks Running at Control Point.\r\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The end of an earlier status burst has arrived and is not read yet.
        {
            // With its signals blocked the client's socket receives the bytes but the client is
            // not told to read them. The old RUNNINGTASKS:0 therefore lies unread when the stop
            // begins, where it could be mistaken for its confirmation.
            const QSignalBlocker unread(client.socket());
            server.peer->write("NUMTASKS: 1\r\nRUNNINGTASKS:0\r\n");
            ASSERT_EQ(
                Platform::waitUntil([&] { return client.socket().bytesAvailable() > 0; }, 5000),
                Platform::WaitResult::Done);
        }
        const auto answer = QObject::connect(server.peer, &QTcpSocket::readyRead, [&] {
            if (server.received.contains("STOPTASKS:")) {
                // Emptied before answering so that each stop is answered once, even if more bytes
                // arrive later.
                server.received.clear();
                server.peer->write(c.answer);
            }
        });
        EXPECT_EQ(link.Rot_StopTasks(), c.stopped);
        // The handler belongs to one case. Left connected, it would answer the stop of the next
        // case as well.
        QObject::disconnect(answer);
    }
}

TEST_F(LinkTest, ACountOrARunStateIsTakenOnlyFromWhatArrivesAfterItsQuestion)
{
    ScriptedServer server;
    ASSERT_TRUE(openRawLink(client, server));
    RunningClock clock;
    // What a wait leaves the run command with: the count (-1 no answer), or the run state
    // the answer told (kNoAnswer when none came).
    constexpr int kNoAnswer = -99;
    // Both waits are wrapped to return a plain number so that one table can drive them. The
    // run-state question reports success separately from the state, hence the marker value for no
    // answer.
    const std::function<int()> count = [&] { return link.Rot_GetNumTasksLoaded(); };
    const std::function<int()> running = [&] {
        return link.askRunningTasks() ? int(runState()) : kNoAnswer;
    };
    const struct
    {
        const char *what;
        const std::function<int()> &ask;
        QByteArray question;
        // The unread line carries another result than the answer. In the first case a stale 3
        // stands against a fresh 0, so taking the old line gives the wrong number; where no answer
        // comes, the stale value must not be returned in its place.
        QByteArray stale;
        QByteArray answer;
        int result;
    } cases[] = {
        {"count, cleared", count, "NUMTASKS?", "NUMTASKS: 3\r\n", "NUMTASKS: 0\r\n", 0},
        {"count, all sent", count, "NUMTASKS?", "NUMTASKS: 0\r\nRUNNINGTASKS:0\r\n",
         "NUMTASKS: 3\r\n", 3},
        {"count, no answer", count, "NUMTASKS?", "NUMTASKS: 3\r\n", "", -1},
        {"run, not started", running, "RUNNINGTASKS?", "NUMTASKS: 3\r\nRUNNINGTASKS:1\r\n",
         "RUNNINGTASKS:0\r\n", 0},
        {"run, started", running, "RUNNINGTASKS?", "RUNNINGTASKS:0\r\n", "RUNNINGTASKS:1\r\n", 1},
        {"run, no answer", running, "RUNNINGTASKS?", "RUNNINGTASKS:1\r\n", "", kNoAnswer},
        {"run, only a message", running, "RUNNINGTASKS?",
         "MSG:No Tasks Running at Control "
         "Point.\r\n",
         "RUNNINGTASKS:1\r\n", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the run state back to 0, so that the state one case ended with cannot pass for the
        // answer of the next.
        client.state().TaskRunState = 0;
        // The end of an earlier status burst has arrived and is not read yet.
        {
            const QSignalBlocker unread(client.socket());
            server.peer->write(c.stale);
            ASSERT_EQ(
                Platform::waitUntil([&] { return client.socket().bytesAvailable() > 0; }, 5000),
                Platform::WaitResult::Done);
        }
        const auto answer = QObject::connect(server.peer, &QTcpSocket::readyRead, [&] {
            if (server.received.contains(c.question)) {
                server.received.clear();
                server.peer->write(c.answer);
            }
        });
        EXPECT_EQ(c.ask(), c.result);
        QObject::disconnect(answer);
    }
}

TEST_F(LinkTest, ForcingOurTelescopeWaitsForTheAnswerToItsStop)
{
    // The control point names another telescope with the rest of its status burst in the
    // same reading; the user has ours loaded. The stop that goes first is answered a
    // moment later, after a report of the antenna's position.
    ScriptedServer server;
    ASSERT_TRUE(openRawLink(client, server));
    bool stopAnswered = false;
    // Empty until the load request arrives, then fixed to whether the stop had been answered by
    // that moment. Being set once, it keeps the order of the first load.
    std::optional<bool> answeredBeforeLoad;
    QObject::connect(server.peer, &QTcpSocket::readyRead, [&] {
        if (server.received.contains("STOPTASKS:")) {
            server.received.clear();
            // An unrelated report comes first. It arrives after the stop was sent but says nothing
            // about tasks, so it must not end the wait.
            server.peer->write("AZ: 10.00\r\n");
            // The delay leaves a gap in which a client that did not wait would already have sent
            // its load. The peer is the timer's context, so the timer dies with the connection.
            QTimer::singleShot(200, server.peer, [&] {
                stopAnswered = true;
                server.peer->write("MSG:Tasks Stopped at Control Point.\r\nRUNNINGTASKS:0\r\n");
            });
        }
        if (server.received.contains("TELESCOPENAME:Dish") && !answeredBeforeLoad)
            answeredBeforeLoad = stopAnswered;
    });
    prompts.script.emplace_back(std::in_place_index<0>, MsgResult::Yes);
    // The RUNNINGTASKS:0 at the end was written before the stop was asked for. It reaches the
    // client together with the name and must not be taken as the answer to that stop.
    server.peer->write("TELESCOPENAME: Horn\r\nNUMTASKS: 2\r\nRUNNINGTASKS:0\r\n");
    ASSERT_EQ(Platform::waitUntil([&] { return answeredBeforeLoad.has_value(); }, 10000),
              Platform::WaitResult::Done);
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(*answeredBeforeLoad) << "the load was asked for before the stop was answered";
}

TEST_F(LinkTest, LinesSplitAtEveryOffsetOfTheStream)
{
    ScriptedServer server;
    ASSERT_TRUE(openRawLink(client, server));
    const QByteArray stream = "RA: 12.5\r\nDEC:-30\r\nRUNNINGTASKS:1\r\nNUMTASKS: 3\r\n";
    // Both ends are included, so the stream of 48 bytes is cut in 49 ways: whole at 0 and 48,
    // within a keyword, within a number, and at 9 between the carriage return and the line feed.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        client.state().TelescopeRA = 0;
        client.state().TelescopeDec = 0;
        client.state().TaskRunState = 0;
        // NUMTASKS is the last line of the stream, so a count of 3 means the three lines before it
        // have been read. The -1 keeps the result of the previous cut from ending the wait at
        // once.
        client.state().ControlPointNumTasks = -1;
        server.peer->write(stream.left(cut));
        server.peer->flush();
        // Flushing and a short pause let the first part arrive by itself. Written back to back,
        // the two parts could be delivered as one and the cut would not be tested.
        Platform::waitFor(5);
        server.peer->write(stream.mid(cut));
        ASSERT_EQ(
            Platform::waitUntil([&] { return client.state().ControlPointNumTasks == 3; }, 5000),
            Platform::WaitResult::Done);
        EXPECT_EQ(client.state().TelescopeRA, 12.5);
        EXPECT_EQ(client.state().TelescopeDec, -30);
        EXPECT_EQ(runState(), 1);
    }
}

TEST_F(LinkTest, TaskRecordBytesAndTheWaitsAgainstAScriptedControlPoint)
{
    ScriptedServer server;
    ASSERT_TRUE(openRawLink(client, server));

    Telescope::clsRotatorTask t = azelTask(QStringLiteral("AZEL"));
    t.TrendmillIP = QStringLiteral("127.0.0.1");
    t.TrendmillPW = QStringLiteral("pw");
    t.TrendmillProfile = QStringLiteral("p.tmf");
    t.setTrendmillRAChannel(1);
    t.setTrendmillDECChannel(2);
    t.setTrendmillAZChannel(3);
    t.setTrendmillELChannel(4);
    host.list.AddTaskToList(t, 3);
    link.ROT_SendTask(3);
    // Slot 4 is empty and has nothing to send; the comparison with the bytes of a single record
    // covers this call too.
    link.ROT_SendTask(4);
    // The layout is fixed by position. The elevation 45 stands before the azimuth 180, flags are
    // written as True and False, and a TAB follows the last field before the line ends.
    const QByteArray expected =
        "ADDTASK: 3\tAZEL\tIMMEDIATE\t00:00:00\tDURATION\t01:00:00\t-1\t0\t0\t45\t180\tTrue\t"
        "False\t127.0.0.1\t3266\tpw\tp.tmf\tFalse\tFalse\tTrue\tAZEL\t1\t2\t3\t4\t\r\n";
    Platform::waitUntil([&] { return server.received.size() >= expected.size(); }, 5000);
    EXPECT_EQ(server.received, expected);

    // A text field with a TAB is refused, with a status line.
    server.received.clear();
    // The TAB separates the fields, so one inside a name would shift all fields behind it at the
    // receiver. The record is refused as a whole instead of being sent with the name altered.
    host.list.task(3)->ObjectName = QStringLiteral("a\tb");
    link.ROT_SendTask(3);
    Platform::waitFor(50);
    EXPECT_TRUE(server.received.isEmpty());
    EXPECT_TRUE(host.status.last().startsWith(QStringLiteral("Task 3 not sent: ")));

    RunningClock clock;
    // Installs an answer for one command and returns the connection, which has to be cut before
    // the next answer is installed. Command and answer are captured by value because the handler
    // runs long after this call has returned.
    auto answerWith = [&](const QByteArray &command, const QByteArray &answer) {
        return QObject::connect(server.peer, &QTcpSocket::readyRead, [&server, command, answer] {
            if (server.received.contains(command)) {
                server.received.clear();
                server.peer->write(answer);
            }
        });
    };
    // Stop: confirmed, still running, no answer.
    auto c = answerWith("STOPTASKS:", "MSG:Stopping\r\nRUNNINGTASKS:0\r\n");
    EXPECT_TRUE(link.Rot_StopTasks());
    QObject::disconnect(c);
    c = answerWith("STOPTASKS:", "RUNNINGTASKS:1\r\n");
    EXPECT_FALSE(link.Rot_StopTasks());
    QObject::disconnect(c);
    c = answerWith("STOPTASKS:", "MSG:No Tasks Running\r\n");
    EXPECT_TRUE(link.Rot_StopTasks());
    QObject::disconnect(c);
    // No handler is connected any more, so the wait runs out. The run state is left at -2, which
    // tells an unanswered stop from one answered with tasks still running, and the stopping flag
    // is down again.
    EXPECT_FALSE(link.Rot_StopTasks());
    EXPECT_EQ(runState(), -2);
    EXPECT_FALSE(link.StoppingTasks());

    // Count: answered, not answered; a count of 0 asks for no list.
    c = answerWith("NUMTASKS?", "NUMTASKS: 2\r\n");
    EXPECT_EQ(link.Rot_GetNumTasksLoaded(), 2);
    QObject::disconnect(c);
    // An unanswered question gives -1, so it cannot be confused with a control point that holds 0
    // tasks.
    EXPECT_EQ(link.Rot_GetNumTasksLoaded(), -1);
    c = answerWith("NUMTASKS?", "NUMTASKS:0\r\n");
    // Drops the question just left unanswered, so that the buffer holds what the next call sends
    // and nothing older.
    server.received.clear();
    EXPECT_EQ(link.ROT_GetTaskList(), 0);
    QObject::disconnect(c);
    Platform::waitFor(50);
    EXPECT_FALSE(server.received.contains("TASKLIST?"));

    // List: two records arrive, the third never does: the slots filled so far.
    host.list.resetTasks();
    const QByteArray records = (Telescope::TaskRecord::format(QStringLiteral("TASK:"), 1,
                                                              azelTask(QStringLiteral("One"))) +
                                QStringLiteral("\r\n") +
                                Telescope::TaskRecord::format(QStringLiteral("TASK:"), 2,
                                                              azelTask(QStringLiteral("Two"))) +
                                QStringLiteral("\r\n"))
                                   .toLatin1();
    c = QObject::connect(server.peer, &QTcpSocket::readyRead, [&] {
        if (server.received.contains("NUMTASKS?")) {
            server.received.clear();
            // Announces three tasks while two records follow. Fetching a list asks for the count
            // first and then for the records, and when the third stays out, the call gives up and
            // returns 2.
            server.peer->write("NUMTASKS: 3\r\n");
        } else if (server.received.contains("TASKLIST?")) {
            server.received.clear();
            server.peer->write(records);
        }
    });
    EXPECT_EQ(link.ROT_GetTaskList(), 2);
    QObject::disconnect(c);
    EXPECT_EQ(host.list.task(2)->ObjectName, "Two");

    // A closed link: nothing is written, the run state is left as it was.
    client.socket().abort();
    // Set to 0 to tell the two failures apart: an unanswered stop leaves -2, while a stop on a
    // closed link changes nothing. The count likewise returns -2 here instead of the -1 for no
    // answer.
    client.state().TaskRunState = 0;
    EXPECT_FALSE(link.Rot_StopTasks());
    EXPECT_EQ(runState(), 0);
    EXPECT_EQ(link.Rot_GetNumTasksLoaded(), -2);
    EXPECT_EQ(link.ROT_GetTaskList(), 0);
}

TEST_F(LinkTest, TaskListsReconciledAtLogOnWithTheRealControlPoint)
{
    // A control point of the real kind that outlives every connection below. The tasks one step
    // leaves there are the starting point of the next, so the order of the steps matters.
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    host.settings.TelescopePort = scope.cp.port;
    // Lists the slots from 1 up and puts "-" for a hole, so a list with a gap cannot compare equal
    // to one without.
    auto names = [](const TaskList &list) {
        QStringList out;
        for (int slot = 1; slot <= list.last(); ++slot)
            out << (list.task(slot) ? list.task(slot)->ObjectName : QStringLiteral("-"));
        return out;
    };
    // One full log-on with a given local list. The number of questions has to match the number of
    // prepared answers, so an empty list of answers also checks that nothing was asked.
    auto connectWith = [&](const QStringList &local, QList<MsgResult> answers) {
        host.list.resetTasks();
        for (int i = 0; i < local.size(); ++i)
            host.list.AddTaskToList(azelTask(local[i], 10.0 * (i + 1)), i + 1);
        host.status.clear();
        Platform::ScriptedPrompter p;
        for (MsgResult a : answers)
            p.script.emplace_back(std::in_place_index<0>, a);
        client.ConnectToTelescope();
        EXPECT_TRUE(host.connected);
        EXPECT_EQ(p.asked.size(), answers.size());
        // The name answer comes after the lists; it matches, so it asks nothing.
        Platform::waitUntil(
            [&] {
                return host.status.contains(QStringLiteral("Telescope at Control Point: Dish"));
            },
            10000);
    };
    // Here three, there none: ours are sent, and confirmed.
    connectWith({"One", "Two", "Three"}, {});
    EXPECT_GE(
        host.status.indexOf(QStringLiteral("Updated tasks at contol point with those in HL.")), 0);
    // Asks the control point itself, since the status line shows merely that the client believes
    // it has sent them.
    EXPECT_EQ(link.Rot_GetNumTasksLoaded(), 3);
    client.DisconnectFromScope();

    // Here none, there three: theirs are fetched.
    connectWith({}, {});
    EXPECT_EQ(names(host.list), (QStringList{"One", "Two", "Three"}));
    EXPECT_GE(host.status.indexOf(QStringLiteral(" 3 tasks received.")), 0);
    EXPECT_EQ(host.list.rows().size(), 3);
    client.DisconnectFromScope();

    // Both hold tasks: Yes takes theirs.
    connectWith({"Mine"}, {MsgResult::Yes});
    EXPECT_EQ(names(host.list), (QStringList{"One", "Two", "Three"}));
    client.DisconnectFromScope();

    // No sends ours.
    connectWith({"Mine", "Yours"}, {MsgResult::No});
    EXPECT_EQ(link.Rot_GetNumTasksLoaded(), 2);
    // The local list is emptied and fetched back. Without this the names compared below would be
    // those put in before the log-on, and would say nothing about what was stored.
    host.list.resetTasks();
    EXPECT_EQ(link.ROT_GetTaskList(), 2);
    EXPECT_EQ(names(host.list), (QStringList{"Mine", "Yours"}));
    client.DisconnectFromScope();
}

namespace {

// A scripted control point that answers line by line: the stop, the counts in turn and
// the run-state question.
class Responder
{
public:
    explicit Responder(ScriptedServer &server) : m_server(server)
    {
        QObject::connect(server.peer, &QTcpSocket::readyRead, [this] { read(); });
    }
    // One count is used up for each NUMTASKS? question, and 0 is given when none is left. The run
    // command asks twice, so {0, 2} means cleared as wished and then two tasks where three were
    // sent.
    QList<int> counts;
    QByteArray runningAnswer = "RUNNINGTASKS:1\r\n";
    QStringList lines;

private:
    // Goes through all complete lines that have arrived and leaves an unfinished one for the next
    // reading. Commands without an answer of their own, such as CLEARTASKS: and ADDTASK:, are
    // recorded all the same, so that a test can check the full order.
    void read()
    {
        for (;;) {
            const qsizetype end = m_server.received.indexOf("\r\n", m_at);
            if (end < 0)
                return;
            const QString line = QString::fromLatin1(m_server.received.mid(m_at, end - m_at));
            m_at = end + 2;
            lines << line;
            if (line == QLatin1String("STOPTASKS:"))
                m_server.peer->write("MSG:Tasks stopped.\r\nRUNNINGTASKS:0\r\n");
            else if (line == QLatin1String("NUMTASKS?"))
                m_server.peer->write(
                    "NUMTASKS: " + QByteArray::number(counts.isEmpty() ? 0 : counts.takeFirst()) +
                    "\r\n");
            else if (line == QLatin1String("RUNNINGTASKS?"))
                m_server.peer->write(runningAnswer);
        }
    }
    ScriptedServer &m_server;
    // The place in the received bytes up to which lines were handled. It relies on the buffer only
    // growing, so a test that uses this class must not clear it.
    qsizetype m_at = 0;
};

} // namespace

TEST_F(LinkTest, RunCommandRefusalsAndItsGivingUp)
{
    // Not connected.
    link.mnuRunAutomation_Click();
    EXPECT_EQ(prompts.messages().value(0), "Not connected to telescope.");
    link.mnuRunThisTask_Click(1);
    EXPECT_EQ(prompts.messages().value(1), "Connect to Telescope then run task.");

    // Each case stops the run command one step later than the one before, and the list of lines
    // shows how far it came. Once RUNTASKS: is sent the caption stays at "&Stop Task List" even
    // when the run is not confirmed, so the next click can still stop it.
    struct Case
    {
        const char *what;
        int local;
        QList<int> counts;
        QByteArray running;
        const char *message;
        QStringList lines;
        const char *caption;
    };
    const QString three = "ADDTASK: 1|ADDTASK: 2|ADDTASK: 3";
    const std::vector<Case> cases = {
        {"empty list", 0, {}, {}, "No Tasks to Run.", {"STOPTASKS:"}, "&Run Task List"},
        {"not cleared",
         3,
         {1},
         {},
         "Driver would not clear tasks.",
         {"STOPTASKS:", "CLEARTASKS:", "NUMTASKS?"},
         "&Run Task List"},
        {"count mismatch",
         3,
         {0, 2},
         {},
         "Driver does not report correct number of tasks (3).\r\nIt reports 2",
         {"STOPTASKS:", "CLEARTASKS:", "NUMTASKS?", "ADDTASK: 1", "ADDTASK: 2", "ADDTASK: 3",
          "NUMTASKS?"},
         "&Run Task List"},
        {"no running answer",
         3,
         {0, 3},
         "",
         "Timed Out getting running status.",
         {"STOPTASKS:", "CLEARTASKS:", "NUMTASKS?", "ADDTASK: 1", "ADDTASK: 2", "ADDTASK: 3",
          "NUMTASKS?", "RUNTASKS:", "RUNNINGTASKS?"},
         "&Stop Task List"},
        {"not running",
         3,
         {0, 3},
         "RUNNINGTASKS:0\r\n",
         "Driver not reporting tasks running.",
         {"STOPTASKS:", "CLEARTASKS:", "NUMTASKS?", "ADDTASK: 1", "ADDTASK: 2", "ADDTASK: 3",
          "NUMTASKS?", "RUNTASKS:", "RUNNINGTASKS?"},
         "&Stop Task List"},
        {"runs",
         3,
         {0, 3},
         "RUNNINGTASKS:1\r\n",
         nullptr,
         {"STOPTASKS:", "CLEARTASKS:", "NUMTASKS?", "ADDTASK: 1", "ADDTASK: 2", "ADDTASK: 3",
          "NUMTASKS?", "RUNTASKS:", "RUNNINGTASKS?"},
         "&Stop Task List"},
    };
    RunningClock clock;
    // An empty driver name would bring up the question whether to load a telescope, before any of
    // the steps tested here.
    host.settings.TelescopeDriverID = QStringLiteral("Fake");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server;
        ASSERT_TRUE(openRawLink(client, server));
        // (The previous case's closed link took the connection state down.)
        host.connected = true;
        Responder responder(server);
        responder.counts = c.counts;
        responder.runningAnswer = c.running;
        host.list.resetTasks();
        addTasks(c.local);
        link.runItems() = RunItems();
        client.state().TaskRunState = 0;
        int focused = 0;
        link.focusList = [&] { ++focused; };
        Platform::ScriptedPrompter local;
        link.mnuRunAutomation_Click();
        // Leaves time for a line sent last, or one too many, to reach the responder before the
        // lists are compared.
        Platform::waitFor(30);
        QStringList sent;
        // Cuts each line at the first TAB, so a task record shrinks to its command and number,
        // such as "ADDTASK: 1". The order is tested here without the fields.
        for (const QString &line : responder.lines)
            sent << line.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(sent, c.lines);
        EXPECT_EQ(local.messages(), c.message ? QStringList{c.message} : QStringList{});
        EXPECT_EQ(link.runItems().runAutomationCaption, c.caption);
        EXPECT_TRUE(link.runItems().runAutomationEnabled);
        // Each way out, the early refusals included, has to release the busy mark and enable the
        // menu item again, or the command could not be used a second time.
        EXPECT_FALSE(link.RunBusy());
        if (c.message == nullptr) {
            EXPECT_EQ(runState(), 1);
            // Written without the ampersand, unlike the caption a report line gives the same item
            // in the run-state table.
            EXPECT_EQ(link.runItems().runTaskListCaption, "Stop Task List");
            EXPECT_FALSE(link.runItems().runThisTaskEnabled);
            EXPECT_EQ(focused, 1);
            // The next click stops.
            responder.lines.clear();
            link.mnuRunAutomation_Click();
            // With the list running, the same command sends one stop and nothing else: no clearing
            // and no new transfer.
            EXPECT_EQ(responder.lines, QStringList{"STOPTASKS:"});
            EXPECT_EQ(link.runItems().runAutomationCaption, "&Run Task List");
            EXPECT_EQ(link.runItems().runTaskListCaption, "Run Task List");
            EXPECT_TRUE(link.runItems().runThisTaskEnabled);
        } else {
            EXPECT_TRUE(link.runItems().runThisTaskEnabled);
            EXPECT_EQ(panel.LBLTasknumColour, TelescopePanelState::TaskColour::Black);
        }
        client.socket().abort();
    }
}

TEST_F(LinkTest, RunTheListAndOneTaskOnTheRealControlPoint)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    host.settings.TelescopePort = scope.cp.port;
    client.ConnectToTelescope();
    ASSERT_TRUE(host.connected);
    ASSERT_FALSE(host.settings.TelescopeDriverID.isEmpty());

    // Three tasks run as a list.
    for (int i = 1; i <= 3; ++i) {
        // The azimuths are 101, 102 and 103, which later tells which slot was copied to the
        // immediate task.
        Telescope::clsRotatorTask t = azelTask(QStringLiteral("AZEL"), 100 + i, 40);
        t.StopType = QStringLiteral("DURATION");
        t.StopVal = QStringLiteral("01:00:00");
        host.list.AddTaskToList(t, i);
    }
    host.list.ReListTasks();
    link.mnuRunAutomation_Click();
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('|').toStdString();
    EXPECT_EQ(runState(), 1);
    EXPECT_EQ(link.runItems().runAutomationCaption, "&Stop Task List");
    EXPECT_EQ(link.Rot_GetNumTasksLoaded(), 3);
    link.mnuRunAutomation_Click();
    EXPECT_EQ(runState(), 0);
    EXPECT_EQ(link.runItems().runAutomationCaption, "&Run Task List");

    // One task of the list alone: slot 2 goes as the immediate task.
    host.list.ReListTasks();
    // The chosen task is copied to slot 0, where 102 shows it was the second one. The display
    // shrinks to this one green row, but the other tasks keep their slots: task 3 is used again
    // further down.
    link.mnuRunThisTask_Click(2);
    ASSERT_NE(host.list.task(0), nullptr);
    EXPECT_EQ(host.list.task(0)->AZ, 102);
    ASSERT_EQ(host.list.rows().size(), 1);
    EXPECT_TRUE(host.list.rowsGreen());
    EXPECT_EQ(link.runItems().runAutomationCaption, "&Stop Task");
    // The run of one task shows "m"; the immediate task it runs is current right behind it,
    // and shows "i".
    Platform::waitUntil([&] { return runState() == -1 && client.state().CurrentTaskNum == 0; },
                        10000);
    EXPECT_EQ(runState(), -1);
    EXPECT_EQ(panel.LBLTasknum, "i");
    // A second one is refused while it runs.
    link.mnuRunThisTask_Click(1);
    EXPECT_EQ(prompts.messages().value(0),
              "Stop current telescope activity before running this task.");
    link.mnuRunAutomation_Click();
    EXPECT_EQ(runState(), 0);

    // A LOOP task is not run alone.
    host.list.task(3)->TaskType = QStringLiteral("LOOP");
    // The rows were cut down to the single task that ran, so the list is displayed again before
    // one of its tasks is chosen.
    host.list.ReListTasks();
    link.mnuRunThisTask_Click(3);
    EXPECT_EQ(prompts.messages().value(1),
              "The task type: LOOP cannot be run as an immediate task.");
    client.DisconnectFromScope();
}

TEST_F(LinkTest, ImmediateTaskComposedConfirmedAndSent)
{
    ScriptedServer server;
    ASSERT_TRUE(openRawLink(client, server));
    // A raw link skips the log-on, so the connected flag and the driver name that it would have
    // filled in are set by hand.
    host.connected = true;
    host.settings.TelescopeDriverID = QStringLiteral("Fake");
    host.duration = QStringLiteral("00:20:00");
    link.stripChartDefaults = [] {
        TaskLink::StripChartDefaults d;
        d.port = 3266;
        d.ip = QStringLiteral("127.0.0.1");
        return d;
    };
    int edits = 0;
    // Stands for the user's answer in the editor. The callback reads it at each call, so the test
    // can switch to cancelling later without installing another one.
    bool confirm = true;
    link.editImmediateTask = [&](TaskList::Task &) {
        ++edits;
        return confirm;
    };
    // Waits for a complete line, takes it and empties the buffer, so each call returns the record
    // of the latest command.
    auto sentRecord = [&] {
        Platform::waitUntil([&] { return server.received.endsWith("\r\n"); }, 5000);
        const QByteArray r = server.received;
        server.received.clear();
        return QString::fromLatin1(r);
    };

    // Tracking a position without a name: named by it, stopped after the duration.
    link.ROT_RunImmediateTask(QStringLiteral("TRACK"), 12.26, 45);
    const QString track = sentRecord();
    EXPECT_TRUE(track.startsWith(QStringLiteral("ADDTASK: 0\tTRACK\tIMMEDIATE\t")))
        << track.toStdString();
    // The position is sent as given, 12.26 and 45, while the name made from it is rounded to one
    // decimal place: RA12.3 DEC45.0.
    EXPECT_TRUE(track.contains(QStringLiteral("\tDURATION\t00:20:00\t-1\t12.26\t45\t")));
    EXPECT_TRUE(track.contains(QStringLiteral("\tRA12.3 DEC45.0\t")));
    EXPECT_EQ(link.runItems().runAutomationCaption, "&Stop Task");
    EXPECT_EQ(host.list.rows().size(), 1);
    EXPECT_EQ(host.list.task(0)->ObjectName, "RA12.3 DEC45.0");

    // A move: stopped at once; the elevation below 0 is asked about.
    prompts.script.emplace_back(std::in_place_index<0>, MsgResult::Ok);
    link.ROT_RunImmediateTask(QStringLiteral("AZEL"), 0, 0, QStringLiteral("AZEL"), 180, -2);
    const QString move = sentRecord();
    EXPECT_TRUE(move.contains(QStringLiteral("\tAZEL\tIMMEDIATE\t")));
    // The task ends by its stop type; the duration of 20 minutes is still written into the stop
    // value next to it.
    EXPECT_TRUE(move.contains(QStringLiteral("\tIMMEDIATE\t00:20:00\t")));
    EXPECT_EQ(prompts.messages().value(0), "Warning: Elevation below 0 degrees.");

    // Fixed time, Cancel: nothing asked further, nothing sent, nothing changed.
    link.realTimeMode = [] { return false; };
    prompts.script.emplace_back(std::in_place_index<0>, MsgResult::Cancel);
    const int editsBefore = edits;
    link.ROT_RunImmediateTask(QStringLiteral("TRACK"), 5.58, -3.5);
    EXPECT_TRUE(prompts.messages().value(1).startsWith(
        QStringLiteral("You are currently in Fixed Time Mode.")));
    // The cancelled question comes before the editor and before slot 0 is filled, so the editor
    // was not opened and the slot still holds the AZEL move.
    EXPECT_EQ(edits, editsBefore);
    EXPECT_EQ(host.list.task(0)->TaskType, "AZEL");
    link.realTimeMode = nullptr;

    // The editor cancelled: "Task Canceled", nothing sent. (Slot 0 kept the move's
    // elevation below 0, so that is asked about again first.)
    confirm = false;
    prompts.script.emplace_back(std::in_place_index<0>, MsgResult::Ok);
    link.ROT_RunImmediateTask(QStringLiteral("TRACK"), 5.58, -3.5);
    EXPECT_EQ(prompts.messages().value(2), "Warning: Elevation below 0 degrees.");
    EXPECT_EQ(prompts.messages().value(3), "Task Canceled");
    // Cancelling in the editor comes later than cancelling the question above: slot 0 already has
    // the new task, though nothing was sent. Its name shows the padding to two digits, 5.58 as
    // 05.6 and -3.5 as -03.5.
    EXPECT_EQ(host.list.task(0)->ObjectName, "RA05.6 DEC-03.5");
    Platform::waitFor(50);
    EXPECT_TRUE(server.received.isEmpty());

    // No driver at the control point: the load question; No sends nothing.
    host.settings.TelescopeDriverID.clear();
    prompts.script.emplace_back(std::in_place_index<0>, MsgResult::No);
    link.ROT_RunImmediateTask(QStringLiteral("TRACK"), 1, 1);
    EXPECT_EQ(prompts.asked.back().title, "Telescope Not Loaded at Control Point!");
    // The fifth message of the whole test, counted from 0, since the same prompter has collected
    // them from the start. A question added earlier would move this number.
    EXPECT_EQ(prompts.messages().value(4), "The control point does not have a telescope loaded.\r\n"
                                           "Do you want to try to force it to load:\r\nDish?");
    Platform::waitFor(50);
    EXPECT_TRUE(server.received.isEmpty());
}
