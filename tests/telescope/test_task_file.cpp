// The task file: each program's writer (key order, number forms), one reader for both,
// and a damaged file that changes nothing.
#include "TelescopeTestSupport.h"

#include "../text/LocaleFixture.h"

#include "telescope/TaskFile.h"

#include "platform/ProgramFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <limits>

using namespace Telescope;
using TelescopeTest::modeOf;

namespace {

// A RADEC task with the strip chart, a LOOP task and a TRACK task without it.
std::vector<clsRotatorTask> threeTasks()
{
    // The first task fills nearly every property, so a key that is dropped or swapped by a writer
    // shows up. The elevation channel, the publish flag and the speeds stay unset on purpose of
    // comparison: the expected texts show how an unset value is written.
    clsRotatorTask radec;
    radec.TaskType = QStringLiteral("RADEC");
    radec.AZ = 0.5;
    radec.EL = -12.25;
    radec.ra = 23.391;
    radec.dec = 58.8;
    radec.Pnum = -1;
    // The blanks around the name test trimming: both writers must put out "Cas A", and
    // expectSameInFile trims the wanted name before it compares.
    radec.ObjectName = QStringLiteral(" Cas A ");
    radec.NoWait = true;
    radec.StopType = QStringLiteral("DURATION");
    radec.StopVal = TaskValue("00:20:00");
    radec.UseTrendmill = true;
    radec.TrendmillIP = QStringLiteral("192.168.1.5");
    radec.TrendmillPort = 3266;
    radec.TrendmillIsServer = true;
    radec.TrendmillProfile = QStringLiteral("/home/u/Profiles/Cas.tmf");
    radec.TrendmillPW = QStringLiteral("EcbFDA47");
    radec.TrendmillStop = true;
    radec.setTrendmillRAChannel(TaskValue(1));
    radec.setTrendmillDECChannel(TaskValue(2));
    // Channel 0 is a real setting and is written as "0", while the elevation channel, never set,
    // is written as an empty value. The two must stay distinct in the written text.
    radec.setTrendmillAZChannel(TaskValue(0));
    radec.StartType = QStringLiteral("UT");
    radec.setStartVal(TaskValue("21:30:00"));
    // Only the control point's format has a key for this limit. It holds the same number as AZ,
    // yet the expected text has AZ=.5 and MINMAPAZ=0.5, so the pair pins down both number forms.
    radec.MinMapAz = 0.5;
    radec.StartTime = 46000.25; // never stored

    clsRotatorTask loop;
    // The blanks must not hide the task type: the main program's writer still has to treat this as
    // a LOOP task and write the short block, with TYPE=LOOP trimmed.
    loop.TaskType = QStringLiteral(" LOOP ");
    // The name here and NoWait below are set so that their loss can be seen: the main program
    // leaves both out of a LOOP block, and the reader then gives back an empty name and false.
    loop.ObjectName = QStringLiteral("RADEC");
    loop.StartType = QStringLiteral("IMMEDIATE");
    loop.setStartVal(TaskValue("00:00:00"));
    loop.NoWait = true;

    clsRotatorTask track;
    track.TaskType = QStringLiteral("TRACK");
    track.Pnum = 3;
    track.ObjectName = QStringLiteral("Jupiter");
    track.StopType = QStringLiteral("DURATION");
    track.StopVal = TaskValue("01:00:00");
    // An address and a password are held although UseTrendmill stays false. Both writers must
    // store them anyway, which is also why a file with just this task has to be private.
    track.TrendmillIP = QStringLiteral("10.0.0.1");
    track.TrendmillPW = QStringLiteral("Jup1ter");
    track.StartType = QStringLiteral("TRANSIT-");
    track.setStartVal(TaskValue("00:30:00"));
    return {radec, loop, track};
}

// The properties a task file carries.
void expectSameInFile(const clsRotatorTask &got, const clsRotatorTask &want, int n)
{
    // Type and name are compared with the trimmed original, because the blanks are lost on
    // writing. The number n in each message tells which task of the list differs.
    EXPECT_EQ(got.TaskType, want.TaskType.trimmed()) << n;
    EXPECT_EQ(got.AZ, want.AZ) << n;
    EXPECT_EQ(got.EL, want.EL) << n;
    EXPECT_EQ(got.ra, want.ra) << n;
    EXPECT_EQ(got.dec, want.dec) << n;
    EXPECT_EQ(got.Pnum, want.Pnum) << n;
    EXPECT_EQ(got.ObjectName, want.ObjectName.trimmed()) << n;
    EXPECT_EQ(got.NoWait, want.NoWait) << n;
    EXPECT_EQ(got.StopType, want.StopType) << n;
    // Stop and start values are compared by their text, which is the form the file stores.
    EXPECT_EQ(got.StopVal.toText(), want.StopVal.toText()) << n;
    EXPECT_EQ(got.StartType, want.StartType) << n;
    EXPECT_EQ(got.StartVal().toText(), want.StartVal().toText()) << n;
    EXPECT_EQ(got.UseTrendmill, want.UseTrendmill) << n;
    EXPECT_EQ(got.TrendmillIP, want.TrendmillIP) << n;
    EXPECT_EQ(got.TrendmillPort, want.TrendmillPort) << n;
    EXPECT_EQ(got.TrendmillIsServer, want.TrendmillIsServer) << n;
    EXPECT_EQ(got.TrendmillProfile, want.TrendmillProfile) << n;
    EXPECT_EQ(got.TrendmillPublish, want.TrendmillPublish) << n;
    EXPECT_EQ(got.TrendmillPW, want.TrendmillPW) << n;
    EXPECT_EQ(got.TrendmillStop, want.TrendmillStop) << n;
    // Channels are compared as numbers, so a channel that was never set matches one that comes
    // back as 0. Tests that care about the difference check isEmpty() or the TaskValue itself.
    EXPECT_EQ(got.TrendmillRAChannel().toNumber(), want.TrendmillRAChannel().toNumber()) << n;
    EXPECT_EQ(got.TrendmillDECChannel().toNumber(), want.TrendmillDECChannel().toNumber()) << n;
    EXPECT_EQ(got.TrendmillAZChannel().toNumber(), want.TrendmillAZChannel().toNumber()) << n;
    EXPECT_EQ(got.TrendmillELChannel().toNumber(), want.TrendmillELChannel().toNumber()) << n;
    // The first task carries 46000.25 here, so a zero after reading proves that the moment did not
    // travel through the file.
    EXPECT_EQ(got.StartTime, 0.0) << n << ": moments are not stored";
}

// The writers' exact-text tests are parameterised through the locale fixture, because number
// formatting is where a locale could leak in: a decimal comma would not only change the text but
// also end the value when the file is read.
class TaskFileWriters : public LocaleTest
{
};

} // namespace

