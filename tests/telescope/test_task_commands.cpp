// The task-list commands on a window host of their own: the busy guard, new tasks at the
// pointer and for a listed object, insert, edit, delete and unload with their questions,
// the menu state, the task file's load and save with a damaged file, and the stop a
// closing window waits for.
#include "ClientTestSupport.h"

#include "telescope/TaskCommands.h"
#include "telescope/TaskFile.h"
#include "telescope/TaskLink.h"

#include "astro/ModuleHorizel.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Horizel;
using namespace ClientSupport;
using Platform::MsgResult;

namespace {

// The answers are plain members a test can set, and the void calls leave a count or a record.
// Values of the same kind differ, such as beam widths 6.5 and 3.25 or latitudes 52.0 and 48.5, so
// an expected number tells which method the commands asked.
class FakeCommandsHost : public TaskCommandsHost
{
public:
    bool TelescopeConnected() override { return connected; }
    int TaskRunState() override { return runState; }
    QPointF pointerRADec() override { return pointer; }
    double viewLatitude() override { return 52.0; }
    double viewLMST() override { return 6.0; }
    double workingViewLatitude() override { return 48.5; }
    double TelescopeLatitude() override { return telescopeLat; }
    double TelescopeEWBW() override { return 6.5; }
    double EwBw() override { return 3.25; }
    // Counts only the calls that ask for a fresh read, which is how the tests tell Add Task from
    // adding a listed object.
    TaskLink::StripChartDefaults stripChartDefaults(bool reload) override
    {
        if (reload)
            ++reloads;
        return chart;
    }
    QString windowTag() override { return QStringLiteral("HL1"); }
    std::optional<ListedObject> selectedListedObject() override { return listed; }
    // Three answers matter here: no value for no selected row, an empty text for a row without a
    // number, and a padded number such as " 1" for a task.
    std::optional<QString> selectedSlotCell() override { return selected; }
    bool listCanTakeFocus() override { return canFocus; }
    void focusList() override { ++focused; }
    void showList(bool visible) override { listShown = visible; }
    void ROT_Stat_Add(const QString &message) override { status.append(message); }
    void menusChanged() override { ++menuUpdates; }

    bool connected = false;
    int runState = 0;
    QPointF pointer{5.5, 22.0};
    // Stands for a latitude that is not known; the commands then fall back on
    // workingViewLatitude().
    double telescopeLat = -999.0;
    TaskLink::StripChartDefaults chart{QStringLiteral("sky.tmf"),
                                       QStringLiteral("127.0.0.1"),
                                       QStringLiteral("Secret"),
                                       3266,
                                       false,
                                       true};
    int reloads = 0;
    std::optional<ListedObject> listed;
    std::optional<QString> selected;
    bool canFocus = true;
    int focused = 0;
    // Without a value until showList is called, so a test can tell a list left alone from one that
    // was hidden.
    std::optional<bool> listShown;
    QStringList status;
    int menuUpdates = 0;
};

// One opening of the editor as the commands asked for it.
struct Opened
{
    // A copy taken at the moment of opening, before editorChanges touches anything.
    Telescope::clsRotatorTask task;
    TaskEditRequest request;
};

// A complete RA/Dec task that starts at once. Pnum has to be set, since a new task holds 0, which
// is Mercury; -1 marks a name that is no planet.
Telescope::clsRotatorTask named(const QString &name)
{
    Telescope::clsRotatorTask t;
    t.TaskType = QStringLiteral("RADEC");
    t.ObjectName = name;
    t.Pnum = -1;
    t.ra = 1.25;
    t.dec = -12.5;
    t.StartType = QStringLiteral("IMMEDIATE");
    t.setStartVal(QStringLiteral("00:00:00"));
    t.StopType = QStringLiteral("IMMEDIATE");
    t.StopVal = QStringLiteral("00:10:00");
    return t;
}

// Runs the real list, link and commands against fake hosts and a scripted prompter. The opener
// plays the editor: editorOk chooses between OK and Cancel, editorChanges edits the task, and
// opened keeps what the commands passed in.
class TaskCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The editor as the window opens it: OK hands the task back to the list.
        opener = [this](const TaskList::Task &task, const TaskEditRequest &request) {
            // Recorded before the Cancel check, so cancelled openings are counted as well.
            Opened o;
            Telescope::CopyTaskValues(task, o.task);
            o.request = request;
            opened.push_back(o);
            // False means Cancel, and nothing has reached the list by then.
            if (!editorOk)
                return false;
            // The edits go into a second copy, so neither the task passed in nor the recorded one
            // changes.
            Telescope::clsRotatorTask edited;
            Telescope::CopyTaskValues(task, edited);
            if (editorChanges)
                editorChanges(edited);
            // The slot and the insert flag come straight from the request. A wrong request
            // therefore shows in the order of the names as well as in the recorded fields.
            list().AddTaskToList(edited, request.taskIndexNum, request.doInsert);
            return true;
        };
    }
    TaskList &list() { return client.list; }
    void fill(const QStringList &names)
    {
        // last() is read again for each name, so the tasks are appended to whatever the list
        // already holds.
        for (const QString &n : names)
            list().AddTaskToList(named(n), list().last() + 1);
        // Refreshes the rows once all tasks are in; several tests compare them with the tasks.
        list().ReListTasks();
    }
    QStringList names()
    {
        QStringList out;
        // Slots count from 1. Slot 0 belongs to the immediate task and is left out.
        for (int i = 1; i <= list().last(); ++i)
            out << (list().task(i) ? list().task(i)->ObjectName : QStringLiteral("<empty>"));
        return out;
    }

    Platform::ScriptedPrompter prompts;
    FakeClientHost client;
    ControlPointClient cp{client};
    TelescopePanelState panel;
    TaskLink link{client, cp, panel};
    FakeCommandsHost host;
    // Still empty when commands is built and filled in by SetUp, so it has to be set before a
    // command opens the editor.
    TaskEditorOpener opener;
    bool editorOk = true;
    std::function<void(Telescope::clsRotatorTask &)> editorChanges;
    std::vector<Opened> opened;
    // Built last, because it is handed the host, the list, the link and the opener declared above.
    TaskCommands commands{host, list(), link, opener};
};

} // namespace

