// The task-list commands through the real main window, logged on to the real control
// point with the fake driver: tasks added from the Telescope menu, the map and the dome
// reach the control point's list, the list view's pop-up deletes and unloads, and a task
// file loaded from the File menu replaces both lists (a damaged one neither). The list
// view's mouse: one menu per right click, a double-click below the rows; and a control
// point that sends records it never announced.
#include "TelescopeWindowTest.h"

#include "ClientTestSupport.h"
#include "ControlPointTestSupport.h"

#include "window/FormMain.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowInfo.h"
#include "window/WindowTelescope.h"

#include "info/ObjectListing.h"
#include "info/SourceList.h"
#include "telescope/TaskFile.h"
#include "telescope/TaskRecord.h"
#include "telescopeeditor/TelescopeCreator.h"

#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <optional>

using namespace Horizel;

namespace {

// Drives a main window through its menu actions, signals and mouse events, then compares the
// window's task list with the one held at the other end of the connection. In the tests that log
// on, a definition carrying the running port is written and named in the settings before Form_Load
// reads it, and the log-on then sends the tasks across. The two mouse tests skip the connection
// and fill the list directly. Prompt answers are queued before the action that asks for them, and
// what the window would pass to the task editor is caught by a callback. Tasks count from 1 while
// the list view's rows count from 0, so row 1 is task 2.
class TaskCommandsWiringTest : public TelescopeWindowTest
{
protected:
    QString writeWithEditor(int port)
    {
        // The values go by position: name, DDE flag, port, password, beam width. The port is
        // whatever the test's own control point listens on, so the definition has to be written
        // after that control point exists.
        return writeDefinition({QStringLiteral("Dish"),
                                false,
                                QString::number(port),
                                QStringLiteral("QUORL"),
                                QStringLiteral("6.5"),
                                {}});
    }
    static QStringList controlPointNames(const ControlPoint::Core &cp)
    {
        QStringList out;
        // Index 0 is skipped because tasks count from 1. An empty slot adds an empty string
        // instead of being dropped, so a hole shows up as a mismatch at its own position. Names
        // are trimmed because the program pads them with blanks.
        for (size_t i = 1; i < cp.Tasks.size(); ++i)
            out << (cp.Tasks[i] ? cp.Tasks[i]->ObjectName.trimmed() : QString());
        return out;
    }
    static QStringList windowNames(WindowTelescopeService &s)
    {
        QStringList out;
        // last() is the highest slot in use and is included in the loop. With last() at 0 the
        // result is an empty list, and a null task gives an empty string as in controlPointNames,
        // so the two results compare slot by slot.
        for (int i = 1; i <= s.taskList().last(); ++i)
            out << (s.taskList().task(i) ? s.taskList().task(i)->ObjectName.trimmed() : QString());
        return out;
    }
};

Telescope::clsRotatorTask azel(const QString &name, double az)
{
    Telescope::clsRotatorTask t;
    t.TaskType = QStringLiteral("AZEL");
    t.ObjectName = name;
    t.Pnum = -1;
    t.AZ = az;
    // Every task made here shares this elevation, and the tests vary name and azimuth, so a task
    // missing at the control point is not explained by a differing elevation.
    t.EL = 40;
    t.StartType = QStringLiteral("IMMEDIATE");
    t.setStartVal(QStringLiteral("00:00:00"));
    t.StopType = QStringLiteral("IMMEDIATE");
    t.StopVal = QStringLiteral("00:00:00");
    return t;
}

} // namespace

