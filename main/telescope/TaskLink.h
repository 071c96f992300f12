#pragma once
// The task side of the control-point link: the full report parser (position, beam widths,
// the telescope's name, the run state, task records, messages) and the transfers of tasks
// and commands with the waits that watch the parser's answers (stop, count, list).
//
// Plain state: the window shows `runItems()` and the panel state, and forwards the user's
// commands here.
#include "telescope/ControlPointClient.h"
#include "telescope/ReportParser.h"
#include "telescope/TaskList.h"
#include "telescope/TelescopePanel.h"

#include <QString>

#include <functional>
#include <optional>

namespace Horizel {

// The run menus and the list view's look as the reports leave them.
struct RunItems
{
    static inline const QString kRunTaskList = QStringLiteral("&Run Task List");
    static inline const QString kStopTaskList = QStringLiteral("&Stop Task List");
    static inline const QString kStopTask = QStringLiteral("&Stop Task");

    // mnuRunTaskList, mnuRunAutomation, mnuRunThisTask.
    QString runTaskListCaption = kRunTaskList;
    bool runTaskListEnabled = true;
    QString runAutomationCaption = kRunTaskList;
    bool runAutomationEnabled = true;
    bool runThisTaskEnabled = true;
    // The row of LV selected as the running task (1-based; 0 none).
    int selectedRow = 0;
    // The requested position boxes (txtMoveToALT, txtMoveToAZ) as the control point set them.
    QString txtMoveToALT;
    QString txtMoveToAZ;
    // The last message (LBLRotStat) and its tool tip.
    QString LBLRotStat;
    QString LBLRotStatTip;
    // While LBLRotStat shows why the control point refused a move or a task: the client's
    // LinesSent at that moment; -1 otherwise. The stop report the control point sends
    // behind the reason, with no command of the client in between, leaves it in sight.
    qint64 LBLRotStatReasonAt = -1;
    // While LBLRotStat shows an alarm of the control point (a stop not confirmed, the
    // antenna not doing what it was told; TaskReportParser::isAlarm): the client's
    // LinesSent at that moment; -1 otherwise. Only another alarm replaces it until the
    // client sends its next command.
    qint64 LBLRotStatHeldAt = -1;

    // Back to the idle state: both run items "&Run Task List", all enabled.
    void reset();
    // LBLRotStat shows a state of the window's own (no reason the control point gave).
    void showState(const QString &text);
};

// Reads every report of the control point. Lines are taken by their leading keyword (the
// text before the first colon, case significant), so a name or message that holds another
// keyword is never read as that report.
class TaskReportParser : public ReportParser
{
public:
    TaskReportParser(ClientHost &host, ClientState &state, TelescopePanelState &panel,
                     RunItems &items);

    void ROT_ParseLine(const QString &line) override;

    // Takes a task record (the value of a "TASK:" line) into the task array.
    void ROT_ReceiveTask(const QString &record);
    // Cuts the first TAB field off `line` into `field`.
    static void ClipParam(QString &line, QString &field);
    // The value of a "TIME:" report as a date-time value: the serial day number or the date
    // text ("yyyy-MM-dd HH:mm:ss"); nullopt when it is neither.
    static std::optional<double> timeValue(const QString &value);

    // The task-name update (make the control point load the window's telescope).
    std::function<void()> updateTelescope;
    // The reported position for the map's beam (a value not reported is absent), and a
    // beam width above 0 for drawing (`eastWest` or north-south).
    std::function<void(std::optional<double> az, std::optional<double> alt)> beamReported;
    std::function<void(bool eastWest, double width)> beamWidth;
    // Something the window shows changed (run items, panel, list).
    std::function<void()> changed;
    // The requested position the control point reports ("TEL:" elevation, "TAZ:"
    // azimuth) for the move box; the running task's row has taken it already.
    std::function<void(bool elevation, const QString &text)> requestedPosition;
    // The reported position's readout as shown ("##0.00").
    std::function<void(bool elevation, const QString &text)> antennaReadout;
    // The running list or immediate task ended (run state 1 or -1 went to 0).
    std::function<void()> tasksEnded;
    // A remote telescope's clock, once its site is known (a latitude within -90..90 and
    // not both values 0).
    std::function<void(double telescopeTime)> remoteClock;

    // The password line stands in the state line too (LBLRotStat), as the control
    // point's own messages do.
    void logOnRefused() override;

    // The antenna's position on the named axes is not known (no driver, a driver that no
    // longer answers reads, another telescope being loaded): the readouts are emptied and
    // nothing reported before stands for it.
    void positionNotKnown(bool azimuth = true, bool elevation = true);
    // The control point has (or is about to have) another telescope, or none: neither the
    // position reported nor the one asked for stands any more.
    void telescopeChanged();
    // The axes whose position a control point's message says is not known (its driver's
    // "AZ unknown: ...", its own refusal of what the driver reported, a position "not
    // known"); neither for any other message.
    struct Axes
    {
        bool azimuth = false;
        bool elevation = false;
    };
    static Axes axesMadeUnknown(const QString &text);
    // A message that stays on the state line until the client's next command: the
    // control point's word that the antenna may not be doing what it was told (a stop not
    // confirmed, or confirmed late; motion without a command; a tracking error).
    static bool isAlarm(const QString &text);

protected:
    void handleMessage(const QString &text) override;
    void handleTelescopeName(const QString &name) override;

private:
    void runningTasks(int v);
    void currentTaskNum(qint16 n);
    void reportedPosition(const QString &value, bool pair, bool elevation);
    // "TAZ:" or "TEL:": the position the control point was told to point at.
    void requestedPositionReport(const QString &value, bool elevation);
    // A message that is no panel colour into the state line (LBLRotStat); false when the
    // line keeps what it shows (an alarm, a reason behind its stop report).
    bool showMessage(const QString &text);
    void notify()
    {
        if (changed)
            changed();
    }