TEST_F(TaskCommandsTest, TheBusyGuardRefusesTheEditingCommandsWhileTheListRuns)
{
    struct Case
    {
        const char *command;
        void (TaskCommands::*run)();
        const char *refusal;
    };
    const Case cases[] = {
        {"add", &TaskCommands::NewTask, "Stop Tasks before adding a new task."},
        {"edit", &TaskCommands::mnuEditTask_Click, "Stop Tasks before editing a new task."},
        {"insert", &TaskCommands::mnuInsertTask_Click, "Stop Tasks before inserting a new task."},
        {"delete", &TaskCommands::mnuDeleteTask_Click, "Stop Tasks before deleting a task."},
    };
    fill({QStringLiteral("A"), QStringLiteral("B")});
    // With a row selected, edit, insert and delete have a target, so only the guard can hold them
    // back.
    host.selected = QStringLiteral(" 1");
    for (const Case &c : cases) {
        // Any state other than 0 counts as running, negative ones included.
        for (const int state : {-2, -1, 1}) {
            prompts.asked.clear();
            opened.clear();
            host.connected = true;
            host.runState = state;
            (commands.*c.run)();
            // The refusal has to be the only message, so the guard comes before the delete
            // question.
            ASSERT_EQ(prompts.messages(), QStringList{QString::fromLatin1(c.refusal)})
                << c.command << " state " << state;
            EXPECT_TRUE(opened.empty()) << c.command;
            EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        }
        // Not connected, or nothing runs: no refusal.
        for (const auto &[connected, state] : {std::pair{false, 1}, std::pair{true, 0}}) {
            // The guard needs both a connection and a running list. Each pair here leaves out one
            // of the two.
            prompts.asked.clear();
            // Only delete uses this answer. For the other commands it stays queued, and the script
            // is cleared at the end of the round so it can't answer a later question.
            prompts.answer(MsgResult::Cancel); // the delete question
            host.connected = connected;
            host.runState = state;
            // Cancelling keeps the list at A and B for the next round.
            editorOk = false;
            (commands.*c.run)();
            // Other questions may appear, so only the opening words of a refusal are ruled out.
            for (const QString &m : prompts.messages())
                EXPECT_FALSE(m.startsWith(QStringLiteral("Stop Tasks"))) << c.command;
            prompts.script.clear();
            editorOk = true;
        }
    }
    // Adding a listed object has no guard.
    host.connected = true;
    host.runState = 1;
    // Listed names come padded with blanks to 15 characters.
    host.listed = TaskCommandsHost::ListedObject{3.0, 10.0, QStringLiteral("3C123          ")};
    opened.clear();
    prompts.asked.clear();
    commands.mnuPopListAddTask_Click();
    EXPECT_EQ(opened.size(), 1U);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(TaskCommandsTest, AddTaskOpensTheEditorForTheNextSlotWithANewTaskAtThePointer)
{
    commands.NewTask();
    ASSERT_EQ(opened.size(), 1U);
    const Opened &o = opened.front();
    EXPECT_EQ(o.request.caption, QStringLiteral("Add New Telescope Task"));
    // The list is empty, so the next slot is last() + 1 = 1.
    EXPECT_EQ(o.request.taskIndexNum, 1);
    EXPECT_FALSE(o.request.doInsert);
    EXPECT_EQ(o.request.parentTag, QStringLiteral("HL1"));
    EXPECT_EQ(o.request.beamWidth, 6.5) << "the telescope's beam width for Add Task";
    EXPECT_EQ(o.request.telescopeLat, 48.5) << "no telescope latitude: the working view's";
    EXPECT_EQ(host.reloads, 1) << "Add Task reads the strip-chart defaults again";
    const Telescope::clsRotatorTask &t = o.task;
    EXPECT_TRUE(t.NoWait);
    EXPECT_EQ(t.StartType, QStringLiteral("IMMEDIATE"));
    EXPECT_EQ(t.StopType, QStringLiteral("DURATION"));
    EXPECT_EQ(t.StartVal().toText(), QStringLiteral("00:00:00"));
    EXPECT_EQ(t.StopVal.toText(), QStringLiteral("01:00:00"));
    EXPECT_EQ(t.TaskType, QStringLiteral("RADEC"));
    EXPECT_EQ(t.ObjectName, QStringLiteral("RADEC"));
    // RA and Dec come from the host's pointer, x as RA and y as Dec.
    EXPECT_EQ(t.ra, 5.5);
    EXPECT_EQ(t.dec, 22.0);
    // The expected azimuth and elevation come from the same conversion, fed with the view's
    // latitude 52.0 and sidereal time 6.0. The working latitude 48.5 goes to the editor only and
    // must not turn up here.
    double ra = 5.5, dec = 22.0, alt = 0, az = 0;
    ModuleHorizel::ConvertALTAZRADEC(52.0, 0.0, 6.0, ra, dec, alt, az, 0);
    EXPECT_DOUBLE_EQ(t.EL, alt);
    EXPECT_DOUBLE_EQ(t.AZ, az);
    EXPECT_EQ(t.TrendmillProfile, QStringLiteral("sky.tmf"));
    EXPECT_EQ(t.TrendmillPW, QStringLiteral("Secret"));
    EXPECT_EQ(t.TrendmillPort, 3266);
    EXPECT_TRUE(t.TrendmillPublish);
    EXPECT_TRUE(t.TrendmillStop);
    // After OK the list shows the task and the menus follow.
    EXPECT_EQ(list().last(), 1);
    EXPECT_EQ(list().rows().size(), 1);
    EXPECT_TRUE(commands.menus().saveAutomationListEnabled);
    EXPECT_FALSE(link.runItems().runAutomationEnabled) << "not connected";

    // A known telescope latitude goes to the editor.
    host.telescopeLat = -33.9;
    // Now that a latitude is set, the fallback to 48.5 must no longer apply.
    commands.NewTask();
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_EQ(opened.back().request.telescopeLat, -33.9);
    // The first task was accepted, so the second is offered slot 2.
    EXPECT_EQ(opened.back().request.taskIndexNum, 2);
}

TEST_F(TaskCommandsTest, TheDurationOfTheLastAddedTaskIsProposedByTheNext)
{
    // The editor shortens the proposed 01:00:00, and the value handed back with OK is the one to
    // remember.
    editorChanges = [](Telescope::clsRotatorTask &t) { t.StopVal = QStringLiteral("00:30:00"); };
    commands.NewTask();
    editorChanges = nullptr;
    commands.NewTask();
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_EQ(opened.back().task.StopVal.toText(), QStringLiteral("00:30:00"));
    // Cancel: nothing changes, here or in the view.
    editorOk = false;
    // A copy of the rows, so a refresh that changed the view after Cancel would show.
    const auto rowsBefore = list().rows();
    commands.NewTask();
    EXPECT_EQ(list().last(), 2);
    EXPECT_EQ(list().rows(), rowsBefore);
}

TEST_F(TaskCommandsTest, AddListedObjectMakesATrackTaskOfTheListedEntry)
{
    host.listed = TaskCommandsHost::ListedObject{14.25, -12.75, QStringLiteral("Moon           ")};
    commands.mnuPopListAddTask_Click();
    ASSERT_EQ(opened.size(), 1U);
    const Opened &o = opened.front();
    EXPECT_EQ(o.task.TaskType, QStringLiteral("TRACK"));
    // The planet code is found although the name is padded with blanks, and the padding still
    // stays in the task.
    EXPECT_EQ(o.task.Pnum, 11);
    EXPECT_EQ(o.task.ObjectName, QStringLiteral("Moon           ")) << "all 15 characters";
    EXPECT_EQ(o.task.ra, 14.25);
    EXPECT_EQ(o.task.dec, -12.75);
    EXPECT_EQ(o.task.StopType, QStringLiteral("DURATION"));
    EXPECT_EQ(o.request.caption, QStringLiteral("Add New Telescope Task"));
    // Add Task takes the telescope's 6.5 instead, so the two ways in must not be mixed up.
    EXPECT_EQ(o.request.beamWidth, 3.25) << "the map's beam width";
    EXPECT_EQ(o.request.taskIndexNum, 1);
    EXPECT_EQ(host.reloads, 0) << "the strip-chart defaults as last read";

    // No listed object selected: nothing.
    host.listed.reset();
    commands.mnuPopListAddTask_Click();
    EXPECT_EQ(opened.size(), 1U);
}

TEST_F(TaskCommandsTest, InsertPutsTheNewTaskBeforeTheSelectedOneOrFirst)
{
    // Empty list, no selection: appended as task 1.
    commands.mnuInsertTask_Click();
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened.back().request.caption, QStringLiteral("Insert New Telescope Task"));
    EXPECT_EQ(opened.back().request.taskIndexNum, 1);
    // There is no task to move on an empty list, so the request asks for a plain add and not for
    // an insert.
    EXPECT_FALSE(opened.back().request.doInsert);
    EXPECT_EQ(opened.back().request.beamWidth, 3.25);
    EXPECT_EQ(list().last(), 1);

    // The first part left a task behind; slots have to start from 1 again for the orders checked
    // below.
    list().ClearTasks();
    fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The editor sets the planet code from its object box.
    editorChanges = [](Telescope::clsRotatorTask &t) {
        t.ObjectName = QStringLiteral("N");
        t.Pnum = -1;
    };
    // No selection on three tasks: the new one becomes task 1.
    commands.mnuInsertTask_Click();
    // With tasks in the list the request has to ask for an insert, as a plain add at slot 1 would
    // not move A up.
    EXPECT_TRUE(opened.back().request.doInsert);
    EXPECT_EQ(names(), (QStringList{"N", "A", "B", "C"}));
    // The selected row's slot.
    host.selected = QStringLiteral(" 3");
    commands.mnuInsertTask_Click();
    EXPECT_EQ(opened.back().request.taskIndexNum, 3);
    // Slot 3 held B, so the new task takes slot 3 and B and C move to 4 and 5.
    EXPECT_EQ(names(), (QStringList{"N", "A", "N", "B", "C"}));
    // The immediate task's row: the new task goes before task 1, never into slot 0.
    host.selected = QStringLiteral(" 0");
    commands.mnuInsertTask_Click();
    EXPECT_EQ(opened.back().request.taskIndexNum, 1);
    EXPECT_EQ(names(), (QStringList{"N", "N", "A", "N", "B", "C"}));
    // A row without a number.
    host.selected = QString();
    const size_t before = opened.size();
    commands.mnuInsertTask_Click();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Please select task prior to insertion."));
    EXPECT_EQ(opened.size(), before);
}

