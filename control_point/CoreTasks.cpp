// The task list of the control point: task records from and to the client, the task
// file, the task panel, and the menus of logs, network, help and about.
#include "control_point/Core.h"
#include "control_point/CpText.h"

#include "admin_control/TrendmillAdmin1.h"
#include "astro/DateTimeValue.h"
#include "astrotext/NumberPicture.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/UrlOpener.h"
#include "telescope/TaskFile.h"
#include "telescope/TaskRecord.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"
#include "web/WebAddresses.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace ControlPoint {

namespace TR = Telescope::TaskRecord;

namespace {

// Shows only the clock part of a date value, each part padded to two digits, so 7 h 5 min 9 s
// gives "07:05:09". The day is dropped: two times exactly a day apart look the same in the panel.
QString timeOfDay(double date)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(date);
    return QStringLiteral("%1:%2:%3")
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'));
}

// A start or stop value shown as "HH:nn:ss" when it reads as a time of day.
QString timeValueText(const QString &value)
{
    // Compiled once and kept for later calls. The anchors make the whole text count, so a plain
    // number such as "0.5" does not match and is returned just as it came.
    static const QRegularExpression time(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch m = time.match(value);
    if (!m.hasMatch())
        return value;
    // The seconds are optional in the pattern. When they are missing the third capture is empty
    // and toInt() gives 0, so "7:5" becomes "07:05:00".
    return QStringLiteral("%1:%2:%3")
        .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(3).toInt(), 2, 10, QLatin1Char('0'));
}

QString flagText(const QString &field)
{
    return field;
}

QString taskFolder()
{
    // The folder is created on demand at each call, so the file dialogs and the paths built from
    // it do not depend on an earlier setup step.
    const QString folder = Platform::programPath(QStringLiteral("ObservationTasks"));
    QDir().mkpath(folder);
    return folder;
}

// True for a name that cannot lead out of the folder it is appended to. LoadTasks relies on this
// for names sent by the client, so both kinds of slash are refused on every platform, as are "."
// and "..".
bool isBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// The file, or one of its folder whose name differs only in letter case.
QString resolveCase(const QString &path)
{
    // An exact match wins, so on a case-sensitive file system "Night.tsk" is not mistaken for a
    // neighbour "night.tsk".
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QStringList entries = info.dir().entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.dir().filePath(entry);
    }
    // With no match the path goes back unchanged, and the caller's own test for the file then
    // reports it under the name that was asked for.
    return path;
}

// The numbers a task brings in from outside (an "ADDTASK:" record, a task file), each
// within its field: empty when all are, else the message of the first that is not. The
// positions are held to what the main program also checks before it sends a task; the
// strip-chart channels the task class itself holds to 0..8.
QString taskNumbersError(const Telescope::clsRotatorTask &t)
{
    // Positions are judged first, so a task with both a bad position and a bad time is reported
    // for its position.
    if (const QString position = Telescope::TaskFile::positionOutOfRange(t); !position.isEmpty())
        return position;
    // Start and stop values are times of day or durations in days, read as the runner
    // reads them; a year either way is more than any task asks for.
    const auto days = [](const Telescope::TaskValue &v) {
        // Text that ParseTimeOfDay cannot read counts as 0 here and passes the range check. This
        // function limits sizes and does not judge the spelling of a value.
        return FileRoutines::ParseTimeOfDay(v.toText()).value_or(0.0);
    };
    const struct
    {
        double value;
        NumberField field;
    } items[] = {
        {days(t.StartVal()), {u"Start Value (days)", -366.0, 366.0}},
        {days(t.StopVal), {u"Stop Value (days)", -366.0, 366.0}},
    };
    QString error;
    // The first value outside its field ends the check with the message CheckNumberField wrote. A
    // start value of 400 days is refused by the 366 limit before the stop value is looked at.
    for (const auto &item : items) {
        if (!CheckNumberField(item.value, item.field, &error))
            return error;
    }
    return {};
}

} // namespace

// ----- Task records -------------------------------------------------------------------