TEST_F(TaskCommandsWiringTest, TasksAddedInTheWindowReachTheControlPointAndAFileReplacesBoth)
{
    // Comes before the window: its port goes into the definition, and Form_Load looks up that
    // definition through the LastTelescopeLoaded setting.
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    set("LastTelescopeLoaded", writeWithEditor(scope.cp.port));
    auto *w = new Horizel::FormMain(&skyWindowServices);
    FormMainCore &core = w->core();
    core.Form_Load();
    w->applyControls();
    auto *service = dynamic_cast<WindowTelescopeService *>(&core.telescope());
    ASSERT_NE(service, nullptr);
    // The second callback is the one that would start a control point program. It reports failure
    // and launches nothing, so the log-on can only reach the control point already running in this
    // process.
    service->setControlPointStarter([] { return true; }, [] { return false; });

    // The editor as the window would open it: OK hands the task back by the window's tag.
    std::vector<TaskEditRequest> requests;
    std::vector<Telescope::clsRotatorTask> proposed;
    int nextAz = 100;
    // Runs synchronously inside the menu trigger, so its results can be checked on the line after.
    // It captures locals by reference and returns true, as an accepted edit does.
    service->openTaskEditor = [&](const TaskList::Task &task, const TaskEditRequest &request) {
        requests.push_back(request);
        // CopyTaskValues fills an existing task, so an empty one is added first. Both vectors grow
        // once per call, which lets requests[n] and proposed[n] describe the same opening of the
        // editor.
        proposed.emplace_back();
        Telescope::CopyTaskValues(task, proposed.back());
        EXPECT_EQ(request.parentTag, core.state.Tag);
        Telescope::clsRotatorTask edited;
        Telescope::CopyTaskValues(task, edited);
        // An edit hands the task back unchanged, so names survive it. Add and insert get a fresh
        // task numbered in steps of ten: the three adds give T100, T110 and T120, the later insert
        // T130 and the source-list add T140.
        if (request.caption != QStringLiteral("Edit Telescope Task")) {
            // The control point takes tasks it can point at: an AZEL task above its limit.
            edited = azel(QStringLiteral("T%1").arg(nextAz), nextAz);
            nextAz += 10;
        }
        // The request decides where the task lands. An add names the slot after the last, an edit
        // the slot it came from, and an insert with index 2 pushes the old task 2 to slot 3.
        service->taskList().AddTaskToList(edited, request.taskIndexNum, request.doInsert);
        return true;
    };

    // An empty list: nothing to run or save.
    QAction *run = w->menuItem(QStringLiteral("mnuRunAutomation"));
    QAction *fileSave = w->menuItem(QStringLiteral("mnuFileSaveTaskList"));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(fileSave, nullptr);
    EXPECT_FALSE(run->isEnabled());
    EXPECT_FALSE(fileSave->isVisible());
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuSaveAutomationList"))->isEnabled());

    // The whole log-on runs inside this trigger, which is why Connected can be asserted without
    // waiting.
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    ASSERT_TRUE(core.state.Connected);
    EXPECT_FALSE(run->isEnabled()) << "connected, but nothing listed";

    // Add Task from the Telescope menu, the map and the dome pop-ups, at the pointer.
    core.Pic1_MouseMove(200, 150, 0);
    const auto pointer = core.map().pointerSkyPoint();
    ASSERT_TRUE(pointer.has_value());
    // The order matters to the checks below: index 0 is the Telescope menu's request, 1 the map's
    // and 2 the dome's.
    for (const char *item : {"mnuAddTask3", "mnuAddTask2", "mnuDomeAddTask"}) {
        QAction *a = w->menuItem(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
        a->trigger();
    }
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[0].caption, QStringLiteral("Add New Telescope Task"));
    EXPECT_EQ(requests[0].taskIndexNum, 1);
    EXPECT_EQ(requests[2].taskIndexNum, 3);
    // The window's own definition says 6.5, so 3.0 can't have come from there.
    EXPECT_EQ(requests[0].beamWidth, 3.0) << "the beam width the control point reported";
    EXPECT_DOUBLE_EQ(proposed[1].ra, pointer->x());
    EXPECT_DOUBLE_EQ(proposed[1].dec, pointer->y());
    EXPECT_EQ(proposed[1].TaskType, QStringLiteral("RADEC"));
    // These are the names the editor callback returned, not the RADEC tasks it was offered. The
    // control point's list is read directly and without a wait, so each add must have been sent
    // before its trigger returned.
    EXPECT_EQ(windowNames(*service), (QStringList{"T100", "T110", "T120"}));
    EXPECT_EQ(controlPointNames(scope.cp.core), (QStringList{"T100", "T110", "T120"}));
    EXPECT_TRUE(core.controls.cboRotStat.last().endsWith(
        QStringLiteral("Updated tasks at contol point with those in HL.")));
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(fileSave->isVisible());
    EXPECT_TRUE(fileSave->isEnabled());

    // The list view: its pop-up in order, on the right button.
    core.cmdHideTaskList_Click();
    w->show();
    auto *lv = qobject_cast<QTreeWidget *>(w->control(QStringLiteral("LV")));
    ASSERT_NE(lv, nullptr);
    ASSERT_EQ(lv->topLevelItemCount(), 3);
    auto *pop = w->findChild<QMenu *>(QStringLiteral("mnuPopEditTask"));
    ASSERT_NE(pop, nullptr);
    QStringList order;
    // Goes by object name, so the check doesn't depend on captions. An unnamed entry, such as a
    // separator, would add an empty string and fail the comparison.
    for (QAction *a : pop->actions())
        order << a->objectName();
    EXPECT_EQ(order, (QStringList{"mnuRunTaskList", "mnuRunThisTask", "mnuLoadTaskList",
                                  "mnuUnloadTaskList", "mnuSaveTaskList", "mnuAddTask",
                                  "mnuEditTask", "mnuInsertTask", "mnuDeleteTask"}));
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuRunTaskList"))->isEnabled());

    // Delete the second task from the pop-up.
    lv->setCurrentItem(lv->topLevelItem(1));
    // Queued before the trigger because the question is asked, and answered, while the trigger
    // runs.
    prompts.answer(Platform::MsgResult::Ok);
    w->menuItem(QStringLiteral("mnuDeleteTask"))->trigger();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Confirm Delete Task # 2"));
    // Deleting closes the gap: T120 moves from slot 3 to slot 2, and no empty name is left
    // between.
    EXPECT_EQ(windowNames(*service), (QStringList{"T100", "T120"}));
    EXPECT_EQ(controlPointNames(scope.cp.core), (QStringList{"T100", "T120"}));

    // A double-click edits the row under it.
    emit lv->itemDoubleClicked(lv->topLevelItem(1), 0);
    ASSERT_EQ(requests.size(), 4U);
    EXPECT_EQ(requests.back().caption, QStringLiteral("Edit Telescope Task"));
    EXPECT_EQ(requests.back().taskIndexNum, 2);
    // The Telescope menu's Edit and Insert act like their twins of the pop-up.
    lv->setCurrentItem(lv->topLevelItem(0));
    w->menuItem(QStringLiteral("mnuEditTask2"))->trigger();
    EXPECT_EQ(requests.back().caption, QStringLiteral("Edit Telescope Task"));
    EXPECT_EQ(requests.back().taskIndexNum, 1);
    lv->setCurrentItem(lv->topLevelItem(1));
    w->menuItem(QStringLiteral("mnuInsertTask2"))->trigger();
    EXPECT_EQ(requests.back().caption, QStringLiteral("Insert New Telescope Task"));
    EXPECT_EQ(requests.back().taskIndexNum, 2);
    EXPECT_TRUE(requests.back().doInsert);
    // The two edits left the names alone, and the insert put T130 in slot 2 and moved T120 to slot
    // 3.
    EXPECT_EQ(controlPointNames(scope.cp.core), (QStringList{"T100", "T130", "T120"}));

    // A task file from the File menu replaces both lists.
    const QString folder = Platform::programPath(QStringLiteral("ObservationTasks"));
    // QFile does not create missing directories, so the folder has to exist before either task
    // file is written.
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/three.tsk");
    QString error;
    // The file holds three tasks, as many as the list it replaces, so it is the names that prove
    // the replacement.
    ASSERT_TRUE(Telescope::TaskFile::save(file, {azel("F1", 30), azel("F2", 60), azel("F3", 90)},
                                          Telescope::TaskFile::Writer::MainProgram, &error))
        << error.toStdString();
    bool sawStopping = false;
    // StoppingTasks is raised and lowered again within the load, so a check afterwards sees just
    // false. The lambda latches it at each controlsChanged signal.
    QObject::connect(&core, &FormMainCore::controlsChanged,
                     [&] { sawStopping = sawStopping || core.state.StoppingTasks; });
    // Hides the list first, so that LVVisible being true after the load shows that loading brings
    // the list up.
    core.cmdHideTaskList_Click();
    ASSERT_FALSE(core.controls.LVVisible);
    prompts.answer(file);
    w->menuItem(QStringLiteral("mnuFileLoadTaskList"))->trigger();
    EXPECT_EQ(windowNames(*service), (QStringList{"F1", "F2", "F3"}));
    EXPECT_EQ(controlPointNames(scope.cp.core), (QStringList{"F1", "F2", "F3"}));
    EXPECT_TRUE(core.controls.LVVisible);
    EXPECT_EQ(core.controls.cmdHideTaskList, QStringLiteral("Hide List"));
    EXPECT_EQ(lv->topLevelItemCount(), 3);
    EXPECT_TRUE(sawStopping) << "the window's unload would wait for the stop";
    EXPECT_FALSE(core.state.StoppingTasks);

    // A damaged file changes neither list.
    const QString damaged = folder + QStringLiteral("/damaged.tsk");
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("TASK=1\r\nTYPE=AZEL\r\nNOWAIT=perhaps\r\nENDTASK\r\n");
    // Closed before the load, so that the buffered bytes are in the file when the window reads it.
    bad.close();
    prompts.answer(damaged);
    w->menuItem(QStringLiteral("mnuLoadAutomationList"))->trigger();
    EXPECT_TRUE(
        prompts.messages().last().startsWith(QStringLiteral("There was an error loading: ")));
    EXPECT_EQ(windowNames(*service), (QStringList{"F1", "F2", "F3"}));
    EXPECT_EQ(controlPointNames(scope.cp.core), (QStringList{"F1", "F2", "F3"}));

    // Add Task on a row of the source-list pop-up: a TRACK task of the listed object.
    Info::SourceList() = QVector<Info::SourceListEntry>(1);
    Info::SourceListEntry moon;
    moon.RA = 14.25;
    moon.Dec = -12.75;
    moon.setShortName(QStringLiteral("Moon"));
    moon.setNames(QStringLiteral("Moon"));
    Info::SourceList().append(moon);
    auto *info = dynamic_cast<WindowInfoService *>(&core.info());
    ASSERT_NE(info, nullptr);
    // The row carries no more than the name. The coordinates expected in the proposed task are
    // those of the source-list entry above.
    Info::ListRow row;
    row.columns[0] = QStringLiteral("Moon");
    info->showRowsInEntryOrder({row});
    info->selectRow(0);
    QAction *listed = w->menuItem(QStringLiteral("mnuPopListAddTask"));
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(listed->isEnabled());
    listed->trigger();
    // Three adds, the double-click, Edit and Insert make six openings of the editor, and this is
    // the seventh.
    ASSERT_EQ(proposed.size(), 7U);
    EXPECT_EQ(proposed.back().TaskType, QStringLiteral("TRACK"));
    EXPECT_EQ(proposed.back().Pnum, 11);
    EXPECT_EQ(proposed.back().ObjectName, QStringLiteral("Moon           "));
    // Both coordinates are exact in binary, so plain equality is enough.
    EXPECT_EQ(proposed.back().ra, 14.25);
    EXPECT_EQ(proposed.back().dec, -12.75);
    EXPECT_EQ(requests.back().taskIndexNum, 4);
    // T140 and not Moon, because the editor callback replaces the proposed task for anything but
    // an edit.
    EXPECT_EQ(controlPointNames(scope.cp.core), (QStringList{"F1", "F2", "F3", "T140"}));

    // Unload: the question, then an empty hidden list; the control point keeps its own.
    prompts.answer(Platform::MsgResult::No);
    w->menuItem(QStringLiteral("mnuUnloadTaskList"))->trigger();
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("Would you like to save any changes to the task list?"));
    EXPECT_EQ(service->taskList().last(), 0);
    EXPECT_FALSE(core.controls.LVVisible);
    EXPECT_EQ(core.controls.cmdHideTaskList, QStringLiteral("Show List"));
    EXPECT_TRUE(
        core.controls.cboRotStat.last().endsWith(QStringLiteral("Manually Unloaded Task List.")));
    EXPECT_EQ(controlPointNames(scope.cp.core), (QStringList{"F1", "F2", "F3", "T140"}));
    // The run item follows the window's own list: it is disabled although the control point still
    // holds four tasks and the link is up.
    EXPECT_FALSE(run->isEnabled());
    EXPECT_FALSE(fileSave->isVisible());
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuSaveAutomationList"))->isEnabled());
    core.Form_Unload();
}