TEST_F(TaskCommandsTest, EditOpensTheSelectedTaskAndCancelChangesNothing)
{
    // Empty list: nothing at all.
    commands.mnuEditTask_Click();
    // The check for an empty list comes before the one for a selection, so the user isn't asked to
    // select something that isn't there.
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(prompts.messages().isEmpty());

    fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    commands.mnuEditTask_Click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Please select a task for editing.")});
    EXPECT_TRUE(opened.empty());
    // At least one call is enough; the exact number is not part of the rule.
    EXPECT_GE(host.focused, 1) << "the list view takes the focus";

    host.selected = QStringLiteral(" 2");
    editorOk = false;
    // Editing must not touch the list before OK, so both the tasks and the rows are compared after
    // the cancelled opening.
    const auto rowsBefore = list().rows();
    commands.mnuEditTask_Click();
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened.back().request.caption, QStringLiteral("Edit Telescope Task"));
    EXPECT_EQ(opened.back().request.taskIndexNum, 2);
    // An edit writes back to its own slot, so the insert flag stays off and the list keeps its
    // length.
    EXPECT_FALSE(opened.back().request.doInsert);
    EXPECT_EQ(opened.back().task.ObjectName, QStringLiteral("B"));
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(list().rows(), rowsBefore);

    editorOk = true;
    editorChanges = [](Telescope::clsRotatorTask &t) { t.ObjectName = QStringLiteral("B2"); };
    commands.mnuEditTask_Click();
    EXPECT_EQ(names(), (QStringList{"A", "B2", "C"}));
    // Rows count from 0 and slots from 1: row 1 shows task 2, with the slot number in column 0.
    EXPECT_EQ(list().rows().at(1).at(0), QStringLiteral(" 2"));

    // A number beyond the list: nothing.
    host.selected = QStringLiteral(" 9");
    // Slot 9 doesn't exist on three tasks, and the command must notice that before it opens the
    // editor.
    const size_t before = opened.size();
    commands.mnuEditTask_Click();
    EXPECT_EQ(opened.size(), before);
}