void Core::AddTask(const QString &record)
{
    // Text without a single tab is not a task record and is dropped without an answer. Failures
    // after this point are answered with a "MSG:" line.
    if (!record.contains(QLatin1Char('\t')))
        return;
    // The record is read whole first: a record that fails anywhere changes nothing.
    const TR::Parsed parsed = TR::parse(record);
    if (!parsed.ok) {
        SendToHL(QStringLiteral("MSG:Task record refused: ") + parsed.error);
        return;
    }
    // A position, time or channel no task can have is refused with the record.
    if (const QString error = taskNumbersError(parsed.task); !error.isEmpty()) {
        SendToHL(QStringLiteral("MSG:Task record refused: ") + error);
        return;
    }
    // The highest index in use, or -1 for an empty list. With slots 0 to 4 it is 4: index 5
    // appends a task, index 2 overwrites one and index 6 is refused.
    const int upper = static_cast<int>(Tasks.size()) - 1;
    // The list grows by one at most: an index is never a size to allocate, and no hole
    // can open.
    if (parsed.index < 0 || parsed.index > upper + 1) {
        SendToHL(QStringLiteral("MSG:Task record refused: task") + PlainNumberText(parsed.index) +
                 QStringLiteral(" is outside the list of") + PlainNumberText(upper) +
                 QStringLiteral(" tasks."));
        return;
    }
    if (parsed.index == upper + 1)
        Tasks.push_back(std::make_shared<Telescope::clsRotatorTask>());
    // The reference is taken after the push_back above, because growing the vector can move its
    // elements and would leave an earlier reference dangling.
    TaskPtr &slot = Tasks[static_cast<size_t>(parsed.index)];
    // A slot may hold a null pointer, which the other methods here also test for, so it gets a
    // task object before the record is written into it.
    if (!slot)
        slot = std::make_shared<Telescope::clsRotatorTask>();
    // The record is written into the existing object, which is not replaced, so anyone else
    // holding this shared pointer sees the new values as well.
    TR::applyCarried(parsed, *slot);

    // The log entry shows the fields as received; the strip-chart password never.
    const QStringList f = record.split(QLatin1Char('\t'));
    // QStringList::value gives an empty string for an index past the end, so a record with fewer
    // fields still yields a complete log entry.
    const auto field = [&](int i) { return f.value(i); };
    const QString sep = QStringLiteral(" ; ");
    QString entry =
        QStringLiteral("Remote Added Task: \r\n#") + field(0).trimmed() +
        QStringLiteral("; Type:") + field(1) + sep + QStringLiteral("Start Type:") + field(2) +
        sep + QStringLiteral("Start Value:") + field(3) + sep + QStringLiteral("\r\nStop Type:") +
        field(4) + sep + QStringLiteral("Stop Value:") + field(5) + sep +
        QStringLiteral("Object Type:") + field(6) + sep + QStringLiteral("\r\nRA:") + field(7) +
        sep + QStringLiteral("Decl:") + field(8) + sep + QStringLiteral("EL:") + field(9) + sep +
        QStringLiteral("AZ:") + field(10) + sep + QStringLiteral("\r\nNo Wait:") +
        flagText(field(11)) + sep + QStringLiteral("Use Trendmill:") + flagText(field(12)) + sep;
    // The task's own flag decides, as set after the record was applied, and not the text of field
    // 12. The same test guards the channel fields further down, so both parts appear together or
    // not at all.
    if (slot->UseTrendmill) {
        // Field 15 is the password and is replaced by one asterisk for each character.
        entry += QStringLiteral("Trendmill IP:") + field(13) + sep +
                 QStringLiteral("Trendmill Port:") + field(14) + sep +
                 QStringLiteral("\r\nTrendmill Password:") +
                 QString(field(15).size(), QLatin1Char('*')) + sep +
                 QStringLiteral("Trendmill Profile:") + field(16) + sep +
                 QStringLiteral("\r\nTrendmill Is Server:") + field(17) + sep +
                 QStringLiteral("Publish:") + field(18) + sep +
                 QStringLiteral("Stop Trendmill when finished:") + field(19) + sep;
    }
    entry += QStringLiteral("Object Name:") + field(20) + sep + QStringLiteral("\r\n");
    if (slot->UseTrendmill) {
        entry += QStringLiteral("Trendmill RA Channel:") + field(21) + sep +
                 QStringLiteral("Trendmill Decl Channel:") + field(22) + sep +
                 QStringLiteral("Trendmill AZ Channel:") + field(23) + sep +
                 QStringLiteral("Trendmill EL Channel:") + field(24) + sep;
    }
    Add2Log(entry);
    FillTaskBoxes(parsed.index);
    // Slot 0 is the task that runs at once: its arrival starts it. Tasks at other indexes are only
    // stored and shown. LoadTasks and SaveTasks work with the slots from 1 on.
    if (parsed.index == 0)
        startImmediateTask();
}

