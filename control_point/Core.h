#pragma once
// The control point: everything of its main window but the window itself. It owns the
// task array, the run state, the one driver link, the one helper object, the strip-chart
// control and the client link, for the whole run of the program. The window (Form1)
// shows the Panel and forwards the operator's actions here; tests drive this class
// without a window.
//
// Everything runs on the one user-interface thread. Calls into the driver and the waits
// yield to the event loop, so client lines, driver reports and the clock are handled
// inside them; the members below are written so that such nested handling stays sound.
#include "control_point/ClientLink.h"
#include "control_point/CommandLines.h"
#include "control_point/ControlPointLog.h"
#include "control_point/ControlPointSettings.h"
#include "control_point/MotionWatch.h"
#include "control_point/Panel.h"
#include "platform/LateBound.h"
#include "platform/driverlink/DriverLink.h"
#include "platform/driverlink/ReportPasser.h"
#include "telescope/clsRotatorTask.h"
#include "text/CheckedNumber.h"

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLocalServer;
class QTimer;
class TrendmillAdmin1;

namespace ControlPoint {

struct Command;

// The ASCOM chooser: asked for the telescope to connect when an ASCOM definition names
// none. Returns the chosen device, or an empty text when the operator cancels.
class AscomChooser
{
public:
    virtual ~AscomChooser() = default;
    virtual QString Choose() = 0;
};

// The chooser of this installation: it offers the configured Alpaca devices (the list
// comes from `devices`; the control point reads it from its setting "AlpacaDevices") through
// the prompter, by number or by address. With no device configured it says so and returns
// nothing; a cancelled or unknown answer returns nothing too.
class AlpacaDeviceChooser : public AscomChooser
{
public:
    using DeviceList = std::function<QStringList()>;
    explicit AlpacaDeviceChooser(DeviceList devices = {});
    QString Choose() override;

private:
    DeviceList m_devices;
};

// A requested axis position (degrees) that knows whether it was ever given: read from the
// antenna, or set by a command, a task or the operator. Until then it holds 0, which is no
// position of the antenna, and no move command is sent with it.
class AxisRequest
{
public:
    AxisRequest &operator=(double degrees)
    {
        m_degrees = degrees;
        m_set = true;
        return *this;
    }
    operator double() const { return m_degrees; }
    double degrees() const { return m_degrees; }
    bool isSet() const { return m_set; }
    // Back to "never given" (another antenna is loaded).
    void forget()
    {
        m_degrees = 0;
        m_set = false;
    }

private:
    double m_degrees = 0;
    bool m_set = false;
};

class Core : public QObject
{
    Q_OBJECT
public:
    using TaskPtr = std::shared_ptr<Telescope::clsRotatorTask>;

    explicit Core(QObject *parent = nullptr);
    ~Core() override;

    // ----- Start-up and shut-down -------------------------------------------------
    // Runs the start-up in its order: task array, helper object, settings, the optional
    // definition load, the log, the strip-chart control's local end, bind and listen,
    // "Control Point Started.", the clock. False (with `error`) only when the helper
    // object cannot be created: the control point cannot work without it. A failed bind
    // or listen is logged and shown, and start-up goes on (the network dialog can bind
    // again).
    bool startUp(const QString &commandLine, QString *error = nullptr);
    // Closes the sockets, stops the antenna, unloads the telescope (which stops the task
    // list) and logs the end ("Control Point Shut Down."). Runs once; closing the window,
    // "UNLOADCP" and the end signals all come here.
    void shutDown();
    // The exit command: asks the window (or the program) to close, which runs shutDown().
    void mnuExit_Click();

    QString caption() const { return m_caption; }
    static QString versionText();
    const Panel &panel() const { return m_panel; }
    ClientLink &link() { return *m_link; }
    TrendmillAdmin1 &admin1() { return *m_admin1; }
    Platform::DriverLink *rot() const { return m_rot.get(); }
    Platform::LateBound *astroHelper() const { return m_astroHelper.get(); }
    // The listen error of the last bind, empty when listening.
    QString listenError() const { return m_listenError; }

