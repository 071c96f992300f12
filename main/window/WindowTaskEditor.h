#pragma once
// The task editor in the main window: the opener the task commands and the immediate
// task use, the hand-back to the main window by its tag, and the move boxes of the
// telescope panel (Enter in txtMoveToAZ or txtMoveToALT).
#include "telescope/TaskEditorSeam.h"
#include "telescope/TaskList.h"

#include <QString>

#include <optional>

namespace Horizel {

class FormMain;
class FormMainCore;
class WindowTelescopeService;

// FormMain.AddTaskToList on the loaded main window, most recently loaded first, whose Tag
// is `parentTag`; false when none carries it (nothing is handed back then).
bool handTaskBackByTag(const QString &parentTag, const TaskList::Task &task,
                       std::optional<int> index, bool insert);

// The real editor for `core`'s window: shown modally on a copy of the task, with the
// window's object search and Sun, Moon and Jupiter positions.
TaskEditorOpener taskEditorOpener(FormMainCore &core);

// Installs the editor on the window's task commands (`openTaskEditor`) and on the
// immediate task (`taskLink().editImmediateTask`: no index, so it comes back to slot 0).
void installTaskEditor(FormMainCore &core, WindowTelescopeService &service);

// Enter in a move box (`azimuthBox`: txtMoveToAZ, else txtMoveToALT). Linked to a
// control point: the immediate AZEL task of both boxes, confirmed in the editor. Not
// linked: a valid value moves the map's beam marker.
void moveBoxEnter(FormMainCore &core, WindowTelescopeService &service, bool azimuthBox);

// The move boxes of `window`: what the user types stays in the window's controls, and
// Enter (not typed into the box) runs moveBoxEnter.
void installMoveBoxes(FormMain &window, WindowTelescopeService &service);

} // namespace Horizel
