// The task-list commands in the main window: the list view's pop-up menu, its double-click,
// the Telescope, File, map, dome and source-list menu items of the commands, and the
// state of the task menus.
#include "window/WindowTaskCommands.h"

#include "window/FormMain.h"
#include "window/FormMainCore.h"
#include "window/WindowInfo.h"
#include "window/WindowTelescope.h"

#include "info/SourceList.h"
#include "settings/SettingsIO.h"
#include "text/WholePoint.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cmath>
#include <exception>

namespace Horizel {

// Joins the task commands to the main window in two directions. The host methods answer what the
// commands ask, reading the core's state and views and the telescope service, while the FormMain
// methods turn menu and mouse signals into command calls and copy the resulting menu state back
// onto the actions. wireTaskCommands also gives the host its three list-view callbacks; until then
// the host reports no selected cell and refuses the focus. Both FormMain methods do nothing when
// the core's telescope service is not a WindowTelescopeService.
WindowTaskCommandsHost::WindowTaskCommandsHost(FormMainCore &core, WindowTelescopeService &service)
    : m_core(core), m_service(service)
{
}

bool WindowTaskCommandsHost::TelescopeConnected()
{
    return m_core.state.Connected;
}

// Nonzero means tasks are running; the move boxes refuse a manual move on the same value.
int WindowTaskCommandsHost::TaskRunState()
{
    return m_service.linkState().TaskRunState;
}

QPointF WindowTaskCommandsHost::pointerRADec()
{
    // With no sky point under the pointer the result is 0, 0 rather than an error.
    return m_core.map().pointerSkyPoint().value_or(QPointF());
}

double WindowTaskCommandsHost::viewLatitude()
{
    return m_core.views().current().Latitude;
}

double WindowTaskCommandsHost::viewLMST()
{
    return m_core.views().current().LMST;
}

// Reads the first view whichever one is current, unlike viewLatitude, so the two can differ.
double WindowTaskCommandsHost::workingViewLatitude()
{
    return m_core.views().Views[0].Latitude;
}

double WindowTaskCommandsHost::TelescopeLatitude()
{
    return m_core.state.telescope.TelescopeLatitude;
}

double WindowTaskCommandsHost::TelescopeEWBW()
{
    return m_core.state.telescope.TelescopeEWBW;
}

// The beam width from the settings, held apart from the one in the telescope state that
// TelescopeEWBW returns.
double WindowTaskCommandsHost::EwBw()
{
    return m_core.state.settings.EwBw;
}

// A reload writes into the core's live settings, so other readers of those settings see the new
// values too. Without it the values already in memory are returned.
TaskLink::StripChartDefaults WindowTaskCommandsHost::stripChartDefaults(bool reload)
{
    MainSettings &s = m_core.state.settings;
    if (reload)
        SettingsIO::LoadTMdefaults(s);
    // The values are matched by position, so their order must follow that of StripChartDefaults.
    return TaskLink::StripChartDefaults{s.TrendmillDefaultProfile,  s.TrendmillDefaultIP,
                                        s.TrendmillDefaultPW,       s.TrendmillDefaultPort,
                                        s.TrendmillDefaultIsServer, s.TrendmillDefaultPublish};
}

QString WindowTaskCommandsHost::windowTag()
{
    return m_core.state.Tag;
}

std::optional<TaskCommandsHost::ListedObject> WindowTaskCommandsHost::selectedListedObject()
{
    auto *info = dynamic_cast<WindowInfoService *>(&m_core.info());
    if (!info)
        return std::nullopt;
    const auto entry = info->selectedEntry();
    const QVector<Info::SourceListEntry> &list = Info::SourceList();
    // Entry 0 is refused along with numbers past the end: with a list of 5 entries only 1 to 4
    // pass, and an empty list refuses every number.
    if (!entry || *entry <= 0 || *entry >= list.size())
        return std::nullopt;
    const Info::SourceListEntry &e = list.at(*entry);
    return ListedObject{e.RA, e.Dec, e.ShortName};
}

std::optional<QString> WindowTaskCommandsHost::selectedSlotCell()
{
    // Calling an empty std::function throws, so the callback is tested first; without a window the
    // answer is simply no selection.
    return selectedCell ? selectedCell() : std::nullopt;
}

bool WindowTaskCommandsHost::listCanTakeFocus()
{
    return canTakeFocus && canTakeFocus();
}

void WindowTaskCommandsHost::focusList()
{
    if (takeFocus)
        takeFocus();
}

void WindowTaskCommandsHost::showList(bool visible)
{
    m_core.controls.LVVisible = visible;
    // The caption names what the next click will do, not the present state: a visible list gives
    // "Hide List".
    m_core.controls.cmdHideTaskList =
        visible ? QStringLiteral("Hide List") : QStringLiteral("Show List");
    m_core.touch();
    m_core.relayout();
}

void WindowTaskCommandsHost::ROT_Stat_Add(const QString &message)
{
    m_service.ROT_Stat_Add(message);
}

void WindowTaskCommandsHost::menusChanged()
{
    // Only touches the core; unlike showList it needs no new layout, as no control appears or goes
    // away.
    m_core.touch();
}

// ---- the window's widgets ------------------------------------------------------------

namespace {

WindowTelescopeService *telescopeOf(FormMainCore *core)
{
    // Casting the address gives null for another kind of service, where casting the reference
    // would throw. Callers must test the result.
    return dynamic_cast<WindowTelescopeService *>(&core->telescope());
}

// The left button on the list view's empty area, below or beside its rows: a click keeps
// the selected row (the view would drop it), so that a double-click there edits the
// selected task as a double-click on a row does (the rows have their own signal).
class ListViewEmptyArea : public QObject
{
public:
    // The list is also the QObject parent, so the filter is deleted with it and needs no other
    // owner.
    ListViewEmptyArea(QTreeWidget *list, std::function<void()> edit)
        : QObject(list), m_list(list), m_edit(std::move(edit))
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The filter sits on the viewport, so the event position is already in the coordinates
        // itemAt expects. Clicks on a row and other buttons go on to the view.
        if (mouse->button() != Qt::LeftButton || m_list->itemAt(ToWholePoint(mouse->position())))
            return false;
        if (type == QEvent::MouseButtonDblClick)
            m_edit();
        // Swallows the single press as well as the double-click; if the press went through, the
        // view would clear the selection before the edit.
        return true;
    }

private:
    QTreeWidget *m_list;
    std::function<void()> m_edit;
};

} // namespace

