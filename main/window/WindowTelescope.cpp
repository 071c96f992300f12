/*
 * Joins one main window to the telescope library. The definition, task list, control-point client
 * and task link are given this object as their host, so their questions and reports come back here
 * and are answered from the window's state or the shared map state. Several answers are references
 * into that state, so a write by the library changes the window's own values. Commands run the
 * other way: a menu handler calls the library object, then refreshes the task menus or touches the
 * core as needed.
 */
#include "window/WindowTelescope.h"

#include "window/FormMainCore.h"
#include "window/ShowMessage.h"
#include "window/WindowTaskCommands.h"

#include "astro/DateTimeValue.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "skymap/MapView.h"
#include "web/ControlPointMarker.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

namespace Horizel {

namespace {

const QString kApp = QStringLiteral("Horizel1");
const QString kSettings = QStringLiteral("Settings");

QString flagText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// The members are built in the order the header declares them, whatever order is written here:
// m_client and m_panel must stay declared before m_link, which is given both. The clock, the date
// format and the closing flag reach the status log as functions, so it gets their value at the
// time it asks.
WindowTelescopeService::WindowTelescopeService(FormMainCore &core)
    : m_core(core), m_telescope(*this), m_tasks(*this, core.state.settings.DurationVal),
      m_status([] { return DateTimeValue::toQDateTime(FormMainCore::clockUT()); },
               [&core] { return core.state.settings.DateFormat; },
               [&core] { return core.state.Closing; }, core.state.settings.KeepAlogs,
               core.state.AutomationLogFile),
      m_client(*this), m_link(*this, m_client, m_panel)
{
    m_link.parser().changed = [this] { m_core.touch(); };
    m_link.realTimeMode = [] { return SkyMap::sharedState().RealTimeMode; };
    // A report may carry either angle or both; an absent one leaves the stored value alone. With
    // 180 and 45 stored, a report of 180 and 46 writes only BeamAlt and causes one redraw, while a
    // repeat of 180 and 45 causes none. The values are stored even while the start-up connect is
    // pending; just the redraw is held back.
    m_link.parser().beamReported = [this](std::optional<double> az, std::optional<double> alt) {
        MainSettings &s = m_core.state.settings;
        bool moved = false;
        if (az && *az != s.BeamAz) {
            s.BeamAz = *az;
            moved = true;
        }
        if (alt && *alt != s.BeamAlt) {
            s.BeamAlt = *alt;
            moved = true;
        }
        // Not while the connect of the start-up is still to come.
        if (moved && !m_core.state.ConnectPending)
            m_core.map().RedrawAntennas();
    };
    m_link.parser().beamWidth = [this](bool eastWest, double width) {
        (eastWest ? m_core.state.settings.EwBw : m_core.state.settings.NsBw) =
            static_cast<float>(width);
    };
    // Read when the link asks, so a default edited after start-up counts. The braces fill
    // StripChartDefaults by position: a field moved there must be moved here too.
    m_link.stripChartDefaults = [&core] {
        const MainSettings &s = core.state.settings;
        return TaskLink::StripChartDefaults{s.TrendmillDefaultProfile,  s.TrendmillDefaultIP,
                                            s.TrendmillDefaultPW,       s.TrendmillDefaultPort,
                                            s.TrendmillDefaultIsServer, s.TrendmillDefaultPublish};
    };
    wireReports();
    m_link.stoppingChanged = [this](bool stopping) { m_core.state.StoppingTasks = stopping; };
    // The host comes first because TaskCommands is built on it; the header declares the two in the
    // same order, so the commands are also destroyed before the host.
    m_commandsHost = std::make_unique<WindowTaskCommandsHost>(core, *this);
    m_commands = std::make_unique<TaskCommands>(*m_commandsHost, m_tasks, m_link, openTaskEditor);
    m_running = [] { return ControlPointMarker::isRunning(); };
    // False when the program is absent or may not be executed. True says only that the process was
    // launched, not that it is ready for a connection; being detached, it can go on running after
    // this program ends.
    m_start = [] {
        const QString program = Platform::binFolder() + QStringLiteral("/HL_Control_Point_1");
        if (!QFileInfo(program).isExecutable())
            return false;
        return QProcess::startDetached(program, {}, Platform::binFolder());
    };
}

// Defined here, where WindowTaskCommandsHost is a complete type; the header only declares it, and
// the unique_ptr could not delete it there.
WindowTelescopeService::~WindowTelescopeService() = default;

// Replaces both functions together. An empty one is allowed: controlPointRunning or
// startControlPoint then answers false.
void WindowTelescopeService::setControlPointStarter(std::function<bool()> running,
                                                    std::function<bool()> start)
{
    m_running = std::move(running);
    m_start = std::move(start);
}

// The list in the controls is a copy of the log's entries, so code here that adds or clears
// entries has to call this afterwards, or the window keeps the old lines.
void WindowTelescopeService::syncControls()
{
    FormMainControls &c = m_core.controls;
    c.cboRotStat = m_status.entries();
    m_core.touch();
}

// ---- TelescopeService ----------------------------------------------------------------

void WindowTelescopeService::ClearTelescope()
{
    m_client.ClearTelescope(m_telescope);
    m_core.touch();
}

void WindowTelescopeService::LoadTelescopeDefinition(const QString &path)
{
    QString error;
    if (!m_telescope.LoadTelescopeDefinition(path, &error) && !path.isEmpty())
        qWarning("Main window: the telescope definition %s was not read: %s", qPrintable(path),
                 qPrintable(error));
    m_core.touch();
}

void WindowTelescopeService::ConnectToTelescope()
{
    // The definition as it stands now: one saved since it was read (a new password, port
    // or address) is read again, as choosing it again would, rather than connect with what
    // it said before.
    if (m_telescope.changedSinceRead()) {
        // Copied before the second reading, so the message names the file that was tried even if
        // the reading changes telescope().
        const QString file = telescope().TelescopeFile;
        QString error;
        if (!m_telescope.readAgain(&error)) {
            Platform::prompter().message(MainTelescope::loadError(file, error));
            UpdateTaskMenus();
            return;
        }
        setSelectTelescopeCaption(QStringLiteral("&Telescope: ") + telescope().TelescopeName);
        // A definition that now names a DDE telescope has taken it into use.
        if (telescope().TelescopeIsDDE) {
            UpdateTaskMenus();
            return;
        }
    }
    m_client.ConnectToTelescope();
    // The run items follow the link, whichever command made it.
    UpdateTaskMenus();
}

void WindowTelescopeService::DisconnectFromScope()
{
    m_client.DisconnectFromScope();
    UpdateTaskMenus();
}

bool WindowTelescopeService::socketConnected() const
{
    return m_client.socketConnected();
}

void WindowTelescopeService::UpdateTaskMenus()
{
    // m_commands is made in the constructor's body, after the library members have been given this
    // host; a call that early has no commands to refresh.
    if (m_commands)
        m_commands->UpdateTaskMenus();
    m_core.touch();
}

void WindowTelescopeService::resetTasks()
{
    m_tasks.resetTasks();
    // Start-up resets the tasks once the window has its tag.
    startDdeLink();
}

void WindowTelescopeService::mnuSelectTelescope_Click()
{
    m_telescope.mnuSelectTelescope_Click();
    m_core.touch();
}

void WindowTelescopeService::mnuCreateTelescope_Click()
{
    m_telescope.mnuCreateTelescope_Click();
}

// ---- Telescope menu and panel commands -----------------------------------------------

void WindowTelescopeService::mnuConnectToScope_Click()
{
    // An empty name or the bare pattern *.tdf counts as no definition, so the user is asked to
    // choose one instead; this method does not itself connect after that choice.
    const QString file = telescope().TelescopeFile;
    if (!file.isEmpty() && file != QLatin1String("*.tdf"))
        ConnectToTelescope();
    else
        mnuSelectTelescope_Click();
}

void WindowTelescopeService::mnuDisconnectFromScope_Click()
{
    DisconnectFromScope();
}

void WindowTelescopeService::mnuConnectToScopeOnStartUp_Click()
{
    bool &on = m_core.state.settings.ConnectToScopeOnStartUp;
    on = !on;
    m_core.options().checks.mnuConnectToScopeOnStartUp = on;
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("ConnectToScopeOnStartUp"), flagText(on));
    m_core.touch();
}

void WindowTelescopeService::mnuStopTasksOnDisconnect_Click()
{
    bool &check = m_core.options().checks.mnuStopTasksOnDisconnect;
    check = !check;
    m_core.state.settings.StopTasksWhenDisconnected = check;
    m_core.touch();
}

void WindowTelescopeService::mnuLocalIP_Click()
{
    // Still the old address until the end of the method: a rejected answer leaves it untouched,
    // and the message can quote it. An answer of blanks alone trims to empty and so selects the
    // default.
    QString &ip = m_core.state.settings.LocalTelescopeIP;
    const QString answer =
        Platform::prompter()
            .input(QStringLiteral("Enter the IP address you want to use on\r\n"
                                  "this PC when connecting to a telescope.\r\n\r\n"
                                  "Leave blank to use the default IP."),
                   QStringLiteral("Local Telescope Connection IP"), ip)
            .trimmed();
    // Empty is the default address; anything else must be an address or a host name,
    // or the next connection would bind to nothing the user meant.
    if (!answer.isEmpty() && !Platform::isAddressOrHostName(answer)) {
        Platform::prompter().message(QStringLiteral("\"") + answer +
                                         QStringLiteral("\" is not an IP address or host name.\r\n"
                                                        "The local IP stays ") +
                                         (ip.isEmpty()
                                              ? QStringLiteral("the default.")
                                              : QStringLiteral("\"") + ip + QStringLiteral("\".")),
                                     Platform::MsgButtons::Ok, Platform::MsgIcon::Warning,
                                     QStringLiteral("Local Telescope Connection IP"));
        return;
    }
    ip = answer;
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("LocalTelescopeIP"), ip);
}

