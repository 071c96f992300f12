// The main window's task list: the array operations, the rows of the list view with the
// names they normalise, the remembered duration, and the panel's task-number texts.
#include "telescope/TaskList.h"
#include "telescope/TelescopePanel.h"

#include "astro/DateTimeValue.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

using namespace Horizel;
using Telescope::clsRotatorTask;

namespace {

// Stands in for the window behind the list: it keeps every message text in order and counts the
// layout and menu calls. Nothing resets by itself, so a test that measures one step clears the
// messages or zeroes the counter just before it.
class RecordingHost : public TaskListHost
{
public:
    void message(const QString &text) override { messages.append(text); }
    void layout() override { ++layouts; }
    void UpdateTaskMenus() override { ++menuUpdates; }
    QStringList messages;
    int layouts = 0;
    int menuUpdates = 0;
};

// Pnum is -1 so that listing keeps the given name; a planet code would replace it, as code 3 gives
// "Jupiter". The UT stop type keeps an added task from changing the remembered duration.
clsRotatorTask named(const QString &name, const QString &type = QStringLiteral("RADEC"))
{
    clsRotatorTask t;
    t.ObjectName = name;
    t.TaskType = type;
    t.Pnum = -1;
    t.StopType = QStringLiteral("UT");
    return t;
}

class TaskListTest : public ::testing::Test
{
protected:
    // The names in slots 1..last ("-" for an empty slot).
    QStringList names() const
    {
        // Slot 0 is left out because it holds the immediate task, which is not a numbered row.
        // last() is itself a slot, hence the inclusive bound.
        QStringList out;
        for (int i = 1; i <= list.last(); ++i)
            out.append(list.task(i) ? list.task(i)->ObjectName : QStringLiteral("-"));
        return out;
    }
    void fill(const QStringList &objects)
    {
        // last() is read again for each name, so the names follow whatever is already there: on an
        // empty list "A", "B", "C" land in slots 1, 2 and 3. A task in slot 0 does not shift them.
        for (const QString &o : objects)
            list.AddTaskToList(named(o), list.last() + 1);
    }
    static QString storedDuration()
    {
        // The fallback "unset" comes back when nothing is stored, which tells a setting never
        // written from a stored duration.
        return Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                    QStringLiteral("DurationVal"), QStringLiteral("unset"));
    }

    RecordingHost host;
    QString duration = QStringLiteral("01:00:00");
    // Must stay below host and duration: members are built in the order they are declared, and the
    // list is handed both. It writes a new duration back into the fixture's string, which the
    // duration test relies on.
    TaskList list{host, duration};
};

} // namespace

