// The control-point protocol: the senders of lines to the client, the cutting of the
// client's text into lines and the keyword table with the handler of every keyword.
#include "control_point/CommandTable.h"
#include "control_point/Core.h"
#include "control_point/CpText.h"
#include "control_point/NumberFields.h"

#include "astro/DateTimeValue.h"
#include "astrotext/NumberPicture.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "telescope/TaskRecord.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QDir>
#include <QFileInfo>

namespace ControlPoint {

namespace {

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

QString threeDecimals(double x)
{
    return NumberPicture::format(x, QStringLiteral("#0.000"));
}

// The numeric value of a command: its whole text, when that is one number its field holds.
// Text that is no number ("", "abc", "nan", "12abc") is refused as not a number, a number
// outside the field as out of range: answered with the reason, and nothing moves or changes.
std::optional<double> numberOf(Core &c, const QString &value, const NumberField &field)
{
    QString error;
    const std::optional<double> v = ReadExactNumberField(value, field, &error);
    if (!v)
        c.numberRefused(error, true);
    return v;
}

// A date-time value as the text the client reads back as a date: "yyyy-MM-dd HH:mm:ss",
// the same on every machine.
QString dateText(double utDate)
{
    return DateTimeValue::toQDateTime(utDate).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A name a client may give for a telescope definition: a bare file name, nothing that
// reaches outside the Telescopes folder.
bool isBareName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            return false;
    }
    return true;
}

} // namespace

// ----- Senders ---------------------------------------------------------------------

void Core::SendToHL(const QString &text)
{
    m_link->send(text);
}

void Core::SendAZtoHL()
{
    // A position the driver has not reported (or no longer can) is not sent at all.
    if (m_link->isConnected() && m_azKnown)
        SendToHL(QStringLiteral("AZIMUTH:") + PlainNumberText(ActualAZ));
}

void Core::SendELtoHL()
{
    if (m_link->isConnected() && m_elKnown)
        SendToHL(QStringLiteral("ELEVATION:") + PlainNumberText(ActualEL));
}

void Core::SendMovingToHL()
{
    const Platform::DriverResult az = rotGet(QStringLiteral("AZmotorOn"));
    const Platform::DriverResult el = rotGet(QStringLiteral("ELmotorOn"));
    if (az.ok && el.ok)
        AntennaMoving = Platform::isTrueValue(az.value) || Platform::isTrueValue(el.value);
    if (m_link->isConnected())
        SendToHL(QStringLiteral("MOVING:") + boolText(AntennaMoving));
}

void Core::SendAZELtoHL()
{
    if (!m_link->isConnected() || !m_azKnown || !m_elKnown)
        return;
    const QString line = QStringLiteral("AZEL:") + PlainNumberText(ActualAZ) + QLatin1Char('|') +
                         PlainNumberText(ActualEL);
    const double now = utNow();
    if (line != LastAZELLine || now - LastAZELTime > 1.0 / 14400.0) {
        SendToHL(line);
        LastAZELLine = line;
        LastAZELTime = now;
    }
}