void WindowTelescopeService::mnuKeepAlogs_Click()
{
    m_status.mnuKeepAlogs_Click();
    m_core.options().checks.mnuKeepAlogs = m_status.KeepAlogs;
    m_core.touch();
}

void WindowTelescopeService::mnuClearTelescopeMessages_Click()
{
    m_status.mnuClearTelescopeMessages_Click();
    syncControls();
}

void WindowTelescopeService::mnuEraseLogFile_Click()
{
    m_status.mnuEraseLogFile_Click();
}

void WindowTelescopeService::LBLTasknum_DblClick()
{
    const QString details = TelescopePanel::taskDetails(m_panel, m_tasks);
    if (!details.isEmpty())
        ModuleHorizel::ShowMessage(details);
}

QString WindowTelescopeService::LBLTasknumToolTip() const
{
    return TelescopePanel::taskToolTip(m_panel, m_tasks);
}

// ---- TelescopeHost -------------------------------------------------------------------

TelescopeSettings &WindowTelescopeService::telescope()
{
    return m_core.state.telescope;
}

bool &WindowTelescopeService::TelescopeConnected()
{
    return m_core.state.Connected;
}

double WindowTelescopeService::observerLatitude() const
{
    return SkyMap::sharedState().ObserverLatitude;
}

double WindowTelescopeService::observerLongitude() const
{
    return SkyMap::sharedState().ObserverLongitude;
}