TEST_P(TaskFileWriters, TheMainProgramWritesItsOrderAndTheKeysOfTasksWithAPosition)
{
    // Blocks are numbered from 1 by position, flags are written True or False, and every line ends
    // in CR LF, the last one included. A fraction loses its leading zero (.5) but zero itself
    // stays 0. The LOOP block has just type, start type and start value; the TRACK block carries
    // all the strip-chart keys even with USETRENDMILL=False. Map limits and speeds have no key in
    // this format.
    const QString want = QStringLiteral("TASK=1\r\n"
                                        "TYPE=RADEC\r\n"
                                        "AZ=.5\r\n"
                                        "EL=-12.25\r\n"
                                        "RA=23.391\r\n"
                                        "DEC=58.8\r\n"
                                        "PNUM=-1\r\n"
                                        "OBJECTNAME=Cas A\r\n"
                                        "NOWAIT=True\r\n"
                                        "STOPTYPE=DURATION\r\n"
                                        "STOPVAL=00:20:00\r\n"
                                        "USETRENDMILL=True\r\n"
                                        "TRENDMILLIP=192.168.1.5\r\n"
                                        "TRENDMILLPORT=3266\r\n"
                                        "TRENDMILLISSERVER=True\r\n"
                                        "TRENDMILLPROFILE=/home/u/Profiles/Cas.tmf\r\n"
                                        "TRENDMILLPUBLISH=False\r\n"
                                        "TRENDMILLPW=EcbFDA47\r\n"
                                        "TRENDMILLSTOP=True\r\n"
                                        "TRENDMILLRACHANNEL=1\r\n"
                                        "TRENDMILLDECCHANNEL=2\r\n"
                                        "TRENDMILLAZCHANNEL=0\r\n"
                                        "TRENDMILLELCHANNEL=\r\n"
                                        "STARTTYPE=UT\r\n"
                                        "STARTVAL=21:30:00\r\n"
                                        "ENDTASK\r\n"
                                        "TASK=2\r\n"
                                        "TYPE=LOOP\r\n"
                                        "STARTTYPE=IMMEDIATE\r\n"
                                        "STARTVAL=00:00:00\r\n"
                                        "ENDTASK\r\n"
                                        "TASK=3\r\n"
                                        "TYPE=TRACK\r\n"
                                        "AZ=0\r\n"
                                        "EL=0\r\n"
                                        "RA=0\r\n"
                                        "DEC=0\r\n"
                                        "PNUM=3\r\n"
                                        "OBJECTNAME=Jupiter\r\n"
                                        "NOWAIT=False\r\n"
                                        "STOPTYPE=DURATION\r\n"
                                        "STOPVAL=01:00:00\r\n"
                                        "USETRENDMILL=False\r\n"
                                        "TRENDMILLIP=10.0.0.1\r\n"
                                        "TRENDMILLPORT=0\r\n"
                                        "TRENDMILLISSERVER=False\r\n"
                                        "TRENDMILLPROFILE=\r\n"
                                        "TRENDMILLPUBLISH=False\r\n"
                                        "TRENDMILLPW=Jup1ter\r\n"
                                        "TRENDMILLSTOP=False\r\n"
                                        "TRENDMILLRACHANNEL=\r\n"
                                        "TRENDMILLDECCHANNEL=\r\n"
                                        "TRENDMILLAZCHANNEL=\r\n"
                                        "TRENDMILLELCHANNEL=\r\n"
                                        "STARTTYPE=TRANSIT-\r\n"
                                        "STARTVAL=00:30:00\r\n"
                                        "ENDTASK\r\n");
    // Both sides become std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(TaskFile::format(threeTasks(), TaskFile::Writer::MainProgram).toStdString(),
              want.toStdString());
}

