#include "telescope/TaskLink.h"

#include "telescope/TaskFile.h"
#include "telescope/TaskRecord.h"

#include "astro/Astronomy_Funcs.h"
#include "astro/DateTimeValue.h"
#include "astrotext/NumberPicture.h"
#include "numbers/NumberScan.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/Wait.h"
#include "text/NumberText.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Horizel {

namespace {

void letEventsRun()
{
    QCoreApplication::processEvents();
}

// What the control point reports when it has stopped the tasks it ran.
const QString kTasksStopped = QStringLiteral("Tasks Stopped at Control Point.");

// The control point's messages that say why it refused or gave up a move or a task: its
// move errors and limit refusals, skipped and unsupported tasks, refused records, a
// missing or silent driver, a move that timed out.
bool tellsWhyRefused(const QString &text)
{
    static const char *const kWords[] = {
        "error",   "err:",           "out of range", "refused",     "could not",     "cannot",
        "no move", "not responding", "no driver",    "unsupported", "skipping task", "timed out"};
    for (const char *word : kWords) {
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

void RunItems::reset()
{
    runTaskListCaption = kRunTaskList;
    runAutomationCaption = kRunTaskList;
    runTaskListEnabled = true;
    runAutomationEnabled = true;
    runThisTaskEnabled = true;
}

void RunItems::showState(const QString &text)
{
    LBLRotStat = text;
    LBLRotStatReasonAt = -1;
    LBLRotStatHeldAt = -1;
}

TaskReportParser::TaskReportParser(ClientHost &host, ClientState &state, TelescopePanelState &panel,
                                   RunItems &items)
    : ReportParser(host, state), m_panel(panel), m_items(items)
{
}

void TaskReportParser::ClipParam(QString &line, QString &field)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        field = line;
        line.clear();
        return;
    }
    field = line.left(tab);
    line = line.mid(tab + 1);
}

std::optional<double> TaskReportParser::timeValue(const QString &value)
{
    const QString text = value.trimmed();
    bool ok = false;
    const double serial = text.toDouble(&ok);
    if (ok && DateTimeValue::inHandledRange(serial))
        return serial;
    QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return DateTimeValue::fromQDateTime(QDateTime(at.date(), at.time(), Qt::UTC));
}

void TaskReportParser::ROT_ParseLine(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QString key = line.left(colon);
    const QString value = line.mid(colon + 1);
    TelescopeSettings &t = m_host.telescope();
    TaskList &tasks = m_host.tasks();

    if (key == QLatin1String("RA")) {
        if (const auto ra = checkedValue(value, kRA))
            m_state.TelescopeRA = *ra;
    } else if (key == QLatin1String("DEC")) {
        if (const auto dec = checkedValue(value, kDEC))
            m_state.TelescopeDec = *dec;
    } else if (key == QLatin1String("EWBW")) {
        if (const auto width = checkedValue(value, kEWBW)) {
            t.TelescopeEWBW = *width;
            if (t.TelescopeEWBW > 0 && beamWidth)
                beamWidth(true, t.TelescopeEWBW);
        }
    } else if (key == QLatin1String("NSBW")) {
        if (const auto width = checkedValue(value, kNSBW)) {
            t.TelescopeNSBW = *width;
            if (t.TelescopeNSBW > 0 && beamWidth)
                beamWidth(false, t.TelescopeNSBW);
        }
    } else if (key == QLatin1String("TEL") || key == QLatin1String("TAZ")) {
        requestedPositionReport(value, key == QLatin1String("TEL"));
    } else if (key == QLatin1String("TELESCOPENAME")) {
        handleTelescopeName(value.trimmed());
    } else if (key == QLatin1String("DRIVERID")) {
        t.TelescopeDriverID = value.trimmed();
        m_host.ROT_Stat_Add(t.TelescopeDriverID.isEmpty()
                                ? QStringLiteral("Telescope reports no driver loaded!")
                                : QStringLiteral("Telescope driver version: ") +
                                      t.TelescopeDriverID);
        // Without a driver nobody knows where the antenna stands, and another driver is
        // another telescope's: what was reported and asked for before no longer stands.
        const QString before = m_state.ReportedDriverID;
        m_state.ReportedDriverID = t.TelescopeDriverID;
        if (t.TelescopeDriverID.isEmpty() || (!before.isEmpty() && before != t.TelescopeDriverID))
            telescopeChanged();
    } else if (key == QLatin1String("AZEL")) {
        if (value.contains(QLatin1Char('|')))
            reportedPosition(value, true, false);
    } else if (key == QLatin1String("ELEVATION")) {
        reportedPosition(value, false, true);
    } else if (key == QLatin1String("AZIMUTH")) {
        reportedPosition(value, false, false);
    } else if (key == QLatin1String("LATITUDE")) {
        // The site goes into every view: a value no view can hold is never taken.
        if (t.TelescopeIsRemote) {
            if (const auto latitude = checkedValue(value, kLATITUDE))
                t.TelescopeLatitude = *latitude;
        }
    } else if (key == QLatin1String("LONGITUDE")) {
        if (t.TelescopeIsRemote) {
            if (const auto longitude = checkedValue(value, kLONGITUDE))
                t.TelescopeLongitude = *longitude;
        }
    } else if (key == QLatin1String("TIME")) {
        // The view time is set from the control point's clock, not shifted again by every
        // burst; an unreadable value changes nothing.
        if (t.TelescopeIsRemote) {
            if (const auto at = timeValue(value)) {
                m_state.TelescopeTime = *at;
                // A site not known yet (both 0, or the latitude still -999) moves no view.
                const bool site = (t.TelescopeLatitude != 0.0 || t.TelescopeLongitude != 0.0) &&
                                  std::fabs(t.TelescopeLatitude) <= 90.0;
                if (site && remoteClock)
                    remoteClock(*at);
            }
        }
    } else if (key == QLatin1String("CURRENTTASKNUM")) {
        if (const auto n = checkedShort(value, kCURRENTTASKNUM))
            currentTaskNum(*n);
    } else if (key == QLatin1String("CURRENTTASKSTOP") ||
               key == QLatin1String("CURRENTTASKSTART")) {
        if (m_state.TaskRunState > 0) {
            if (auto *task = tasks.task(m_state.CurrentTaskNum)) {
                if (const auto at = timeValue(value)) {
                    if (key == QLatin1String("CURRENTTASKSTOP"))
                        task->StopTime = *at;
                    else
                        task->StartTime = *at;
                }
            }
        }
    } else if (key == QLatin1String("NEWTASKSLOADED")) {
        m_host.ROT_Stat_Add(QStringLiteral("Driver Loaded New Task File: ") + value);
        tasks.Tasks = {TaskList::TaskPtr()};
        tasks.clearRows();
        m_host.UpdateTaskMenus();
        notify();
    } else if (key == QLatin1String("NUMTASKS")) {
        numTasks(value);
    } else if (key == QLatin1String("RUNNINGTASKS")) {
        // A value beyond an int is no state the control point sends: it changes nothing,
        // as any other unknown state does (one beyond every double too, which reads as 0).
        bool tooLarge = false;
        const double r = std::nearbyint(LeadingNumber(value, &tooLarge));
        runningTasks(tooLarge || r > std::numeric_limits<int>::max() ||
                             r < std::numeric_limits<int>::min()
                         ? 2
                         : ToInteger<int>(r));
    } else if (key == QLatin1String("TASK")) {
        ROT_ReceiveTask(value);
    } else if (key == QLatin1String("MSG")) {
        handleMessage(value);
    }
    // Everything else ("tRA", "tDEC", "AZERR", "ELERR", "MOVING", "tAZ" ...) changes nothing.
}

void TaskReportParser::reportedPosition(const QString &value, bool pair, bool elevation)
{
    std::optional<double> az;
    std::optional<double> alt;
    if (pair) {
        const qsizetype bar = value.indexOf(QLatin1Char('|'));
        az = checkedValue(value.left(bar), kAZIMUTH);
        alt = az ? checkedValue(value.mid(bar + 1), kELEVATION) : std::nullopt;
        if (!az || !alt)
            return;
        m_state.ReportedAZ = *az;
        m_state.ReportedEL = *alt;
    } else if (elevation) {
        alt = checkedValue(value, kELEVATION);
        if (!alt)
            return;
        m_state.ReportedEL = *alt;
    } else {
        az = checkedValue(value, kAZIMUTH);
        if (!az)
            return;
        m_state.ReportedAZ = *az;
    }
    if (antennaReadout) {
        const QString picture = QStringLiteral("##0.00");
        if (alt)
            antennaReadout(true, NumberPicture::format(*alt, picture));
        if (az)
            antennaReadout(false, NumberPicture::format(*az, picture));
    }
    if (beamReported)
        beamReported(az, alt);
    notify();
}

void TaskReportParser::requestedPositionReport(const QString &value, bool elevation)
{
    TaskList &tasks = m_host.tasks();
    (elevation ? m_items.txtMoveToALT : m_items.txtMoveToAZ) = value;
    // No text: the control point names no position for the axis (none was asked for and
    // none read yet).
    std::optional<double> degrees;
    if (!value.trimmed().isEmpty())
        degrees = checkedValue(value, elevation ? kELEVATION : kAZIMUTH);
    (elevation ? m_state.RequestedEL : m_state.RequestedAZ) =
        degrees.value_or(ClientState::kNotReported);
    const int row = m_state.CurrentTaskNum;
    if (degrees && row >= 1 && row <= tasks.rows().size()) {
        // The running row shows the position the control point names, written as the
        // list writes its rows (the control point's text has its own form, and a stop
        // lists the rows again): the cell reads alike running and stopped.
        const qsizetype column = TaskList::columnCaptions().indexOf(
            elevation ? QStringLiteral("EL") : QStringLiteral("AZ"));
        tasks.setCell(row - 1, static_cast<int>(column), TaskList::positionCell(*degrees));
    }
    if (requestedPosition)
        requestedPosition(elevation, value);
    notify();
}

void TaskReportParser::positionNotKnown(bool azimuth, bool elevation)
{
    if (azimuth)
        m_state.ReportedAZ = ClientState::kNotReported;
    if (elevation)
        m_state.ReportedEL = ClientState::kNotReported;
    if (antennaReadout) {
        if (elevation)
            antennaReadout(true, QString());
        if (azimuth)
            antennaReadout(false, QString());
    }
    notify();
}

void TaskReportParser::telescopeChanged()
{
    positionNotKnown();
    // The control point forgets where the antenna was asked to point, and so do the move
    // boxes: an empty box must not move another telescope to this one's position.
    m_state.RequestedAZ = ClientState::kNotReported;
    m_state.RequestedEL = ClientState::kNotReported;
    m_items.txtMoveToAZ.clear();
    m_items.txtMoveToALT.clear();
    if (requestedPosition) {
        requestedPosition(true, QString());
        requestedPosition(false, QString());
    }
    notify();
}

TaskReportParser::Axes TaskReportParser::axesMadeUnknown(const QString &text)
{
    static const QRegularExpression notKnown(QStringLiteral("\\b(unknown|not known)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression azimuth(QStringLiteral("\\bAZ\\b|\\b[Aa]zimuth\\b"));
    static const QRegularExpression elevation(QStringLiteral("\\bEL\\b|\\b[Ee]levation\\b"));
    static const QRegularExpression reportRefused(
        QStringLiteral("^(AZ|EL) reported by the driver "));
    Axes axes;
    const QString t = text.trimmed();
    if (t == QLatin1String("Telescope Driver is not responding to read request.")) {
        axes.azimuth = axes.elevation = true;
        return axes;
    }
    // What the driver reported was refused: the axis it names has no position now.
    const QRegularExpressionMatch refused = reportRefused.match(t);
    if (refused.hasMatch()) {
        (refused.captured(1) == QLatin1String("AZ") ? axes.azimuth : axes.elevation) = true;
        return axes;
    }
    if (!t.contains(notKnown))
        return axes;
    axes.azimuth = t.contains(azimuth);
    axes.elevation = t.contains(elevation);
    // A position not known without an axis named is the antenna's, both axes.
    if (!axes.azimuth && !axes.elevation &&
        t.contains(QLatin1String("position"), Qt::CaseInsensitive))
        axes.azimuth = axes.elevation = true;
    return axes;
}

void TaskReportParser::currentTaskNum(qint16 n)
{
    m_state.CurrentTaskNum = n;
    const int rows = static_cast<int>(m_host.tasks().rows().size());
    m_items.selectedRow = (n >= 1 && n <= rows) ? n : 0;
    const QString caption = n == 0
                                ? QStringLiteral("i")
                                : (n >= 0 ? QStringLiteral(" ") : QString()) + QString::number(n);
    m_panel.setTaskNumber(caption, n < 0 ? TelescopePanelState::TaskColour::Black
                                         : TelescopePanelState::TaskColour::Green);
    notify();
}

void TaskReportParser::runningTasks(int v)
{
    m_state.RunStateReadAt = m_state.LineReadAt;
    const qint16 s = m_state.TaskRunState;
    TaskList &tasks = m_host.tasks();
    auto resetItems = [&] {
        m_items.reset();
        m_panel.LBLTasknumColour = TelescopePanelState::TaskColour::Black;
    };
    if (s == 0 && v == 1) {
        m_items.runTaskListEnabled = true;
        m_items.runTaskListCaption = RunItems::kStopTaskList;
        m_items.runAutomationCaption = RunItems::kStopTaskList;
        m_panel.LBLTasknumColour = TelescopePanelState::TaskColour::Green;
        m_state.TaskRunState = 1;
    } else if ((s == 1 || s == -1) && (v == 0 || v == -2)) {
        resetItems();
        if (s == -1 && v == 0)
            tasks.ReListTasksInPlace();
        m_state.TaskRunState = 0;
        if (tasksEnded)
            tasksEnded();
    } else if (v == 0 || v == -2) {
        resetItems();
        tasks.ReListTasks();
        m_state.TaskRunState = 0;
    } else if (v == -1) {
        m_items.runTaskListCaption = RunItems::kStopTask;
        m_items.runTaskListEnabled = true;
        m_items.runThisTaskEnabled = false;
        m_panel.setTaskNumber(QStringLiteral("m"), TelescopePanelState::TaskColour::Green);
        m_state.TaskRunState = -1;
    } else {
        m_state.TaskRunState = static_cast<qint16>(std::clamp(v, -32768, 32767));
    }
    notify();
}

void TaskReportParser::ROT_ReceiveTask(const QString &record)
{
    if (!record.contains(QLatin1Char('\t')))
        return;
    QString rest = record;
    QString first;
    ClipParam(rest, first);
    const std::optional<qint64> index = WholeNumberValue(first.trimmed(), 0, 32767);
    const Telescope::TaskRecord::Parsed parsed = Telescope::TaskRecord::parse(record);
    // A position the control point itself would refuse is no task of its list.
    const QString outside =
        parsed.ok ? Telescope::TaskFile::positionOutOfRange(parsed.task) : QString();
    if (!index || !parsed.ok || !outside.isEmpty()) {
        m_host.ROT_Stat_Add(QStringLiteral("Error in Task") +
                            (index ? QStringLiteral(" ") + QString::number(*index)
                                   : QStringLiteral(" ") + first.trimmed()) +
                            QStringLiteral(" received from Control Point: ") +
                            (!parsed.ok ? parsed.error
                             : !index   ? QStringLiteral("The task index is out of range.")
                                        : outside));
        return;
    }
    TaskList &tasks = m_host.tasks();
    const int slot = static_cast<int>(*index);
    // A record may fill a slot the control point announced (its task count) or append
    // to the list (a task file it loaded itself is sent record by record); an index
    // beyond both would leave a hole of empty slots, as many as a peer cares to name.
    const int allowed = std::max<int>(tasks.last() + 1, m_state.ControlPointNumTasks);
    if (slot > allowed) {
        m_host.ROT_Stat_Add(QStringLiteral("Error in Task ") + QString::number(slot) +
                            QStringLiteral(" received from Control Point: The task index is "
                                           "beyond the ") +
                            QString::number(std::max<int>(m_state.ControlPointNumTasks, 0)) +
                            QStringLiteral(" tasks it announced."));
        return;
    }
    while (tasks.last() < slot)
        tasks.Tasks.append(TaskList::TaskPtr());
    if (!tasks.Tasks[slot])
        tasks.Tasks[slot] = std::make_shared<TaskList::Task>();
    Telescope::TaskRecord::applyCarried(parsed, *tasks.Tasks[slot]);
    m_host.UpdateTaskMenus();
    if (slot != 0)
        tasks.AddTaskItemToListView(slot, true);
    notify();
}

void TaskReportParser::handleMessage(const QString &text)
{
    if (text == QLatin1String("Log On Accepted."))
        m_state.TelescopeLoggedOn = true;
    // The control point's answer to a load that failed.
    if (text.startsWith(QLatin1String("Could not load ")) ||
        text.startsWith(QLatin1String("Could not find ")))
        m_state.LoadAnswerAwaited = false;
    // The driver no longer answers reads, or what it reads is no position: the position
    // reported last is no longer known to be the antenna's (the control point sends it
    // again once the driver reports one).
    if (const Axes unknown = axesMadeUnknown(text); unknown.azimuth || unknown.elevation)
        positionNotKnown(unknown.azimuth, unknown.elevation);
    auto has = [&](const char *part) { return text.contains(QLatin1String(part)); };
    const QColor yellow(255, 255, 192);
    bool keptReason = false;
    if (has("EL Motor On")) {
        m_panel.LBLAntALTBack = Qt::green;
        m_panel.LBLAntALTFore = Qt::black;
    } else if (has("EL Motor Off")) {
        m_panel.LBLAntALTBack = Qt::black;
        m_panel.LBLAntALTFore = yellow;
    } else if (has("AZ Motor On")) {
        m_panel.LBLAntAzBack = Qt::green;
        m_panel.LBLAntAzFore = Qt::black;
    } else if (has("AZ Motor Off")) {
        m_panel.LBLAntAzBack = Qt::black;
        m_panel.LBLAntAzFore = yellow;
    } else if (has("AZ Lower Limit Reached") || has("AZ Upper Limit Reached")) {
        m_panel.LBLAntAzBack = Qt::red;
        m_panel.LBLAntAzFore = Qt::black;
    } else if (has("EL Lower Limit Reached") || has("EL Upper Limit Reached")) {
        m_panel.LBLAntALTBack = Qt::red;
        m_panel.LBLAntALTFore = Qt::black;
    } else if (has("AZ Lower Limit Cleared") || has("AZ Upper Limit Cleared")) {
        m_panel.LBLAntAzBack = Qt::black;
        m_panel.LBLAntAzFore = yellow;
    } else if (has("EL Lower Limit Cleared") || has("EL Upper Limit Cleared")) {
        m_panel.LBLAntALTBack = Qt::black;
        m_panel.LBLAntALTFore = yellow;
    } else if (has("No Tasks Running")) {
        m_state.TaskRunState = 0;
        m_state.RunStateReadAt = m_state.LineReadAt;
    } else {
        keptReason = !showMessage(text);
        m_host.ROT_Stat_Add(text);
        explainLogOnTimeout(text);
    }
    // The tip reads in full what the line shows.
    m_items.LBLRotStatTip = keptReason || m_items.LBLRotStatHeldAt >= 0 ? m_items.LBLRotStat : text;
    notify();
}

bool TaskReportParser::showMessage(const QString &text)
{
    const QString t = text.trimmed();
    const qint64 sent = m_state.LinesSent;
    // What the control point says when the antenna and its word part (a stop not
    // confirmed, motion nobody commanded, a track lost) stays in sight until the operator's
    // next command, whatever it reports behind it (its stop report, a driver that does not
    // answer). A newer one of these replaces it.
    if (m_items.LBLRotStatHeldAt >= 0 && m_items.LBLRotStatHeldAt != sent)
        m_items.LBLRotStatHeldAt = -1;
    if (isAlarm(t)) {
        m_items.LBLRotStat = text;
        m_items.LBLRotStatReasonAt = -1;
        m_items.LBLRotStatHeldAt = sent;
        return true;
    }
    if (m_items.LBLRotStatHeldAt >= 0)
        return false;
    // A refused move or task ends with the control point's stop report, the same moment:
    // the reason stays in sight until something new replaces it, the report goes into the
    // status list.
    const bool behindReason =
        t == kTasksStopped && m_items.LBLRotStatReasonAt >= 0 && m_items.LBLRotStatReasonAt == sent;
    if (behindReason) {
        m_items.LBLRotStatReasonAt = -1;
        return false;
    }
    m_items.LBLRotStat = text;
    m_items.LBLRotStatReasonAt = tellsWhyRefused(text) ? sent : -1;
    return true;
}

bool TaskReportParser::isAlarm(const QString &text)
{
    // A move error is a reason, kept behind its stop report only: a limit refusal says it
    // too, and what the control point does next (a park, the next task) replaces it.
    static const char *const kAlarms[] = {"Stop Error", "Stop confirmed",
                                          "Motion without a command", "Tracking Error"};
    const QString t = text.trimmed();
    for (const char *alarm : kAlarms) {
        if (t.startsWith(QLatin1String(alarm)))
            return true;
    }
    // A stop report that carries the warning ("Tasks Stopped ... Stop Error: the antenna may
    // still be moving.") is one too.
    return t.contains(QLatin1String("Stop Error:"));
}

void TaskReportParser::logOnRefused()
{
    ReportParser::logOnRefused();
    m_items.showState(passwordRefused());
    notify();
}

void TaskReportParser::handleTelescopeName(const QString &reported)
{
    TelescopeSettings &t = m_host.telescope();
    m_host.ROT_Stat_Add(reported.isEmpty()
                            ? QStringLiteral("Telescope reports no telescope loaded.")
                            : QStringLiteral("Telescope at Control Point: ") + reported);
    // Another telescope at the control point: the positions shown were the one before's.
    const QString before = m_state.ReportedTelescopeName;
    m_state.ReportedTelescopeName = reported;
    if (!before.isEmpty() && before.compare(reported, Qt::CaseInsensitive) != 0)
        telescopeChanged();
    if (reported != QLatin1String("NONE"))
        m_state.LoadAnswerAwaited = false;
    if (t.TelescopeName.isEmpty()) {
        t.TelescopeName = reported;
    } else if (reported != QLatin1String("NONE") &&
               reported.trimmed().toUpper() != t.TelescopeName.trimmed().toUpper()) {
        const auto answer = Platform::prompter().message(
            QStringLiteral("The Control Point is connected to ") + reported +
                QStringLiteral("\r\n\r\nYour requested telescope is ") + t.TelescopeName +
                QStringLiteral("\r\n\r\nDo you want to force the Control Point to load ") +
                t.TelescopeName + QStringLiteral("?\r\n"),
            Platform::MsgButtons::YesNo);
        if (answer == Platform::MsgResult::Yes) {
            if (updateTelescope)
                updateTelescope();
        } else {
            t.TelescopeName = reported;
        }
    } else if (reported == QLatin1String("NONE") && !m_state.LoadAnswerAwaited) {
        // While the load asked for is unanswered, "NONE" was told before it ended (by a
        // control point that answers during a load, or sent before it read the request):
        // asking again would start a second load over the first.
        if (updateTelescope)
            updateTelescope();
    }
    m_host.showLinkState(true,
                         QStringLiteral("Press to disconnect from telescope ") + t.TelescopeName);
}

// ---------------------------------------------------------------------------------------

TaskLink::TaskLink(ClientHost &host, ControlPointClient &client, TelescopePanelState &panel)
    : m_host(host), m_client(client), m_panel(panel)
{
    auto parser = std::make_unique<TaskReportParser>(host, client.state(), panel, m_items);
    m_parser = parser.get();
    m_parser->updateTelescope = [this] { ROT_UpdateTelescope(); };
    client.setParser(std::move(parser));
    client.setTransfer(this);
}

TaskLink::~TaskLink()
{
    m_client.setTransfer(nullptr);
    m_parser->updateTelescope = nullptr;
}

bool TaskLink::wait(int seconds, const std::function<bool()> &done)
{
    // The deadline is the clock's; the wait also ends once as much time has really passed.
    const QDateTime deadline = Platform::clock().nowUtc().addSecs(seconds);
    Platform::waitUntil(
        [&] {
            m_client.readWaiting();
            return done() || Platform::clock().nowUtc() > deadline;
        },
        seconds * 1000 + 250, nullptr, &m_client, 20);
    return done();
}

bool TaskLink::waitForAnswer(int seconds, const qint64 &answerReadAt, qint64 sentAt,
                             const std::function<bool()> &settled)
{
    const auto answered = [&] { return answerReadAt >= sentAt && settled(); };
    wait(seconds, answered);
    return answered();
}

void TaskLink::ROT_SendTask(int slot)
{
    TaskList &tasks = m_host.tasks();
    if (slot < 0 || slot > tasks.last() || !m_client.socketConnected())
        return;
    const TaskList::Task *task = tasks.task(slot);
    if (!task)
        return;
    QString why;
    if (!Telescope::TaskRecord::canEncode(*task, &why)) {
        m_host.ROT_Stat_Add(QStringLiteral("Task ") + QString::number(slot) +
                            QStringLiteral(" not sent: ") + why);
        return;
    }
    m_client.sendLine(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), slot, *task));
}

bool TaskLink::Rot_StopTasks()
{
    m_stopping = true;
    if (stoppingChanged)
        stoppingChanged(true);
    m_host.setBusyCursor(true);
    bool stopped = false;
    ClientState &s = m_client.state();
    const qint64 sentAt = m_client.receivedSoFar();
    // The run state waits for the answer only once the stop line is out: a closed link
    // leaves no stuck "stopping" state behind.
    if (m_client.sendLine(QStringLiteral("STOPTASKS:"))) {
        s.TaskRunState = -2;
        stopped = waitForAnswer(kStopSecs, s.RunStateReadAt, sentAt,
                                [&] { return s.TaskRunState != -2; }) &&
                  s.TaskRunState == 0;
    }
    m_host.setBusyCursor(false);
    m_stopping = false;
    if (stoppingChanged)
        stoppingChanged(false);
    return stopped;
}

int TaskLink::Rot_GetNumTasksLoaded()
{
    ClientState &s = m_client.state();
    s.ControlPointNumTasks = -1;
    const qint64 sentAt = m_client.receivedSoFar();
    if (!m_client.sendLine(QStringLiteral("NUMTASKS?")))
        return -2;
    // A count told before (the rest of a status burst, the answer to an earlier question)
    // is not how many the control point holds now.
    if (!waitForAnswer(kCountSecs, s.NumTasksReadAt, sentAt,
                       [&] { return s.ControlPointNumTasks != -1; }))
        return -1;
    return s.ControlPointNumTasks;
}

bool TaskLink::askRunningTasks()
{
    ClientState &s = m_client.state();
    const qint64 sentAt = m_client.receivedSoFar();
    if (!m_client.sendLine(QStringLiteral("RUNNINGTASKS?")))
        return false;
    s.TaskRunState = -2;
    // A run state told before the question (the rest of a status burst still waiting to be
    // read) would have the list taken as running when it never started.
    return waitForAnswer(kRunSecs, s.RunStateReadAt, sentAt, [&] { return s.TaskRunState != -2; });
}

int TaskLink::ROT_GetTaskList()
{
    const int n = Rot_GetNumTasksLoaded();
    if (n <= 0)
        return 0;
    if (!m_client.sendLine(QStringLiteral("TASKLIST?")))
        return -2;
    TaskList &tasks = m_host.tasks();
    wait(kListSecs, [&] { return tasks.last() >= n; });
    return tasks.last();
}

void TaskLink::ROT_UpdateTasksOnDriver()
{
    if (!m_client.socketConnected())
        return;
    Rot_StopTasks();
    m_client.sendLine(QStringLiteral("CLEARTASKS:"));
    letEventsRun();
    TaskList &tasks = m_host.tasks();
    const int last = tasks.last();
    int sendable = 0;
    for (int slot = 1; slot <= last; ++slot) {
        if (tasks.task(slot) && Telescope::TaskRecord::canEncode(*tasks.task(slot)))
            ++sendable;
        ROT_SendTask(slot);
    }
    if (last <= 0)
        return;
    // Reported only once the control point confirms it holds what was sent.
    if (Rot_GetNumTasksLoaded() == sendable)
        m_host.ROT_Stat_Add(QStringLiteral("Updated tasks at contol point with those in HL."));
}

void TaskLink::ROT_UpdateTelescope()
{
    if (!m_client.socketConnected())
        return;
    Rot_StopTasks();
    // Whatever the control point loads, the positions shown so far are not its antenna's
    // until it reports them (it reports none before the new driver has read it).
    m_client.readWaiting();
    m_parser->telescopeChanged();
    // Sent before the log-on was accepted, the request is dropped unanswered by the
    // control point; only one it acts on is waited for.
    if (m_client.sendLine(QStringLiteral("TELESCOPENAME:") + m_host.telescope().TelescopeName) &&
        m_client.state().TelescopeLoggedOn)
        m_client.state().LoadAnswerAwaited = true;
    letEventsRun();
}

void TaskLink::changed()
{
    if (m_parser->changed)
        m_parser->changed();
}

void TaskLink::loadQuestion()
{
    const auto answer = Platform::prompter().message(
        QStringLiteral("The control point does not have a telescope loaded.\r\n"
                       "Do you want to try to force it to load:\r\n") +
            m_host.telescope().TelescopeName + QLatin1Char('?'),
        Platform::MsgButtons::YesNo, Platform::MsgIcon::None,
        QStringLiteral("Telescope Not Loaded at Control Point!"));
    if (answer == Platform::MsgResult::Yes)
        ROT_UpdateTelescope();
}

void TaskLink::ROT_RunImmediateTask(const QString &type, double ra, double dec,
                                    const std::optional<QString> &name, std::optional<double> az,
                                    std::optional<double> el)
{
    const TelescopeSettings &t = m_host.telescope();
    if (!m_host.TelescopeConnected() || (!m_client.socketConnected() && !t.TelescopeIsDDE))
        return;
    if (realTimeMode && !realTimeMode()) {
        const auto answer = Platform::prompter().message(
            QStringLiteral("You are currently in Fixed Time Mode.\r\n"
                           "Running telescope tasks in this mode can\r\n"
                           "result in pointing errors.\r\n"
                           "Press OK to continue anyway."),
            Platform::MsgButtons::OkCancel, Platform::MsgIcon::None,
            QStringLiteral("Horizel Important!"));
        if (answer != Platform::MsgResult::Ok)
            return;
    }
    if (t.TelescopeDriverID.isEmpty() && !t.TelescopeIsDDE) {
        loadQuestion();
        return;
    }
    TaskList &tasks = m_host.tasks();
    if (tasks.Tasks.isEmpty())
        tasks.Tasks.append(TaskList::TaskPtr());
    if (!tasks.Tasks[0])
        tasks.Tasks[0] = std::make_shared<TaskList::Task>();
    TaskList::Task &task = *tasks.Tasks[0];
    task.NoWait = true;
    task.ra = ra;
    task.dec = dec;
    if (name) {
        task.Pnum = Astronomy_Funcs::PlanetCodeFromName(*name);
        task.ObjectName = *name;
    } else {
        auto twoDigits = [](double v) {
            return (v < 0 ? QStringLiteral("-") : QString()) +
                   QString::asprintf("%04.1f", std::fabs(v));
        };
        task.Pnum = -1;
        task.ObjectName =
            QStringLiteral("RA") + twoDigits(ra) + QStringLiteral(" DEC") + twoDigits(dec);
    }
    if (az)
        task.AZ = *az;
    if (el)
        task.EL = *el;
    if (task.EL < 0) {
        const auto answer = Platform::prompter().message(
            QStringLiteral("Warning: Elevation below 0 degrees."), Platform::MsgButtons::OkCancel);
        if (answer != Platform::MsgResult::Ok)
            return;
    }
    task.TaskType = type;
    task.StartType = QStringLiteral("IMMEDIATE");
    task.StopVal = tasks.DurationVal;
    task.StopType = (type == QLatin1String("TRACK") || type == QLatin1String("DRIFT"))
                        ? QStringLiteral("DURATION")
                        : QStringLiteral("IMMEDIATE");
    const StripChartDefaults chart =
        stripChartDefaults ? stripChartDefaults() : StripChartDefaults();
    task.TrendmillPort = chart.port;
    task.TrendmillProfile = chart.profile;
    task.TrendmillIP = chart.ip;
    task.TrendmillIsServer = chart.isServer;
    task.TrendmillPublish = chart.publish;
    task.TrendmillPW = chart.pw;
    task.TrendmillStop = true;

    if (!editImmediateTask || !editImmediateTask(task)) {
        Platform::prompter().message(QStringLiteral("Task Canceled"));
        return;
    }
    tasks.clearRows();
    tasks.AddTaskItemToListView(0, m_host.TelescopeConnected());
    ROT_SendTask(0);
    m_items.runAutomationCaption = RunItems::kStopTask;
    m_items.runThisTaskEnabled = false;
    m_items.runTaskListCaption = RunItems::kStopTask;
    changed();
}

void TaskLink::mnuRunAutomation_Click()
{
    const TelescopeSettings &t = m_host.telescope();
    auto say = [](const QString &text) { Platform::prompter().message(text); };
    if (!m_host.TelescopeConnected()) {
        say(QStringLiteral("Not connected to telescope."));
        return;
    }
    if (t.TelescopeDriverID.isEmpty() && !t.TelescopeIsDDE) {
        loadQuestion();
        return;
    }
    // One run command at a time: the pop-up item stays enabled during the waits.
    if (m_runBusy)
        return;
    m_runBusy = true;
    m_host.setBusyCursor(true);
    m_items.runAutomationEnabled = false;
    m_items.runThisTaskEnabled = false;
    changed();

    if (m_items.runAutomationCaption == RunItems::kStopTask ||
        m_items.runAutomationCaption == RunItems::kStopTaskList) {
        m_host.setBusyCursor(false);
        if (!Rot_StopTasks())
            say(QStringLiteral("Could not confirm Tasks Stopped!"));
        m_items.runAutomationCaption = RunItems::kRunTaskList;
        m_items.runAutomationEnabled = true;
        m_items.runTaskListCaption = QStringLiteral("Run Task List");
        m_items.runThisTaskEnabled = true;
    } else {
        bool gaveUp = false;
        runListFrom(gaveUp);
        m_host.setBusyCursor(false);
        if (gaveUp) {
            m_items.runAutomationEnabled = true;
            m_items.runThisTaskEnabled = true;
        }
    }
    m_runBusy = false;
    changed();
}

void TaskLink::runListFrom(bool &gaveUp)
{
    auto say = [](const QString &text) { Platform::prompter().message(text); };
    auto giveUp = [&](const QString &text) {
        m_host.setBusyCursor(false);
        say(text);
        m_panel.LBLTasknumColour = TelescopePanelState::TaskColour::Black;
        gaveUp = true;
    };
    TaskList &tasks = m_host.tasks();
    m_panel.LBLTasknumColour = TelescopePanelState::TaskColour::Yellow;
    changed();
    if (!Rot_StopTasks()) {
        m_host.setBusyCursor(false);
        say(QStringLiteral("Could not confirm Tasks Stopped!"));
        m_items.runAutomationEnabled = true;
        m_items.runThisTaskEnabled = true;
        if (m_panel.LBLTasknum == QLatin1String("m")) {
            m_panel.setTaskNumber(QString(), TelescopePanelState::TaskColour::Black);
            tasks.ReListTasks();
            return;
        }
        m_host.setBusyCursor(true);
    }
    const int last = tasks.last();
    if (last <= 0)
        return giveUp(QStringLiteral("No Tasks to Run."));
    if (!m_client.socketConnected())
        return giveUp(QStringLiteral("Not connected to rotator driver."));
    m_client.sendLine(QStringLiteral("CLEARTASKS:"));
    letEventsRun();
    int n = Rot_GetNumTasksLoaded();
    if (n > 0)
        return giveUp(QStringLiteral("Driver would not clear tasks."));
    if (n < 0)
        return giveUp(QStringLiteral("Failed to retrieve number of tasks loaded in driver."));
    for (int slot = 1; slot <= last; ++slot) {
        ROT_SendTask(slot);
        letEventsRun();
    }
    n = Rot_GetNumTasksLoaded();
    if (n != last) {
        return giveUp(QStringLiteral("Driver does not report correct number of tasks (") +
                      QString::number(last) + QStringLiteral(").\r\nIt reports ") +
                      QString::number(n));
    }
    m_client.sendLine(QStringLiteral("RUNTASKS:"));
    letEventsRun();
    const bool answered = askRunningTasks();
    const ClientState &s = m_client.state();
    m_host.setBusyCursor(false);
    m_items.runAutomationEnabled = true;
    m_items.runAutomationCaption = RunItems::kStopTaskList;
    m_items.runTaskListCaption = QStringLiteral("Stop Task List");
    m_items.runThisTaskEnabled = false;
    if (focusList)
        focusList();
    if (!answered) {
        say(QStringLiteral("Timed Out getting running status."));
        gaveUp = true;
        m_panel.LBLTasknumColour = TelescopePanelState::TaskColour::Black;
    } else if (s.TaskRunState < 1) {
        say(QStringLiteral("Driver not reporting tasks running."));
        gaveUp = true;
        m_panel.LBLTasknumColour = TelescopePanelState::TaskColour::Black;
    }
}

void TaskLink::mnuRunThisTask_Click(int selectedRow)
{
    const TelescopeSettings &t = m_host.telescope();
    if (!m_host.TelescopeConnected()) {
        Platform::prompter().message(QStringLiteral("Connect to Telescope then run task."));
        return;
    }
    if (m_client.state().TaskRunState != 0) {
        Platform::prompter().message(
            QStringLiteral("Stop current telescope activity before running this task."));
        return;
    }
    if (t.TelescopeDriverID.isEmpty() && !t.TelescopeIsDDE) {
        loadQuestion();
        return;
    }
    TaskList &tasks = m_host.tasks();
    const auto &rows = tasks.rows();
    const int row = rows.size() == 1 ? 1 : selectedRow;
    if (row < 1 || row > rows.size() || rows[row - 1].isEmpty())
        return;
    const std::optional<qint64> slot =
        WholeNumberValue(rows[row - 1][0].trimmed(), 0, tasks.last());
    if (!slot || !tasks.task(static_cast<int>(*slot)))
        return;
    const TaskList::Task &task = *tasks.task(static_cast<int>(*slot));
    if (task.TaskType == QLatin1String("LOOP")) {
        Platform::prompter().message(QStringLiteral("The task type: ") + task.TaskType +
                                     QStringLiteral(" cannot be run as an immediate task."));
        return;
    }
    if (*slot > 0 && !tasks.CopyTask(static_cast<int>(*slot), 0))
        return;
    tasks.clearRows();
    tasks.AddTaskItemToListView(0);
    ROT_SendTask(0);
    m_items.runAutomationCaption = RunItems::kStopTask;
    m_items.runThisTaskEnabled = false;
    m_items.runTaskListCaption = RunItems::kStopTask;
    changed();
}

} // namespace Horizel