TEST_F(TaskCommandsTest, DeleteAsksAndMovesTheLaterTasksUp)
{
    // Empty list: nothing, not even the guard.
    host.connected = true;
    // Connected and running would trigger the guard if the command reached it, so silence shows
    // that the empty list is checked first.
    host.runState = 1;
    commands.mnuDeleteTask_Click();
    EXPECT_TRUE(prompts.messages().isEmpty());
    // Lifts the guard for the deletes that follow.
    host.connected = false;

    fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    commands.mnuDeleteTask_Click();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Please select a task for deleting."));

    host.selected = QStringLiteral(" 3");
    // Cancel leaves the tasks alone, and the question names the slot so the user can check it.
    prompts.answer(MsgResult::Cancel);
    commands.mnuDeleteTask_Click();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Confirm Delete Task # 3"));
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));

    // The same row is still selected, so the command asks again and this time removes the last
    // task.
    prompts.answer(MsgResult::Ok);
    commands.mnuDeleteTask_Click();
    EXPECT_EQ(names(), (QStringList{"A", "B"}));
    EXPECT_EQ(list().rows().size(), 2);

    // Appended to the A and B left over, which gives A, B, C, D. Deleting slot 2 then moves C and
    // D up by one.
    fill({QStringLiteral("C"), QStringLiteral("D")});
    host.selected = QStringLiteral(" 2");
    prompts.answer(MsgResult::Ok);
    commands.mnuDeleteTask_Click();
    EXPECT_EQ(names(), (QStringList{"A", "C", "D"}));
    // The rows are numbered afresh: D was task 4 and is now shown as 3.
    EXPECT_EQ(list().rows().at(2).at(0), QStringLiteral(" 3"));
}