    // ----- Settings members ---------------------------------------------------------
    QString ListenIP;
    int ListenPort = 5566;
    QString TM_Socket_Address;
    int TM_Socket_Port = 0;
    QString ControlPW;
    bool StartMinimized = false;
    bool RemoteShutDownAllowed = true;
    bool LoadTelescopeOnStartUp = false;
    bool KeepLog() const { return m_log.isOn(); }
    QString LogFileName() const { return m_log.fileName(); }

    // Binds and listens on ListenIP:ListenPort again (the network dialog's apply).
    bool rebind();

    // ----- Log ----------------------------------------------------------------------
    void Add2Log(const QString &text);
    // A number from outside was refused (`message` names the field and the value): it is
    // shown on the status line and logged, and told to the client when the client sent it.
    // The same refusal again (a driver repeating a bad value every second) is noted once.
    void numberRefused(const QString &message, bool fromClient);
    // A number the operator typed into a box, within its field; nullopt (the reason shown on
    // the status line and logged) when refused. A box without a number counts as 0.
    std::optional<double> typedNumber(const QString &text, const NumberField &field);

    // ----- State --------------------------------------------------------------------
    std::vector<TaskPtr> Tasks;
    int CurrentTaskNum = -1;
    bool RunningTasks = false;
    bool RunningImmediate = false;
    bool Paused = false;
    bool TelescopeLoaded = false;
    QString TelescopeName;
    QString TelescopePath;
    QString DriverName;
    bool AntennaMoving = false;
    double UTBias = 0.0;

    // Telescope definition values.
    double AZTIMEOUT = 65, ELTIMEOUT = 65, PARKAZ = 180, PARKEL = 90;
    double ELMIN = 0, ELRANGE = 90, ELMAX = 90, AZMIN = 0, AZRANGE = 360;
    int MOTORSEQUENCE = 1;
    double AZERR = 0, ELERR = 0, DELAY = 0, EWBW = 0, NSBW = 0;
    bool ALLOWAZFLIP = false, MOVEUSINGRADEC = false, CANTRACK = false;
    QString DEVICEINI;
    // The site: latitude (north positive) and longitude (west positive, 0..360).
    double LATITUDE = 0, LONGITUDE = 0;

    double ActualAZ = 0, ActualEL = 0;
    AxisRequest RequestedAZ, RequestedEL;
    double TargetRA = 0, TargetDec = 0, ActualRA = 0, ActualDec = 0;
    int ReadTickCount = 0;
    QString LastAZELLine;
    double LastAZELTime = 0;
    // Run state of the current task.
    bool TMConnectAllowed = false;
    bool TrackingStarted = false;
    short TrackRate = 0;

    // ----- Senders to the client ----------------------------------------------------
    void SendToHL(const QString &text);
    void SendStatusToHL();
    void SendAZtoHL();
    void SendELtoHL();
    void SendMovingToHL();
    void SendAZELtoHL();

    // ----- Protocol -----------------------------------------------------------------
    // Cuts and obeys the lines waiting from the logged-on client.
    void processLines();
    // Obeys one line (the keyword table); used by processLines and by tests.
    void executeLine(const QString &line);
    static const std::vector<Command> &commands();

    // ----- Driver hosting -----------------------------------------------------------
    // Loads a definition. A load is never begun inside another (the handlers that run in
    // its waits would end the driver it waits for): while one is under way this returns
    // false at once and changes nothing.
    bool LoadTelescopeDefinition(const QString &name = QString());
    // A definition is being loaded.
    bool loading() const { return m_loading; }
    void UnloadTelescope();
    void mnuLoadTelescope_Click();
    void mnuLoadTelescopeOnStartUp_Click();
    void mnuUnloadTelescope_Click();
    // The chooser for ASCOM definitions; the default offers the configured Alpaca devices.
    void setAscomChooser(std::unique_ptr<AscomChooser> chooser);
    // Deadline of ordinary driver calls, unless the setting DriverCallSeconds gives another.
    static constexpr int kDriverCallMs = 30000;
    int driverCallMs() const { return m_driverCallMs; }
    // Deadline of a stop: one the driver does not confirm by then is reported at once.
    static constexpr int kStopCallMs = 5000;
    // What every move and run is told once the driver program has ended on its own.
    static QString driverEndedText();
    // The driver program ended on its own and no telescope has been loaded since.
    bool driverEnded() const { return m_driverEnded; }
    // The driver has reported where the axis stands (and no read failed since).
    bool positionKnown(bool azimuth) const { return azimuth ? m_azKnown : m_elKnown; }

