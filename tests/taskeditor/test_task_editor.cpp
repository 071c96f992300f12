// The task editor's logic: transit elevation, lower culmination and beam-width timing in
// tables; the visibility rules; the strip-chart channel checks and defaults; the object
// search; the task written back from the boxes and handed back with the right index.
#include "telescope/editor/TaskEditor.h"

#include "astrotext/AngleText.h"
#include "platform/Prompter.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "settings/SettingsIO.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace Horizel;
using Platform::MsgResult;

namespace {

// Application and section names used to read back what the editor stored. `kApp` also selects the
// settings file and the secret store entry, so both must stay equal to the names the editor writes
// under.
const QString kApp = QStringLiteral("Horizel1");
const QString kSettings = QStringLiteral("Settings");

// Holds the arguments of the latest hand-back, while `calls` adds up over all of them. Loading a
// task does not reset it, so a test that loads more than once sets `calls` to 0 itself.
struct HandBack
{
    int calls = 0;
    QString tag;
    TaskEditor::Task task;
    std::optional<int> index;
    bool insert = false;
};

// Fixture for the editor's logic without any window. `controls` holds plain values standing for
// the widgets: assigning one runs nothing, so a test sets the value and then calls the matching
// handler, such as chkLowerCul_Click(), just as the dialog would after a user's action.
class TaskEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModuleHorizel::ShowALTAZhhmmss = false;
        ModuleHorizel::ShowRADEChhmmss = false;
    }
    // One case below switches both flags to true. Putting them back here keeps the sexagesimal
    // display out of whatever runs next in the same process.
    void TearDown() override
    {
        ModuleHorizel::ShowALTAZhhmmss = false;
        ModuleHorizel::ShowRADEChhmmss = false;
    }

    // An editor wired to record its hand-back, loaded with `task`.
    void load(const TaskEditor::Task &task, double lat = 0.0, double beam = 3.0,
              std::optional<int> index = 1, bool insert = false)
    {
        editor.handBack = [this](const QString &tag, const TaskEditor::Task &t,
                                 std::optional<int> i, bool ins) {
            ++back.calls;
            back.tag = tag;
            back.task = t;
            back.index = i;
            back.insert = ins;
            return true;
        };
        // Latitude and beam width go in before LoadTask, because loading a drift task works out
        // its transit at once from the latitude.
        editor.tTelescopeLat = lat;
        editor.tBeamWidth = beam;
        editor.LoadTask(task, QStringLiteral("main_000000"), index, insert);
    }
    // A valid task that passes OK unchanged: no planet code (-1), an immediate start and a one
    // hour duration. Only the type and the declination vary, as those decide the transit and the
    // visible boxes.
    static TaskEditor::Task task(const QString &type, double dec = 0.0)
    {
        TaskEditor::Task t;
        t.TaskType = type;
        t.ObjectName = QStringLiteral("RADEC");
        t.Pnum = -1;
        t.dec = dec;
        t.ra = 5.5;
        t.StartType = QStringLiteral("IMMEDIATE");
        t.setStartVal(QStringLiteral("00:00:00"));
        t.StopType = QStringLiteral("DURATION");
        t.StopVal = QStringLiteral("01:00:00");
        return t;
    }
    // Looks the row up by its text so that tests do not depend on the order of the list. A name
    // that is not listed gives -1.
    int typeIndex(const QString &type) const
    {
        return static_cast<int>(editor.controls.ComboTypeList.indexOf(type));
    }

    Platform::ScriptedPrompter prompts;
    TaskEditor editor;
    HandBack back;
};

} // namespace

TEST_F(TaskEditorTest, TransitElevationStatusAndAzimuth)
{
    // The elevation is 90 - latitude + declination; above 90 it is folded back and the object
    // transits in the north. For latitude 40 and declination 60: 90 - 40 + 60 = 110, folded to 70
    // at azimuth 0. Without folding, as with 50 and 45, the result 85 stands at azimuth 180.
    const struct
    {
        double lat, dec, elevation, azimuth;
        // 1 when the object never sets, 0 when it rises and sets, -1 when it never rises. At
        // latitude -30 the limit is 60 degrees south, so declination -70 gives 1.
        int status;
    } cases[] = {
        {40, 60, 70, 0, 1},                              // circumpolar: 50 < 60
        {40, -60, -10, 180, -1},                         // never rises
        {-30, 20, 40, 0, 0},                             // 140 folded to 40
        {50, 45, 85, 180, 1},                            // lower culmination at 5 degrees
        {0, 0, 90, 180, 0},      {-30, -70, 50, 180, 1}, // circumpolar in the south
    };
    for (const auto &c : cases) {
        TaskEditor e;
        e.tTelescopeLat = c.lat;
        e.LoadTask(task(QStringLiteral("RADEC"), c.dec), QStringLiteral("main_000000"));
        const double E = e.TransitElevation(c.dec);
        EXPECT_NEAR(E, c.elevation, 1e-9) << "lat " << c.lat << " dec " << c.dec;
        // Compared exactly, since the azimuth of a transit is one of two fixed values, 0 or 180,
        // and not a rounded result.
        EXPECT_EQ(e.TransitAZ(), c.azimuth) << "lat " << c.lat << " dec " << c.dec;
        EXPECT_EQ(e.TransitStatus(), c.status) << "lat " << c.lat << " dec " << c.dec;
    }
}

