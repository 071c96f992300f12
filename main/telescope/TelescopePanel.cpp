/*
 * Turns the running task's label into the details text and the tool tip shown for it. Both
 * functions first look at the label's colour, then read the task number out of its caption and use
 * it to fetch the task from the list passed in. They change nothing, so their answers are only as
 * current as the last setTaskNumber call and the list itself.
 */
#include "telescope/TelescopePanel.h"

#include "astro/DateTimeValue.h"
#include "astrotext/AngleText.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

namespace Horizel {

namespace {

// Gives the time of day alone in 24-hour form; the date is dropped, so tasks on different days can
// show the same text.
QString timeText(double dateTime)
{
    return DateTimeValue::toQDateTime(dateTime).toString(QStringLiteral("HH:mm:ss"));
}

// The task number n the label names ("i" and "m" give 0).
int labelTask(const TelescopePanelState &panel)
{
    return ToInteger<int>(LeadingNumber(panel.LBLTasknum));
}

QString flagText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// This yellow is stronger than the initial one (blue 0 instead of 192), so a reset does not
// restore the colours a new state starts with.
void TelescopePanelState::ResetLBLALTAZ()
{
    const QColor yellow(255, 255, 0);
    LBLAntAzBack = Qt::black;
    LBLAntAzFore = yellow;
    LBLAntALTBack = Qt::black;
    LBLAntALTFore = yellow;
}

void TelescopePanelState::setTaskNumber(const QString &caption, TaskColour colour)
{
    LBLTasknum = caption;
    LBLTasknumColour = colour;
}

QString TelescopePanel::taskDetails(const TelescopePanelState &panel, const TaskList &tasks)
{
    // The colour decides, not the caption: an idle panel starts with caption "0", which would
    // otherwise be taken for task 0.
    if (panel.LBLTasknumColour != TelescopePanelState::TaskColour::Green)
        return {};
    const int n = labelTask(panel);
    const TaskList::Task *t = tasks.task(n);
    if (!t)
        return {};
    const QString crlf = QStringLiteral("\r\n");
    QString text = n == 0 ? QStringLiteral("Manual Task - not part of a task list.") + crlf
                          : QStringLiteral("Task Details for Task ") + panel.LBLTasknum + crlf;
    text += QStringLiteral("Starts ") + timeText(t->StartTime) + crlf;
    text += QStringLiteral("Stops at: ") + timeText(t->StopTime) + crlf;
    text += QStringLiteral("Object: ") + t->ObjectName + crlf;
    text += QStringLiteral("Type: ") + t->TaskType + crlf;
    text += QStringLiteral("Start Type: ") + t->StartType + crlf;
    text += QStringLiteral("Start Value: ") + t->StartVal().toText() + crlf;
    text += QStringLiteral("Stop Type: ") + t->StopType + crlf;
    text += QStringLiteral("Stop Value: ") + t->StopVal.toText() + crlf;
    text += QStringLiteral("No wait: ") + flagText(t->NoWait) + crlf;
    text += QStringLiteral("AZ: ") + ModuleHorizel::FormatAZ(t->AZ) + crlf;
    text += QStringLiteral("EL: ") + ModuleHorizel::FormatALT(t->EL) + crlf;
    text += QStringLiteral("RA: ") + ModuleHorizel::FormatRA(t->ra) + crlf;
    text += QStringLiteral("DEC: ") + ModuleHorizel::FormatDEC(t->dec) + crlf;
    text += QStringLiteral("Use Trendmill: ") + flagText(t->UseTrendmill) + crlf;
    return text;
}

QString TelescopePanel::taskToolTip(const TelescopePanelState &panel, const TaskList &tasks)
{
    if (panel.LBLTasknumColour != TelescopePanelState::TaskColour::Green)
        return QStringLiteral(" Tasks not running. ");
    const int n = labelTask(panel);
    // Answered before the lookup, so index 0 gets this tip even when the list holds no such task.
    if (n == 0)
        return QStringLiteral(" Manual Task - designated by m - Double Click m for Details");
    const TaskList::Task *t = tasks.task(n);
    if (!t)
        return QStringLiteral(" Task ") + panel.LBLTasknum +
               QStringLiteral(" Info not available. ");
    // With caption "3", a start at 14:00 and a stop at 14:30 this reads " Task 3 Starts 14:00:00
    // Stops at: 14:30:00", followed by the hint.
    return QStringLiteral(" Task ") + panel.LBLTasknum + QStringLiteral(" Starts ") +
           timeText(t->StartTime) + QStringLiteral(" Stops at: ") + timeText(t->StopTime) +
           QStringLiteral(" - Double Click this task number for details.");
}

} // namespace Horizel
