#pragma once
// What the telescope panel shows besides the status list and the task list: the number
// of the running task (LBLTasknum) with its colour, details and tool tip, and the colours
// of the reported position (LBLAntALT, LBLAntAz).
#include "telescope/TaskList.h"

#include <QColor>
#include <QString>

namespace Horizel {

struct TelescopePanelState
{
    enum class TaskColour { Black, Green, Yellow };

    // LBLTasknum: the index of the running task, "i" for the immediate task, "m" for a
    // manual one; green while a task runs, yellow while a start of the list is under
    // way, black when none runs.
    QString LBLTasknum = QStringLiteral("0");
    TaskColour LBLTasknumColour = TaskColour::Black;

    // The reported position's colours (light yellow on black as designed).
    QColor LBLAntAzBack = Qt::black;
    QColor LBLAntAzFore = QColor(255, 255, 192);
    QColor LBLAntALTBack = Qt::black;
    QColor LBLAntALTFore = QColor(255, 255, 192);

    // Yellow on black again for both boxes.
    void ResetLBLALTAZ();
    // The task-number label shows `caption` in `colour`.
    void setTaskNumber(const QString &caption, TaskColour colour);
};

namespace TelescopePanel {

// The details the double-click on the task number opens; empty when nothing is shown
// (no task runs, or the main window does not hold the task).
QString taskDetails(const TelescopePanelState &panel, const TaskList &tasks);
// The tool tip of the task number for the current state.
QString taskToolTip(const TelescopePanelState &panel, const TaskList &tasks);

} // namespace TelescopePanel

} // namespace Horizel