    // ----- Report receivers ---------------------------------------------------------
    void txtAzread_Change(const QString &text);
    void txtELread_Change(const QString &text);
    void txtAZ_Change(const QString &text);
    void txtEL_Change(const QString &text);
    void txtStatus_Change(const QString &text);
    void limit_Change(Platform::ReportChannel channel, const QString &text);
    // Sets the status box as the control point does itself; runs its handler.
    void setStatus(const QString &text);
    // Enter in a requested-position box: takes the typed value.
    void txtAZin_Enter(const QString &text);
    void txtELin_Enter(const QString &text);
    // The operator edited the allowed errors.
    void setAllowedErrorTexts(const QString &azErr, const QString &elErr);

    // ----- Moves ---------------------------------------------------------------------
    // Every move goes through these. Each waits for the driver's Halted before it moves
    // and after each axis command, never longer than the driver's azimuth time-out (120 s
    // when none is set); a wait that runs out is logged, reported ("Move timed out"),
    // stops the antenna and ends a running task list.
    //
    // The limit check: 0 the move may be made (RequestedAZ/RequestedEL possibly flipped
    // over the zenith), 1 azimuth out of range, 2 elevation out of range, 3 the antenna
    // was still moving when the wait ran out.
    short CanMoveAZEL();
    // True when `azimuth` (degrees) lies inside AZMIN .. AZMIN + AZRANGE, passing 360 where
    // the range does; a range above 360 allows every azimuth.
    bool AzimuthInRange(double azimuth) const;
    void ReadAZ();
    void ReadEL();
    void StopMoving();
    // The single-axis moves return false when they refused the move or when the wait
    // after the command ran out; MoveAZEL then commands no further axis.
    bool MoveAZ();
    bool MoveEL();
    void MoveAZEL();
    // The pause after an axis command: DELAY ms, then the wait for Halted. False when that
    // wait ran out.
    bool DoMoveDelay();
    // Lets the driver leave its park position.
    Platform::DriverResult UnPark();
    // The park of a PARK task: clears Halted, has the driver park, waits for it to end,
    // and tells a park that the driver refused or never started as an error.
    void runPark();
    // Bounds the waits for Halted when the driver gives no azimuth time-out.
    static constexpr double kDefaultHaltedWaitSecs = 120.0;

    // ----- Motion watch -------------------------------------------------------------
    // One watch for every driver, task type and entry point: every axis command, park,
    // stop and tracking switch sets what the antenna should be doing; the watch reads the
    // position at least once a second in every state, moves included, and compares. Each
    // disagreement stops the antenna, is said once (window, log, client) and holds the
    // status line until the next command.
    const MotionWatch &motionWatch() const { return m_watch; }
    // A command of the operator or the client: what the watch said leaves the status line.
    void operatorCommand();
    // What holds the status line until the next command; empty when nothing does.
    QString watchAlarm() const { return m_alarm; }
    // What the window's status line shows: the held text, else the panel's LBLS.
    QString statusLine() const { return m_alarm.isEmpty() ? m_panel.LBLS : m_alarm; }
    // The move errors said so far (a caller compares the count before and after its move).
    quint64 moveErrorCount() const { return m_moveErrors; }
    // How often the watch looks, how old a reading may be before it reads again, and the
    // deadline of its reads (a driver may wait seconds for a slow device).
    static constexpr int kWatchTickMs = 250;
    static constexpr int kWatchReadEveryMs = 900;
    static constexpr int kWatchReadCallMs = 10000;