QString &WindowTelescopeService::LastTelescopeLoaded()
{
    return m_core.state.settings.LastTelescopeLoaded;
}

void WindowTelescopeService::ROT_Stat_Add(const QString &message)
{
    // The entry is added before syncControls copies the list; the other way round the window would
    // be one message behind.
    m_status.ROT_Stat_Add(message);
    m_lastStatus = message;
    syncControls();
}

void WindowTelescopeService::showLinkState(bool up, const QString &buttonTip)
{
    FormMainControls &c = m_core.controls;
    c.cmdConnectToScopeConnected = up;
    c.cmdConnectToScopeToolTip = buttonTip;
    c.mnuConnectToScopeVisible = !up;
    c.mnuDisconnectFromScopeVisible = up;
    m_core.touch();
}

void WindowTelescopeService::setSelectTelescopeCaption(const QString &caption)
{
    m_core.controls.mnuSelectTelescope = caption;
    m_core.touch();
}

// The host version, for the definitions object. Unlike DisconnectFromScope without an argument it
// does not call UpdateTaskMenus itself, so a caller that needs the run items refreshed has to see
// to that.
void WindowTelescopeService::DisconnectFromScope(MainTelescope &)
{
    m_client.DisconnectFromScope();
}

void WindowTelescopeService::ClearTelescope(MainTelescope &definitions)
{
    m_client.ClearTelescope(definitions);
}