TEST_P(TaskFileWriters, TheControlPointWritesEveryKeyInItsOwnOrder)
{
    // The same task in the other order: TYPE follows the position, and OBJECTNAME comes last.
    // Speeds and map limits are added; a speed never set is written empty, while an untouched
    // limit is written as 0.
    const QString want = QStringLiteral("TASK=1\r\n"
                                        "AZ=.5\r\n"
                                        "EL=-12.25\r\n"
                                        "RA=23.391\r\n"
                                        "DEC=58.8\r\n"
                                        "TYPE=RADEC\r\n"
                                        "PNUM=-1\r\n"
                                        "STARTTYPE=UT\r\n"
                                        "STOPTYPE=DURATION\r\n"
                                        "STARTVAL=21:30:00\r\n"
                                        "STOPVAL=00:20:00\r\n"
                                        "NOWAIT=True\r\n"
                                        "USETRENDMILL=True\r\n"
                                        "TRENDMILLIP=192.168.1.5\r\n"
                                        "TRENDMILLPORT=3266\r\n"
                                        "TRENDMILLISSERVER=True\r\n"
                                        "TRENDMILLPROFILE=/home/u/Profiles/Cas.tmf\r\n"
                                        "TRENDMILLPUBLISH=False\r\n"
                                        "TRENDMILLPW=EcbFDA47\r\n"
                                        "TRENDMILLSTOP=True\r\n"
                                        "TRENDMILLRACHANNEL=1\r\n"
                                        "TRENDMILLDECCHANNEL=2\r\n"
                                        "TRENDMILLAZCHANNEL=0\r\n"
                                        "TRENDMILLELCHANNEL=\r\n"
                                        "AZSPEED=\r\n"
                                        "ELSPEED=\r\n"
                                        "MINMAPAZ=0.5\r\n"
                                        "MINMAPEL=0\r\n"
                                        "MAXMAPAZ=0\r\n"
                                        "MAXMAPEL=0\r\n"
                                        "OBJECTNAME=Cas A\r\n"
                                        "ENDTASK\r\n");
    // The vector copies the task, which matters because the list returned by threeTasks() is gone
    // at the end of this statement.
    std::vector<clsRotatorTask> one{threeTasks().front()};
    EXPECT_EQ(TaskFile::format(one, TaskFile::Writer::ControlPoint).toStdString(),
              want.toStdString());
    const QStringList lines = TaskFile::format(threeTasks(), TaskFile::Writer::ControlPoint)
                                  .split(QStringLiteral("\r\n"));
    // A block is TASK, 30 keys and ENDTASK, so 32 lines; three blocks make 96. The split adds one
    // empty piece after the final CR LF, which gives 97.
    EXPECT_EQ(lines.size(), 3 * 32 + 1) << "32 lines a block, LOOP tasks too";
}