TEST_F(TaskEditorTest, DriftShowsTheTransitAndRefusesNothingButWarnsWhenItNeverRises)
{
    // 90 - 40 + 60 = 110 passes the zenith and folds to 70, which puts the transit in the north at
    // azimuth 0.
    load(task(QStringLiteral("DRIFT"), 60), 40);
    const EditTaskControls &c = editor.controls;
    EXPECT_EQ(c.typeText(), "DRIFT");
    EXPECT_EQ(c.txtManualEL, " 70.00");
    EXPECT_EQ(c.TxtManualAZ, " 0.00");
    EXPECT_TRUE(c.isShown("cmdAdjustToBeam"));
    EXPECT_TRUE(c.isShown("txtBWX"));
    EXPECT_TRUE(c.isShown("chkLowerCul"));
    EXPECT_TRUE(prompts.messages().isEmpty());

    // `prompts` was still empty just above, so the first message now must come from loading this
    // second editor. The elevation is 90 - 40 - 60 = -10; it is shown all the same, with the minus
    // sign in the place of the blank.
    TaskEditor never;
    never.tTelescopeLat = 40;
    never.LoadTask(task(QStringLiteral("DRIFT"), -60), QStringLiteral("main_000000"));
    EXPECT_EQ(prompts.messages().value(0), "This object does not rise here.");
    EXPECT_EQ(never.controls.txtManualEL, "-10.00");
}

TEST_F(TaskEditorTest, LowerCulminationOpensTickedAndGoesBackOnlyWhileCircumpolar)
{
    // The lower culmination stands at declination + latitude - 90, here 45 + 50 - 90 = 5 degrees.
    // The combo has no entry of its own for this type: it shows DRIFT, and the tick box carries
    // the difference.
    load(task(QStringLiteral("DRIFT LOWER CUL"), 45), 50);
    EditTaskControls &c = editor.controls;
    EXPECT_EQ(c.typeText(), "DRIFT");
    EXPECT_TRUE(c.chkLowerCul);
    EXPECT_EQ(c.txtManualEL, " 05.00");
    EXPECT_DOUBLE_EQ(editor.task().EL, 5.0);
    // Unticked: the upper transit.
    c.chkLowerCul = false;
    // Unticking returns to the upper transit, 90 - 50 + 45 = 85. The handler has to follow each
    // change of the flag, because the flag alone recomputes nothing.
    editor.chkLowerCul_Click();
    EXPECT_EQ(c.txtManualEL, " 85.00");
    c.chkLowerCul = true;
    editor.chkLowerCul_Click();
    ASSERT_TRUE(editor.cmdOKAddTask_Click());
    EXPECT_EQ(back.task.TaskType, "DRIFT LOWER CUL");
    EXPECT_DOUBLE_EQ(back.task.EL, 5.0);

    // At a latitude where the object is not circumpolar it goes back as a plain drift.
    TaskEditor low;
    HandBack lowBack;
    low.handBack = [&](const QString &, const TaskEditor::Task &t, std::optional<int>, bool) {
        lowBack.task = t;
        return true;
    };
    // Circumpolar here would need a declination above 90 - 20 = 70, and 45 is below that. The box
    // still opens ticked; the type is turned into a plain DRIFT only when OK writes the task.
    low.tTelescopeLat = 20;
    low.LoadTask(task(QStringLiteral("DRIFT LOWER CUL"), 45), QStringLiteral("main_000000"), 2);
    EXPECT_TRUE(low.controls.chkLowerCul);
    ASSERT_TRUE(low.cmdOKAddTask_Click());
    EXPECT_EQ(lowBack.task.TaskType, "DRIFT");
}

TEST_F(TaskEditorTest, AdjustToBeamwidthTimesTheScanAroundTheTransit)
{
    // The value is half the scan. At the equator 3 degrees pass in about 718 seconds (sidereal
    // rate), so half is 359, or 00:05:59. At declination 60 the cosine is 0.5 and the time doubles
    // to 00:11:58, as it does with multiplier 2. A 0.1 degree beam takes about 24 seconds, so the
    // one minute minimum applies and each side gets 30.
    const struct
    {
        double beam;
        const char *multiplier;
        double dec;
        const char *value;
        const char *message;
    } cases[] = {
        {3, "1", 0, "00:05:59", nullptr},
        {3, "1", 60, "00:11:58", nullptr},
        {3, "2", 0, "00:11:58", nullptr},
        {0.1, "1", 0, "00:00:30",
         "Minimum drift scan duration is 1 minute.\r\nModifying to that duration."},
    };
    for (const auto &c : cases) {
        // Drops the earlier rows' prompts, because the check below reads the first message.
        prompts.asked.clear();
        TaskEditor e;
        e.tBeamWidth = c.beam;
        e.tTelescopeLat = 40;
        e.LoadTask(task(QStringLiteral("DRIFT"), c.dec), QStringLiteral("main_000000"), 1);
        e.controls.txtBWX = QString::fromLatin1(c.multiplier);
        e.cmdAdjustToBeam_Click();
        EXPECT_EQ(e.controls.txtStartVal, c.value) << c.dec;
        EXPECT_EQ(e.controls.txtStopVal, c.value) << c.dec;
        EXPECT_EQ(e.controls.startTypeText(), "TRANSIT-");
        EXPECT_EQ(e.controls.stopTypeText(), "TRANSIT+");
        // A row without a message expects an empty string, which is also what value(0) returns
        // when nothing was prompted.
        EXPECT_EQ(prompts.messages().value(0),
                  c.message ? QString::fromLatin1(c.message) : QString());
        // The multiplier is stored as typed on every accepted row, including the one whose
        // duration was raised to the minimum.
        EXPECT_EQ(Platform::GetSetting(kApp, kSettings, QStringLiteral("BeamwidthMultiplier")),
                  QString::fromLatin1(c.multiplier));
    }
    // A new editor starts with the multiplier last used.
    EXPECT_EQ(TaskEditor().controls.txtBWX, "1");
}