namespace {

// The visible pop-up menus.
QList<QMenu *> openMenus()
{
    QList<QMenu *> out;
    // Menus are top-level widgets even while hidden, so visibility has to be checked as well as
    // type.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible())
            out.append(menu);
    }
    return out;
}

void closeMenus()
{
    // Closing one pop-up can leave another active beneath it, so the active one is asked for again
    // until there is none.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// A point of `widget` where none of its children lies.
std::optional<QPoint> bareSpot(QWidget *widget)
{
    // Scans from the bottom up in steps of 7 pixels across, keeping about 3 pixels from the edges:
    // a widget 100 high is tried from y = 97 down to y = 3. The result is empty when children
    // cover each point tried or the widget is too small.
    for (int y = widget->height() - 3; y > 2; --y) {
        for (int x = 3; x < widget->width() - 3; x += 7) {
            if (!widget->childAt(x, y))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

} // namespace

using namespace Horizel::RealMouse;

TEST_F(TaskCommandsWiringTest, ARightClickOpensOneMenuTheListsOnTheListAndThePanelsElsewhere)
{
    auto *w = new Horizel::FormMain(factory());
    FormMainCore &core = w->core();
    core.Form_Load();
    w->applyControls();
    w->show();
    auto *service = dynamic_cast<WindowTelescopeService *>(&core.telescope());
    ASSERT_NE(service, nullptr);
    for (int slot = 1; slot <= 3; ++slot)
        service->taskList().AddTaskToList(azel(QStringLiteral("T%1").arg(slot), 100 + slot), slot);
    // The tasks were put into the list directly and not through a menu command, so the rows are
    // rebuilt explicitly before the view is counted.
    service->taskList().ReListTasks();
    w->menuItem(QStringLiteral("mnuShowTelescopePanel"))->trigger();
    core.cmdHideTaskList_Click();
    w->applyControls();
    auto *lv = qobject_cast<QTreeWidget *>(w->control(QStringLiteral("LV")));
    QWidget *frame = w->control(QStringLiteral("FrameRot"));
    ASSERT_NE(lv, nullptr);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(lv->isVisible());
    ASSERT_EQ(lv->topLevelItemCount(), 3);
    // Taken after the panel and list are up, so that the final loop catches just the windows the
    // clicks themselves bring up.
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();

    // On a row of the list: the task menu alone.
    const QPoint row(10, lv->visualItemRect(lv->topLevelItem(1)).center().y());
    press(lv->viewport(), Qt::RightButton, row);
    QApplication::processEvents();
    QList<QMenu *> menus = openMenus();
    // A press handled by the list and then by the panel beneath it would leave two menus open
    // here.
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->objectName(), QStringLiteral("mnuPopEditTask"));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget()->objectName(), QStringLiteral("mnuPopEditTask"));
    // The menu opens on the press, so it is closed before the release; otherwise the release could
    // go to the pop-up.
    closeMenus();
    release(lv->viewport(), Qt::RightButton, row);

    // Elsewhere on the panel: the panel's menu alone.
    const auto spot = bareSpot(frame);
    ASSERT_TRUE(spot.has_value());
    press(frame, Qt::RightButton, *spot);
    QApplication::processEvents();
    menus = openMenus();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->objectName(), QStringLiteral("mnuPopRotFrame"));
    closeMenus();
    release(frame, Qt::RightButton, *spot);
    // No other window came up meanwhile.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMenu *>(top) && top->isVisible()) {
            EXPECT_TRUE(windowsBefore.contains(top)) << top->metaObject()->className();
        }
    }
    core.Form_Unload();
}