void Core::SendStatusToHL()
{
    if (!m_link->isConnected())
        return;
    // Each line goes out whole; when the client goes away mid-way the rest is dropped.
    const auto send = [this](const QString &line, bool yield) {
        if (!m_link->isConnected())
            return false;
        SendToHL(line);
        if (yield)
            yieldOnce();
        return true;
    };
    SendMovingToHL();
    ReadEL();
    if (!m_link->isConnected())
        return;
    SendELtoHL();
    ReadAZ();
    if (!m_link->isConnected())
        return;
    SendAZtoHL();
    const bool ok =
        send(QStringLiteral("DRIVERID:") + m_panel.LBLDriverID, true) &&
        send(QStringLiteral("MOVE:") + boolText(AntennaMoving), true) &&
        // Until the antenna has told where it stands, no RA/Dec stands for its position: the
        // client keeps it unknown rather than take the helper's start-up value for it.
        (!m_azKnown || !m_elKnown ||
         (send(QStringLiteral("RA:") + PlainNumberText(helperGet(QStringLiteral("RA")).toDouble()),
               true) &&
          send(QStringLiteral("DEC:") +
                   PlainNumberText(helperGet(QStringLiteral("Dec")).toDouble()),
               true))) &&
        send(QStringLiteral("TAZ:") + m_panel.txtAZin, true) &&
        send(QStringLiteral("TEL:") + m_panel.txtELin, true) &&
        send(QStringLiteral("NUMTASKS:") + PlainNumberText(taskCount()), true) &&
        send(QStringLiteral("CURRENTTASKNUM: ") + PlainNumberText(CurrentTaskNum), true) &&
        send(QStringLiteral("RUNNINGTASKS:") +
                 (RunningTasks ? QStringLiteral("1") : QStringLiteral("0")),
             false) &&
        send(QStringLiteral("AZERR: ") + PlainNumberText(AZERR), true) &&
        send(QStringLiteral("ELERR: ") + PlainNumberText(ELERR), true) &&
        send(QStringLiteral("LATITUDE: ") +
                 PlainNumberText(helperGet(QStringLiteral("lat")).toDouble()),
             true) &&
        send(QStringLiteral("LONGITUDE: ") +
                 PlainNumberText(helperGet(QStringLiteral("LNG")).toDouble()),
             true) &&
        // The same date text as the answer to "TIME?": one form of the clock on the wire.
        send(QStringLiteral("TIME: ") + dateText(utNow()), true) &&
        send(QStringLiteral("EWBW: ") + PlainNumberText(EWBW), true) &&
        send(QStringLiteral("NSBW: ") + PlainNumberText(NSBW), false);
    if (!ok || !m_rot)
        return;
    // The driver answers through its limit boxes, whose handlers send the limit lines.
    rotCall(QStringLiteral("TestAZlimitHigh"));
    rotCall(QStringLiteral("TestAZlimitLow"));
    rotCall(QStringLiteral("TestELLimitHigh"));
    rotCall(QStringLiteral("TestELLimitLow"));
}

// ----- Lines from the client -------------------------------------------------------

namespace {

// An "ADDTASK:" line as it may be logged: the strip-chart password becomes as many "*"
// as it has characters.
QString maskedForLog(const QString &line)
{
    if (!line.startsWith(QLatin1String("ADDTASK:")))
        return line;
    return Telescope::TaskRecord::maskPassword(line);
}

} // namespace

void Core::onClientData(const QString &text)
{
    if (m_exiting)
        return;
    // What was still waiting from earlier readings shows in the link label.
    const QString waiting = m_receiveBuffer.text();
    if (!waiting.trimmed().isEmpty()) {
        QString shown = waiting;
        shown.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_panel.LBLLR = shown;
        changed();
    }
    m_receiveBuffer.append(text);
    processLines();
}

void Core::processLines()
{
    // Lines are taken off the buffer before they run, so a reading handled inside a
    // line's waits goes on with the lines behind it. Deep nesting is cut off: the outer
    // passes pick up whatever is left.
    if (m_lineDepth >= 8)
        return;
    ++m_lineDepth;
    QString line;
    while (!m_exiting && m_receiveBuffer.takeLine(&line)) {
        Add2Log(maskedForLog(line));
        executeLine(line);
        if (m_exiting)
            break;
        // The event loop has its turn between lines (the clock, reports, the window);
        // after the last one it has it anyway once this returns.
        if (m_receiveBuffer.hasLineEnd())
            yieldOnce();
    }
    --m_lineDepth;
}

void Core::executeLine(const QString &line)
{
    if (const Command *c = findCommand(commands(), line)) {
        if (c->kind == CommandKind::Command)
            operatorCommand();
        c->run(*this, commandValue(line));
    }
}

// ----- The keyword table -----------------------------------------------------------