// Copies between two existing slots and never lengthens the list. A target index past the end is
// an error even where AddTask would append, and an empty source slot is refused too. Failures are
// shown to the operator and not sent to the client.
bool Core::CopyTask(int from, int to)
{
    const int upper = static_cast<int>(Tasks.size()) - 1;
    if (from < 0 || from > upper || !Tasks[static_cast<size_t>(from)] || to < 0 || to > upper) {
        Platform::prompter().message(QStringLiteral("Error copying task from ") +
                                     PlainNumberText(from) + QStringLiteral("  to  ") +
                                     PlainNumberText(to));
        return false;
    }
    TaskPtr &target = Tasks[static_cast<size_t>(to)];
    // An empty target slot is acceptable, unlike an empty source: it gets a new task to receive
    // the fields.
    if (!target)
        target = std::make_shared<Telescope::clsRotatorTask>();
    const Telescope::clsRotatorTask &s = *Tasks[static_cast<size_t>(from)];
    // Both sides are references into the list, so the values are assigned field by field and the
    // target keeps its own object. Nothing between here and the return may resize Tasks.
    Telescope::clsRotatorTask &t = *target;
    t.AZ = s.AZ;
    t.AZspeed = s.AZspeed;
    t.dec = s.dec;
    t.EL = s.EL;
    t.ELspeed = s.ELspeed;
    t.MaxMapAZ = s.MaxMapAZ;
    t.MaxMapEL = s.MaxMapEL;
    t.MinMapAz = s.MinMapAz;
    t.MinMapEL = s.MinMapEL;
    t.NoWait = s.NoWait;
    t.ObjectName = s.ObjectName;
    t.Pnum = s.Pnum;
    t.ra = s.ra;
    t.TrendmillIP = s.TrendmillIP;
    t.TrendmillIsServer = s.TrendmillIsServer;
    t.TrendmillPort = s.TrendmillPort;
    t.TrendmillProfile = s.TrendmillProfile;
    t.TrendmillPublish = s.TrendmillPublish;
    t.TrendmillStop = s.TrendmillStop;
    t.TrendmillPW = s.TrendmillPW;
    t.StartTime = s.StartTime;
    t.StartType = s.StartType;
    t.setStartVal(s.StartVal());
    t.StopTime = s.StopTime;
    t.StopType = s.StopType;
    t.StopVal = s.StopVal;
    t.TaskType = s.TaskType;
    t.UpdateMethod = s.UpdateMethod;
    t.UpdateValue = s.UpdateValue;
    t.UseTrendmill = s.UseTrendmill;
    return true;
}

void Core::SendTaskToHL(int index)
{
    // An index outside the list or an empty slot is skipped silently, so callers can loop over the
    // slots without testing each one.
    if (index < 0 || index >= static_cast<int>(Tasks.size()) || !Tasks[static_cast<size_t>(index)])
        return;
    if (!m_link->isConnected())
        return;
    const Telescope::clsRotatorTask &task = *Tasks[static_cast<size_t>(index)];
    QString why;
    // A task that does not fit the record format is not sent in part. The client gets the slot
    // number and the reason in its place, and the other tasks of a LoadTasks run still follow.
    if (!TR::canEncode(task, &why)) {
        SendToHL(QStringLiteral("MSG:Task") + PlainNumberText(index) +
                 QStringLiteral(" cannot be sent: ") + why);
        return;
    }
    SendToHL(TR::format(QStringLiteral("TASK:"), index, task));
}

// ----- Task file ------------------------------------------------------------------------