TEST_F(TaskCommandsWiringTest, ADoubleClickOnTheListsEmptyAreaEditsTheSelectedTask)
{
    auto *w = new Horizel::FormMain(factory());
    FormMainCore &core = w->core();
    core.Form_Load();
    w->applyControls();
    w->show();
    auto *service = dynamic_cast<WindowTelescopeService *>(&core.telescope());
    ASSERT_NE(service, nullptr);
    std::vector<TaskEditRequest> requests;
    // Returns false, as a cancelled editor does, so the list and its rows stay as they were for
    // the second half of the test.
    service->openTaskEditor = [&](const TaskList::Task &, const TaskEditRequest &request) {
        requests.push_back(request);
        return false;
    };
    for (int slot = 1; slot <= 2; ++slot)
        service->taskList().AddTaskToList(azel(QStringLiteral("T%1").arg(slot), 100 + slot), slot);
    service->taskList().ReListTasks();
    w->menuItem(QStringLiteral("mnuShowTelescopePanel"))->trigger();
    core.cmdHideTaskList_Click();
    w->applyControls();
    auto *lv = qobject_cast<QTreeWidget *>(w->control(QStringLiteral("LV")));
    ASSERT_NE(lv, nullptr);
    ASSERT_EQ(lv->topLevelItemCount(), 2);
    const QPoint empty(10, lv->viewport()->height() - 3);
    // The point lies 3 pixels above the viewport's bottom edge, which is empty only while two rows
    // don't fill the view. Otherwise the double-click would hit a row and prove nothing.
    ASSERT_EQ(lv->itemAt(empty), nullptr) << "no empty area below the rows";

    // With the second row selected: Edit Task on it.
    click(lv->viewport(), QPoint(10, lv->visualItemRect(lv->topLevelItem(1)).center().y()));
    ASSERT_EQ(lv->selectedItems().value(0), lv->topLevelItem(1))
        << "list " << lv->geometry().height() << " px, row at "
        << lv->visualItemRect(lv->topLevelItem(1)).y();
    // QTreeWidget emits itemDoubleClicked only for an item, so this path needs a real mouse event
    // and isn't covered by emitting that signal.
    doubleClick(lv->viewport(), empty);
    ASSERT_EQ(requests.size(), 1U) << prompts.messages().join(u'|').toStdString() << " selected "
                                   << lv->selectedItems().size();
    EXPECT_EQ(requests[0].caption, QStringLiteral("Edit Telescope Task"));
    EXPECT_EQ(requests[0].taskIndexNum, 2);
    EXPECT_TRUE(prompts.messages().isEmpty());

    // None selected: the Edit Task message, no editor.
    lv->clearSelection();
    doubleClick(lv->viewport(), empty);
    EXPECT_EQ(requests.size(), 1U);
    EXPECT_EQ(prompts.messages(), QStringList{"Please select a task for editing."});
    core.Form_Unload();
}