    // ----- Task list ----------------------------------------------------------------
    void AddTask(const QString &record);
    void ClearTasks();
    // Copies task `from` into task `to` (both existing indices); false, with a message
    // box, when `from` is no task.
    bool CopyTask(int from, int to);
    void SendTaskToHL(int index);
    // Loads a task file. A name from the client is a bare name inside the task folder;
    // the operator's menu gives a whole path.
    void LoadTasks(const QString &name, bool fromClient = true);
    void SaveTasks();
    void mnuLoadTasks_Click();

    // ----- Running the task list ----------------------------------------------------
    // Starts the list (task 1, or the immediate slot when the list is empty).
    void RunTasks();
    // The Run Tasks button: with a client connected the operator confirms first.
    void cmdRunTasks_Click();
    void mnuPause_Click();
    // Prepares the current task: times, target, first move of drift scans, limit check.
    void InitTask();
    // One tick of the one-second clock (Timer1); the clock's only work.
    void Timer1_Timer();
    // One tracking step for task `index` (the current TRACK task).
    void DoTracking(int index);
    // Recomputes the current track target and re-points when the error reaches the
    // allowed error; false when the target failed the limit check.
    bool UpdateTrack();
    // The clock runs (tests look).
    bool clockRunning() const;

    // ----- Manual moves -------------------------------------------------------------
    // The window hands over what the requested-position boxes hold before a manual move.
    void setRequestedBoxes(const QString &az, const QString &el, const QString &ra,
                           const QString &dec);
    void mnuMoveAZ_Click();
    void mnuMoveEL_Click();
    void mnuManualAZEL_Click();
    void mnuManualRADEC_Click();

    // ----- Task panel ---------------------------------------------------------------
    static const QStringList &typeItems();
    static const QStringList &objectItems();
    static const QStringList &startTypeItems();
    static const QStringList &stopTypeItems();
    void FillTaskBoxes(int index);
    // The operator picked a type in the panel.
    void ComboType_Click(int index);
    void cmdTaskUp_Click();
    void cmdTaskDown_Click();

    // ----- Menus --------------------------------------------------------------------
    void mnuKeepLog_Click();
    void mnuViewLog_Click();
    // The network dialog's values; apply() stores and rebinds.
    struct NetworkValues
    {
        QString ControlPW;
        QString ListenIP;
        QString ListenPort;
        QString TM_Socket_Address;
        QString TM_Socket_Port;
    };
    NetworkValues networkValues() const;
    // Stores the values and binds again; false with `error` when a port is out of range
    // (nothing is stored then) or the new address cannot be listened on (then the values
    // are stored and the error is shown).
    bool applyNetwork(const NetworkValues &values, QString *error);
    void mnuHelpPages_Click();
    static QUrl helpAddress();

    // ----- Run state ----------------------------------------------------------------
    void cmdStopTasks_Click();
    // Ends the run because of `reason` (a move the limits refuse, a task that cannot run):
    // the stop goes as always, and the status line then shows the reason, and keeps it
    // until something new replaces it, so the operator sees why the run ended.
    void stopTasksFor(const QString &reason);
    // The current task, or null.
    TaskPtr currentTask() const;
    // A task that holds nothing, as the immediate slot holds after start-up and every stop:
    // its planet code is -1 (a fixed position), never 0, which is Mercury's.
    static TaskPtr emptyTask();
    // The count reported as NUMTASKS: the highest index, plus one when slot 0 has a type.
    int taskCount() const;

