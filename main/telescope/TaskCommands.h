#pragma once
// The commands the user gives on the telescope task list of one main window: add a task
// at the pointer or for a listed object, insert, edit, delete, unload the list, load and
// save the task file, and the enabled state of the task menus. Plain state: the window
// forwards its menu items and the list view's clicks here and shows `menus()`.
//
// Every command that changes a task opens the task editor through the window's opener;
// the editor hands its task back to the list itself (`TaskList::AddTaskToList`) before
// it closes with OK. The command then lists the tasks again and sends the whole list to
// the control point (nothing while the link is down).
#include "telescope/TaskEditorSeam.h"
#include "telescope/TaskLink.h"
#include "telescope/TaskList.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace Horizel {

class TaskCommandsHost
{
public:
    virtual ~TaskCommandsHost() = default;

    // The telescope link is up, and the control point's run state (0 nothing runs).
    virtual bool TelescopeConnected() = 0;
    virtual int TaskRunState() = 0;
    // The sky point under the pointer at its last move over the map or the dome view
    // (RA hours, Dec degrees).
    virtual QPointF pointerRADec() = 0;
    // Latitude (degrees) and local mean sidereal time (hours) of the current view, and
    // the latitude of the working view.
    virtual double viewLatitude() = 0;
    virtual double viewLMST() = 0;
    virtual double workingViewLatitude() = 0;
    // The telescope's latitude (below -90 when unknown) and east-west beam width, and the
    // map's beam width (degrees).
    virtual double TelescopeLatitude() = 0;
    virtual double TelescopeEWBW() = 0;
    virtual double EwBw() = 0;
    // The strip-chart defaults; with `reload` read again from the settings first.
    virtual TaskLink::StripChartDefaults stripChartDefaults(bool reload) = 0;
    // The main window's tag: the editor hands its task to the window with this tag.
    virtual QString windowTag() = 0;
    // The object of the source-list pop-up's selected row: RA (hours), Dec (degrees) and
    // its 15-character short name; nullopt when no listed object is selected.
    struct ListedObject
    {
        double ra = 0.0;
        double dec = 0.0;
        QString shortName;
    };
    virtual std::optional<ListedObject> selectedListedObject() = 0;

    // The list view LV: the first cell of its selected row (nullopt: no row selected),
    // whether it can take the focus (it and its panel are shown), the focus, and showing
    // or hiding it with the caption of the task-list button.
    virtual std::optional<QString> selectedSlotCell() = 0;
    virtual bool listCanTakeFocus() = 0;
    virtual void focusList() = 0;
    virtual void showList(bool visible) = 0;

    // The telescope status line.
    virtual void ROT_Stat_Add(const QString &message) = 0;
    // The menus' state changed.
    virtual void menusChanged() = 0;
};

// The enabled (and for the File menu's save item the visible) state of the save items;
// the run items live in the link's RunItems.
struct TaskMenus
{
    // "&Save Task List" of the Telescope menu.
    bool saveAutomationListEnabled = false;
    // File menu "Save Task  List".
    bool fileSaveTaskListEnabled = false;
    bool fileSaveTaskListVisible = false;
};

class TaskCommands
{
public:
    static inline const QString kTaskFolder = QStringLiteral("ObservationTasks");

    TaskCommands(TaskCommandsHost &host, TaskList &tasks, TaskLink &link,
                 const TaskEditorOpener &opener);

    const TaskMenus &menus() const { return m_menus; }

    // Add Task at the pointer (`NewTask`): map and dome pop-ups, the list's pop-up and
    // the Telescope menu.
    void NewTask();
    // Add Task for the source-list pop-up's selected object.
    void mnuPopListAddTask_Click();
    void mnuInsertTask_Click();
    void mnuEditTask_Click();
    void mnuDeleteTask_Click();
    void mnuUnloadTaskList_Click();

    // The run and save items from the list and the link.
    void UpdateTaskMenus();
    // The "&Automation Tasks" submenu opens.
    void mnuAutomationMenu_Click();

    // The save command (Telescope menu, File menu and the list's pop-up).
    void mnuSaveAutomationList_Click();
    // Asks for a file name and writes tasks 1..last to it.
    void SaveTasks();
    // The load command.
    void mnuLoadAutomationList_Click();
    // Replaces the list by the file's tasks and brings the control point's list in line.
    // A file that cannot be read whole changes nothing, here or at the control point.
    // True when the file was taken.
    bool LoadTaskFile(const QString &path);

    // The file name SaveTasks proposes in `folder` for the object name of task 1.
    static QString defaultFileName(const QString &objectName, const QString &folder);
    // The folder of the task files, made when missing.
    static QString taskFolder();

private:
    // Refuses with `text` while a task runs at the control point.
    bool busy(const QString &text);
    // The task's azimuth and elevation: where its RA and Dec stand in the view now.
    void placeInView(TaskList::Task &task);
    // A task with the values every new task starts with.
    TaskList::Task newTask(double ra, double dec, const TaskLink::StripChartDefaults &chart);
    // Opens the editor; on OK runs `accepted` on the task that came back into `slot`,
    // then lists and sends the list.
    void edit(const TaskList::Task &task, const QString &caption, double beamWidth, int slot,
              bool insert, const std::function<void(TaskList::Task &)> &accepted = {});
    // A task the editor handed back, pointed by RA and Dec (RADEC, TRACK): its azimuth and
    // elevation become those of its own RA and Dec in the view now.
    void placeByRADec(TaskList::Task &task);
    // An edited task as its row should show it: a name made from its old position made
    // again, the azimuth and elevation of its RA/Dec.
    void refreshEdited(const TaskList::Task &before, TaskList::Task &after);
    // The slot number of a row's first cell (leading blanks skipped; 0 when none).
    static int slotOf(const QString &cell);
    void message(const QString &text);

    TaskCommandsHost &m_host;
    TaskList &m_tasks;
    TaskLink &m_link;
    const TaskEditorOpener &m_opener;
    TaskMenus m_menus;
};

} // namespace Horizel