// Meant to run once per window: a second call would build another pop-up menu and connect the
// existing items again, so one click would run its command twice.
void FormMain::wireTaskCommands()
{
    WindowTelescopeService *s = telescopeOf(m_core);
    if (!s)
        return;
    WindowTaskCommandsHost &host = s->taskCommandsHost();
    host.selectedCell = [this]() -> std::optional<QString> {
        const QList<QTreeWidgetItem *> selected = LV->selectedItems();
        if (selected.isEmpty())
            return std::nullopt;
        return selected.first()->text(0);
    };
    // Stricter than takeFocus below: the surrounding frame must be visible as well as the list.
    host.canTakeFocus = [this] { return LV->isVisible() && FrameRot->isVisible(); };
    host.takeFocus = [this] {
        if (LV->isVisible())
            LV->setFocus();
    };

    // Every command runs inside a guard: a failing command never takes the window down.
    auto command = [this](void (TaskCommands::*c)()) {
        // Captures the window and the member pointer by value, so the closure outlives this
        // method. The service is looked up again at each trigger.
        return [this, c] {
            if (auto *t = telescopeOf(m_core)) {
                try {
                    (t->taskCommands().*c)();
                } catch (const std::exception &e) {
                    qWarning("Main window: a task command failed: %s", e.what());
                }
            }
            // Reached after a caught exception too, so changes made before the failure are still
            // marked.
            m_core->touch();
        };
    };
    // The two run items call TaskLink, whose methods do not fit the TaskCommands pointer that
    // command takes.
    auto runList = [this] {
        if (auto *t = telescopeOf(m_core))
            t->taskLink().mnuRunTaskList_Click();
        m_core->touch();
    };
    auto runThis = [this] {
        auto *t = telescopeOf(m_core);
        if (!t)
            return;
        const QList<QTreeWidgetItem *> selected = LV->selectedItems();
        // Rows are passed counting from 1, with 0 for no selection: the third row has index 2 and
        // gives 3.
        const int row = selected.isEmpty() ? 0 : LV->indexOfTopLevelItem(selected.first()) + 1;
        t->taskLink().mnuRunThisTask_Click(row);
        m_core->touch();
    };

    // The list view's pop-up menu, in its order.
    auto *pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("mnuPopEditTask"));
    connect(addItem(pop, "mnuRunTaskList", QStringLiteral("Run Task List"), true),
            &QAction::triggered, this, runList);
    connect(addItem(pop, "mnuRunThisTask", QStringLiteral("Run This Task Only"), true),
            &QAction::triggered, this, runThis);
    const struct
    {
        QMenu *menu;
        const char *name;
        const char *caption;
        void (TaskCommands::*command)();
    } items[] = {
        {pop, "mnuLoadTaskList", "Load Task List", &TaskCommands::mnuLoadAutomationList_Click},
        {pop, "mnuUnloadTaskList", "Unload Task List", &TaskCommands::mnuUnloadTaskList_Click},
        {pop, "mnuSaveTaskList", "Save Task List", &TaskCommands::mnuSaveAutomationList_Click},
        {pop, "mnuAddTask", "Add Task", &TaskCommands::NewTask},
        {pop, "mnuEditTask", "Edit Task", &TaskCommands::mnuEditTask_Click},
        {pop, "mnuInsertTask", "Insert Task", &TaskCommands::mnuInsertTask_Click},
        {pop, "mnuDeleteTask", "Delete Task", &TaskCommands::mnuDeleteTask_Click},
    };
    // The connection keeps its own copy of the closure, so the local table may go when this method
    // returns.
    for (const auto &item : items)
        connect(addItem(item.menu, item.name, QString::fromLatin1(item.caption), true),
                &QAction::triggered, this, command(item.command));
    // The right button on the list opens the list's menu, and only that one: the request
    // is taken here, so it never reaches the panel behind the list with its own menu.
    LV->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as this list, Qt gives the position in viewport coordinates, so the
    // viewport does the mapping; mapping from the list itself would shift the menu by any frame or
    // header.
    connect(LV, &QWidget::customContextMenuRequested, this,
            [this, pop](const QPoint &at) { pop->popup(LV->viewport()->mapToGlobal(at)); });
    const auto edit = command(&TaskCommands::mnuEditTask_Click);
    connect(LV, &QTreeWidget::itemDoubleClicked, this, [this, edit](QTreeWidgetItem *item) {
        // The row under the pointer is the one edited.
        if (item)
            LV->setCurrentItem(item);
        edit();
    });
    // Installed on the viewport because that is the widget receiving the mouse events of the
    // list's area.
    LV->viewport()->installEventFilter(new ListViewEmptyArea(LV, edit));

    // "&Load Task List" of the Telescope menu goes before "&Save Task List".
    QAction *save = menuItem(QStringLiteral("mnuSaveAutomationList"));
    // Must come before the loop below, which looks the load item up by name.
    if (save && !menuItem(QStringLiteral("mnuLoadAutomationList"))) {
        QMenu *automation = menuItem(QStringLiteral("mnuAutomationMenu"))->menu();
        QAction *load =
            addItem(automation, "mnuLoadAutomationList", QStringLiteral("&Load Task List"), true);
        // Removing an action from a menu does not delete it, so the same pointer can be put back
        // ahead of the save item.
        automation->removeAction(load);
        automation->insertAction(save, load);
    }
    // The items the menus already hold.
    const std::pair<const char *, void (TaskCommands::*)()> existing[] = {
        {"mnuLoadAutomationList", &TaskCommands::mnuLoadAutomationList_Click},
        {"mnuSaveAutomationList", &TaskCommands::mnuSaveAutomationList_Click},
        {"mnuFileLoadTaskList", &TaskCommands::mnuLoadAutomationList_Click},
        {"mnuFileSaveTaskList", &TaskCommands::mnuSaveAutomationList_Click},
        {"mnuAddTask3", &TaskCommands::NewTask},
        {"mnuEditTask2", &TaskCommands::mnuEditTask_Click},
        {"mnuInsertTask2", &TaskCommands::mnuInsertTask_Click},
        {"mnuDeleteTask2", &TaskCommands::mnuDeleteTask_Click},
        {"mnuAddTask2", &TaskCommands::NewTask},
        {"mnuDomeAddTask", &TaskCommands::NewTask},
        {"mnuPopListAddTask", &TaskCommands::mnuPopListAddTask_Click},
    };
    for (const auto &[name, c] : existing) {
        // A name this window has no item for is skipped.
        if (QAction *a = menuItem(QString::fromLatin1(name))) {
            // Only a starting state: applyTaskCommandControls later sets the save items and the
            // File load item from the current state.
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, command(c));
        }
    }
    // aboutToShow fires before the menu appears, so the command runs ahead of each opening.
    if (QAction *automation = menuItem(QStringLiteral("mnuAutomationMenu")))
        connect(automation->menu(), &QMenu::aboutToShow, this,
                command(&TaskCommands::mnuAutomationMenu_Click));
    // Left to the end so that the host's callbacks and the menu items are in place when the first
    // state is worked out.
    s->taskCommands().UpdateTaskMenus();
}