struct CommandHandlers
{
    // Queries.
    static void azimuthQ(Core &c, const QString &)
    {
        c.ReadAZ();
        c.SendAZtoHL();
    }
    static void elevationQ(Core &c, const QString &)
    {
        c.ReadEL();
        c.SendELtoHL();
    }
    static void ewbwQ(Core &c, const QString &)
    {
        if (c.EWBW > 0)
            c.SendToHL(QStringLiteral("EWBW:") + PlainNumberText(c.EWBW));
    }
    static void nsbwQ(Core &c, const QString &)
    {
        if (c.NSBW > 0)
            c.SendToHL(QStringLiteral("NSBW:") + PlainNumberText(c.NSBW));
    }
    static void statusQ(Core &c, const QString &) { c.SendStatusToHL(); }
    static void moveQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("MOVE:") + boolText(c.AntennaMoving));
    }
    static void driverIdQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("DRIVERID:") + c.m_panel.LBLDriverID);
    }
    // The antenna's RA/Dec, as its position: none while that position is unknown.
    static void raQ(Core &c, const QString &)
    {
        if (c.m_azKnown && c.m_elKnown)
            c.SendToHL(QStringLiteral("RA:") + threeDecimals(c.ActualRA));
    }
    static void decQ(Core &c, const QString &)
    {
        if (c.m_azKnown && c.m_elKnown)
            c.SendToHL(QStringLiteral("DEC:") + threeDecimals(c.ActualDec));
    }
    static void tazQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("tAZ:") + threeDecimals(c.RequestedAZ));
    }
    static void telQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("tEL:") + threeDecimals(c.RequestedEL));
    }
    static void runningTasksQ(Core &c, const QString &)
    {
        c.SendToHL(c.RunningTasks || c.m_startingRun ? QStringLiteral("RUNNINGTASKS:1")
                                                     : QStringLiteral("RUNNINGTASKS:0"));
    }
    static void numTasksQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("NUMTASKS:") + PlainNumberText(c.taskCount()));
    }
    static void currentTaskQ(Core &c, const QString &)
    {
        const Core::TaskPtr t = c.currentTask();
        if (!t)
            return;
        c.SendToHL(QStringLiteral("TASK: #") + PlainNumberText(c.CurrentTaskNum) +
                   QStringLiteral("  TYPE=") + t->TaskType + QStringLiteral("  PNUM=") +
                   TrimmedNumberText(t->Pnum) + QStringLiteral("  STARTTYPE=") + t->StartType +
                   QStringLiteral("  STARTVAL=") + t->StartVal().toText() +
                   QStringLiteral("  STOPTYPE=") + t->StopType + QStringLiteral("  STOPVAL=") +
                   t->StopVal.toText());
    }
    static void currentTaskNumQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("CURRENTTASKNUM:") + PlainNumberText(c.CurrentTaskNum));
    }
    static void pnumQ(Core &c, const QString &)
    {
        if (const Core::TaskPtr t = c.currentTask())
            c.SendToHL(QStringLiteral("PNUM: ") + PlainNumberText(t->Pnum));
    }
    static void taskPointerQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("TASKPOINTER: ") + PlainNumberText(c.CurrentTaskNum));
    }
    static void taskListQ(Core &c, const QString &)
    {
        const int last = static_cast<int>(c.Tasks.size()) - 1;
        if (last < 1) {
            c.SendToHL(QStringLiteral("NUMTASKS:0"));
            return;
        }
        for (int i = 1; i <= last && i < static_cast<int>(c.Tasks.size()); ++i)
            c.SendTaskToHL(i);
    }
    static void telescopeNameQ(Core &c, const QString &)
    {
        // While a definition loads, the name is not known yet: the answer comes when the
        // load has ended, with the name it left (a client told "NONE" meanwhile would ask
        // for the load again).
        if (c.m_loading) {
            ++c.m_nameQuestionsWaiting;
            return;
        }
        c.SendToHL(QStringLiteral("TELESCOPENAME: ") + c.TelescopeName);
    }
    static void azErrQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("AZERR: ") + PlainNumberText(c.AZERR));
    }
    static void elErrQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("ELERR: ") + PlainNumberText(c.ELERR));
    }
    static void latitudeQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("LATITUDE: ") +
                   PlainNumberText(c.helperGet(QStringLiteral("lat")).toDouble()));
    }
    static void longitudeQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("LONGITUDE: ") +
                   PlainNumberText(c.helperGet(QStringLiteral("LNG")).toDouble()));
    }
    // The control point's clock. The helper's own clock runs only while a telescope is
    // loaded and from the first tick on; the answer is the time now in any case.
    static void timeQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("TIME: ") + dateText(c.utNow()));
    }
    static void timeZoneQ(Core &c, const QString &)
    {
        c.SendToHL(QStringLiteral("TIMEZONE: ") +
                   PlainNumberText(c.helperCall(QStringLiteral("GetTimeZone")).toDouble()));
    }

    // Shut-down.
    static void unloadCP(Core &c, const QString &)
    {
        if (!c.RemoteShutDownAllowed)
            return;
        // From here on nothing the client sent, or sends while the unload waits for the
        // driver, is obeyed.
        c.m_exiting = true;
        c.m_receiveBuffer.clear();
        // The unload stops the task list itself, once.
        c.UnloadTelescope();
        c.mnuExit_Click();
    }

    // Commands.
    //
    // A move word the control point refuses (no driver, a value that is no number or lies
    // outside the definition's limits) is answered with one message and changes nothing:
    // the requested position stays what it was.
    static bool outOfRange(Core &c, bool azimuth, double degrees)
    {
        const bool inRange = azimuth ? c.AzimuthInRange(degrees)
                                     : degrees >= c.ELMIN && degrees <= c.ELMIN + c.ELRANGE;
        if (inRange)
            return false;
        c.refuseAxisMove((azimuth ? QStringLiteral("Requested AZ out of range: ")
                                  : QStringLiteral("Requested EL out of range: ")) +
                         TrimmedNumberText(degrees));
        c.SendToHL(QStringLiteral("MSG: ") + c.m_panel.LBLS);
        return true;
    }
    static bool moveRefused(Core &c, bool azimuth, double degrees)
    {
        if (!driverLoaded(c) || outOfRange(c, azimuth, degrees))
            return true;
        if (!c.MOVEUSINGRADEC)
            return false;
        // Moved by RA/Dec, the whole position moves: the other axis must be known and
        // inside its limits too.
        if (!c.requestedPositionGiven(!azimuth, azimuth))
            return true;
        return outOfRange(c, !azimuth, azimuth ? c.RequestedEL.degrees() : c.RequestedAZ.degrees());
    }
    static void azimuth(Core &c, const QString &value)
    {
        const std::optional<double> az = numberOf(c, value, Fields::azimuth(u"AZIMUTH"));
        if (!az || moveRefused(c, true, *az))
            return;
        c.RequestedAZ = *az;
        c.m_panel.txtAZin = TrimmedNumberText(c.RequestedAZ);
        c.changed();
        c.MoveAZ();
    }
    static void telescopeName(Core &c, const QString &value);
    // One "TELESCOPENAME:" request: loads the definition it names and answers. A request
    // for the definition whose load ended last (`*lastPath`, with its outcome in
    // `*lastLoaded`) joins that load: the same answer, no second load.
    static void serveTelescopeName(Core &c, const QString &value, QString *lastPath,
                                   bool *lastLoaded);
    static void elevation(Core &c, const QString &value)
    {
        const std::optional<double> el = numberOf(c, value, Fields::elevation(u"ELEVATION"));
        if (!el || moveRefused(c, false, *el))
            return;
        c.RequestedEL = *el;
        c.m_panel.txtELin = TrimmedNumberText(c.RequestedEL);
        c.changed();
        c.MoveEL();
    }
    static void moveAZEL(Core &c, const QString &)
    {
        if (driverLoaded(c))
            c.MoveAZEL();
    }
    static void moveAZ(Core &c, const QString &)
    {
        if (driverLoaded(c))
            c.MoveAZ();
    }
    static void moveEL(Core &c, const QString &)
    {
        if (driverLoaded(c))
            c.MoveEL();
    }
    static void tra(Core &c, const QString &value)
    {
        if (const std::optional<double> ra = numberOf(c, value, RaHoursField(u"TRA")))
            c.TargetRA = *ra;
    }
    static void tdec(Core &c, const QString &value)
    {
        if (const std::optional<double> dec = numberOf(c, value, DecDegreesField(u"TDEC")))
            c.TargetDec = *dec;
    }
    static void ra(Core &c, const QString &value)
    {
        if (const std::optional<double> ra = numberOf(c, value, RaHoursField(u"RA")))
            c.helperLet(QStringLiteral("RA"), *ra);
    }
    static void dec(Core &c, const QString &value)
    {
        if (const std::optional<double> dec = numberOf(c, value, DecDegreesField(u"DEC")))
            c.helperLet(QStringLiteral("Dec"), *dec);
    }
    static void ignored(Core &, const QString &) {}
    static void longitude(Core &c, const QString &value)
    {
        const std::optional<double> lng = numberOf(c, value, Fields::longitude(u"LONGITUDE"));
        if (!lng)
            return;
        c.LONGITUDE = *lng;
        c.siteGivenByClient(false);
        c.helperLet(QStringLiteral("LNG"), c.LONGITUDE);
        c.m_panel.LBLLng = QStringLiteral("Lng:") + LatLng::FormatLongitude(c.LONGITUDE);
        c.changed();
    }
    static void latitude(Core &c, const QString &value)
    {
        const std::optional<double> lat = numberOf(c, value, LatitudeField(u"LATITUDE"));
        if (!lat)
            return;
        c.LATITUDE = *lat;
        c.siteGivenByClient(true);
        c.helperLet(QStringLiteral("lat"), c.LATITUDE);
        c.m_panel.LBLLat = QStringLiteral("Lat:") + LatLng::FormatLatitude(c.LATITUDE);
        c.changed();
    }
    static void name(Core &c, const QString &value) { c.TelescopeName = value; }
    static void stop(Core &c, const QString &) { c.StopMoving(); }
    static void clearTasks(Core &c, const QString &) { c.ClearTasks(); }
    // A task word needs a driver: one that has ended is refused as every move is, and
    // none at all with its own line.
    static bool driverLoaded(Core &c)
    {
        if (c.driverAvailable())
            return true;
        if (!c.m_driverEnded)
            c.SendToHL(QStringLiteral("MSG:No driver loaded."));
        return false;
    }
    static void addTask(Core &c, const QString &value)
    {
        if (!driverLoaded(c))
            return;
        c.AddTask(value);
    }
    static void runTasks(Core &c, const QString &)
    {
        if (!driverLoaded(c))
            return;
        if (c.RunningTasks)
            c.cmdStopTasks_Click();
        if (c.Tasks.size() > 1 && c.CurrentTaskNum <= 0) {
            c.CurrentTaskNum = 1;
            c.RunTasks();
        }
    }
    static void stopTasks(Core &c, const QString &) { c.cmdStopTasks_Click(); }
    static void taskListFile(Core &c, const QString &value) { c.LoadTasks(value, true); }
};

