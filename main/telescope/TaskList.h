#pragma once
// The telescope task list of one main window: the task array (slot 0 the immediate task,
// 1..last the list in running order), the operations that put tasks into it, copy and
// empty it, and the rows of the list view LV that show it. Plain state: the window shows
// `rows()` and forwards the user's commands here.
#include "telescope/clsRotatorTask.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Horizel {

class TaskListHost
{
public:
    virtual ~TaskListHost() = default;
    // A plain message box with an OK button.
    virtual void message(const QString &text) = 0;
    // The window's layout routine (it sizes LV by its row count).
    virtual void layout() = 0;
    // The task menus follow the list (add, edit, insert, delete, run ...).
    virtual void UpdateTaskMenus() = 0;
    // The view's rows changed.
    virtual void rowsChanged() {}
};

class TaskList
{
public:
    using Task = Telescope::clsRotatorTask;
    using TaskPtr = std::shared_ptr<Task>;

    // The 24 column captions of LV, in order.
    static const QStringList &columnCaptions();

    // The array starts as the one slot 0 holding a new task. `durationVal` is the
    // remembered duration, the stop value ("HH:nn:ss") new tasks take, as the window
    // keeps it (read at start-up from "DurationVal", default "01:00:00").
    TaskList(TaskListHost &host, QString &durationVal);

    // Slots 0..last; an empty slot holds null.
    QList<TaskPtr> Tasks;
    QString &DurationVal;

    // Index of the last slot (0 for an empty list).
    int last() const { return static_cast<int>(Tasks.size()) - 1; }
    // The task in `slot`, or null when the slot is empty or out of range.
    Task *task(int slot) const;

    // Puts a copy of `task`'s values into slot `index` (absent: 0), or with `insert`
    // before it. A non-drift task with the stop type "DURATION" makes its stop value the
    // remembered duration (also stored). Sends nothing and does not list.
    void AddTaskToList(const Task &task, std::optional<int> index = std::nullopt,
                       bool insert = false);
    // Appends the row of `index` to the view; lists an empty slot as its number alone
    // after "Task not defined.". Normalises the stored task's ObjectName (planet name or
    // position label). Without `noLayout` the window is laid out for the first rows.
    void AddTaskItemToListView(int index, bool noLayout = false);
    // Rebuilds the view from slots 1..last. Empty slots are listed by their number, with
    // one "Task not defined." for the whole list however many there are.
    void ReListTasks();
    // The same without laying the window out.
    void ReListTasksInPlace();
    // Copies the values of slot `from` into slot `to` (creating its task); an empty or
    // out-of-range source gives the "Error copying task from" message and changes nothing.
    bool CopyTask(int from, int to);
    // Empties the whole list, slot 0 included, then updates the menus and the view.
    void ClearTasks();
    // One slot 0 holding a new task (window start-up).
    void resetTasks();

    // The view: one row of 24 cells per listed task, and its background (green after the
    // immediate task's row was added, else white).
    const QList<QStringList> &rows() const { return m_rows; }
    bool rowsGreen() const { return m_green; }
    void clearRows() { m_rows.clear(); }
    // One cell of the view (row and column from 0); nothing outside the rows.
    void setCell(int row, int column, const QString &text)
    {
        if (row >= 0 && row < m_rows.size() && column >= 0 && column < m_rows[row].size())
            m_rows[row][column] = text;
    }

    // The name a task without one is listed by, made from its position ("AZ007.0
    // EL030.0", "RA20.6 DEC41.7"); empty for a type without a position.
    static QString positionLabel(const Task &task);
    // The cells of the row of `task` listed as `slot` (normalising its ObjectName).
    static QStringList rowCells(int slot, Task &task);
    // The slot number with its sign blank (" 3").
    static QString slotText(int slot);
    // The text of an "AZ" or "EL" cell: degrees with three digits before the point and
    // two after ("030.00"), whoever fills the cell.
    static QString positionCell(double degrees);

private:
    // Appends the row of `index` (an empty slot: its number alone); false for an empty
    // slot.
    bool appendRow(int index, bool noLayout);
    // Rows for slots 1..last, one message for the empty ones.
    void listAll(bool layout);

    TaskListHost &m_host;
    QList<QStringList> m_rows;
    bool m_green = false;
};

} // namespace Horizel