TEST_F(TaskCommandsTest, UnloadAsksAboutSavingThenEmptiesAndHidesTheList)
{
    fill({QStringLiteral("A"), QStringLiteral("B")});
    // The run items need a connection and at least one task, so both are in place before the
    // unload is seen to switch them off.
    host.connected = true;
    commands.UpdateTaskMenus();
    EXPECT_TRUE(link.runItems().runTaskListEnabled);
    // No skips only the saving; the list is emptied all the same.
    prompts.answer(MsgResult::No);
    commands.mnuUnloadTaskList_Click();
    EXPECT_EQ(prompts.messages(),
              QStringList{QStringLiteral("Would you like to save any changes to the task list?")});
    EXPECT_EQ(list().last(), 0);
    EXPECT_TRUE(list().rows().isEmpty());
    EXPECT_EQ(host.listShown, false);
    EXPECT_EQ(host.status, QStringList{QStringLiteral("Manually Unloaded Task List.")});
    // ClearTasks updates the menus through its own host; the commands follow it here.
    commands.UpdateTaskMenus();
    EXPECT_FALSE(link.runItems().runTaskListEnabled);
    EXPECT_FALSE(commands.menus().fileSaveTaskListVisible);

    // An empty list is unloaded without the question.
    prompts.asked.clear();
    commands.mnuUnloadTaskList_Click();
    EXPECT_TRUE(prompts.messages().isEmpty());

    // Yes saves first.
    fill({QStringLiteral("Cas A")});
    // The whole path is given here, so the test can look for the file afterwards.
    const QString path = Platform::programPath(QStringLiteral("ObservationTasks/kept.tsk"));
    // The order matters: Yes answers the question about saving, and the path then answers the file
    // dialog.
    prompts.answer(MsgResult::Yes).answer(path);
    commands.mnuUnloadTaskList_Click();
    EXPECT_TRUE(QFile::exists(path));
    // Saving doesn't stop the unload; the list is emptied once the file is written.
    EXPECT_EQ(list().last(), 0);
}

TEST_F(TaskCommandsTest, TheMenuStateFollowsTheListAndTheLink)
{
    struct Case
    {
        int tasks;
        bool connected;
        bool run;
        bool save;
    };
    // Running needs a connection and a task, while saving needs only a task. The second case has
    // the connection without a task, the last has tasks without the connection.
    const Case cases[] = {
        {0, false, false, false},
        {0, true, false, false},
        {1, true, true, true},
        {2, false, false, true},
    };
    for (const Case &c : cases) {
        // Empties the list left by the case before, so c.tasks is the whole length.
        list().ClearTasks();
        for (int i = 1; i <= c.tasks; ++i)
            list().AddTaskToList(named(QStringLiteral("T")), i);
        host.connected = c.connected;
        commands.UpdateTaskMenus();
        const RunItems &r = link.runItems();
        EXPECT_EQ(r.runAutomationEnabled, c.run) << c.tasks << c.connected;
        EXPECT_EQ(r.runTaskListEnabled, c.run);
        EXPECT_EQ(r.runThisTaskEnabled, c.run);
        EXPECT_EQ(commands.menus().saveAutomationListEnabled, c.save);
        EXPECT_EQ(commands.menus().fileSaveTaskListEnabled, c.save);
        EXPECT_EQ(commands.menus().fileSaveTaskListVisible, c.save);
    }
    // Opening the submenu enables its save item exactly when a task is listed.
    commands.mnuAutomationMenu_Click();
    // The last case left two tasks in the list.
    EXPECT_TRUE(commands.menus().saveAutomationListEnabled);
    list().ClearTasks();
    // Opening the submenu must work out the state by itself, as UpdateTaskMenus is not called
    // after the list was cleared.
    commands.mnuAutomationMenu_Click();
    EXPECT_FALSE(commands.menus().saveAutomationListEnabled);
}