TEST_F(TaskEditorTest, AdjustToBeamwidthRefusals)
{
    // Each row breaks one rule. "abc" reads as 0 and so falls under the 0.1 limit. At declination
    // 89.99 the cosine is about 0.000175, which stretches 3 degrees to some 17,000 degrees of
    // rotation, over 1,100 hours; at 90 the cosine is practically zero.
    const struct
    {
        double beam;
        const char *multiplier;
        double dec;
        const char *message;
    } cases[] = {
        {3, "0.05", 0, "Beamwidth multipliers less than 0.1 are not allowed."},
        {3, "abc", 0, "Beamwidth multipliers less than 0.1 are not allowed."},
        {0, "1", 0, "E-W beamwidth must be > 0."},
        {-2, "1", 0, "E-W beamwidth must be > 0."},
        // Near the pole a scan would last for days: refused.
        {3, "1", 89.99,
         "The drift scan would last more than 24 hours at this declination.\r\n"
         "Use a smaller beamwidth multiplier."},
        {3, "1", 90,
         "The drift scan would last more than 24 hours at this declination.\r\n"
         "Use a smaller beamwidth multiplier."},
    };
    for (const auto &c : cases) {
        prompts.asked.clear();
        TaskEditor e;
        e.tBeamWidth = c.beam;
        // At latitude 80 even declination 0 transits at 10 degrees above the horizon, so no row
        // sets off the message about objects that do not rise.
        e.tTelescopeLat = 80;
        e.LoadTask(task(QStringLiteral("DRIFT"), c.dec), QStringLiteral("main_000000"), 1);
        e.controls.txtBWX = QString::fromLatin1(c.multiplier);
        // Taken after loading, so the comparison below shows that a refusal left the start time as
        // it was and did not half apply the new timing.
        const QString before = e.controls.txtStartVal;
        e.cmdAdjustToBeam_Click();
        // The last message is the one checked. With no messages the index is -1, for which value()
        // returns an empty string, and the row fails without an invalid access.
        EXPECT_EQ(prompts.messages().value(prompts.messages().size() - 1),
                  QString::fromLatin1(c.message))
            << c.multiplier << " " << c.beam << " " << c.dec;
        EXPECT_EQ(e.controls.txtStartVal, before);
        EXPECT_EQ(e.controls.startTypeText(), "IMMEDIATE");
    }
}

TEST_F(TaskEditorTest, VisibilityByTypeStartAndStop)
{
    TaskEditor::Task t = task(QStringLiteral("NO MOVE"));
    load(t);
    EditTaskControls &c = editor.controls;
    // A type not in the list opens as AZEL.
    EXPECT_EQ(c.typeText(), "AZEL");
    EXPECT_TRUE(c.isShown("txtManualEL"));
    EXPECT_TRUE(c.isShown("TxtManualAZ"));
    EXPECT_FALSE(c.isShown("txtManualRA"));
    EXPECT_FALSE(c.isShown("ComboPlanetNum"));
    EXPECT_FALSE(c.isShown("LBLObject"));
    EXPECT_FALSE(c.isShown("cmdAdjustToBeam"));
    EXPECT_FALSE(c.isShown("chkLowerCul"));
    // An immediate start has no value box.
    EXPECT_FALSE(c.isShown("txtStartVal"));
    EXPECT_FALSE(c.isShown("LBLStartVAl"));

    // The declaration boxes replace the elevation and azimuth boxes, and the whole stop row goes,
    // since a RADEC task is expected to offer no stop.
    editor.ComboType_Click(typeIndex("RADEC"));
    EXPECT_TRUE(c.isShown("txtManualRA"));
    EXPECT_FALSE(c.isShown("txtManualEL"));
    EXPECT_FALSE(c.isShown("ComboStopType"));
    EXPECT_FALSE(c.isShown("LBLStopType"));
    EXPECT_FALSE(c.isShown("txtStopVal"));

    editor.ComboType_Click(typeIndex("TRACK"));
    EXPECT_TRUE(c.isShown("ComboStopType"));
    // The stop type stays IMMEDIATE from here on, and the AZEL check below relies on it: the same
    // stop type keeps its combo for TRACK and loses it for AZEL.
    editor.ComboStopType_Click(static_cast<int>(c.ComboStopTypeList.indexOf("IMMEDIATE")));
    EXPECT_TRUE(c.isShown("ComboStopType")) << "TRACK keeps its stop";
    editor.ComboType_Click(typeIndex("AZEL"));
    EXPECT_FALSE(c.isShown("ComboStopType"));

    editor.ComboType_Click(typeIndex("PARK"));
    for (const char *name : {"ComboPlanetNum", "txtManualEL", "TxtManualAZ", "txtManualRA",
                             "txtManualDec", "LBLAZ", "LBLEL", "LBLRADEC"})
        EXPECT_FALSE(c.isShown(QString::fromLatin1(name))) << name;

    // The frame has to be open before switching to LOOP, or the checks that LOOP unticks the chart
    // and hides the frame would pass without showing anything.
    c.chkRunTrendmill = true;
    editor.chkRunTrendmill_Click();
    EXPECT_TRUE(c.isShown("FrameTM"));
    editor.ComboType_Click(typeIndex("LOOP"));
    EXPECT_FALSE(c.chkRunTrendmill);
    EXPECT_FALSE(c.isShown("FrameTM"));
}