void Core::LoadTasks(const QString &nameArgument, bool fromClient)
{
    if (nameArgument.isEmpty())
        return;
    // Cleaned before the name is judged, so the folder checks below and the messages work on the
    // same text that is used to open the file.
    const QString name = FileRoutines::StripControlChars(nameArgument.trimmed());
    QString path;
    if (fromClient) {
        // A client names a file of the task folder and nothing else.
        if (isBareFileName(name))
            path = resolveCase(taskFolder() + QLatin1Char('/') + name);
    } else {
        // For the operator a bare name means the task folder, while a name with a folder is taken
        // as it stands: "night.tsk" is looked up in ObservationTasks, "/data/night.tsk" where it
        // says.
        path = ::FileRoutines::PathOnly(name).isEmpty() ? taskFolder() + QLatin1Char('/') + name
                                                        : name;
    }
    // The path is still empty when a client's name was not a bare file name, so the reply quotes
    // the name in that case. isFile() also turns away a folder with a matching name.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        SendToHL(QStringLiteral("Task file: ") + (path.isEmpty() ? name : path) +
                 QStringLiteral(" not found."));
        return;
    }
    // Read whole before anything changes: a damaged file leaves the list as it was.
    const Telescope::TaskFile::ReadResult read = Telescope::TaskFile::read(path);
    QString error = read.error;
    // The numbers are checked only if the read succeeded, and the loop ends at the first bad task.
    // The message counts from 1, which is also the slot the task would take: the first task of the
    // file is "Task 1".
    for (size_t i = 0; read.ok && error.isEmpty() && i < read.tasks.size(); ++i) {
        if (const QString numbers = taskNumbersError(read.tasks[i]); !numbers.isEmpty())
            error = QStringLiteral("Task %1: ").arg(i + 1) + numbers;
    }
    if (!read.ok || !error.isEmpty()) {
        Platform::prompter().message(Telescope::TaskFile::loadErrorMessage(path, error),
                                     Platform::MsgButtons::Ok, Platform::MsgIcon::Critical);
        return;
    }
    // Movement ends before the list is emptied, so the antenna is not still moving for a task that
    // is about to be removed.
    if (AntennaMoving)
        StopMoving();
    // ClearTasks has to leave exactly one entry, slot 0, because the push_back calls below must
    // put the file's first task at index 1. The panel fill and the sending loop both count on
    // that.
    ClearTasks();
    for (const Telescope::clsRotatorTask &task : read.tasks)
        Tasks.push_back(std::make_shared<Telescope::clsRotatorTask>(task));
    // A valid file without tasks still replaces the list, but there is no slot 1 to show, so the
    // panel keeps its contents.
    if (!read.tasks.empty()) {
        FillTaskBoxes(1);
        m_panel.cmdRunTasksVisible = true;
        changed();
    }
    // The announcement goes out ahead of the records that belong to it. Slot 0 is not sent: a file
    // of three tasks gives a list of four, and records 1, 2 and 3 follow.
    if (m_link->isConnected()) {
        SendToHL(QStringLiteral("NEWTASKSLOADED: ") + ::FileRoutines::FileNameOnly(path));
        yieldOnce();
        for (int i = 1; i < static_cast<int>(Tasks.size()); ++i)
            SendTaskToHL(i);
    }
}

void Core::mnuLoadTasks_Click()
{
    const QString file =
        Platform::prompter().openFileName(QStringLiteral("Load Task File"), taskFolder(),
                                          QStringLiteral("Telescope Task File (*.tsk)"));
    // A cancelled dialog returns an empty name and changes nothing. The name is passed as the
    // operator's own, so the folder picked in the dialog is kept.
    if (!file.isEmpty())
        LoadTasks(file, false);
}