TEST_F(TaskCommandsTest, SavedTasksLoadBackInOrderWithTheirCase)
{
    // Mixed case in the name, profile and password shows whether a save and load keeps the letters
    // as typed.
    Telescope::clsRotatorTask chart = named(QStringLiteral("Cas A.2"));
    chart.UseTrendmill = true;
    chart.TrendmillProfile = QStringLiteral("Prof.TMF");
    chart.TrendmillPW = QStringLiteral("PassWord");
    chart.TrendmillPort = 3266;
    Telescope::clsRotatorTask loop;
    loop.TaskType = QStringLiteral("LOOP");
    loop.StartType = QStringLiteral("IMMEDIATE");
    loop.setStartVal(QStringLiteral("00:00:00"));
    // Set on purpose although a LOOP doesn't keep it; after loading the name has to be gone.
    loop.ObjectName = QStringLiteral("ignored");
    Telescope::clsRotatorTask track = named(QStringLiteral("Sun"));
    track.TaskType = QStringLiteral("TRACK");
    // UseTrendmill stays false here, to see whether the profile is written even when the chart is
    // not used.
    track.TrendmillProfile = QStringLiteral("Sun.TMF");
    list().AddTaskToList(chart, 1);
    list().AddTaskToList(loop, 2);
    list().AddTaskToList(track, 3);

    // The proposed name, and the next free one.
    const QString folder = TaskCommands::taskFolder();
    // Starts without the folder, so the save has to make it and no file from another test changes
    // the proposed name.
    QDir(folder).removeRecursively();
    prompts.answer(QString());
    commands.mnuSaveAutomationList_Click();
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().text, QStringLiteral("Save Observation Tasks"));
    // The name comes from the first task, with the blank turned into an underscore and the dot
    // into x: "Cas A.2" gives "Cas_Ax2".
    EXPECT_EQ(prompts.asked.back().extra, QStringLiteral("Cas_Ax2"));
    EXPECT_TRUE(QDir(folder).exists()) << "made when missing";
    // An empty file is enough to occupy the name. The next free one adds a digit at the end,
    // starting with 0.
    QFile taken(folder + QStringLiteral("/Cas_Ax2.tsk"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    EXPECT_EQ(TaskCommands::defaultFileName(QStringLiteral("Cas A.2"), folder),
              QStringLiteral("Cas_Ax20"));

    // Given without an extension, so the one in the saved file's name has to come from the
    // command.
    const QString path = folder + QStringLiteral("/three");
    prompts.answer(path);
    // Set back to 0, so only the focus call of this save is counted.
    host.focused = 0;
    commands.mnuSaveAutomationList_Click();
    EXPECT_EQ(host.focused, 1);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".tsk"))) << "the default extension";

    // Cleared first, so the tasks checked below can only come from the file.
    list().ClearTasks();
    prompts.answer(path + QStringLiteral(".tsk"));
    commands.mnuLoadAutomationList_Click();
    EXPECT_EQ(prompts.asked.back().text, QStringLiteral("Load Task File"));
    ASSERT_EQ(list().last(), 3);
    EXPECT_EQ(host.listShown, true);
    // These are references into the list and hold only while its tasks stay in place.
    const TaskList::Task &a = *list().task(1);
    EXPECT_EQ(a.ObjectName, QStringLiteral("Cas A.2"));
    EXPECT_EQ(a.TrendmillProfile, QStringLiteral("Prof.TMF"));
    EXPECT_EQ(a.TrendmillPW, QStringLiteral("PassWord"));
    EXPECT_TRUE(a.UseTrendmill);
    const TaskList::Task &b = *list().task(2);
    EXPECT_EQ(b.TaskType, QStringLiteral("LOOP"));
    EXPECT_EQ(b.ObjectName, QString()) << "a LOOP keeps only its type and start";
    EXPECT_EQ(b.StartType, QStringLiteral("IMMEDIATE"));
    const TaskList::Task &c = *list().task(3);
    EXPECT_EQ(c.TaskType, QStringLiteral("TRACK"));
    EXPECT_FALSE(c.UseTrendmill);
    EXPECT_EQ(c.TrendmillProfile, QStringLiteral("Sun.TMF"))
        << "the strip-chart settings come back with a task that does not use the chart";
    // Loading has to refresh the rows and the menus too, not just fill the tasks.
    EXPECT_EQ(list().rows().size(), 3);
    EXPECT_TRUE(commands.menus().saveAutomationListEnabled);

    // Save with the panel hidden leaves the focus where it is.
    host.canFocus = false;
    host.focused = 0;
    // Gives three2.tsk beside the first file, so that one is not overwritten.
    prompts.answer(path + QStringLiteral("2.tsk"));
    commands.mnuSaveAutomationList_Click();
    EXPECT_EQ(host.focused, 0);
}