TEST_F(TaskEditorTest, OkWritesTheBoxesIntoTheTask)
{
    TaskEditor::Task t = task(QStringLiteral("NO MOVE"));
    // Strip chart values are set on the task itself, to show that they survive a round trip
    // through the boxes. The port must be a valid one, because OK checks it while the chart is
    // ticked.
    t.UseTrendmill = true;
    t.TrendmillPort = 3266;
    t.TrendmillPW = QStringLiteral("pw");
    load(t, 0, 3, 4);
    EditTaskControls &c = editor.controls;
    c.txtManualEL = QStringLiteral("45.5");
    c.TxtManualAZ = QStringLiteral("123.25");
    // The start is immediate, so this box is hidden and its text does not become the start value.
    // It reappears below as the value of the immediate stop.
    c.txtStartVal = QStringLiteral("01:02:03");
    editor.ComboStopType_Click(static_cast<int>(c.ComboStopTypeList.indexOf("IMMEDIATE")));
    c.chkNoWait = true;
    ASSERT_TRUE(editor.cmdOKAddTask_Click());
    EXPECT_FALSE(TaskEditCanceled());
    ASSERT_EQ(back.calls, 1);
    EXPECT_EQ(back.tag, "main_000000");
    EXPECT_EQ(back.index, 4);
    EXPECT_FALSE(back.insert);
    const TaskEditor::Task &r = back.task;
    EXPECT_EQ(r.TaskType, "AZEL");
    EXPECT_DOUBLE_EQ(r.EL, 45.5);
    EXPECT_DOUBLE_EQ(r.AZ, 123.25);
    EXPECT_TRUE(r.NoWait);
    // The immediate start carries 00:00:00; the immediate stop takes the start box's text.
    EXPECT_EQ(r.StartVal().toText(), "00:00:00");
    EXPECT_EQ(r.StopType, "IMMEDIATE");
    EXPECT_EQ(r.StopVal.toText(), "01:02:03");
    EXPECT_EQ(r.Pnum, -1);
    EXPECT_EQ(r.TrendmillPW, "pw");
    EXPECT_TRUE(r.UseTrendmill);
    // Nothing was saved as a default.
    EXPECT_FALSE(Platform::readSecret(kApp, QStringLiteral("TrendmillDefaultPW")).has_value());

    // A loop task loses its object name; a planet name gives its code.
    TaskEditor loop;
    // Receives the tasks of both the loop and the planet editor. It is overwritten by each
    // hand-back, so each must be checked before the next OK.
    TaskEditor::Task looped;
    loop.handBack = [&](const QString &, const TaskEditor::Task &x, std::optional<int>, bool) {
        looped = x;
        return true;
    };
    loop.LoadTask(task(QStringLiteral("LOOP")), QStringLiteral("main_000000"), 2);
    ASSERT_TRUE(loop.cmdOKAddTask_Click());
    EXPECT_EQ(looped.ObjectName, "");
    EXPECT_EQ(looped.TaskType, "LOOP");

    TaskEditor planet;
    TaskEditor::Task moon = task(QStringLiteral("TRACK"));
    moon.ObjectName = QStringLiteral("Moon");
    planet.handBack = [&](const QString &, const TaskEditor::Task &x, std::optional<int>, bool) {
        looped = x;
        return true;
    };
    planet.LoadTask(moon, QStringLiteral("main_000000"), 2);
    // The list holds the name as the task spelled it, "Moon". Only on OK does it become "MOON"
    // with code 11 in place of the -1 it was loaded with.
    EXPECT_TRUE(planet.controls.ComboPlanetNumList.contains("Moon"));
    ASSERT_TRUE(planet.cmdOKAddTask_Click());
    EXPECT_EQ(looped.ObjectName, "MOON");
    EXPECT_EQ(looped.Pnum, 11);
}

// OK takes no position the control point would refuse: the box is named with its value,
// the editor stays open and nothing is handed back.
TEST_F(TaskEditorTest, OkRefusesAPositionTheControlPointWouldRefuse)
{
    // Numbers that fit a double are quoted as a number (1E+300), those beyond its range exactly as
    // typed (1e5000). The sexagesimal rows show that a single oversized part, such as the minutes
    // in 12:1e400:00, refuses the whole text.
    const struct
    {
        // A pointer to the member, so that a row can name the box it fills and one loop serves all
        // four.
        QString EditTaskControls::*box;
        const char *text;
        const char *why;
    } cases[] = {
        {&EditTaskControls::TxtManualAZ, "720.5", "AZ out of range: 720.5 (allowed -360 to 720)"},
        {&EditTaskControls::txtManualEL, "1e300", "EL out of range: 1E+300 (allowed -90 to 180)"},
        // Past every double: read as 0 once, so that the antenna went to azimuth 0.
        {&EditTaskControls::TxtManualAZ, "1e5000", "AZ out of range: 1e5000 (allowed -360 to 720)"},
        {&EditTaskControls::TxtManualAZ, "-1e4933",
         "AZ out of range: -1e4933 (allowed -360 to 720)"},
        {&EditTaskControls::txtManualEL, "1e400", "EL out of range: 1e400 (allowed -90 to 180)"},
        {&EditTaskControls::txtManualEL, "1e5000:00:00",
         "EL out of range: 1e5000:00:00 (allowed -90 to 180)"},
        {&EditTaskControls::txtManualRA, "1e5000", "RA out of range: 1e5000 (allowed 0 to 24)"},
        {&EditTaskControls::txtManualRA, "12:1e400:00",
         "RA out of range: 12:1e400:00 (allowed 0 to 24)"},
        {&EditTaskControls::txtManualDec, "-1e4933",
         "Decl out of range: -1e4933 (allowed -90 to 90)"},
    };
    for (const auto &c : cases) {
        // NO MOVE opens as AZEL, where the RA and declination boxes are hidden, yet the rows for
        // them expect a refusal: OK checks those boxes whether or not they are shown. Loading
        // again also refills the box the previous row spoiled.
        load(task(QStringLiteral("NO MOVE")), 0, 3, 4);
        back.calls = 0;
        editor.controls.*c.box = QString::fromLatin1(c.text);
        // Messages pile up over the rows, so the count is taken first; exactly one more is
        // expected, not a second complaint about the same box.
        const qsizetype told = prompts.messages().size();
        EXPECT_FALSE(editor.cmdOKAddTask_Click()) << c.text;
        EXPECT_EQ(back.calls, 0) << c.text;
        ASSERT_EQ(prompts.messages().size(), told + 1) << c.text;
        EXPECT_EQ(prompts.messages().last().toStdString(), c.why);
    }
    // A number of 400 digits is past every double too; the message shows its first 40.
    load(task(QStringLiteral("NO MOVE")), 0, 3, 4);
    editor.controls.TxtManualAZ = QString(400, u'9');
    EXPECT_FALSE(editor.cmdOKAddTask_Click());
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("AZ out of range: ") + QString(40, u'9') +
                                             QStringLiteral("... (allowed -360 to 720)"));
    // Text that is no number still reads 0, and an empty box too, as they always have.
    for (const char *text : {"abc", ""}) {
        load(task(QStringLiteral("NO MOVE")), 0, 3, 4);
        back.calls = 0;
        editor.controls.TxtManualAZ = QString::fromLatin1(text);
        ASSERT_TRUE(editor.cmdOKAddTask_Click()) << text;
        EXPECT_EQ(back.task.AZ, 0.0) << text;
    }
    // The edges are taken.
    load(task(QStringLiteral("NO MOVE")), 0, 3, 4);
    back.calls = 0;
    // Both limits are inclusive: 720 is accepted where 720.5 was refused above, and -90 is the
    // lowest elevation allowed.
    editor.controls.TxtManualAZ = QStringLiteral("720");
    editor.controls.txtManualEL = QStringLiteral("-90");
    ASSERT_TRUE(editor.cmdOKAddTask_Click());
    EXPECT_EQ(back.calls, 1);
    EXPECT_EQ(back.task.AZ, 720.0);
}

