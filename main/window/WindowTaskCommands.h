#pragma once
// The main window's side of the task-list commands: what the commands read of the window
// (pointer, views, beam widths, the strip-chart defaults, the source-list pop-up) and the
// list view they act on. The widgets install the list view's parts; without a window no
// row is selected.
#include "telescope/TaskCommands.h"

#include <functional>
#include <optional>

namespace Horizel {

class FormMainCore;
class WindowTelescopeService;

class WindowTaskCommandsHost : public TaskCommandsHost
{
public:
    WindowTaskCommandsHost(FormMainCore &core, WindowTelescopeService &service);

    // The list view as the window shows it.
    std::function<std::optional<QString>()> selectedCell;
    std::function<bool()> canTakeFocus;
    std::function<void()> takeFocus;

    bool TelescopeConnected() override;
    int TaskRunState() override;
    QPointF pointerRADec() override;
    double viewLatitude() override;
    double viewLMST() override;
    double workingViewLatitude() override;
    double TelescopeLatitude() override;
    double TelescopeEWBW() override;
    double EwBw() override;
    TaskLink::StripChartDefaults stripChartDefaults(bool reload) override;
    QString windowTag() override;
    std::optional<ListedObject> selectedListedObject() override;
    std::optional<QString> selectedSlotCell() override;
    bool listCanTakeFocus() override;
    void focusList() override;
    void showList(bool visible) override;
    void ROT_Stat_Add(const QString &message) override;
    void menusChanged() override;

private:
    FormMainCore &m_core;
    WindowTelescopeService &m_service;
};

} // namespace Horizel
