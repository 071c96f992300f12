/*
 * Keeps the numbered task array and, apart from it, the text rows a window shows for it.
 * AddTaskToList and CopyTask put tasks in by copying values into the slot's own object. Neither
 * touches the rows, which are a snapshot: the caller lists again afterwards, and every way of
 * listing goes through appendRow. A slot may be null, so reads go through task(). The host is told
 * of row changes, layout and messages.
 */
#include "telescope/TaskList.h"

#include "astro/Astronomy_Funcs.h"
#include "astrotext/NumberPicture.h"
#include "platform/SettingsStore.h"
#include "text/FileRoutines.h"

namespace Horizel {

namespace {

const QString kApp = QStringLiteral("Horizel1");
const QString kSettings = QStringLiteral("Settings");

QString flagText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

QString pic(double value, const char *picture)
{
    return NumberPicture::format(value, QString::fromLatin1(picture));
}

} // namespace

const QStringList &TaskList::columnCaptions()
{
    // The order is that of the cells rowCells streams; a caption moved or added here needs the
    // same change there.
    static const QStringList captions{QStringLiteral("Index"),
                                      QStringLiteral("Object"),
                                      QStringLiteral("Observation Type"),
                                      QStringLiteral("Start Type"),
                                      QStringLiteral("Start Value"),
                                      QStringLiteral("Stop Type"),
                                      QStringLiteral("Stop Value"),
                                      QStringLiteral("No Wait"),
                                      QStringLiteral("AZ"),
                                      QStringLiteral("EL"),
                                      QStringLiteral("RA"),
                                      QStringLiteral("DEC"),
                                      QStringLiteral("Use TM"),
                                      QStringLiteral("IP"),
                                      QStringLiteral("Port"),
                                      QStringLiteral("Password"),
                                      QStringLiteral("Profile"),
                                      QStringLiteral("Server"),
                                      QStringLiteral("Publish"),
                                      QStringLiteral("Stop Chart "),
                                      QStringLiteral("RA CH"),
                                      QStringLiteral("DEC CH"),
                                      QStringLiteral("AZ CH"),
                                      QStringLiteral("EL CH")};
    return captions;
}

// DurationVal is bound to the caller's string, which must outlive this object; assigning to it
// changes the window's value at once.
TaskList::TaskList(TaskListHost &host, QString &durationVal)
    : DurationVal(durationVal), m_host(host)
{
    resetTasks();
}

TaskList::Task *TaskList::task(int slot) const
{
    // A slot out of range gives null just like an empty one, so callers need a single test. The
    // pointer owns nothing and is good only while something, normally the slot, holds the task.
    if (slot < 0 || slot > last())
        return nullptr;
    return Tasks.at(slot).get();
}

QString TaskList::slotText(int slot)
{
    return slot < 0 ? QString::number(slot) : QLatin1Char(' ') + QString::number(slot);
}

void TaskList::resetTasks()
{
    // Slot 0 gets a task here, where ClearTasks leaves it null. The host is not told and the rows
    // stay as they are.
    Tasks.clear();
    Tasks.append(std::make_shared<Task>());
}

void TaskList::AddTaskToList(const Task &given, std::optional<int> index, bool insert)
{
    // The values are read before anything moves: the caller may hand over a task of
    // this very list.
    Task copy;
    Telescope::CopyTaskValues(given, copy);
    const int at = index.value_or(0);
    if (at < 0)
        return;
    // Padding with null keeps slot numbers equal to list positions: index 4 on a list whose last
    // slot is 1 adds slots 2, 3 and 4.
    while (last() < at)
        Tasks.append(nullptr);
    if (insert) {
        Tasks.append(nullptr);
        if (!Tasks.last())
            Tasks.last() = std::make_shared<Task>();
        // Runs from the top down so that each task is copied up before its slot is overwritten.
        // With last slot 3 and an insert at 2, slot 4 is added, 3 goes to 4 and 2 to 3; slot 2
        // then takes the new values.
        for (int i = last(); i >= at + 1; --i)
            CopyTask(i - 1, i);
    }
    if (!Tasks.at(at))
        Tasks[at] = std::make_shared<Task>();
    Task &stored = *Tasks.at(at);
    Telescope::CopyTaskValues(copy, stored);
    // Both drift types are left out, so a drift's duration does not become the stop value offered
    // to later tasks.
    if (stored.TaskType != QLatin1String("DRIFT") &&
        stored.TaskType != QLatin1String("DRIFT LOWER CUL") &&
        stored.StopType == QLatin1String("DURATION")) {
        DurationVal = stored.StopVal.toText();
        Platform::SaveSetting(kApp, kSettings, QStringLiteral("DurationVal"), DurationVal);
    }
}

QString TaskList::positionLabel(const Task &t)
{
    if (t.TaskType == QLatin1String("AZEL"))
        return QStringLiteral("AZ") + pic(t.AZ, "000.0") + QStringLiteral(" EL") +
               pic(t.EL, "000.0");
    if (t.TaskType == QLatin1String("RADEC") || t.TaskType == QLatin1String("DRIFT") ||
        t.TaskType == QLatin1String("DRIFT LOWER CUL") || t.TaskType == QLatin1String("TRACK"))
        return QStringLiteral("RA") + pic(t.ra, "00.0") + QStringLiteral(" DEC") +
               pic(t.dec, "00.0");
    return {};
}

QString TaskList::positionCell(double degrees)
{
    return pic(degrees, "000.00");
}

QStringList TaskList::rowCells(int slot, Task &t)
{
    QStringList cells;
    cells.reserve(24);
    cells << slotText(slot);
    // A code of 0 or above outranks the stored name, which is overwritten in the task itself and
    // not just in the row.
    if (t.TaskType != QLatin1String("LOOP") && t.Pnum >= 0)
        t.ObjectName = Astronomy_Funcs::PlanetNameFromCode(t.Pnum);
    // The name "RADEC" counts as no name and gives way to the position label. The empty test also
    // reaches a LOOP, but that type has no label, so its empty name stays empty.
    if ((t.TaskType != QLatin1String("LOOP") && t.ObjectName == QLatin1String("RADEC")) ||
        t.ObjectName.isEmpty())
        t.ObjectName = positionLabel(t);
    // The password appears as one asterisk per character and the profile without its folder; the
    // task keeps both in full.
    cells << t.ObjectName << t.TaskType << t.StartType << t.StartVal().toText() << t.StopType
          << t.StopVal.toText() << flagText(t.NoWait) << positionCell(t.AZ) << positionCell(t.EL)
          << pic(t.ra, "00.00") << pic(t.dec, "00.00") << flagText(t.UseTrendmill) << t.TrendmillIP
          << QString::number(t.TrendmillPort) << QString(t.TrendmillPW.size(), QLatin1Char('*'))
          << FileRoutines::FileNameOnly(t.TrendmillProfile) << flagText(t.TrendmillIsServer)
          << flagText(t.TrendmillPublish) << flagText(t.TrendmillStop)
          << t.TrendmillRAChannel().toText() << t.TrendmillDECChannel().toText()
          << t.TrendmillAZChannel().toText() << t.TrendmillELChannel().toText();
    return cells;
}

bool TaskList::appendRow(int index, bool noLayout)
{
    // Taken before the append: layout is asked for only when at most two rows were there, that is
    // for the first three.
    const qsizetype before = m_rows.size();
    Task *t = task(index);
    if (!t) {
        // This row has one cell instead of 24, so readers of rows() must check its length, as
        // setCell does.
        m_rows.append(QStringList{slotText(index)});
        m_host.rowsChanged();
        return false;
    }
    // One colour serves the whole view and the last filled slot added decides it: slot 0 turns it
    // green, a later slot 5 white again.
    m_green = index == 0;
    m_rows.append(rowCells(index, *t));
    m_host.rowsChanged();
    if (before <= 2 && !noLayout)
        m_host.layout();
    return true;
}

void TaskList::AddTaskItemToListView(int index, bool noLayout)
{
    if (!appendRow(index, noLayout))
        m_host.message(QStringLiteral("Task not defined."));
}

void TaskList::listAll(bool layout)
{
    m_rows.clear();
    m_host.rowsChanged();
    // A list with holes (a record the control point never sent) is told once, not once
    // per hole: the user would have to dismiss a box for every empty slot.
    bool holes = false;
    // appendRow stands left of the || because a hole already found would otherwise short-circuit
    // it and drop the remaining rows. Layout is held back until the last slot.
    for (int i = 1; i <= last(); ++i)
        holes = !appendRow(i, !layout || i != last()) || holes;
    // With five slots the last append finds four rows and skips the layout, so longer lists get
    // theirs here.
    if (layout && m_rows.size() > 2)
        m_host.layout();
    if (holes)
        m_host.message(QStringLiteral("Task not defined."));
}

void TaskList::ReListTasks()
{
    listAll(true);
}

void TaskList::ReListTasksInPlace()
{
    listAll(false);
}

bool TaskList::CopyTask(int from, int to)
{
    // Points at the task object, not at the list element, so the appends below may move the list's
    // storage without harming it.
    const Task *source = task(from);
    if (!source || to < 0) {
        m_host.message(QStringLiteral("Error copying task from ") + slotText(from) +
                       QStringLiteral("  to  ") + slotText(to));
        return false;
    }
    while (last() < to)
        Tasks.append(nullptr);
    if (!Tasks.at(to))
        Tasks[to] = std::make_shared<Task>();
    if (Tasks.at(to).get() != source)
        Telescope::CopyTaskValues(*source, *Tasks.at(to));
    return true;
}

void TaskList::ClearTasks()
{
    Tasks.clear();
    // The null slot keeps last() at 0, so the relisting loop has nothing to visit and reports no
    // hole.
    Tasks.append(nullptr);
    m_host.UpdateTaskMenus();
    ReListTasks();
}

} // namespace Horizel