void Core::SaveTasks()
{
    // Slot 0 is not saved, so a list of one entry has nothing for the file.
    if (Tasks.size() < 2) {
        Platform::prompter().message(QStringLiteral("No tasks to save."));
        return;
    }
    const DateTimeValue::Parts p = DateTimeValue::toParts(Tasks[1]->StartTime);
    // The proposed name is the start date of task 1 as two-digit year, month and day: 7 March 2024
    // gives "240307".
    const QString proposed = QStringLiteral("%1%2%3")
                                 .arg(p.year % 100, 2, 10, QLatin1Char('0'))
                                 .arg(p.month, 2, 10, QLatin1Char('0'))
                                 .arg(p.day, 2, 10, QLatin1Char('0'));
    QString file =
        Platform::prompter().saveFileName(QStringLiteral("Save Observation Tasks"), taskFolder(),
                                          QStringLiteral("Telescope Task File (*.tsk)"), proposed);
    if (file.isEmpty())
        return;
    // The extension is added only when there is none: "night" becomes "night.tsk", while
    // "night.txt" stays as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".tsk");
    std::vector<Telescope::clsRotatorTask> list;
    // An empty slot is written as a default task and not left out. Skipping it would move the
    // later tasks down by one when the file is loaded again.
    for (size_t i = 1; i < Tasks.size(); ++i)
        list.push_back(Tasks[i] ? *Tasks[i] : Telescope::clsRotatorTask());
    QString error;
    if (!Telescope::TaskFile::save(file, list, Telescope::TaskFile::Writer::ControlPoint, &error)) {
        Platform::prompter().message(QStringLiteral("Error saving: ") + file +
                                         QStringLiteral("\r\n") + error,
                                     Platform::MsgButtons::Ok, Platform::MsgIcon::Critical);
        return;
    }
    Platform::prompter().message(file + QStringLiteral(" Saved."));
}

// ----- Task panel -----------------------------------------------------------------------

const QStringList &Core::typeItems()
{
    // The order matters: ComboTypeIndex is a position in this list, and DoTaskOptions tests
    // positions 0 and 1 by number. The texts must equal the TaskType values, since FillTaskBoxes
    // looks them up with a case-sensitive indexOf.
    static const QStringList items = {"AZEL", "RADEC",   "DRIFT",     "TRACK", "MAP",
                                      "PARK", "NO MOVE", "CALIBRATE", "LOOP",  "END"};
    return items;
}

const QStringList &Core::objectItems()
{
    static const QStringList items = {"RADEC",  "MERCURY", "VENUS", "MARS", "JUPITER", "SATURN",
                                      "URANUS", "NEPTUNE", "PLUTO", "SUN",  "MOON"};
    return items;
}

const QStringList &Core::startTypeItems()
{
    // The texts are compared with a task's StartType as they stand, trailing minus included. The
    // stop list has plus signs in those places, so the two lists cannot be exchanged.
    static const QStringList items = {"UT", "LOCAL", "TRANSIT-", "NTRANSIT-", "IMMEDIATE", "DELAY"};
    return items;
}

const QStringList &Core::stopTypeItems()
{
    static const QStringList items = {"DURATION", "UT",        "LOCAL",
                                      "TRANSIT+", "NTRANSIT+", "IMMEDIATE"};
    return items;
}