    TelescopePanelState &m_panel;
    RunItems &m_items;
};

// The transfers to the control point. Installs its parser and itself on the client.
class TaskLink : public TaskTransfer
{
public:
    // The strip-chart defaults an immediate task takes (the settings "TrendmillDefault...").
    struct StripChartDefaults
    {
        QString profile;
        QString ip;
        QString pw;
        qint32 port = 0;
        bool isServer = false;
        bool publish = false;
    };

    static constexpr int kStopSecs = 20;
    static constexpr int kCountSecs = 28;
    static constexpr int kListSecs = 14;
    static constexpr int kRunSecs = 8;

    TaskLink(ClientHost &host, ControlPointClient &client, TelescopePanelState &panel);
    ~TaskLink() override;

    RunItems &runItems() { return m_items; }
    const RunItems &runItems() const { return m_items; }
    TaskReportParser &parser() { return *m_parser; }
    // True while Rot_StopTasks waits.
    bool StoppingTasks() const { return m_stopping; }
    // Told when StoppingTasks changes (the window's unload waits for the stop).
    std::function<void(bool stopping)> stoppingChanged;

    // Writes the record of `slot`; nothing for a slot beyond the list, an empty slot, a
    // closed socket, or a task whose texts hold a TAB or a line end (status line then).
    void ROT_SendTask(int slot);
    // Stops the control point's tasks; true when it confirmed that none runs.
    bool Rot_StopTasks() override;
    // The control point's task count; -1 no answer, -2 not connected.
    int Rot_GetNumTasksLoaded();
    // Asks whether the control point's list runs ("RUNNINGTASKS?"); true when the answer
    // came within the run wait (TaskRunState holds it), false on a closed link or none.
    bool askRunningTasks();
    // Fetches the control point's list into the window's; the last slot after the wait.
    int ROT_GetTaskList() override;
    // Stops, clears and sends the whole list to the control point.
    void ROT_UpdateTasksOnDriver() override;
    // Makes the control point load the window's telescope.
    void ROT_UpdateTelescope();
    // "The control point does not have a telescope loaded": Yes loads the window's.
    void loadQuestion();

    // Composes the immediate task in slot 0 (a manual move or tracking), lets the user
    // confirm it in the task editor and sends it. Without a name the task is named by its
    // position; AZ and EL not given keep what slot 0 held.
    void ROT_RunImmediateTask(const QString &type, double ra, double dec,
                              const std::optional<QString> &name = std::nullopt,
                              std::optional<double> az = std::nullopt,
                              std::optional<double> el = std::nullopt);
    // The window's parts the immediate task needs: whether the view follows the clock
    // (unset: it does), the strip-chart defaults, and the task editor shown modally on
    // the task (false: the user cancelled; unset: nothing can be confirmed).
    std::function<bool()> realTimeMode;
    std::function<StripChartDefaults()> stripChartDefaults;
    std::function<bool(TaskList::Task &task)> editImmediateTask;

    // "&Run Task List" (Telescope menu and the list's pop-up): starts the list at the
    // control point, or stops what runs while a stop caption shows.
    void mnuRunAutomation_Click();
    void mnuRunTaskList_Click() { mnuRunAutomation_Click(); }
    // "Run This Task Only" on the list view's row `selectedRow` (1-based; 0 none).
    void mnuRunThisTask_Click(int selectedRow);
    // True while the run command works (a second one returns at once).
    bool RunBusy() const { return m_runBusy; }
    // The list view should take the focus (the run started or was given up).
    std::function<void()> focusList;

private:
    bool wait(int seconds, const std::function<bool()> &done);
    // Waits for the answer to a command written once the link had received `sentAt`
    // (ControlPointClient::receivedSoFar, taken before the write). Only a line stamped into
    // `answerReadAt` at or after it answers: one already received, the rest of a status
    // burst still waiting to be read say, was told before the control point read the
    // command. `settled` is what the answer must leave; true when it came in time.
    bool waitForAnswer(int seconds, const qint64 &answerReadAt, qint64 sentAt,
                       const std::function<bool()> &settled);
    void runListFrom(bool &gaveUp);
    void changed();

    ClientHost &m_host;
    ControlPointClient &m_client;
    RunItems m_items;
    TaskReportParser *m_parser = nullptr;
    TelescopePanelState &m_panel;
    bool m_stopping = false;
    bool m_runBusy = false;
};

} // namespace Horizel