// Copies state one way, onto the actions, and decides nothing itself. It can be repeated freely,
// and an item that is not found is passed over.
void FormMain::applyTaskCommandControls()
{
    WindowTelescopeService *s = telescopeOf(m_core);
    if (!s)
        return;
    const TaskMenus &m = s->taskCommands().menus();
    // The run items take their state from the task link, the save items from the task commands.
    const RunItems &run = s->taskLink().runItems();
    if (QAction *a = menuItem(QStringLiteral("mnuRunTaskList"))) {
        a->setText(run.runTaskListCaption);
        a->setEnabled(run.runTaskListEnabled);
    }
    if (QAction *a = menuItem(QStringLiteral("mnuRunThisTask")))
        a->setEnabled(run.runThisTaskEnabled);
    if (QAction *a = menuItem(QStringLiteral("mnuSaveAutomationList")))
        a->setEnabled(m.saveAutomationListEnabled);
    if (QAction *a = menuItem(QStringLiteral("mnuFileSaveTaskList"))) {
        a->setEnabled(m.fileSaveTaskListEnabled);
        a->setVisible(m.fileSaveTaskListVisible);
    }
    // The one item here whose state comes from the core's controls.
    if (QAction *a = menuItem(QStringLiteral("mnuFileLoadTaskList")))
        a->setEnabled(m_core->controls.mnuFileLoadTaskListEnabled);
}

} // namespace Horizel