    // ----- Strip-chart link -----------------------------------------------------------
    // Sets the strip chart up for the current task through admin1: connect and log on,
    // stop a running chart, load the task's profile, name its channels, choose the mode,
    // start the chart, publish, describe the observation. True when at the end the chart
    // reports that it records. Every step is written to the communication log; a failed
    // connection is also shown and told to the client. `port` must be 1..65535.
    bool Trendmill_Connect(const QString &address, int port, const QString &password);
    // Ends the link. Without an index: disconnects when connected. With a task index:
    // only for a task that uses the strip chart; unpublishes and stops the chart first
    // when the task asks for it.
    void Trendmill_Disconnect(std::optional<int> index = std::nullopt);
    // Feeds the channels of task `index` once from the position boxes; an index outside
    // the list (-1: no task current) sends nothing.
    void UpdateTrendmillCoords(int index);
    // Waits, yielding, for the next answer of admin1; false (and logged) after the
    // response time-out.
    bool GetTMResponse();
    // Appends one entry to the communication log (the box, and the day file when "Save"
    // is ticked).
    void Add2TMLog(const QString &text);
    // The "Save" box of the communication log.
    void chkSaveTMLog_Click(bool ticked);
    // The day file of the communication log: <program folder>/<YYMMDD>TM2HLLog.txt.
    static QString tmLogFile(const QDate &localDate);
    // The text of admin1's last event.
    QString TMResponse() const { return m_TMResponse; }
    // How long the set-up waits for admin1's answers.
    struct TrendmillTimeLimits
    {
        int responseMs = 5000;   // any answer (GetTMResponse)
        int startChartMs = 8000; // the answer to starting the chart
        int statusMs = 8000;     // the closing status
    };
    void setTrendmillTimeLimits(const TrendmillTimeLimits &limits) { m_tmLimits = limits; }
    // The communication log box keeps at most this many characters, cut back to the last
    // kTMLogKeep when it grows beyond.
    static constexpr qsizetype kTMLogMax = 30000;
    static constexpr qsizetype kTMLogKeep = 28000;

    // ----- Wind-speed poller ----------------------------------------------------------
    // Switches the outside wind-speed poller on when it is off and off when it is on.
    // When it is not installed the operator is told so and nothing else changes.
    void LoadGustProber();
    void txtWind_DblClick() { LoadGustProber(); }
    // The poller wrote the wind box: its text becomes the status line.
    void txtWind_Change(const QString &text);
    bool windPollerOn() const { return m_windPoller != nullptr; }
    // The poller's class name and the settings key of its weather document's address.
    static inline const QString kWindPollerName = QStringLiteral("GustProbe.clsGustProbe");
    static inline const QString kWindUrlKey = QStringLiteral("WindURL");
    // The handle of the wind box that the poller is given and names when it writes.
    static constexpr int kWindBoxHandle = 0x5749;

signals:
    void panelChanged();
    // The control point is to close (exit command, "UNLOADCP").
    void exitRequested();
    // The window is to be minimised (StartMinimized).
    void minimizeRequested();

private Q_SLOTS:
    // A poller built for this platform writes its box by raising SetText(handle, text),
    // as a window's text is set through its handle.
    void windText(int handle, const QString &text);

private:
    friend struct CommandHandlers;
    // Marks a load under way for its life; at its end the client's questions for the
    // telescope's name that came meanwhile are answered.
    class LoadUnderWay
    {
    public:
        explicit LoadUnderWay(Core &core) : m_core(core)
        {
            m_core.m_loading = true;
            m_core.changed();
        }
        ~LoadUnderWay();
        LoadUnderWay(const LoadUnderWay &) = delete;
        LoadUnderWay &operator=(const LoadUnderWay &) = delete;

    private:
        Core &m_core;
    };
    // The load itself (LoadTelescopeDefinition without its guard).
    bool loadDefinition(const QString &name);
    // Shows in the requested RA/Dec boxes where the typed Alt/Az points now.
    void showManualRADEC(double alt, double az);
    // Waits out the delay a driver asked for after an axis command ("DELAY: " on its
    // status channel).
    void waitForDriverDelay();

    // Helper object calls; a failure is noted and gives the empty value.
    QVariant helperGet(const QString &member);
    void helperLet(const QString &member, const QVariant &value);
    QVariant helperCall(const QString &member, const QVariantList &args = {});
    // Driver calls; without a driver they fail with "object not set". A negative deadline
    // is that of ordinary calls (driverCallMs()).
    Platform::DriverResult rotGet(const QString &member, int timeoutMs = -1);
    Platform::DriverResult rotLet(const QString &member, const QVariant &value, int timeoutMs = -1);
    Platform::DriverResult rotCall(const QString &member, const QVariantList &args = {},
                                   int timeoutMs = -1);