TEST_F(TaskEditorTest, HandBackIndexAndInsertAndCancel)
{
    // A task loaded without an index is numbered 0, both in the label and in the hand-back.
    // Otherwise the index and the insert flag pass through unchanged.
    const struct
    {
        std::optional<int> index;
        bool insert;
        int wantIndex;
        const char *number;
    } cases[] = {{std::nullopt, false, 0, "0"}, {3, false, 3, "3"}, {2, true, 2, "2"}};
    for (const auto &c : cases) {
        TaskEditor e;
        std::optional<int> got;
        bool inserted = false;
        int calls = 0;
        e.handBack = [&](const QString &, const TaskEditor::Task &, std::optional<int> i,
                         bool ins) {
            ++calls;
            got = i;
            inserted = ins;
            return true;
        };
        e.LoadTask(task(QStringLiteral("AZEL")), QStringLiteral("main_000000"), c.index, c.insert);
        EXPECT_EQ(e.controls.LBLtaskNum, c.number);
        ASSERT_TRUE(e.cmdOKAddTask_Click());
        EXPECT_EQ(calls, 1);
        // An empty optional never equals an int, so this also fails if the editor hands back no
        // index at all for the first row.
        EXPECT_EQ(got, c.wantIndex);
        EXPECT_EQ(inserted, c.insert);
    }

    load(task(QStringLiteral("AZEL")));
    editor.Form_Activate();
    // The OK clicks in the loop left the flag false, so reading true here shows that opening an
    // editor raises it again, before the user has decided anything.
    EXPECT_TRUE(TaskEditCanceled());
    editor.controls.TxtManualAZ = QStringLiteral("99");
    editor.cmdCancelAddTask_Click();
    EXPECT_TRUE(TaskEditCanceled());
    EXPECT_EQ(back.calls, 0);
}

TEST_F(TaskEditorTest, SexagesimalBoxesKeepTheirMinutesAndSeconds)
{
    // Set before loading, because loading is what formats the numbers into the boxes.
    ModuleHorizel::ShowALTAZhhmmss = true;
    ModuleHorizel::ShowRADEChhmmss = true;
    // Latitude 40.5, declination 10.25: transit elevation 59.75 shown as 59:45:00.
    TaskEditor::Task t = task(QStringLiteral("DRIFT"), 10.25);
    load(t, 40.5);
    EXPECT_EQ(editor.controls.txtManualEL, "59:45:00");
    // 5 + 30/60 + 36/3600 = 5.51 hours. In the declination below the minus sign covers the minutes
    // too: -10:15:00 means -10.25, not -9.75.
    editor.controls.txtManualRA = QStringLiteral("05:30:36");
    editor.controls.txtManualDec = QStringLiteral("-10:15:00");
    ASSERT_TRUE(editor.cmdOKAddTask_Click());
    // Still the elevation for declination 10.25. The new declination was set without Enter, so the
    // transit was not recomputed; for -10.25 it would have been 39.25.
    EXPECT_NEAR(back.task.EL, 59.75, 1e-4);
    // One second of time is about 0.00028 hours, so a tolerance of 0.0001 is tight enough to
    // notice a lost second.
    EXPECT_NEAR(back.task.ra, 5.51, 1e-4);
    EXPECT_NEAR(back.task.dec, -10.25, 1e-4);
    EXPECT_EQ(back.task.AZ, 180.0);
}