TEST_F(TaskCommandsTest, ADamagedFileOrACancelledDialogLosesNothing)
{
    // These two tasks must survive every failed load, which means a file is read completely before
    // it replaces the list.
    fill({QStringLiteral("A"), QStringLiteral("B")});
    const QString folder = TaskCommands::taskFolder();
    struct Case
    {
        const char *name;
        QByteArray text;
    };
    // The second case starts with a valid task and fails in the next one, so a loader that added
    // tasks while reading would be caught. An azimuth of 720.5 is just past the limit of two
    // turns, 720.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"bad flag", "TASK=1\r\nTYPE=RADEC\r\nENDTASK\r\nTASK=2\r\nNOWAIT=yes\r\nENDTASK\r\n"},
        {"empty flag", "TASK=1\r\nNOWAIT=\r\nENDTASK\r\n"},
        {"planet code", "TASK=1\r\nPNUM=40000\r\nENDTASK\r\n"},
        // A position the control point would refuse is no task this list takes.
        {"azimuth beyond two turns", "TASK=1\r\nTYPE=AZEL\r\nAZ=720.5\r\nENDTASK\r\n"},
        {"elevation beyond a double", "TASK=1\r\nTYPE=AZEL\r\nEL=-1e999\r\nENDTASK\r\n"},
        {"RA beyond a day", "TASK=1\r\nTYPE=RADEC\r\nRA=1e300\r\nENDTASK\r\n"},
    };
    for (const Case &c : cases) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(c.name) + ".tsk";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        // Drops the prompts of the case before, so the count below belongs to this file alone.
        prompts.asked.clear();
        prompts.answer(path);
        commands.mnuLoadAutomationList_Click();
        // messages() doesn't count the file dialog, so the one entry is the error report.
        ASSERT_EQ(prompts.messages().size(), 1) << c.name;
        EXPECT_TRUE(prompts.messages().first().startsWith(
            QStringLiteral("There was an error loading: ") + path + QStringLiteral("\r\n\r\n")))
            << c.name;
        EXPECT_EQ(names(), (QStringList{"A", "B"})) << c.name;
        EXPECT_EQ(list().rows().size(), 2) << c.name;
    }
    // A missing file.
    prompts.asked.clear();
    // Called directly with a path, so no file dialog is involved; the result is false and the
    // error is still reported once.
    EXPECT_FALSE(commands.LoadTaskFile(folder + QStringLiteral("/none.tsk")));
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(names(), (QStringList{"A", "B"}));
    // Cancelled dialogs.
    prompts.asked.clear();
    host.focused = 0;
    commands.mnuLoadAutomationList_Click();
    commands.mnuSaveAutomationList_Click();
    EXPECT_TRUE(prompts.messages().isEmpty());
    // One focus call for each of the two commands, so the list gets the focus back after Cancel
    // too.
    EXPECT_EQ(host.focused, 2);
    EXPECT_EQ(names(), (QStringList{"A", "B"}));
    // Text after the last task: the tasks load, the view's visibility stays.
    const QString tail = folder + QStringLiteral("/tail.tsk");
    QFile f(tail);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The line "remark" stands after the last ENDTASK. The object name ends at the comma, so "M31,
    // Andromeda" loads as "M31".
    f.write("TASK=1\r\nTYPE=RADEC\r\nPNUM=-1\r\nOBJECTNAME=M31, Andromeda\r\nENDTASK\r\n"
            "remark\r\n");
    f.close();
    // Cleared so that a showList call made by this load would leave a value.
    host.listShown.reset();
    EXPECT_TRUE(commands.LoadTaskFile(tail));
    // A load replaces the list: A and B are gone and the file's single task is left.
    EXPECT_EQ(names(), QStringList{QStringLiteral("M31")});
    EXPECT_FALSE(host.listShown.has_value());
}

TEST_F(TaskCommandsTest, SavingAnEmptyListOrFailingToWriteSaysSo)
{
    commands.mnuSaveAutomationList_Click();
    // The command stops before the file dialog, so no answer has to be queued.
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("No Tasks to save!")});
    fill({QStringLiteral("A")});
    // The save makes only the task folder itself, not the folders in a path the user gives, so
    // opening this file fails.
    const QString path = TaskCommands::taskFolder() + QStringLiteral("/no/such/folder/a.tsk");
    prompts.answer(path);
    commands.mnuSaveAutomationList_Click();
    // The first message is still the one about the empty list; the write error is the second.
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages().last().startsWith(
        QStringLiteral("There was an error saving the task file:\r\n") + path + "\r\n"));
    // A failed save must leave the tasks in memory, as they are now the only copy.
    EXPECT_EQ(names(), QStringList{QStringLiteral("A")});
}