    double utNow() const;
    void yieldOnce();
    void changed();
    void bindAndListen();
    void onClientData(const QString &text);
    void onLoggedOn();
    void onDriverReport(Platform::ReportChannel channel, const QString &text);
    // The driver program ended on its own (crashed, killed): a run cannot go on without
    // it, so it stops; the task list stays as it is.
    void onDriverGone(const QString &text);
    // A report of an axis that is no position (not a number, or outside the axis's
    // field): the axis becomes unknown, and the refusal is shown, logged and told to the
    // client once until the axis reports a position again.
    void positionRefused(bool azimuth, const QString &message);
    void passAZ(const QString &text);
    void passEL(const QString &text);
    // The driver told where an axis stands: from now on its position is known, and a
    // requested position never given becomes the antenna's (told to the client).
    void axisPositionKnown(bool azimuth, double degrees);
    // Reads one axis's position from the driver into ActualAZ or ActualEL (ReadAZ, ReadEL).
    // False when the driver did not answer within kWatchReadCallMs. The watch's reads
    // (`probe`) are the only ones asked of a driver that left one unanswered, until it
    // answers again.
    bool readAxisPosition(bool azimuth, bool probe = false);
    // A new antenna: its position and the requested one are unknown until it tells them.
    void forgetPositions();
    // False (with the reason shown, logged and told to the client) when an axis to be
    // commanded has no requested position yet.
    bool requestedPositionGiven(bool azimuth, bool elevation);
    // A stop the driver did not confirm (`why`): shown, logged and told to the client.
    void stopNotConfirmed(const QString &why);
    // A park that failed: shown, logged and told to the client.
    void parkFailed(const QString &why);
    void releaseDriver();
    // Ends the driver through its ShutDown and releases it; counts the ends it confirmed.
    void shutDownDriver();
    // The client logged on gave the site's latitude or longitude.
    void siteGivenByClient(bool latitude);
    // Gives the driver the site where it is known; a site the driver refuses is reported.
    void giveDriverTheSite();
    // Ends and releases the driver, if any, and leaves no telescope loaded (what a failed
    // load and an ended driver leave behind).
    void dropDriver();
    // The state without a telescope: no name, no driver in the header, no manual moves, no
    // run button. Tells a connected client that no driver is loaded.
    void noTelescopeLoaded();
    // False when no driver is loaded. After the driver program ended on its own the refusal
    // is shown, logged and told to the client: the telescope must be loaded again.
    bool driverAvailable();
    void refuseForEndedDriver();
    // An axis's position can no longer be trusted (a read failed, the driver went silent
    // or ended): it is unknown until the driver reports it again, and nothing shows or
    // sends it meanwhile.
    void positionUnknown(bool azimuth);
    void DoTaskOptions();
    void startImmediateTask();
    void connectTrendmillEvents();
    void admin1_NewError(const QString &ErrorMsg);
    void admin1_NewStatusMsg(const QString &StatusMsg);
    void trendmillSetUpFailed();
    void sendTrendmillMsg(const QString &text);