TEST_F(TaskEditorTest, ObjectSearchNoneOneAndSeveral)
{
    QVector<TaskEditor::Source> list;
    QStringList searched;
    editor.findObject = [&](const QString &name) { searched << name; };
    // Captures `list` by reference, so assigning a new list below changes what the next search
    // finds without wiring the editor again.
    editor.sourceList = [&] { return list; };
    load(task(QStringLiteral("RADEC")));
    EditTaskControls &c = editor.controls;
    const QStringList before = c.ComboPlanetNumList;

    // No match: the list stays.
    list = {TaskEditor::Source{}};
    c.ComboPlanetNum = QStringLiteral("  nothing ");
    editor.ComboPlanetNum_Enter();
    // The blanks around the typed name are removed and the letters raised before the search.
    EXPECT_EQ(searched.value(0), "NOTHING");
    EXPECT_EQ(c.ComboPlanetNumList, before);

    // One match: the boxes and the task take it.
    const QString padded = QStringLiteral("Cas A          ");
    // The name is filled up with blanks to 15 characters. After the search the list row shows it
    // trimmed, while the edit text keeps the blanks and turns to upper case.
    list = {TaskEditor::Source{}, TaskEditor::Source{padded, 23.39, 58.8}};
    c.ComboPlanetNum = QStringLiteral("cas a");
    editor.ComboPlanetNum_Enter();
    EXPECT_EQ(c.ComboPlanetNumList, QStringList({"RADEC", "Cas A"}));
    EXPECT_EQ(c.ComboPlanetNum, padded.toUpper());
    EXPECT_EQ(c.txtManualRA, ModuleHorizel::FormatRA(23.39));
    EXPECT_EQ(c.txtManualDec, ModuleHorizel::FormatDEC(58.8));
    // With a single match the task takes the source's own numbers, so they compare exactly,
    // without the rounding of the boxes.
    EXPECT_DOUBLE_EQ(editor.task().ra, 23.39);
    EXPECT_DOUBLE_EQ(editor.task().dec, 58.8);
    EXPECT_TRUE(editor.objectListFromSearch());

    // Several: chosen from the list.
    list = {TaskEditor::Source{}, TaskEditor::Source{QStringLiteral("3C 48          "), 1.6, 33.2},
            TaskEditor::Source{QStringLiteral("3C 147         "), 5.7, 49.9}};
    c.ComboPlanetNum = QStringLiteral("3C");
    editor.ComboPlanetNum_Enter();
    EXPECT_EQ(c.ComboPlanetNumList, QStringList({"RADEC", "3C 48", "3C 147"}));
    EXPECT_EQ(c.ComboPlanetNum, "SELECT FROM MATCHES BELOW:");
    // With several matches no position is valid yet, so the box is emptied and does not keep that
    // of the earlier object.
    EXPECT_TRUE(c.txtManualRA.isEmpty());
    // Row 2 is entry 2 of the source list: the fixed "RADEC" row takes the place of the empty
    // first entry, which keeps the two numberings equal.
    editor.ComboPlanetNum_Click(2);
    EXPECT_EQ(c.ComboPlanetNum, "3C 147");
    EXPECT_EQ(c.txtManualRA, ModuleHorizel::FormatRA(5.7));
    EXPECT_EQ(c.txtManualDec, ModuleHorizel::FormatDEC(49.9));
    ASSERT_TRUE(editor.cmdOKAddTask_Click());
    EXPECT_EQ(back.task.ObjectName, "3C 147");
    // OK took these from the boxes, hence the tolerance for display rounding, unlike the exact
    // check after the single match.
    EXPECT_NEAR(back.task.ra, 5.7, 0.005);
    EXPECT_NEAR(back.task.dec, 49.9, 0.005);
}

TEST_F(TaskEditorTest, PickingSunMoonOrJupiterShowsTheWindowsPositions)
{
    // The two outputs are filled for any body; everything other than the Sun gets 3.25 and 17,
    // which is how the Jupiter check below tells the two apart.
    editor.bodyPosition = [](const QString &body, double &ra, double &dec) {
        ra = body == QLatin1String("SUN") ? 17.5 : 3.25;
        dec = body == QLatin1String("SUN") ? -23.25 : 17.0;
    };
    load(task(QStringLiteral("TRACK")));
    EditTaskControls &c = editor.controls;
    editor.ComboPlanetNum_Click(static_cast<int>(c.ComboPlanetNumList.indexOf("SUN")));
    EXPECT_EQ(c.txtManualRA, ModuleHorizel::FormatRA(17.5));
    EXPECT_EQ(c.txtManualDec, ModuleHorizel::FormatDEC(-23.25));
    EXPECT_FALSE(c.isShown("txtManualRA")) << "a body's position comes from the body";
    editor.ComboPlanetNum_Click(static_cast<int>(c.ComboPlanetNumList.indexOf("JUPITER")));
    EXPECT_EQ(c.txtManualRA, ModuleHorizel::FormatRA(3.25));

    // A drift scan: the transit of the task's declination; below the horizon it says so.
    TaskEditor drift;
    drift.tTelescopeLat = 50;
    drift.LoadTask(task(QStringLiteral("DRIFT"), -60), QStringLiteral("main_000000"), 1);
    // Loading this task already raised a message, as 90 - 50 - 60 = -20 is below the horizon.
    // Clearing it leaves only what the pick itself says, which also names the object.
    prompts.asked.clear();
    drift.ComboPlanetNum_Click(0);
    EXPECT_EQ(prompts.messages().value(0), "This object RADEC does not rise here.");
    // A pick writes the bare number here, not the padded form with two decimals that loading uses.
    EXPECT_EQ(drift.controls.txtManualEL, "-20");
}

TEST_F(TaskEditorTest, DecBoxEnterRecomputesTheDriftTransit)
{
    load(task(QStringLiteral("DRIFT"), 0), 40);
    EditTaskControls &c = editor.controls;
    c.ComboPlanetNum = QStringLiteral("RADEC");
    c.txtManualDec = QStringLiteral("30");
    // The argument tells whether the key was Enter. With false the box already holds 30 but the
    // task and the transit stay at declination 0, which gives 90 - 40 = 50.
    editor.txtManualDec_KeyPress(false);
    EXPECT_EQ(c.txtManualEL, " 50.00") << "typing alone changes nothing";
    editor.txtManualDec_KeyPress(true);
    EXPECT_DOUBLE_EQ(editor.task().dec, 30.0);
    EXPECT_EQ(c.txtManualEL, " 80.00");
    EXPECT_EQ(c.TxtManualAZ, " 180.00");

    // A number past every double is refused with its message and moves nothing.
    c.txtManualDec = QStringLiteral("1e5000");
    editor.txtManualDec_KeyPress(true);
    EXPECT_DOUBLE_EQ(editor.task().dec, 30.0);
    EXPECT_EQ(c.txtManualEL, " 80.00");
    // last() must not be called on an empty list, so the case stops here if the refusal raised no
    // message.
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("Decl out of range: 1e5000 (allowed -90 to 90)"));
}