void CommandHandlers::telescopeName(Core &c, const QString &value)
{
    // A load under way waits for its driver, and this request was read inside that wait.
    // Begun here, a second load would end the driver the first one waits for: the request
    // is served when that load has ended.
    if (c.m_loading) {
        c.m_loadRequestsWaiting.append(value);
        return;
    }
    // What the load has to tell the operator (a definition that did not load) waits until
    // the client has its answer, and then stays on screen without holding anything up: a
    // box the client's word opened must not keep the client waiting for someone to close it.
    Platform::HeldPrompter boxes;
    {
        const Core::LoadUnderWay underWay(c);
        QString lastPath;
        bool lastLoaded = false;
        serveTelescopeName(c, value, &lastPath, &lastLoaded);
        while (!c.m_loadRequestsWaiting.isEmpty())
            serveTelescopeName(c, c.m_loadRequestsWaiting.takeFirst(), &lastPath, &lastLoaded);
    }
    // Whatever else the client sent up to now was meant for the old telescope.
    c.m_receiveBuffer.clear();
    c.SendStatusToHL();
    boxes.noticeHeld();
}

void CommandHandlers::serveTelescopeName(Core &c, const QString &value, QString *lastPath,
                                         bool *lastLoaded)
{
    QString name = FileRoutines::StripControlChars(value.trimmed()).trimmed();
    if (name.isEmpty() && c.TelescopeName.isEmpty()) {
        c.TelescopeName = Platform::GetSetting(
            QString::fromLatin1(kSettingsApp), QString::fromLatin1(kSettingsSection),
            QStringLiteral("DefaultTelescope"), QStringLiteral("DefaultTelescope"));
        name = ::FileRoutines::FileNameOnly(c.TelescopeName);
    }
    // A name from the wire names a file inside the Telescopes folder and nothing else.
    const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
    QString path;
    if (isBareName(name)) {
        path = folder + QLatin1Char('/') + name + QStringLiteral(".TDF");
        if (!QFileInfo::exists(path)) {
            // Definitions written elsewhere may carry the extension in another case.
            const QStringList entries = QDir(folder).entryList(QDir::Files);
            for (const QString &entry : entries) {
                if (entry.compare(name + QStringLiteral(".TDF"), Qt::CaseInsensitive) == 0) {
                    path = folder + QLatin1Char('/') + entry;
                    break;
                }
            }
        }
    }
    if (path.isEmpty() || !::FileRoutines::FileExists(path) || !QFileInfo(path).isFile()) {
        c.SendToHL(QStringLiteral("MSG:Could not find ") + name);
        return;
    }
    bool loaded = *lastLoaded;
    if (path != *lastPath) {
        loaded = name.size() >= 2 && c.loadDefinition(path);
        *lastPath = path;
        *lastLoaded = loaded;
    }
    if (loaded) {
        c.SendToHL(QStringLiteral("TELESCOPENAME:") + c.TelescopeName);
    } else {
        const bool hasExtension = name.endsWith(QLatin1String(".TDF"), Qt::CaseInsensitive);
        c.SendToHL(QStringLiteral("MSG:Could not load ") + name +
                   (hasExtension ? QString() : QStringLiteral(".TDF")));
    }
}