void Core::FillTaskBoxes(int index)
{
    // A bad index or an empty slot leaves the panel on the task it was showing.
    if (index < 0 || index >= static_cast<int>(Tasks.size()) || !Tasks[static_cast<size_t>(index)])
        return;
    const Telescope::clsRotatorTask &t = *Tasks[static_cast<size_t>(index)];
    Panel &p = m_panel;
    // More than a label: cmdTaskUp_Click and cmdTaskDown_Click read this text back as their
    // starting point when no task is current.
    p.LBLtaskNum = QString::number(index);
    helperLet(QStringLiteral("PlanetNum"), t.Pnum);
    p.ComboPlanetNum = t.ObjectName;
    // indexOf gives -1 for a text that is not in the list, and max turns that into the first
    // entry. An unknown task type therefore shows as "AZEL", while the task itself keeps its own
    // text.
    p.ComboTypeIndex = std::max(0, static_cast<int>(typeItems().indexOf(t.TaskType)));
    p.ComboStartTypeIndex = std::max(0, static_cast<int>(startTypeItems().indexOf(t.StartType)));
    p.ComboStopTypeIndex = std::max(0, static_cast<int>(stopTypeItems().indexOf(t.StopType)));
    p.txtStartVal = timeValueText(t.StartVal().toText());
    p.txtStopVal = timeValueText(t.StopVal.toText());
    p.txtStartUT = timeOfDay(t.StartTime);
    p.txtStopUT = timeOfDay(t.StopTime);
    const QString picture = QStringLiteral("#0.00");
    p.txtManualRA = NumberPicture::format(t.ra, picture);
    p.txtManualDec = NumberPicture::format(t.dec, picture);
    p.TxtManualAZ = NumberPicture::format(t.AZ, picture);
    p.txtManualEL = NumberPicture::format(t.EL, picture);
    p.chkRunTrendmill = t.UseTrendmill;
    p.txtTMIP = t.TrendmillIP;
    p.txtTMport = PlainNumberText(t.TrendmillPort);
    // The panel receives asterisks, one for each character, and not the password. This field must
    // not be copied back into a task.
    p.txtTMPW = QString(t.TrendmillPW.size(), QLatin1Char('*'));
    p.txtTMProfile = t.TrendmillProfile;
    p.chkTMServerMode = t.TrendmillIsServer;
    p.chkTMPublish = t.TrendmillPublish;
    p.chkStopChart = t.TrendmillStop;
    // Channel 0 means that the value is not sent. It clears the tick and shows the short caption,
    // while channel 3 sets the tick and gives "Send RA CH 3".
    const auto channel = [](const Telescope::TaskValue &value, const char *off, const char *on,
                            QString &caption, bool &ticked) {
        const double ch = value.toNumber();
        ticked = ch != 0.0;
        caption = ticked ? QLatin1String(on) + TrimmedNumberText(ch) : QString::fromLatin1(off);
    };
    channel(t.TrendmillRAChannel(), "Send RA", "Send RA CH ", p.chkRACaption, p.chkRA);
    channel(t.TrendmillDECChannel(), "Send DECL", "Send DECL CH ", p.chkDecCaption, p.chkDec);
    channel(t.TrendmillAZChannel(), "Send AZ", "Send AZ CH ", p.chkAZCaption, p.chkAZ);
    channel(t.TrendmillELChannel(), "Send EL", "Send EL CH ", p.chkALTCaption, p.chkALT);
    p.chkNoWait = t.NoWait;
    // Slot 0 is not counted. The size becomes a double before 1 is taken off, so an empty list
    // gives -1 and not a huge unsigned number.
    p.LBLS =
        QStringLiteral("Tasks loaded = ") + PlainNumberText(static_cast<double>(Tasks.size()) - 1);
    changed();
}

void Core::DoTaskOptions()
{
    // Positions 0 and 1 of typeItems() are "AZEL" and "RADEC", the types for which the object box
    // is disabled.
    if (m_panel.ComboTypeIndex == 0 || m_panel.ComboTypeIndex == 1)
        m_panel.ComboPlanetNumEnabled = false;
    changed();
}

void Core::ComboType_Click(int index)
{
    // Only the panel changes here. The task record in the list keeps its type.
    m_panel.ComboTypeIndex = index;
    DoTaskOptions();
}

void Core::cmdTaskUp_Click()
{
    // The timer is held while the panel changes and restarted only if it was running, so browsing
    // the tasks does not start a stopped clock.
    const bool clock = m_timer1->isActive();
    m_timer1->stop();
    // The current task is the starting point if there is one, else the task shown in the panel. It
    // is read before StopMoving, so nothing that call changes can shift the step.
    const int reference = CurrentTaskNum >= 1 ? CurrentTaskNum : m_panel.LBLtaskNum.toInt();
    // Movement stops only when there is a next task to show. With slots 0 to 3, a click on task 3
    // leaves both panel and antenna alone.
    if (reference < static_cast<int>(Tasks.size()) - 1) {
        StopMoving();
        FillTaskBoxes(reference + 1);
    }
    if (clock)
        m_timer1->start();
}

void Core::cmdTaskDown_Click()
{
    const bool clock = m_timer1->isActive();
    m_timer1->stop();
    const int reference = CurrentTaskNum >= 1 ? CurrentTaskNum : m_panel.LBLtaskNum.toInt();
    // Stepping down ends at task 1, so slot 0 is not reached with this button.
    if (reference > 1) {
        StopMoving();
        FillTaskBoxes(reference - 1);
    }
    if (clock)
        m_timer1->start();
}

// ----- Menus ----------------------------------------------------------------------------

void Core::mnuKeepLog_Click()
{
    if (m_log.isOn())
        m_log.stop();
    else
        m_log.start(utNow());
    // The setting is read back from the log after the switch, so it records the state the log
    // reports and not the one that was asked for.
    saveFlag(QStringLiteral("KeepLog"), m_log.isOn());
    changed();
}