TEST_F(TaskEditorTest, ChannelsFillFromTheTaskAndAreChecked)
{
    TaskEditor::Task t = task(QStringLiteral("AZEL"));
    // A channel above 0 opens with its box ticked and its field shown; 0 means not recorded. The
    // EL channel is never set and reads as 0 too.
    t.setTrendmillRAChannel(1);
    t.setTrendmillDECChannel(0);
    t.setTrendmillAZChannel(3);
    load(t);
    EditTaskControls &c = editor.controls;
    EXPECT_TRUE(c.chkTMRA);
    EXPECT_TRUE(c.isShown("txtTMRA"));
    EXPECT_TRUE(c.chkTMAZ);
    EXPECT_TRUE(c.isShown("txtTMAZ"));
    EXPECT_FALSE(c.chkTMDEC);
    EXPECT_FALSE(c.isShown("txtTMDEC"));
    EXPECT_FALSE(c.chkTMEL);
    EXPECT_FALSE(c.isShown("txtTMEL"));
    EXPECT_EQ(c.txtTMRA, "1");
    EXPECT_EQ(c.txtTMEL, "0");

    const QString range = QStringLiteral(
        "Enter a Channel number 1 to 8 for Trendmill %1 Channel or deselect this option.");
    const QString same = QStringLiteral(
        "The Trendmill %1 Channel matches another channel. Please specify unique channels.");
    // A ticked channel must be a whole number from 1 to 8, so 2.5 and "x" fail as well as 9. Two
    // ticked channels may not be equal, and the message names the first of the pair in the order
    // RA, DECL, AZ, EL: with DECL and EL both 2 it is DECL. Unticked channels take no part, so
    // several zeros are no clash.
    const struct
    {
        const char *ra, *dec, *az, *el;
        bool tickRA, tickDEC, tickAZ, tickEL;
        QString message;
    } cases[] = {
        {"9", "0", "0", "0", true, false, false, false, range.arg("RA")},
        {"0", "0", "0", "0", true, false, false, false, range.arg("RA")},
        {"1", "-1", "0", "0", true, true, false, false, range.arg("DECL")},
        {"1", "2", "2.5", "0", true, true, true, false, range.arg("AZ")},
        {"1", "2", "3", "x", true, true, true, true, range.arg("EL")},
        {"1", "1", "0", "0", true, true, false, false, same.arg("RA")},
        {"0", "2", "3", "2", false, true, true, true, same.arg("DECL")},
        {"0", "0", "4", "4", false, false, true, true, same.arg("AZ")},
        {"1", "2", "3", "4", true, true, true, true, QString()},
        {"0", "0", "0", "0", false, false, false, false, QString()},
    };
    for (const auto &k : cases) {
        prompts.asked.clear();
        c.txtTMRA = QString::fromLatin1(k.ra);
        c.txtTMDEC = QString::fromLatin1(k.dec);
        c.txtTMAZ = QString::fromLatin1(k.az);
        c.txtTMEL = QString::fromLatin1(k.el);
        c.chkTMRA = k.tickRA;
        c.chkTMDEC = k.tickDEC;
        c.chkTMAZ = k.tickAZ;
        c.chkTMEL = k.tickEL;
        // The return value and the message have to agree: true exactly when nothing was prompted.
        EXPECT_EQ(editor.UpdateTMCH(), k.message.isEmpty()) << k.ra << k.dec << k.az << k.el;
        EXPECT_EQ(prompts.messages().value(0), k.message);
    }

    // A refused channel keeps the dialog open and hands nothing back.
    c.txtTMRA = QStringLiteral("1");
    c.txtTMDEC = QStringLiteral("1");
    // The table's last row left AZ and EL unticked, so the equal RA and DECL channels are the only
    // reason for this refusal.
    c.chkTMRA = c.chkTMDEC = true;
    EXPECT_FALSE(editor.cmdOKAddTask_Click());
    EXPECT_EQ(back.calls, 0);
    // Unticking a box sets it to 0, and it no longer takes part.
    c.chkTMDEC = false;
    editor.chkTMChannel_Click(QStringLiteral("DEC"));
    EXPECT_EQ(c.txtTMDEC, "0");
    EXPECT_FALSE(c.isShown("txtTMDEC"));
    c.chkTMEL = true;
    editor.chkTMChannel_Click(QStringLiteral("EL"));
    EXPECT_TRUE(c.isShown("txtTMEL"));
    // Ticking a channel also asks for the cursor in its field. The editor only records the name of
    // the box; moving the focus is left to whoever shows it.
    EXPECT_EQ(editor.focusRequest, "txtTMEL");
    c.txtTMEL = QStringLiteral("8");
    c.txtTMAZ = QStringLiteral("3");
    c.chkTMAZ = true;
    ASSERT_TRUE(editor.cmdOKAddTask_Click());
    EXPECT_EQ(back.task.TrendmillRAChannel().toNumber(), 1);
    EXPECT_EQ(back.task.TrendmillDECChannel().toNumber(), 0);
    EXPECT_EQ(back.task.TrendmillAZChannel().toNumber(), 3);
    EXPECT_EQ(back.task.TrendmillELChannel().toNumber(), 8);
}