    // How a wait for the driver's Halted ended.
    // MoveError: the driver halted, and a moving axis came to rest away from its target.
    enum class HaltedWait { Halted, TimedOut, Stopped, Failed, MoveError };
    // Waits until the driver reports Halted, bounded by its azimuth time-out. With
    // `endsWithRun` it also ends when the run in progress at the call is stopped; with
    // `readPositions` it reads the position between its looks. A wait that runs out goes
    // through moveTimedOut().
    HaltedWait waitForHalted(bool endsWithRun, bool readPositions = false);
    // The deadline of a driver call that moves the antenna.
    int moveCallMs() const;
    // The wait for Halted ran out after `seconds`.
    void moveTimedOut(double seconds);
    // Where a request of (az, el) points the antenna: as it stands, or over the zenith when
    // it lies above the elevation range and the definition allows the flip. False when no
    // such position lies inside the elevation range.
    bool pointingFor(double &az, double &el) const;
    // ----- Motion watch (private) -----------------------------------------------------
    void startMotionWatch();
    void watchTick();
    void watchRead();
    // Reads the position now unless the watch has read it within the second or is reading.
    void readPositionIfDue();
    qint64 watchNowMs() const;
    void actOn(const MotionWatch::Finding &finding);
    // Shows, logs and tells the client `text`, which then holds the status line.
    void sayAlarm(const QString &text);
    // A move went wrong (`why`): said, counted, and the antenna told to stop.
    void moveError(const QString &why);
    // The axes that move are told to the watch with their targets.
    void expectMove(MotionWatch::Axis axis, double target);
    void expectStandingAll();
    // The driver says no axis moves: each moving axis is judged where it came to rest.
    // False after a move error.
    bool judgeMoveEnd();
    // Where the current tracking task's object stands now (azimuth, elevation), for the
    // watch; the helper object's own position is left as it was.
    std::optional<std::pair<double, double>> trackPositionNow();
    // A track that does not follow its object (`why`): the tracking task ends with it.
    void trackingError(const QString &why);
    // The stop procedure. A run that ends because its immediate task has completed leaves
    // the antenna alone (`stopAntenna` false): its move is over, as a list task's is, and a
    // stop sent to a rotator still settling on its target would leave it short.
    void stopRun(bool stopAntenna);
    // The run in progress (or none) changed since `generation` was taken.
    bool runChangedSince(quint64 generation) const { return generation != m_runGeneration; }
    // Moves with MoveToRadec to RequestedAZ/RequestedEL converted for now; false (with the
    // reason shown) when refused or failed.
    bool moveToRadecNow(bool showTargets);
    bool moveToRadec(double ra, double dec);
    void refuseAxisMove(const QString &text);
    // Commands one axis ("AZ" or "EL") to `degrees`; false, with the error shown, logged
    // and sent to the client, when the driver refuses or fails the command.
    bool commandAxis(const QString &axis, double degrees);
    // Clears the driver's Halted latch before a move. False, with `errorPrefix` and the
    // reason shown, logged and sent to the client, when the driver did not answer or has
    // gone: the move is given up there, and is not to be commanded after it.
    bool clearHaltedBeforeMove(const QString &errorPrefix);
    // Before a move: waits for the move under way to end (and be judged), then clears the
    // driver's Halted latch; false when that wait ran out or the latch was not cleared.
    bool beginMove(const QString &errorPrefix);
    void abandonTracking(int index, short code, bool trackingWasStarted);
    // Sets the driver's Tracking (-1 off, 0 track, 1 the Moon). A driver without the
    // member is noted, once in the log, and tracked by the control point's own steps.
    // False (with the driver's reason in `refusal`) when the driver refused it.
    bool setDriverTracking(int rate, QString *refusal = nullptr);
    // What the driver says of the mount's tracking: a driver that reads its mount answers
    // True or False; nothing when it only keeps the mode it was given, lacks the member, or
    // the read fails.
    std::optional<bool> driverTracks();
    // A park the mount makes itself has arrived when the driver says so (its AtPark True).
    bool driverSaysParked();
    // The loaded driver wraps an ASCOM telescope (its name begins "ASCOM").
    bool driverIsAscom() const;
    // Ends the tracking task `index` with `text` (logged, shown, told to the client): the
    // run goes on with the next task, or ends for the immediate task.
    void endTrackingTask(int index, const QString &text);
    void skipTask(int index, const QString &text);
    // A task's moves have ended without a move error: unless the antenna stands within its
    // error box of (goalAZ, goalEL), that is one (a stop or another command cut it short).
    void taskEndsAt(double goalAZ, double goalEL);
    // A drift task whose positioning move ended in a move error is skipped.
    void driftNotPlaced(int index);
    void advanceAfterSkip(int index, const QString &reason);