void Core::mnuViewLog_Click()
{
    // The log's current file name is used first. The operator is asked only when there is none,
    // and cancelling ends the action.
    QString file = m_log.fileName();
    if (file.isEmpty()) {
        file = Platform::prompter().openFileName(QStringLiteral("Load Control Point Log File"),
                                                 ControlPointLog::folder(),
                                                 QStringLiteral("Log File (*.log)"));
        if (file.isEmpty())
            return;
    }
    // The desktop's viewer for the document; else the user's editor, started with the
    // file as its one argument, never through a shell.
    if (Platform::urlOpener().open(QUrl::fromLocalFile(file)))
        return;
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        // splitCommand separates a program from its arguments and respects quotes, so "vim -R"
        // gives the program "vim" and one argument. An unset or blank variable gives an empty
        // list, and the next one is tried.
        QStringList command = QProcess::splitCommand(qEnvironmentVariable(variable));
        if (command.isEmpty())
            continue;
        const QString program = command.takeFirst();
        // startDetached returns false when the program cannot be started, which moves on to
        // EDITOR. If that fails too, the method ends without a message.
        if (QProcess::startDetached(program, command << file))
            return;
    }
}

Core::NetworkValues Core::networkValues() const
{
    // The values are matched to the members of NetworkValues by position, so this order must
    // follow the declaration. Ports are handed out as text, the form applyNetwork takes back.
    return {ControlPW, ListenIP, PlainNumberText(ListenPort), TM_Socket_Address,
            PlainNumberText(TM_Socket_Port)};
}

// Both ports are checked before anything is assigned, so a refused entry leaves the running values
// and the stored settings as they were. After that the order is: members, settings, the Trendmill
// link, and the listener last.
bool Core::applyNetwork(const NetworkValues &values, QString *error)
{
    // Text that is not a whole number becomes 0. The listen port's range starts at 1, so such text
    // is refused there, while 0 lies within the range given for the local port.
    const auto port = [](const QString &text) {
        return WholeNumberValue(text, -2147483647 - 1, 2147483647).value_or(0);
    };
    const qint64 listenPort = port(values.ListenPort);
    const qint64 tmPort = port(values.TM_Socket_Port);
    // The clamp keeps a number outside the port range outside it while making it fit an int:
    // 100000 becomes 70000 and -5 becomes -1, and neither is a port.
    if (!isListenPort(static_cast<int>(std::clamp<qint64>(listenPort, -1, 70000)))) {
        if (error)
            *error = QStringLiteral("The listen port must be a number from 1 to 65535.");
        return false;
    }
    if (!isLocalPort(static_cast<int>(std::clamp<qint64>(tmPort, -1, 70000)))) {
        if (error)
            *error = QStringLiteral("The local Trendmill port must be a number from 0 to 65535.");
        return false;
    }
    ControlPW = values.ControlPW;
    ListenIP = values.ListenIP;
    ListenPort = static_cast<int>(listenPort);
    TM_Socket_Address = values.TM_Socket_Address;
    TM_Socket_Port = static_cast<int>(tmPort);
    saveControlPW(ControlPW);
    saveSetting(QStringLiteral("ListenIP"), ListenIP);
    saveSetting(QStringLiteral("ListenPort"), QString::number(ListenPort));
    saveSetting(QStringLiteral("TM_Socket_Address"), TM_Socket_Address);
    saveSetting(QStringLiteral("TM_Socket_Port"), PlainNumberText(TM_Socket_Port));
    // The link gets its new port and address before rebind() is called.
    m_admin1->setLocalPort(TM_Socket_Port);
    m_admin1->setLocalIP(TM_Socket_Address);
    // By now the new values are in use and stored. A false from this point means that listening
    // failed, with the reason in m_listenError, and the values are not rolled back.
    if (!rebind()) {
        if (error)
            *error = m_listenError;
        return false;
    }
    return true;
}

QUrl Core::helpAddress()
{
    // The host is the built-in default server, so the help address does not depend on the network
    // values entered by the operator.
    return Web::addressOn(QString::fromLatin1(Web::kNewsServerDefault),
                          QStringLiteral("/horizel/help/telescope_control_point_program.htm"));
}

void Core::mnuHelpPages_Click()
{
    Platform::urlOpener().open(helpAddress());
}

} // namespace ControlPoint