TEST_F(TaskCommandsWiringTest, AHostileControlPointsRecordsCostOneMessageAndTheWindowAnswers)
{
    // A control point that announces five tasks and sends records for three of them, one
    // with an index far beyond.
    ClientSupport::ScriptedServer cp;
    cp.afterPassword = ClientSupport::burst(5);
    auto record = [](int slot, const QString &name) {
        return Telescope::TaskRecord::format(QStringLiteral("TASK:"), slot, azel(name, 100))
                   .toLatin1() +
               "\r\n";
    };
    cp.replies["NUMTASKS?"] = {"NUMTASKS: 5\r\n"};
    // Slots 1, 2 and 5 are filled, while 3 and 4 stay empty. The out-of-range record comes before
    // slot 5's, so reading has to go on past a refused record.
    cp.replies["TASKLIST?"] = {record(1, QStringLiteral("A")), record(2, QStringLiteral("B")),
                               record(32767, QStringLiteral("Far")),
                               record(5, QStringLiteral("E"))};
    cp.replies["STOPTASKS:"] = {"RUNNINGTASKS:0\r\n"};
    set("LastTelescopeLoaded", writeWithEditor(cp.port()));
    auto *w = new Horizel::FormMain(factory());
    FormMainCore &core = w->core();
    core.Form_Load();
    w->applyControls();
    auto *service = dynamic_cast<WindowTelescopeService *>(&core.telescope());
    ASSERT_NE(service, nullptr);
    service->setControlPointStarter([] { return true; }, [] { return false; });
    auto boxes = [&] {
        return static_cast<int>(prompts.messages().count(QStringLiteral("Task not defined.")));
    };
    auto refusals = [&] {
        int n = 0;
        for (const QString &line : service->statusLog().entries())
            n += line.contains(QStringLiteral("Error in Task 32767 received from Control Point"));
        // Adds 1 for each matching line, since a true bool counts as 1.
        return n;
    };

    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    ASSERT_TRUE(core.state.Connected);
    // The length comes from the five tasks announced: the record for 32767 must not stretch the
    // list.
    EXPECT_EQ(service->taskList().last(), 5);
    EXPECT_EQ(refusals(), 1);

    // A relisting (the control point reports that nothing runs): one box for the holes.
    ASSERT_TRUE(cp.peer);
    // Lines are handled in the order sent, so the closing message serves as a marker: once it
    // appears in the status log, the relisting and the second out-of-range record have been dealt
    // with.
    cp.peer->write("RUNNINGTASKS:0\r\n" + record(30000, QStringLiteral("Again")) +
                   "MSG:Still here\r\n");
    EXPECT_EQ(Platform::waitUntil(
                  [&] {
                      return service->statusLog().entries().last().endsWith(
                          QStringLiteral("Still here"));
                  },
                  10000),
              Platform::WaitResult::Done);
    // Two slots are empty, 3 and 4, yet the relisting shows one box and not one per hole.
    EXPECT_EQ(boxes(), 1);
    EXPECT_EQ(service->taskList().last(), 5);
    ASSERT_EQ(service->taskList().rows().size(), 5);
    // Index 2 is task 3. An empty slot keeps its row, holding just the number padded to two
    // characters, so the rows after it keep their places.
    EXPECT_EQ(service->taskList().rows().at(2), QStringList{" 3"});
    // The window still answers its user.
    w->applyControls();
    auto *lv = qobject_cast<QTreeWidget *>(w->control(QStringLiteral("LV")));
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->topLevelItemCount(), 5);
    w->menuItem(QStringLiteral("mnuClearTelescopeMessages"))->trigger();
    EXPECT_TRUE(core.controls.cboRotStat.isEmpty());
    core.Form_Unload();
}