QWidget *WindowTelescopeService::dialogParent()
{
    return qobject_cast<QWidget *>(m_core.parent());
}

// ---- ClientHost ----------------------------------------------------------------------

bool &WindowTelescopeService::ConnectInProgress()
{
    return m_core.state.Connecting;
}

bool *WindowTelescopeService::AbortWait()
{
    return &m_core.state.AbortRequested;
}

bool WindowTelescopeService::WindowClosing() const
{
    return m_core.state.Closing;
}

bool WindowTelescopeService::StopTasksWhenDisconnected() const
{
    return m_core.state.settings.StopTasksWhenDisconnected;
}

double WindowTelescopeService::utNow() const
{
    return FormMainCore::clockUT();
}

void WindowTelescopeService::connectOnStartDone()
{
    // From here on a changed beam position redraws the antennas; while the flag is set,
    // beamReported only stores it.
    m_core.state.ConnectPending = false;
}

void WindowTelescopeService::showTelescopePanel()
{
    // The menu command runs only while the setting says the panel is hidden, so a panel already
    // shown is left alone.
    if (!m_core.state.settings.ShowTelescopePanel)
        m_core.mnuShowTelescopePanel_Click();
}

void WindowTelescopeService::ResetLBLALTAZ()
{
    m_panel.ResetLBLALTAZ();
    // The link opens or closes: no position has been reported on it (yet, or any more).
    m_core.controls.LBLAntALT.clear();
    m_core.controls.LBLAntAz.clear();
    m_core.touch();
}

void WindowTelescopeService::setTaskNumberIdle()
{
    m_panel.setTaskNumber(QStringLiteral("0"), TelescopePanelState::TaskColour::Black);
    m_core.touch();
}

void WindowTelescopeService::setBusyCursor(bool busy)
{
    // Does nothing without a QApplication, such as under a plain core application, which has no
    // cursor to change.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Qt stacks override cursors, so each one set needs its own restore. The counter holds how
    // many were set here: after true, true, false it is 1 and the wait cursor stays, the next
    // false brings it to 0, and a further false restores nothing, which spares a cursor set by
    // other code.
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyCursor;
    } else if (m_busyCursor > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyCursor;
    }
}

void WindowTelescopeService::RefreshView()
{
    m_core.map().RefreshView();
}

void WindowTelescopeService::ResetView()
{
    m_core.map().ResetView(0);
}

void WindowTelescopeService::reloadObserver()
{
    // The shift to a remote telescope's clock is dropped as the window goes back to its own
    // observer file; the label is refreshed last, once that file has been loaded.
    m_remoteShift = 0.0;
    m_core.observer().LoadObserver(m_core.state.settings.ObserverFileName, true);
    m_core.observer().UpdateObserverLabel();
}

bool WindowTelescopeService::controlPointRunning()
{
    return m_running && m_running();
}

bool WindowTelescopeService::startControlPoint()
{
    return m_start && m_start();
}

// ---- TaskListHost --------------------------------------------------------------------

void WindowTelescopeService::message(const QString &text)
{
    Platform::prompter().message(text);
}

void WindowTelescopeService::rowsChanged()
{
    m_core.touch();
}

// Goes further than rowsChanged: the window is also laid out again, after the touch.
void WindowTelescopeService::layout()
{
    m_core.touch();
    m_core.relayout();
}

} // namespace Horizel