TEST_F(TaskListTest, ArrayOperations)
{
    // One operation on a list filled with "before"; "after" is compared with slots 1 to last(),
    // and "messages" is the number of texts the host must have received.
    struct Case
    {
        const char *what;
        QStringList before;
        std::function<void(TaskList &)> operation;
        QStringList after;
        int messages;
    };
    // Without the third argument an occupied slot is overwritten; with true the later tasks move
    // up, so N at slot 2 of A, B, C pushes B to 3 and C to 4. CopyTask takes the source first: 3
    // to 1 gives C, B, C and leaves the source in place. A source below zero or past last()
    // changes nothing and gives one message.
    const std::vector<Case> cases = {
        {"append to an empty list",
         {},
         [](TaskList &l) { l.AddTaskToList(named("A"), 1); },
         {"A"},
         0},
        {"append at the end",
         {"A", "B"},
         [](TaskList &l) { l.AddTaskToList(named("C"), 3); },
         {"A", "B", "C"},
         0},
        {"insert at slot 2",
         {"A", "B", "C"},
         [](TaskList &l) { l.AddTaskToList(named("N"), 2, true); },
         {"A", "N", "B", "C"},
         0},
        {"insert at slot 1",
         {"A"},
         [](TaskList &l) { l.AddTaskToList(named("N"), 1, true); },
         {"N", "A"},
         0},
        {"edit in place",
         {"A", "B"},
         [](TaskList &l) { l.AddTaskToList(named("E"), 2); },
         {"A", "E"},
         0},
        {"no index: the immediate task",
         {"A"},
         [](TaskList &l) { l.AddTaskToList(named("I")); },
         {"A"},
         0},
        {"copy down", {"A", "B", "C"}, [](TaskList &l) { l.CopyTask(3, 1); }, {"C", "B", "C"}, 0},
        {"copy from beyond the end",
         {"A", "B", "C", "D"},
         [](TaskList &l) { l.CopyTask(5, 4); },
         {"A", "B", "C", "D"},
         1},
        {"copy from a negative slot", {"A"}, [](TaskList &l) { l.CopyTask(-1, 1); }, {"A"}, 1},
        {"clear", {"A", "B"}, [](TaskList &l) { l.ClearTasks(); }, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so the messages and tasks of the case before must go first,
        // or fill would append behind them.
        host.messages.clear();
        list.resetTasks();
        fill(c.before);
        c.operation(list);
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(host.messages.size(), c.messages);
    }
}

TEST_F(TaskListTest, InsertKeepsEachSlotsObject)
{
    fill({"A", "B", "C"});
    std::vector<const clsRotatorTask *> before;
    // Takes the addresses for slots 0 to 3, to show that an insert moves contents and not objects:
    // afterwards slot 2's old object holds N, slot 3's holds B, and C sits in the object added as
    // slot 4. A pointer to a slot therefore stays with that slot.
    for (int i = 0; i <= 3; ++i)
        before.push_back(list.task(i));
    list.AddTaskToList(named("N"), 2, true);
    ASSERT_EQ(list.last(), 4);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(list.task(i), before[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(names(), (QStringList{"A", "N", "B", "C"}));
    // The handed-over task is copied, not kept.
    clsRotatorTask given = named("G");
    list.AddTaskToList(given, 1);
    given.ObjectName = QStringLiteral("changed");
    EXPECT_EQ(list.task(1)->ObjectName, "G");
}

TEST_F(TaskListTest, CopyErrorMessageAndClear)
{
    fill({"A", "B", "C", "D"});
    EXPECT_FALSE(list.CopyTask(5, 4));
    EXPECT_EQ(host.messages, QStringList{"Error copying task from  5  to   4"});
    // Lists the rows first, so that the check for empty rows after the clear has something to
    // prove.
    list.ReListTasks();
    ASSERT_EQ(list.rows().size(), 4);
    list.ClearTasks();
    EXPECT_EQ(list.last(), 0);
    // last() is also 0 when only the immediate task exists, so slot 0 needs its own check.
    EXPECT_EQ(list.task(0), nullptr);
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_EQ(host.menuUpdates, 1);
    // Adding after a clear fills slot 0's object again.
    list.AddTaskToList(named("I"));
    ASSERT_NE(list.task(0), nullptr);
    EXPECT_EQ(list.task(0)->ObjectName, "I");
}

TEST_F(TaskListTest, RowsNormaliseTheObjectName)
{
    struct Case
    {
        const char *what;
        QString type;
        QString name;
        int pnum;
        double az, el, ra, dec;
        QString cell;
    };
    // An empty name or "RADEC" counts as a placeholder and gives way to a position label for AZEL,
    // RADEC and DRIFT. A known planet code wins over any name. One decimal is kept and halves
    // round up: 12.25 becomes 12.3. The sign stands before the padding, so -5.4 becomes -05.4.
    const std::vector<Case> cases = {
        {"AZEL placeholder", "AZEL", "RADEC", -1, 7.04, 30, 0, 0, "AZ007.0 EL030.0"},
        {"AZEL rounding", "AZEL", "", -1, 123.46, 45, 0, 0, "AZ123.5 EL045.0"},
        {"RADEC label", "RADEC", "RADEC", -1, 0, 0, 5.5, -5.4, "RA05.5 DEC-05.4"},
        {"drift label", "DRIFT", "", -1, 0, 0, 12.25, 41.0, "RA12.3 DEC41.0"},
        {"park has no label", "PARK", "RADEC", -1, 0, 0, 0, 0, ""},
        {"loop keeps its placeholder", "LOOP", "RADEC", -1, 0, 0, 0, 0, "RADEC"},
        {"planet name", "TRACK", "x", 3, 0, 0, 1, 2, "Jupiter"},
        {"Sun", "RADEC", "", 10, 0, 0, 1, 2, "Sun"},
        {"no planet for code 8", "TRACK", "x", 8, 0, 0, 1, 2, "RA01.0 DEC02.0"},
        {"catalogue name kept", "RADEC", "Cas A", -1, 0, 0, 23.4, 58.8, "Cas A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clsRotatorTask t = named(c.name, c.type);
        t.Pnum = static_cast<qint16>(c.pnum);
        t.AZ = c.az;
        t.EL = c.el;
        t.ra = c.ra;
        t.dec = c.dec;
        const QStringList cells = TaskList::rowCells(1, t);
        ASSERT_EQ(cells.size(), 24);
        EXPECT_EQ(cells.at(1), c.cell);
        // rowCells writes the normalised name back into the task it is given, so listing a task
        // changes it; that is why t is not const.
        EXPECT_EQ(t.ObjectName, c.cell);
    }
}

TEST_F(TaskListTest, RowCells)
{
    clsRotatorTask t = named("Cas A");
    t.StartType = QStringLiteral("UT");
    t.setStartVal(QStringLiteral("01:02:03"));
    t.StopVal = QStringLiteral("00:20:00");
    t.AZ = 5.25;
    t.EL = -5.25;
    t.ra = 23.456;
    t.dec = -5.25;
    t.TrendmillPW = QStringLiteral("abc");
    t.TrendmillPort = 3266;
    t.TrendmillIP = QStringLiteral("127.0.0.1");
    t.TrendmillProfile = QStringLiteral("C:\\Charts\\sky.tmf");
    t.UseTrendmill = true;
    t.setTrendmillAZChannel(3);
    const QStringList cells = TaskList::rowCells(3, t);
    // The slot number is padded to two characters. Azimuth and elevation take three whole digits
    // and declination two, so the same -5.25 reads "-005.25" and "-05.25". The password is masked,
    // and the chart path is cut to its file name.
    const QStringList expected{" 3",       "Cas A",     "RADEC",  "UT",      "01:02:03", "UT",
                               "00:20:00", "False",     "005.25", "-005.25", "23.46",    "-05.25",
                               "True",     "127.0.0.1", "3266",   "***",     "sky.tmf",  "False",
                               "False",    "False",     "",       "",        "3",        ""};
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(TaskList::columnCaptions().size(), 24);
    EXPECT_EQ(TaskList::columnCaptions().at(19), "Stop Chart ");
}

TEST_F(TaskListTest, ListingRowsLaysOutAndColours)
{
    list.AddTaskToList(named("I"));
    list.AddTaskItemToListView(0);
    EXPECT_TRUE(list.rowsGreen());
    EXPECT_EQ(host.layouts, 1);
    fill({"A", "B", "C", "D", "E"});
    host.layouts = 0;
    list.ReListTasks();
    EXPECT_FALSE(list.rowsGreen());
    ASSERT_EQ(list.rows().size(), 5);
    EXPECT_EQ(list.rows().at(4).at(0), " 5");
    // Past two rows only the whole list lays out.
    EXPECT_EQ(host.layouts, 1);
    list.resetTasks();
    fill({"A"});
    host.layouts = 0;
    list.ReListTasks();
    EXPECT_EQ(host.layouts, 1);
    // An empty list is not laid out.
    list.ClearTasks();
    host.layouts = 0;
    list.ReListTasks();
    EXPECT_EQ(host.layouts, 0);
    // An empty slot is listed as its number, with the message.
    list.AddTaskToList(named("X"), 2);
    list.ReListTasks();
    EXPECT_EQ(host.messages, QStringList{"Task not defined."});
    ASSERT_EQ(list.rows().size(), 2);
    // An empty slot's row has this single cell instead of 24, so code that reads a column must not
    // assume it exists.
    EXPECT_EQ(list.rows().at(0), QStringList{" 1"});
    // However many slots are empty, the list tells it once.
    host.messages.clear();
    // Slots 1, 3, 4 and 5 are now empty, yet one message is expected.
    list.AddTaskToList(named("Y"), 6);
    list.ReListTasks();
    EXPECT_EQ(host.messages, QStringList{"Task not defined."});
    ASSERT_EQ(list.rows().size(), 6);
    EXPECT_EQ(list.rows().at(4), QStringList{" 5"});
}

TEST_F(TaskListTest, RememberedDuration)
{
    // A drift's duration is not remembered: neither the window's value nor the stored setting
    // moves.
    clsRotatorTask drift = named("D", QStringLiteral("DRIFT"));
    drift.StopType = QStringLiteral("DURATION");
    drift.StopVal = QStringLiteral("00:05:00");
    list.AddTaskToList(drift, 1);
    EXPECT_EQ(duration, "01:00:00");
    EXPECT_EQ(storedDuration(), "unset");

    clsRotatorTask task = named("R");
    task.StopType = QStringLiteral("DURATION");
    task.StopVal = QStringLiteral("00:20:00");
    list.AddTaskToList(task, 2);
    // The new duration must reach three places together: the window's string, the list's own
    // DurationVal and the settings store.
    EXPECT_EQ(duration, "00:20:00");
    EXPECT_EQ(list.DurationVal, "00:20:00");
    EXPECT_EQ(storedDuration(), "00:20:00");

    // With stop type UT the StopVal is not a duration, so it leaves the remembered one alone.
    clsRotatorTask ut = named("U");
    ut.StopVal = QStringLiteral("03:00:00");
    list.AddTaskToList(ut, 3);
    EXPECT_EQ(duration, "00:20:00");
}

TEST_F(TaskListTest, TaskNumberDetailsAndToolTip)
{
    fill({"A", "B", "C"});
    TaskList::Task *two = list.task(2);
    two->StartTime =
        DateTimeValue::fromQDateTime(QDateTime(QDate(2024, 12, 14), QTime(15, 30, 45), Qt::UTC));
    // Times count in days, so 1.0 / 24.0 is one hour: 15:30:45 becomes 16:30:45.
    two->StopTime = two->StartTime + 1.0 / 24.0;
    TelescopePanelState panel;
    EXPECT_EQ(TelescopePanel::taskToolTip(panel, list), " Tasks not running. ");
    EXPECT_TRUE(TelescopePanel::taskDetails(panel, list).isEmpty());

    panel.setTaskNumber(QStringLiteral("2"), TelescopePanelState::TaskColour::Green);
    EXPECT_EQ(TelescopePanel::taskToolTip(panel, list),
              " Task 2 Starts 15:30:45 Stops at: 16:30:45 - Double Click this task number for "
              "details.");
    const QString details = TelescopePanel::taskDetails(panel, list);
    EXPECT_TRUE(details.startsWith("Task Details for Task 2\r\nStarts 15:30:45\r\n"
                                   "Stops at: 16:30:45\r\nObject: B\r\nType: RADEC\r\n"));
    EXPECT_TRUE(details.endsWith("Use Trendmill: False\r\n"));

    // The list ends at slot 3, so number 4 finds no task: the tool tip says so and the details
    // stay empty.
    panel.setTaskNumber(QStringLiteral("4"), TelescopePanelState::TaskColour::Green);
    EXPECT_EQ(TelescopePanel::taskToolTip(panel, list), " Task 4 Info not available. ");
    EXPECT_TRUE(TelescopePanel::taskDetails(panel, list).isEmpty());

    panel.setTaskNumber(QStringLiteral("m"), TelescopePanelState::TaskColour::Green);
    EXPECT_EQ(TelescopePanel::taskToolTip(panel, list),
              " Manual Task - designated by m - Double Click m for Details");
    EXPECT_TRUE(TelescopePanel::taskDetails(panel, list)
                    .startsWith("Manual Task - not part of a task list.\r\n"));

    // Slot 2 still holds its task; the black colour alone is enough to withhold the details.
    panel.setTaskNumber(QStringLiteral("2"), TelescopePanelState::TaskColour::Black);
    EXPECT_TRUE(TelescopePanel::taskDetails(panel, list).isEmpty());
}