// TEST_P bodies run only for an instantiated suite, so both writer tests depend on this line. It
// has to name the fixture class exactly.
HORIZEL_LOCALE_SUITE(TaskFileWriters);

TEST(TaskFile, EitherWritersFileReadsBackTheTasks)
{
    const std::vector<clsRotatorTask> tasks = threeTasks();
    for (const auto writer : {TaskFile::Writer::MainProgram, TaskFile::Writer::ControlPoint}) {
        // The reader is not told which writer made the text: it goes by key names, so the order of
        // the keys does not matter.
        const TaskFile::ReadResult r = TaskFile::parse(TaskFile::format(tasks, writer));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The line break after the last ENDTASK must not count as text after the last task.
        EXPECT_FALSE(r.textAfterLastTask);
        ASSERT_EQ(r.tasks.size(), 3u);
        // Only the first task is compared inside the loop, since the two formats store different
        // amounts of a LOOP task. The rest is checked per writer below.
        expectSameInFile(r.tasks[0], tasks[0], 1);
    }
    // The main program's LOOP comes back with its type and start alone; its TRACK task
    // with the strip-chart values it holds, though it does not use the chart.
    const auto mainFile =
        TaskFile::parse(TaskFile::format(tasks, TaskFile::Writer::MainProgram)).tasks;
    EXPECT_EQ(mainFile[1].TaskType, QStringLiteral("LOOP"));
    EXPECT_EQ(mainFile[1].StartVal().toText(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(mainFile[1].ObjectName.isEmpty());
    EXPECT_FALSE(mainFile[1].NoWait);
    expectSameInFile(mainFile[2], tasks[2], 3);
    EXPECT_FALSE(mainFile[2].UseTrendmill);
    // The control point's file gives back the map limits too, and a channel never set as 0.
    const auto cpFile =
        TaskFile::parse(TaskFile::format(tasks, TaskFile::Writer::ControlPoint)).tasks;
    expectSameInFile(cpFile[2], tasks[2], 3);
    EXPECT_EQ(cpFile[0].MinMapAz, 0.5);
    EXPECT_EQ(cpFile[0].TrendmillELChannel(), TaskValue(0));
    // AZSPEED is written with nothing after the equals sign and still reads as the number 0,
    // unlike an empty STOPVAL, which stays an empty text.
    EXPECT_EQ(cpFile[0].AZspeed, TaskValue(0));
}

// A task with every position at an edge of what the control point takes is written and
// read back as it was; a position just outside is named with its value.
TEST(TaskFile, PositionsAtTheEdgesRoundTripAndJustOutsideAreNamed)
{
    // The first task holds the lower limit of each position and the second the upper one. All
    // eight values must be accepted, so the ranges include their ends; an exclusive comparison
    // would fail here.
    std::vector<clsRotatorTask> tasks(2);
    tasks[0].ra = 0;
    tasks[0].dec = -90;
    tasks[0].EL = -90;
    tasks[0].AZ = -360;
    tasks[1].ra = 24;
    tasks[1].dec = 90;
    tasks[1].EL = 180;
    tasks[1].AZ = 720;
    for (const auto writer : {TaskFile::Writer::MainProgram, TaskFile::Writer::ControlPoint}) {
        const TaskFile::ReadResult r = TaskFile::parse(TaskFile::format(tasks, writer));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.tasks.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(r.tasks[i].ra, tasks[i].ra);
            EXPECT_EQ(r.tasks[i].dec, tasks[i].dec);
            EXPECT_EQ(r.tasks[i].EL, tasks[i].EL);
            EXPECT_EQ(r.tasks[i].AZ, tasks[i].AZ);
            // An empty string is the answer for a position within range; otherwise the result is
            // the message to show.
            EXPECT_TRUE(TaskFile::positionOutOfRange(r.tasks[i]).isEmpty());
        }
    }
    struct Case
    {
        // A pointer to member lets one loop set a different coordinate in each case.
        double clsRotatorTask::*field;
        double value;
        const char *why;
    };
    // 24.000001 also checks the digits of the message: rounded to fewer places it would read as
    // 24, a value that is allowed. NaN needs its own case because every ordered comparison with it
    // is false, so a test for "below the minimum or above the maximum" alone would let it pass.
    const Case cases[] = {
        {&clsRotatorTask::ra, 24.000001, "RA out of range: 24.000001 (allowed 0 to 24)"},
        {&clsRotatorTask::dec, -90.5, "Decl out of range: -90.5 (allowed -90 to 90)"},
        {&clsRotatorTask::EL, 180.5, "EL out of range: 180.5 (allowed -90 to 180)"},
        {&clsRotatorTask::AZ, -360.5, "AZ out of range: -360.5 (allowed -360 to 720)"},
        {&clsRotatorTask::AZ, std::numeric_limits<double>::quiet_NaN(),
         "AZ out of range: NaN (allowed -360 to 720)"},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh task whose other coordinates are in range, so the message
        // can only be about the field set here.
        clsRotatorTask t;
        // The member access c.field binds tighter than the .* operator, so this reads as
        // t.*(c.field).
        t.*c.field = c.value;
        EXPECT_EQ(TaskFile::positionOutOfRange(t).toStdString(), c.why);
    }
}

TEST(TaskFile, ReaderRulesOfKeysBlocksAndItems)
{
    struct Case
    {
        const char *what;
        const char *file;
        QStringList types;   // TaskType of each task read
        QStringList objects; // ObjectName of each task read
        bool textAfter = false;
    };
    // Keys match in any case, but the closing ENDTASK must be in capitals. A TASK= line inside an
    // open block does not start a new task: with A and "first" in block 1 and only TYPE=B in block
    // 2, one task results, holding B and "first". Commas separate items just as line breaks do, so
    // "M31, Andromeda" leaves "M31" as the name and the remainder as an item of its own, which is
    // skipped. Both CR LF and plain LF are accepted.
    const Case cases[] = {
        {"keys in any case and with blanks, values keep their case",
         "task=3\r\n Type = RADEC \r\nobjectName=Mixed Case\r\nENDTASK\r\n",
         {"RADEC"},
         {"Mixed Case"}},
        {"the number after TASK= plays no part",
         "TASK=7\nTYPE=A\nENDTASK\nTASK=3\nTYPE=B\nENDTASK\n",
         {"A", "B"},
         {"", ""}},
        {"a block without ENDTASK takes in the next one, later values win",
         "TASK=1\r\nTYPE=A\r\nOBJECTNAME=first\r\nTASK=2\r\nTYPE=B\r\nENDTASK\r\n",
         {"B"},
         {"first"}},
        {"endtask in lower case does not close",
         "TASK=1\r\nTYPE=A\r\nendtask\r\nTASK=2\r\nTYPE=B\r\nENDTASK\r\n",
         {"B"},
         {""}},
        {"a comma ends the value",
         "TASK=1\r\nOBJECTNAME=M31, Andromeda\r\nENDTASK\r\n",
         {""},
         {"M31"}},
        {"items outside a block and unknown keys are skipped",
         "; notes\r\nSOMETHING=1\r\nTASK=1\r\nCOLOR=red\r\nTYPE=PARK\r\nENDTASK\r\n",
         {"PARK"},
         {""}},
        {"text after the last task",
         "TASK=1\r\nTYPE=A\r\nENDTASK\r\ntrailing\r\n",
         {"A"},
         {""},
         true},
        {"a TASK= that is the file's last item opens nothing", "TASK=1\r\n", {}, {}, true},
        {"a file of one empty line holds no task", "\r\n", {}, {}, true},
        {"the end of the file closes a block", "TASK=1\r\nTYPE=END", {"END"}, {""}},
    };
    for (const Case &c : cases) {
        const TaskFile::ReadResult r = TaskFile::parse(QString::fromUtf8(c.file));
        // None of these oddities is an error. Even a file without a single task reads as ok, with
        // textAfterLastTask set; only a file of no characters is refused, in the damaged-file
        // test.
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        // Gathering the values into lists lets one comparison check the number of tasks, their
        // order and their contents.
        QStringList types;
        QStringList objects;
        for (const clsRotatorTask &t : r.tasks) {
            types.append(t.TaskType);
            objects.append(t.ObjectName);
        }
        EXPECT_EQ(types, c.types) << c.what;
        EXPECT_EQ(objects, c.objects) << c.what;
        EXPECT_EQ(r.textAfterLastTask, c.textAfter) << c.what;
    }
}

TEST(TaskFile, ValuesConvertAsTheirPropertiesNeed)
{
    // Numbers are read from the front and stop at the first character that does not fit, so
    // -7.25abc gives -7.25, and an empty number gives 0. Whole-number properties are rounded: 2.5
    // becomes 2 and 3266.5 becomes 3266, the even neighbour each time. Channels are stricter: 8 is
    // taken, while 9 and 2.5 leave the channel empty without failing the file.
    const TaskFile::ReadResult r = TaskFile::parse(QStringLiteral(
        "TASK=1\r\nAZ=.5\r\nDEC=-7.25abc\r\nRA=\r\nPNUM=2.5\r\nNOWAIT=1\r\nUSETRENDMILL=true\r\n"
        "TRENDMILLPORT=3266.5\r\nTRENDMILLRACHANNEL=9\r\nTRENDMILLAZCHANNEL=2.5\r\n"
        "TRENDMILLELCHANNEL=8\r\nELSPEED=.25\r\nSTOPVAL=\r\nENDTASK\r\n"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const clsRotatorTask &t = r.tasks.at(0);
    EXPECT_EQ(t.AZ, 0.5);
    EXPECT_EQ(t.dec, -7.25);
    EXPECT_EQ(t.ra, 0.0);
    EXPECT_EQ(t.Pnum, 2) << "halves go to the even neighbour";
    // A flag may be 1 or true in lower case, besides the True that the writers use.
    EXPECT_TRUE(t.NoWait);
    EXPECT_TRUE(t.UseTrendmill);
    EXPECT_EQ(t.TrendmillPort, 3266);
    EXPECT_TRUE(t.TrendmillRAChannel().isEmpty()) << "9 is no channel";
    EXPECT_TRUE(t.TrendmillAZChannel().isEmpty()) << "a channel is a whole number";
    EXPECT_EQ(t.TrendmillELChannel(), TaskValue(8));
    EXPECT_EQ(t.ELspeed, TaskValue(0.25));
    EXPECT_EQ(t.StopVal, TaskValue("")) << "an empty stop value is an empty text";
}

TEST(TaskFile, ADamagedFileGivesNoTaskAtAll)
{
    struct Case
    {
        const char *what;
        const char *file;
        // Only a part of the message is given, enough to show that the error names the item at
        // fault.
        const char *inError;
    };
    // The second case has a good first block, so it shows that one bad item refuses the whole
    // file. An empty flag is an error although an empty number is not. The signed limits are 32767
    // for 16 bits and 2147483647 for 32 bits, so 40000 and 3000000000 both overflow and must be
    // reported rather than wrapped.
    const Case cases[] = {
        {"an empty file", "", "empty"},
        {"a flag that is no flag",
         "TASK=1\r\nTYPE=A\r\nENDTASK\r\nTASK=2\r\nNOWAIT=yes\r\nENDTASK\r\n", "NOWAIT=yes"},
        {"an empty flag", "TASK=1\r\nTYPE=A\r\nUSETRENDMILL=\r\nENDTASK\r\n", "USETRENDMILL"},
        {"a planet code beyond 16 bits", "TASK=1\r\nPNUM=40000\r\nENDTASK\r\n", "PNUM"},
        {"a port beyond 32 bits", "TASK=1\r\nTRENDMILLPORT=3000000000\r\nENDTASK\r\n",
         "TRENDMILLPORT"},
    };
    for (const Case &c : cases) {
        const TaskFile::ReadResult r = TaskFile::parse(QString::fromUtf8(c.file));
        EXPECT_FALSE(r.ok) << c.what;
        // No tasks read before the error may remain, so a caller cannot end up with half a
        // schedule.
        EXPECT_TRUE(r.tasks.empty()) << c.what;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.inError)))
            << c.what << ": " << r.error.toStdString();
    }
    EXPECT_EQ(TaskFile::loadErrorMessage(QStringLiteral("/x/a.tsk"), QStringLiteral("Why.")),
              QStringLiteral("There was an error loading: /x/a.tsk\r\n\r\nWhy."));
}

