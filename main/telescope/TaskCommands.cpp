/*
 * Carries out the user's commands on the telescope task list. Adding, inserting and editing
 * prepare a task and pass it to edit(), which opens the editor and, after OK, corrects the
 * returned task, lists the tasks again, refreshes the menus and sends the list to the control
 * point. Deleting changes the list directly and ends with the same three steps. Slots count from
 * 1, with slot 0 kept for the immediate task. Row selection, pointer position and view data come
 * from the host, and the run items live in the link.
 */
#include "telescope/TaskCommands.h"

#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"
#include "platform/Prompter.h"

#include <algorithm>

namespace Horizel {

namespace {

const QString kAddCaption = QStringLiteral("Add New Telescope Task");

} // namespace

// Only references are kept, so all four arguments must outlive this object. An opener the window
// assigns later is therefore used as well.
TaskCommands::TaskCommands(TaskCommandsHost &host, TaskList &tasks, TaskLink &link,
                           const TaskEditorOpener &opener)
    : m_host(host), m_tasks(tasks), m_link(link), m_opener(opener)
{
}

void TaskCommands::message(const QString &text)
{
    Platform::prompter().message(text);
}

bool TaskCommands::busy(const QString &text)
{
    // Any state but 0 refuses, including the negative ones the link sets for an immediate task
    // (-1) or an awaited answer (-2). While disconnected, a state left from before blocks nothing.
    if (!m_host.TelescopeConnected() || m_host.TaskRunState() == 0)
        return false;
    message(text);
    return true;
}

int TaskCommands::slotOf(const QString &cell)
{
    // The cell holds the number after a blank; its leading number counts.
    const QString text = cell.trimmed();
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    // " 12" gives 12. A cell that does not start with a digit leaves an empty text, which toInt()
    // turns into 0, the immediate task's slot; callers must allow for that.
    return text.left(digits).toInt();
}

void TaskCommands::placeInView(TaskList::Task &t)
{
    // The conversion works on local copies and only elevation and azimuth are written back, so the
    // task's RA and Dec stay exactly as given.
    double ra = t.ra;
    double dec = t.dec;
    double el = t.EL;
    double az = t.AZ;
    ModuleHorizel::ConvertALTAZRADEC(m_host.viewLatitude(), 0.0, m_host.viewLMST(), ra, dec, el, az,
                                     0);
    t.EL = el;
    t.AZ = az;
}

TaskList::Task TaskCommands::newTask(double ra, double dec,
                                     const TaskLink::StripChartDefaults &chart)
{
    TaskList::Task t;
    t.NoWait = true;
    t.StartType = QStringLiteral("IMMEDIATE");
    t.StopType = QStringLiteral("DURATION");
    t.setStartVal(QStringLiteral("00:00:00"));
    t.StopVal = m_tasks.DurationVal;
    t.TrendmillProfile = chart.profile;
    t.TrendmillIP = chart.ip;
    t.TrendmillPort = chart.port;
    t.TrendmillIsServer = chart.isServer;
    t.TrendmillPublish = chart.publish;
    t.TrendmillPW = chart.pw;
    t.TrendmillStop = true;
    t.ra = ra;
    t.dec = dec;
    // Needs the RA and Dec set just above. The RADEC type and name that follow are defaults, which
    // mnuPopListAddTask_Click replaces for a listed object.
    placeInView(t);
    t.TaskType = QStringLiteral("RADEC");
    t.ObjectName = QStringLiteral("RADEC");
    return t;
}

void TaskCommands::edit(const TaskList::Task &task, const QString &caption, double beamWidth,
                        int slot, bool insert,
                        const std::function<void(TaskList::Task &)> &accepted)
{
    TaskEditRequest request;
    request.caption = caption;
    const double telescopeLat = m_host.TelescopeLatitude();
    // An unknown latitude is marked by a value below -90, such as -999; the working view's
    // latitude then stands in for transit computations.
    request.telescopeLat = telescopeLat >= -90 ? telescopeLat : m_host.workingViewLatitude();
    request.beamWidth = beamWidth;
    request.parentTag = m_host.windowTag();
    request.taskIndexNum = slot;
    request.doInsert = insert;
    // Without an editor nothing can be confirmed: as after Cancel.
    if (!m_opener || !m_opener(task, request))
        return;
    // The slot is looked up only now because the editor has put its own copy into the list. The
    // correction must come before the rows are made and the tasks are sent, or both would carry
    // the old azimuth and elevation.
    if (accepted && m_tasks.task(slot))
        accepted(*m_tasks.task(slot));
    m_tasks.ReListTasks();
    UpdateTaskMenus();
    // While the link is up, this stops whatever runs at the control point, clears its list and
    // sends every slot again.
    m_link.ROT_UpdateTasksOnDriver();
}

void TaskCommands::NewTask()
{
    if (busy(QStringLiteral("Stop Tasks before adding a new task.")))
        return;
    const QPointF at = m_host.pointerRADec();
    const TaskList::Task t = newTask(at.x(), at.y(), m_host.stripChartDefaults(true));
    // One past the last slot means append: with three tasks listed, the new one goes into slot 4.
    edit(t, kAddCaption, m_host.TelescopeEWBW(), m_tasks.last() + 1, false,
         [this](TaskList::Task &placed) { placeByRADec(placed); });
}

void TaskCommands::mnuPopListAddTask_Click()
{
    const auto object = m_host.selectedListedObject();
    if (!object)
        return;
    TaskList::Task t = newTask(object->ra, object->dec, m_host.stripChartDefaults(false));
    // Tracking by name replaces the RADEC defaults; the short name also yields the planet code.
    t.TaskType = QStringLiteral("TRACK");
    t.ObjectName = object->shortName;
    t.Pnum = Astronomy_Funcs::PlanetCodeFromName(object->shortName);
    edit(t, kAddCaption, m_host.EwBw(), m_tasks.last() + 1, false,
         [this](TaskList::Task &placed) { placeByRADec(placed); });
}

void TaskCommands::mnuInsertTask_Click()
{
    if (busy(QStringLiteral("Stop Tasks before inserting a new task.")))
        return;
    // With no row selected, the new task goes to the front.
    int n = 1;
    if (const auto cell = m_host.selectedSlotCell()) {
        if (cell->trimmed().isEmpty()) {
            message(QStringLiteral("Please select task prior to insertion."));
            return;
        }
        // The immediate task's row (0) is not part of the list: the new task goes first.
        n = std::max(1, slotOf(*cell));
    }
    const QPointF at = m_host.pointerRADec();
    const TaskList::Task t = newTask(at.x(), at.y(), m_host.stripChartDefaults(false));
    // Inserting needs a task to stand before. With three tasks, slot 2 pushes in ahead of the
    // second; on an empty list, slot 1 lies past the end and the task is appended instead.
    edit(t, QStringLiteral("Insert New Telescope Task"), m_host.EwBw(), n, n <= m_tasks.last(),
         [this](TaskList::Task &placed) { placeByRADec(placed); });
}

void TaskCommands::mnuEditTask_Click()
{
    if (busy(QStringLiteral("Stop Tasks before editing a new task.")))
        return;
    m_host.focusList();
    const auto cell = m_host.selectedSlotCell();
    if (!cell) {
        if (!m_tasks.rows().isEmpty())
            message(QStringLiteral("Please select a task for editing."));
        return;
    }
    const int n = slotOf(*cell);
    // Slot 0 passes here if an immediate task exists, unlike in mnuDeleteTask_Click.
    if (n > m_tasks.last() || !m_tasks.task(n))
        return;
    // The editor works on its own copy and writes it back into slot n on OK; the row is
    // then made from what came back.
    const TaskList::Task before = *m_tasks.task(n);
    // Capturing the local `before` by reference holds because edit() calls the function before it
    // returns, never later.
    edit(before, QStringLiteral("Edit Telescope Task"), m_host.EwBw(), n, false,
         [this, &before](TaskList::Task &after) { refreshEdited(before, after); });
}

void TaskCommands::refreshEdited(const TaskList::Task &before, TaskList::Task &after)
{
    // A name the list made from the old position names that position, not the task: it is
    // made again from the new one, unless the user gave the task a name of its own.
    const QString madeName = TaskList::positionLabel(before);
    // Both names must match the made one: the old name shows that the list made it, the returned
    // one that the user left it alone. A task renamed in the editor keeps its new name.
    if (!madeName.isEmpty() && before.ObjectName == madeName &&
        after.ObjectName.trimmed().toUpper() == madeName)
        after.ObjectName = QStringLiteral("RADEC");
    placeByRADec(after);
}

void TaskCommands::placeByRADec(TaskList::Task &t)
{
    // The editor's azimuth and elevation boxes keep what they were filled with when it
    // opened; the RA and Dec it hands back may be typed, found by name or picked since.
    if (t.TaskType == QLatin1String("RADEC") || t.TaskType == QLatin1String("TRACK"))
        placeInView(t);
}

void TaskCommands::mnuDeleteTask_Click()
{
    const int last = m_tasks.last();
    if (last <= 0)
        return;
    if (busy(QStringLiteral("Stop Tasks before deleting a task.")))
        return;
    m_host.focusList();
    const auto cell = m_host.selectedSlotCell();
    if (!cell || cell->trimmed().isEmpty()) {
        message(QStringLiteral("Please select a task for deleting."));
        return;
    }
    const int n = slotOf(*cell);
    // Only a listed task can go; slot 0 is the immediate task, not part of the list.
    if (n < 1 || n > last)
        return;
    if (Platform::prompter().message(QStringLiteral("Confirm Delete Task #") + *cell,
                                     Platform::MsgButtons::OkCancel) != Platform::MsgResult::Ok)
        return;
    // Closes the gap by moving each later task down one slot. Deleting 2 of 4 copies 3 to 2 and 4
    // to 3, then the spare slot 4 is dropped. For the last task the loop does nothing.
    for (int i = n; i <= last - 1; ++i)
        m_tasks.CopyTask(i + 1, i);
    m_tasks.Tasks.removeLast();
    m_tasks.ReListTasks();
    UpdateTaskMenus();
    m_link.ROT_UpdateTasksOnDriver();
}

void TaskCommands::mnuUnloadTaskList_Click()
{
    // The question appears only when there is something to save, and the answer decides only about
    // saving: the list is cleared either way.
    if (m_tasks.last() >= 1 &&
        Platform::prompter().message(
            QStringLiteral("Would you like to save any changes to the task list?"),
            Platform::MsgButtons::YesNo) == Platform::MsgResult::Yes)
        mnuSaveAutomationList_Click();
    m_tasks.ClearTasks();
    m_host.ROT_Stat_Add(QStringLiteral("Manually Unloaded Task List."));
    m_host.showList(false);
}

void TaskCommands::UpdateTaskMenus()
{
    const bool listed = m_tasks.last() > 0;
    // Running needs both a listed task and a live link, whereas saving needs only the task.
    const bool run = listed && m_host.TelescopeConnected();
    RunItems &items = m_link.runItems();
    items.runAutomationEnabled = run;
    items.runTaskListEnabled = run;
    items.runThisTaskEnabled = run;
    m_menus.saveAutomationListEnabled = listed;
    m_menus.fileSaveTaskListEnabled = listed;
    m_menus.fileSaveTaskListVisible = listed;
    m_host.menusChanged();
}

void TaskCommands::mnuAutomationMenu_Click()
{
    // Refreshes the save items alone. The run items are left as they are, since the link switches
    // them while tasks run and UpdateTaskMenus would overwrite that.
    m_menus.saveAutomationListEnabled = m_tasks.last() >= 1;
    m_menus.fileSaveTaskListEnabled = m_menus.saveAutomationListEnabled;
    m_menus.fileSaveTaskListVisible = m_menus.saveAutomationListEnabled;
    m_host.menusChanged();
}

} // namespace Horizel