    Panel m_panel;
    QString m_caption;
    QString m_commandLine;
    QString m_listenError;
    ControlPointLog m_log;
    std::unique_ptr<Platform::LateBound> m_astroHelper;
    std::unique_ptr<Platform::DriverLink> m_rot;
    std::unique_ptr<AscomChooser> m_chooser;
    ClientLink *m_link = nullptr;
    TrendmillAdmin1 *m_admin1 = nullptr;
    QLocalServer *m_marker = nullptr;
    QTimer *m_timer1 = nullptr;
    CommandLineBuffer m_receiveBuffer;
    Platform::ReportPasser m_azPasser;
    Platform::ReportPasser m_elPasser;
    int m_lineDepth = 0;
    QString m_TMResponse;
    QDate m_tmLogDay;
    QString m_tmDayFile;
    TrendmillTimeLimits m_tmLimits;
    std::unique_ptr<Platform::LateBound> m_windPoller;
    // Counts the starts and stops of runs: a wait inside a run ends when it changes.
    quint64 m_runGeneration = 0;
    // Counts preparations and stops: a preparation that finds it changed after one of
    // its waits was overtaken and ends.
    quint64 m_prepGeneration = 0;
    // Counts the stops of the antenna: a two-axis move commands no further axis after one.
    quint64 m_stopCount = 0;
    // Counts the moves the driver took (axis commands, MoveToRadec, park).
    quint64 m_movesCommanded = 0;
    // A preparation is under way (the clock then leaves the task list alone).
    int m_preparing = 0;
    bool m_inTick = false;
    bool m_exiting = false;
    // True while RunTasks starts a run (before RunningTasks is set).
    bool m_startingRun = false;
    // A definition is being loaded; the client's name commands and name questions that
    // came meanwhile wait for its end.
    bool m_loading = false;
    QStringList m_loadRequestsWaiting;
    int m_nameQuestionsWaiting = 0;
    bool m_shutDown = false;
    // The driver has reported where each axis stands, and no read has failed since.
    bool m_azKnown = false;
    bool m_elKnown = false;
    // A report of the axis that was no position has been told; cleared by a position.
    bool m_azRefused = false;
    bool m_elRefused = false;
    // The motion watch.
    MotionWatch m_watch;
    QTimer *m_watchTimer = nullptr;
    QElapsedTimer m_watchClock;
    bool m_watchReading = false;
    qint64 m_watchReadAtMs = -1;
    // A park is under way (its arrival may be the mount's own park position).
    bool m_parkUnderWay = false;
    // The driver has left a read unanswered, and this has been said.
    bool m_readsUnanswered = false;
    // That the position cannot be read, so moves count as done unchecked, has been said.
    bool m_toldUnchecked = false;
    // The driver has told a position since the telescope was loaded: an axis unknown now
    // has gone silent, which the watch has said already.
    bool m_positionEverRead = false;
    // The last stop was not confirmed by the driver.
    bool m_stopUnconfirmed = false;
    quint64 m_moveErrors = 0;
    QString m_alarm;
    // The driver program ended on its own; no telescope has been loaded since.
    bool m_driverEnded = false;
    int m_driverCallMs = kDriverCallMs;
    // Drivers ended by an unload or a load that confirmed their ShutDown (which stops the
    // antenna): a stop that such an end overtook was carried out by it.
    quint64 m_confirmedDriverEnds = 0;
    // The client has not been told the axis's position since it became known (again): the
    // next report goes on even when its number equals the last one passed on.
    bool m_azUntold = true;
    bool m_elUntold = true;
    // Links of drivers that ended on their own. A link is never deleted from inside its own
    // signal (calls on it may still be unwinding); these go with the control point.
    std::vector<std::unique_ptr<Platform::DriverLink>> m_endedDrivers;
    // The loaded driver has no Tracking: the control point tracks by its own steps.
    bool m_driverCannotTrack = false;
    // When a running tracking task last asked whether the mount tracks (ms since the epoch).
    qint64 m_trackingCheckedMs = 0;
    // The last refusal of a number noted (numberRefused).
    QString m_lastRefusal;
    // The site is known (from a definition or a client); the client logged on now has
    // sent its own latitude / longitude, which a definition's then does not replace.
    bool m_latitudeKnown = false;
    bool m_longitudeKnown = false;
    bool m_clientGaveLatitude = false;
    bool m_clientGaveLongitude = false;
};

} // namespace ControlPoint