TEST(TaskFile, ALineBreakInAValueCannotForgeKeys)
{
    clsRotatorTask t;
    t.TaskType = QStringLiteral("RADEC");
    // Written as it stands, this name would break the OBJECTNAME line in two, and the second half
    // would read as a key of its own.
    t.ObjectName = QStringLiteral("Cas A\r\nUSETRENDMILL=True");
    const auto r = TaskFile::parse(TaskFile::format({t}, TaskFile::Writer::MainProgram));
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.tasks.at(0).UseTrendmill);
    // CR and LF each become one blank, hence the two blanks. The value also runs on past its own
    // equals sign, because only the first one on a line separates key from value.
    EXPECT_EQ(r.tasks.at(0).ObjectName, QStringLiteral("Cas A  USETRENDMILL=True"));
}

TEST(TaskFile, SavedFilesReadBackAndArePrivateWhenAPasswordIsWritten)
{
    const QString folder = Platform::programPath(QStringLiteral("ObservationTasks"));
    // mkpath creates missing parent folders too and succeeds if the folder already exists, so
    // repeated runs are fine.
    QDir().mkpath(folder);
    const QString withPassword = folder + QStringLiteral("/Cas_A.tsk");
    const QString without = folder + QStringLiteral("/Plain.tsk");
    QString error;
    std::vector<clsRotatorTask> tasks = threeTasks();
    ASSERT_TRUE(TaskFile::save(withPassword, tasks, TaskFile::Writer::MainProgram, &error));
    // The mode is octal: read and write for the owner, nothing for group and others.
    EXPECT_EQ(modeOf(withPassword), 0600);
    // Both programs write the password of every task with a position, chart used or not;
    // a file with no password in it is not made private.
    std::vector<clsRotatorTask> noChart{tasks[2]};
    for (const auto writer : {TaskFile::Writer::MainProgram, TaskFile::Writer::ControlPoint}) {
        ASSERT_TRUE(TaskFile::save(without, noChart, writer, &error));
        // The second pass saves over the first file, so the mode must hold for an existing file as
        // well as for a new one.
        EXPECT_EQ(modeOf(without), 0600);
    }
    noChart[0].TrendmillPW.clear();
    for (const auto writer : {TaskFile::Writer::MainProgram, TaskFile::Writer::ControlPoint}) {
        // The file left by the previous save is 0600. Removing it first makes sure that the mode
        // checked below comes from this save and not from the old file.
        QFile::remove(without);
        ASSERT_TRUE(TaskFile::save(without, noChart, writer, &error));
        // The mode of an ordinary new file depends on the umask of the process, so the test rules
        // out the private mode instead of expecting a fixed one.
        EXPECT_NE(modeOf(without), 0600);
    }

    const TaskFile::ReadResult r = TaskFile::read(withPassword);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.tasks.size(), 3u);
    // A file that cannot be found is reported through ok, in the same way as damaged content.
    EXPECT_FALSE(TaskFile::read(folder + QStringLiteral("/missing.tsk")).ok);
}