TEST_F(TaskEditorTest, StripChartDefaultsAreSavedWithThePasswordInTheSecretStore)
{
    const QString secret = QStringLiteral("chart-Pw-77");
    load(task(QStringLiteral("AZEL")));
    EditTaskControls &c = editor.controls;
    c.chkRunTrendmill = true;
    c.txtTMIP = QStringLiteral("127.0.0.2");
    // Sits exactly halfway between two whole numbers, so it shows the rounding rule: 4000.5 goes
    // to the even 4000, where rounding halves up would give 4001.
    c.txtTMport = QStringLiteral("4000.5");
    c.txtTMPW = secret;
    c.txtTMProfile = QStringLiteral("obs.tmf");
    c.chkTMPublish = true;
    c.chkSaveTMDefaults = true;
    ASSERT_TRUE(editor.cmdOKAddTask_Click());
    EXPECT_EQ(back.task.TrendmillPort, 4000) << "halves to the even neighbour";
    auto setting = [](const char *key) {
        // The fallback text separates a key that was never written from one written as an empty
        // string. The password check below depends on that.
        return Platform::GetSetting(kApp, kSettings, QString::fromLatin1(key),
                                    QStringLiteral("<none>"));
    };
    EXPECT_EQ(setting("TrendmillDefaultPublish"), "True");
    EXPECT_EQ(setting("TrendmillDefaultIsServer"), "False");
    // The number is stored with a leading blank in the place of its sign, and reading it back
    // below still gives 4000.
    EXPECT_EQ(setting("TrendmillDefaultPort"), " 4000");
    EXPECT_EQ(setting("TrendmillDefaultIP"), "127.0.0.2");
    EXPECT_EQ(setting("TrendmillDefaultProfile"), "obs.tmf");
    EXPECT_EQ(setting("TrendmillDefaultPW"), "<none>");
    QFile ini(Platform::settingsFilePath(kApp));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Searches the raw file, not just the expected key, so the password would be noticed under any
    // other key as well.
    EXPECT_FALSE(ini.readAll().contains(secret.toUtf8()));
    // The main window reads them back as the new tasks' defaults.
    MainSettings s;
    // The password returns with the other defaults although it is not in the settings file, so
    // loading has to fetch it from the secret store.
    SettingsIO::LoadTMdefaults(s);
    EXPECT_EQ(s.TrendmillDefaultPW, secret);
    EXPECT_EQ(s.TrendmillDefaultPort, 4000);
    EXPECT_TRUE(s.TrendmillDefaultPublish);

    // "Load TRM Defaults": the factory address, port and password, nothing else.
    c.txtTMIP.clear();
    // Emptied first, so the values checked next can only come from the defaults button. The
    // profile is not cleared and must come through untouched.
    c.txtTMport.clear();
    c.txtTMPW.clear();
    editor.TRMDefaults_Click();
    EXPECT_EQ(c.txtTMIP, "127.0.0.1");
    EXPECT_EQ(c.txtTMport, "3266");
    EXPECT_EQ(c.txtTMPW, StripChartFactoryPassword());
    EXPECT_FALSE(c.txtTMPW.isEmpty());
    EXPECT_EQ(c.txtTMProfile, "obs.tmf");
}

TEST_F(TaskEditorTest, PortOutOfRangeIsRefusedWhileTheChartRuns)
{
    load(task(QStringLiteral("AZEL")));
    EditTaskControls &c = editor.controls;
    c.chkRunTrendmill = true;
    // One below the range, one above it, one too large for a 32-bit integer and one that is no
    // number. Each must end in the same message and not wrap round to a usable port.
    for (const char *port : {"0", "70000", "99999999999", "x"}) {
        prompts.asked.clear();
        c.txtTMport = QString::fromLatin1(port);
        EXPECT_FALSE(editor.cmdOKAddTask_Click()) << port;
        EXPECT_EQ(prompts.messages().value(0), "Enter a Trendmill Admin Port number 1 to 65535.");
    }
    EXPECT_EQ(back.calls, 0);
}

TEST_F(TaskEditorTest, BrowseTakesTheProfileNameWithoutItsFolder)
{
    load(task(QStringLiteral("AZEL")));
    // The answer is queued before the click, and the browse prompt takes it in place of a user's
    // choice.
    prompts.answer(QStringLiteral("/some/where/obs.tmf"));
    editor.cmdBrowse_Click();
    EXPECT_EQ(editor.controls.txtTMProfile, "obs.tmf");
    EXPECT_EQ(prompts.asked.back().text, "Browse for Profile Filename");
    prompts.answer(QStringLiteral("/some/where/notes.txt"));
    editor.cmdBrowse_Click();
    // This is the first message of the case, so the successful browse before it raised none. The
    // profile chosen then stays in the box.
    EXPECT_EQ(prompts.messages().value(0), "Not an tmf (Trendmill Profile) file..");
    EXPECT_EQ(editor.controls.txtTMProfile, "obs.tmf");
    // Cancelled: nothing changes.
    editor.cmdBrowse_Click();
    EXPECT_EQ(editor.controls.txtTMProfile, "obs.tmf");
}

TEST_F(TaskEditorTest, TimeTexts)
{
    // Text times are padded to two digits per part, and missing seconds become 00. Numbers count
    // days, so 0.5 is noon. In 45000.25 the whole days are dropped and the quarter day gives
    // 06:00:00. An empty value reads as midnight, and text that is no time passes through
    // unchanged.
    EXPECT_EQ(TaskEditor::timeText(Telescope::TaskValue(QStringLiteral("1:2:3"))), "01:02:03");
    EXPECT_EQ(TaskEditor::timeText(Telescope::TaskValue(QStringLiteral("12:30"))), "12:30:00");
    EXPECT_EQ(TaskEditor::timeText(Telescope::TaskValue(0.5)), "12:00:00");
    EXPECT_EQ(TaskEditor::timeText(Telescope::TaskValue()), "00:00:00");
    EXPECT_EQ(TaskEditor::timeText(Telescope::TaskValue(QStringLiteral("soon"))), "soon");
    EXPECT_EQ(TaskEditor::timeText(45000.25), "06:00:00");
}