const std::vector<Command> &Core::commands()
{
    using H = CommandHandlers;
    using K = CommandKind;
    static const std::vector<Command> table = {
        {"AZIMUTH?", K::Query, &H::azimuthQ},
        {"ELEVATION?", K::Query, &H::elevationQ},
        {"EWBW?", K::Query, &H::ewbwQ},
        {"NSBW?", K::Query, &H::nsbwQ},
        {"STATUS?", K::Query, &H::statusQ},
        {"MOVE?", K::Query, &H::moveQ},
        {"DRIVERID?", K::Query, &H::driverIdQ},
        {"RA?", K::Query, &H::raQ},
        {"DEC?", K::Query, &H::decQ},
        {"tAZ?", K::Query, &H::tazQ},
        {"tEL?", K::Query, &H::telQ},
        {"RUNNINGTASKS?", K::Query, &H::runningTasksQ},
        {"NUMTASKS?", K::Query, &H::numTasksQ},
        {"CURRENTTASK?", K::Query, &H::currentTaskQ},
        {"CURRENTTASKNUM?", K::Query, &H::currentTaskNumQ},
        {"PNUM?", K::Query, &H::pnumQ},
        {"TASKPOINTER?", K::Query, &H::taskPointerQ},
        {"TASKLIST?", K::Query, &H::taskListQ},
        {"TELESCOPENAME?", K::Query, &H::telescopeNameQ},
        {"AZERR?", K::Query, &H::azErrQ},
        {"ELERR?", K::Query, &H::elErrQ},
        {"LATITUDE?", K::Query, &H::latitudeQ},
        {"LONGITUDE?", K::Query, &H::longitudeQ},
        {"TIME?", K::Query, &H::timeQ},
        {"TIMEZONE?", K::Query, &H::timeZoneQ},
        {"UNLOADCP", K::ShutDown, &H::unloadCP},
        {"AZIMUTH:", K::Command, &H::azimuth},
        {"TELESCOPENAME:", K::Command, &H::telescopeName},
        {"ELEVATION:", K::Command, &H::elevation},
        {"MOVEAZEL:", K::Command, &H::moveAZEL},
        {"MOVEAZ:", K::Command, &H::moveAZ},
        {"MOVEEL:", K::Command, &H::moveEL},
        {"TRA:", K::Command, &H::tra},
        {"TDEC:", K::Command, &H::tdec},
        {"RA:", K::Command, &H::ra},
        {"DEC:", K::Command, &H::dec},
        {"PLANETNUM:", K::Command, &H::ignored},
        {"LONGITUDE:", K::Command, &H::longitude},
        {"LATITUDE:", K::Command, &H::latitude},
        {"NAME:", K::Command, &H::name},
        {"STOP:", K::Command, &H::stop},
        {"EPHEMERIS:", K::Command, &H::ignored},
        {"CLEARTASKS:", K::Command, &H::clearTasks},
        {"ADDTASK:", K::Command, &H::addTask},
        {"RUNTASKS:", K::Command, &H::runTasks},
        {"STOPTASKS:", K::Command, &H::stopTasks},
        {"TASKLISTFILE:", K::Command, &H::taskListFile},
    };
    return table;
}

} // namespace ControlPoint
