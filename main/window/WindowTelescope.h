#pragma once
// The telescope of one main window on the telescope library: the definition (read at
// start-up and by choice, the DDE telescope it can name, the editor), the task list,
// the status list and automation log, the telescope panel's state and the control-point
// link with its menu commands. The window shows this state and forwards its commands.
#include "window/WindowServices.h"

#include "telescope/ControlPointClient.h"
#include "telescope/DdeLink.h"
#include "telescope/MainTelescope.h"
#include "telescope/StatusLog.h"
#include "telescope/TaskCommands.h"
#include "telescope/TaskEditorSeam.h"
#include "telescope/TaskLink.h"
#include "telescope/TaskList.h"
#include "telescope/TelescopePanel.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

namespace Horizel {

class FormMainCore;
class WindowTaskCommandsHost;

class WindowTelescopeService : public TelescopeService, public ClientHost, public TaskListHost
{
public:
    explicit WindowTelescopeService(FormMainCore &core);
    ~WindowTelescopeService() override;

    MainTelescope &telescopeCommands() { return m_telescope; }
    TaskList &taskList() { return m_tasks; }
    StatusLog &statusLog() { return m_status; }
    TelescopePanelState &panel() { return m_panel; }
    ControlPointClient &client() { return m_client; }
    // The task transfers and the full report parser on the client.
    TaskLink &taskLink() { return m_link; }
    ClientState &linkState() { return m_client.state(); }
    // The task list's commands, and what they read of the window.
    TaskCommands &taskCommands() { return *m_commands; }
    WindowTaskCommandsHost &taskCommandsHost() { return *m_commandsHost; }
    // Opens the task editor for the task commands (unset: no editor, every edit counts as
    // cancelled). The window installs the real editor; tests script it.
    TaskEditorOpener openTaskEditor;
    // True while a manual move from the move boxes is handed to the control point; Place
    // Beam waits meanwhile.
    bool ManualMovePending = false;
    // Puts the requested position of the move boxes into the DDE item "TrackingData".
    void UpdateDDE();

    // The DDE items of the window's topic and their server (WindowDde.cpp).
    const QString &TrackingData() const { return m_trackingData; }
    const QString &ReportALTAZ() const { return m_reportALTAZ; }
    // The telescope program wrote `text` into ReportALTAZ (its change event follows).
    void pokeReportALTAZ(const QString &text);
    void ReportALTAZ_Change();
    DdeLink &ddeLink() { return m_dde; }
    // Serves the items under the window's tag (once the tag is known).
    void startDdeLink();

    // Tracking and manual moves (WindowTracking.cpp).
    void TrackThisObject(int entry);
    void StartTracking(const std::optional<QString> &name = std::nullopt);
    void StopTracking();
    void StopTrackingLocal();
    void mnuTrack_Click();
    void mnuDomeTrack_Click();
    void mnuPlaceBeam_Click();
    void mnuDomePlaceBeam_Click();
    // The map's pop-up shows "Stop Tracking" in place of "Track", "Reset View", "Move to
    // Meridian" and "Center Here".
    bool TrackingMenus = false;
    // The last message of the control point and "Manual Move Pending" (LBLRotStat).
    QString LBLRotStat() const { return m_link.runItems().LBLRotStat; }
    const RunItems &taskLinkState() const { return m_link.runItems(); }
    // A remote telescope's site and clock for every view (shift in days).
    void LocalizeSViews(double latitude, double longitude, double shift);

    // How the local control point is found and started; tests replace them. By default
    // its running-marker is asked, and HL_Control_Point_1 beside this program started.
    void setControlPointStarter(std::function<bool()> running, std::function<bool()> start);

    // TelescopeService
    void ClearTelescope() override;
    void LoadTelescopeDefinition(const QString &path) override;
    void ConnectToTelescope() override;
    void DisconnectFromScope() override;
    bool socketConnected() const override;
    void UpdateTaskMenus() override;
    void resetTasks() override;
    bool hasDefinitionCommands() const override { return true; }
    void mnuSelectTelescope_Click() override;
    void mnuCreateTelescope_Click() override;

    // Telescope menu and panel commands.
    void mnuConnectToScope_Click();
    void mnuDisconnectFromScope_Click();
    void mnuConnectToScopeOnStartUp_Click();
    void mnuStopTasksOnDisconnect_Click();
    void mnuLocalIP_Click();
    void mnuKeepAlogs_Click();
    void mnuClearTelescopeMessages_Click();
    void mnuEraseLogFile_Click();
    // Double-click on the task number: the running task's details in a message window.
    void LBLTasknum_DblClick();
    QString LBLTasknumToolTip() const;

    // TelescopeHost
    TelescopeSettings &telescope() override;
    bool &TelescopeConnected() override;
    double observerLatitude() const override;
    double observerLongitude() const override;
    QString &LastTelescopeLoaded() override;
    void ROT_Stat_Add(const QString &message) override;
    void showLinkState(bool up, const QString &buttonTip) override;
    void setSelectTelescopeCaption(const QString &caption) override;
    void DisconnectFromScope(MainTelescope &definitions) override;
    void ClearTelescope(MainTelescope &definitions) override;
    QWidget *dialogParent() override;

    // ClientHost
    bool &ConnectInProgress() override;
    bool *AbortWait() override;
    bool WindowClosing() const override;
    TaskList &tasks() override { return m_tasks; }
    bool StopTasksWhenDisconnected() const override;
    double utNow() const override;
    void connectOnStartDone() override;
    void showTelescopePanel() override;
    void linkLost() override;
    void ResetLBLALTAZ() override;
    void setTaskNumberIdle() override;
    void setBusyCursor(bool busy) override;
    void RefreshView() override;
    void ResetView() override;
    void reloadObserver() override;
    bool controlPointRunning() override;
    bool startControlPoint() override;

    // TaskListHost
    void message(const QString &text) override;
    void layout() override;
    void rowsChanged() override;

private:
    // Tracks a sky point of the map or the dome (none: nothing happens).
    void trackPoint(const std::optional<QPointF> &point);
    void syncControls();
    // The report parser's parts that reach the window (WindowTracking.cpp).
    void wireReports();
    // The control point's task that tracked ended (or was lost): the window leaves
    // tracking mode.
    void trackingEndedThere();
    void placeBeamAt(double ra, double dec);

    FormMainCore &m_core;
    MainTelescope m_telescope;
    TaskList m_tasks;
    StatusLog m_status;
    TelescopePanelState m_panel;
    ControlPointClient m_client;
    TaskLink m_link;
    std::unique_ptr<WindowTaskCommandsHost> m_commandsHost;
    std::unique_ptr<TaskCommands> m_commands;
    std::function<bool()> m_running;
    std::function<bool()> m_start;
    int m_busyCursor = 0;
    // The newest status line, as added (no time before it).
    QString m_lastStatus;
    DdeLink m_dde;
    QString m_trackingData;
    QString m_reportALTAZ;
    // The shift of the views' dates to a remote telescope's clock (days).
    double m_remoteShift = 0.0;
};

} // namespace Horizel
