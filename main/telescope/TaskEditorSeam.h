#pragma once
// How the window's task commands open the task editor. The commands prepare a task and
// the request; the editor works on its own copy and, on OK, hands the copy back to the
// main window whose tag it was given (`AddTaskToList` there) before it closes.
#include "telescope/TaskList.h"

#include <QString>

#include <functional>
#include <optional>

namespace Horizel {

struct TaskEditRequest
{
    // The window caption; empty keeps the editor's own ("Edit Telescope Task").
    QString caption;
    // Latitude for transit computations (degrees north) and east-west beam width (degrees).
    double telescopeLat = 0.0;
    double beamWidth = 0.0;
    // The main window that receives the task.
    QString parentTag;
    // The task's slot in that window's list (absent: none, the immediate task).
    std::optional<int> taskIndexNum;
    // Insert before the task now at `taskIndexNum` instead of replacing or appending.
    bool doInsert = false;
};

// Shows the editor modally on a copy of `task`; true when it closed with OK (the task has
// then been handed back), false after Cancel or closing the window.
using TaskEditorOpener = std::function<bool(const TaskList::Task &task, const TaskEditRequest &request)>;

} // namespace Horizel