TEST(TaskStopOnClose, AWindowThatClosesStillHearsTheStopConfirmed)
{
    // The window's unload waits for the stop its disconnect sends: the run state is read
    // while it closes, every other report is not.
    FakeClientHost host;
    ControlPointClient client{host};
    TelescopePanelState panel;
    TaskLink link{host, client, panel};
    // Latched by the callback below. Stopping is switched on and off again before Rot_StopTasks
    // returns, so looking afterwards would miss it.
    bool stoppingSeen = false;
    link.stoppingChanged = [&](bool on) { stoppingSeen = stoppingSeen || on; };
    ScriptedServer server;
    ASSERT_TRUE(openRawLink(client, server));
    RunningClock clock;
    // The server answers from its own signal, so Rot_StopTasks has to let events run while it
    // waits or this reply would never be sent.
    QObject::connect(server.peer, &QTcpSocket::readyRead, [&server] {
        if (server.received.contains("STOPTASKS:")) {
            server.received.clear();
            // Both reports arrive together: the task count must be skipped while closing, and the
            // run state 0 must still end the wait.
            server.peer->write("NUMTASKS: 5\r\nRUNNINGTASKS:0\r\n");
        }
    });
    // Differs from the 5 the server sends, so a report that was read by mistake would show.
    client.state().ControlPointNumTasks = 2;
    // Set only once the link is open, as the test is about a window that closes while connected.
    host.closing = true;
    EXPECT_TRUE(link.Rot_StopTasks());
    EXPECT_TRUE(stoppingSeen);
    // The confirmation has to clear the stopping state as well, not just end the wait.
    EXPECT_FALSE(link.StoppingTasks());
    EXPECT_EQ(client.state().ControlPointNumTasks, 2) << "other reports are not read";
}

TEST_F(TaskCommandsTest, ATaskHandedBackIsPlacedAtItsOwnRADec)
{
    // What the user did in the editor: the type and the RA/Dec it handed back, with the
    // azimuth and elevation boxes still holding what they showed when it opened.
    const struct
    {
        const char *command;
        const char *type;
        double ra, dec;
        bool placed; // false: the editor's azimuth and elevation stay
    } cases[] = {
        {"add", "RADEC", 10.25, 61.5, true},      {"add", "TRACK", 23.39, 58.8, true},
        {"insert", "RADEC", 19.75, -12.25, true}, {"listed", "TRACK", 3.5, 17.25, true},
        {"edit", "RADEC", 1.25, -12.5, true},     {"edit", "TRACK", 8.0, 45.0, true},
        {"add", "AZEL", 10.25, 61.5, false},      {"add", "DRIFT", 10.25, 61.5, false},
    };
    // The listed position differs from the one the editor returns, so placing the task from the
    // list entry would give the wrong angles.
    host.listed = TaskCommandsHost::ListedObject{14.25, -12.75, QStringLiteral("Cas A          ")};
    for (const auto &c : cases) {
        // Each case starts with A alone in slot 1, which is also the selected row.
        list().ClearTasks();
        fill({QStringLiteral("A")});
        host.selected = QStringLiteral(" 1");
        editorChanges = [&c](Telescope::clsRotatorTask &t) {
            t.TaskType = QString::fromLatin1(c.type);
            t.ra = c.ra;
            t.dec = c.dec;
            // Plain numbers standing in for the old boxes. Where the task is placed, both have to
            // be overwritten.
            t.AZ = 123.0;
            t.EL = 45.0;
        };
        const QString command = QString::fromLatin1(c.command);
        if (command == QLatin1String("add"))
            commands.NewTask();
        else if (command == QLatin1String("insert"))
            commands.mnuInsertTask_Click();
        else if (command == QLatin1String("listed"))
            commands.mnuPopListAddTask_Click();
        else
            commands.mnuEditTask_Click();
        // Edit and insert act on the selected slot 1, while add and listed append, so their task
        // is the last one, in slot 2.
        const int slot = command == QLatin1String("edit") || command == QLatin1String("insert")
                             ? 1
                             : list().last();
        const Telescope::clsRotatorTask *t = list().task(slot);
        ASSERT_NE(t, nullptr) << c.command << " " << c.type;
        // The same conversion and view values as for a new task at the pointer, now with the RA
        // and Dec the editor returned.
        double ra = c.ra, dec = c.dec, alt = 0, az = 0;
        ModuleHorizel::ConvertALTAZRADEC(52.0, 0.0, 6.0, ra, dec, alt, az, 0);
        EXPECT_DOUBLE_EQ(t->AZ, c.placed ? az : 123.0) << c.command << " " << c.type;
        EXPECT_DOUBLE_EQ(t->EL, c.placed ? alt : 45.0) << c.command << " " << c.type;
        // The row shows what the task holds.
        EXPECT_EQ(list().rows().at(slot - 1).at(8), TaskList::positionCell(t->AZ));
    }
}
