/*
 * Turns a list of rotator tasks into key=value text and back. `format` wraps each task in a TASK=n
 * item and an ENDTASK item, and the Writer chooses which of two block layouts fills the space
 * between; `save` passes that text on with a flag telling whether it holds a password. On the way
 * in, `read` feeds `parse`, which takes items from the shared tokenizer and lets `store` convert
 * them one key at a time; the first value refused ends the load. Position ranges are not part of
 * loading: `positionOutOfRange` is a separate question for the caller to ask.
 */
#include "telescope/TaskFile.h"

#include "telescope/AxisFields.h"
#include "telescope/DefinitionItems.h"
#include "telescope/TextFiles.h"

#include "text/CheckedNumber.h"
#include "text/Misc.h"
#include "text/NumberText.h"

#include <limits>

namespace Telescope::TaskFile {

namespace {

// Task numbers are 16-bit slot numbers in both programs.
constexpr qsizetype kMaxTasks = 32767;

QString flagText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// A text value as it can stand in the file: a line break inside it would end the item
// and let the rest pass for keys of its own, so it is written as a blank.
QString textValue(const QString &text)
{
    QString t = text;
    for (QChar &c : t) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    // Trimming comes after the replacement, so a line break at either end, by now a blank, goes
    // too: "M31" followed by CR LF is written as "M31".
    return Misc::TrimBlanks(t);
}

// Collects the text of one file. Each item ends in CR LF, which `splitItems` counts as a single
// line end, so no empty items appear between the keys.
class Lines
{
public:
    void add(const char *key, const QString &value)
    {
        m_text += QLatin1String(key);
        m_text += QLatin1Char('=');
        m_text += value;
        m_text += QLatin1String("\r\n");
    }
    // `parse` compares this item whole and with its letter case, so it must stay in capitals with
    // no "=" and no blank behind it; otherwise the block would run on into the next task.
    void end() { m_text += QLatin1String("ENDTASK\r\n"); }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The strip-chart settings of a task, in the order both blocks keep them.
void writeStripChartKeys(Lines &out, const clsRotatorTask &t)
{
    out.add("TRENDMILLIP", textValue(t.TrendmillIP));
    out.add("TRENDMILLPORT", QString::number(t.TrendmillPort));
    out.add("TRENDMILLISSERVER", flagText(t.TrendmillIsServer));
    out.add("TRENDMILLPROFILE", textValue(t.TrendmillProfile));
    out.add("TRENDMILLPUBLISH", flagText(t.TrendmillPublish));
    out.add("TRENDMILLPW", textValue(t.TrendmillPW));
    out.add("TRENDMILLSTOP", flagText(t.TrendmillStop));
    out.add("TRENDMILLRACHANNEL", t.TrendmillRAChannel().toText());
    out.add("TRENDMILLDECCHANNEL", t.TrendmillDECChannel().toText());
    out.add("TRENDMILLAZCHANNEL", t.TrendmillAZChannel().toText());
    out.add("TRENDMILLELCHANNEL", t.TrendmillELChannel().toText());
}

// LOOP and END tasks get only their type and start fields. Everything else is left out of the
// file, so after loading those fields hold whatever a fresh clsRotatorTask starts with.
void writeMainBlock(Lines &out, const clsRotatorTask &t)
{
    out.add("TYPE", textValue(t.TaskType));
    // The comparison ignores surrounding white space but not letter case: " LOOP " gets the short
    // block, "loop" the full one.
    const QString type = t.TaskType.trimmed();
    if (type == QLatin1String("LOOP") || type == QLatin1String("END")) {
        out.add("STARTTYPE", textValue(t.StartType));
        out.add("STARTVAL", textValue(t.StartVal().toText()));
        return;
    }
    out.add("AZ", TrimmedNumberText(t.AZ));
    out.add("EL", TrimmedNumberText(t.EL));
    out.add("RA", TrimmedNumberText(t.ra));
    out.add("DEC", TrimmedNumberText(t.dec));
    out.add("PNUM", TrimmedNumberText(t.Pnum));
    out.add("OBJECTNAME", textValue(t.ObjectName));
    out.add("NOWAIT", flagText(t.NoWait));
    out.add("STOPTYPE", textValue(t.StopType));
    out.add("STOPVAL", textValue(t.StopVal.toText()));
    out.add("USETRENDMILL", flagText(t.UseTrendmill));
    // The strip-chart settings go with every task that has a position, used or not: a
    // list saved and loaded back shows them as it did, as the control point's files do.
    writeStripChartKeys(out, t);
    out.add("STARTTYPE", textValue(t.StartType));
    out.add("STARTVAL", textValue(t.StartVal().toText()));
}

// Unlike the main program's layout, this one writes the same keys for every task type, and adds
// the speeds and map limits. Since `store` finds keys by name, the order matters to `parse` in
// neither layout.
void writeControlPointBlock(Lines &out, const clsRotatorTask &t)
{
    out.add("AZ", TrimmedNumberText(t.AZ));
    out.add("EL", TrimmedNumberText(t.EL));
    out.add("RA", TrimmedNumberText(t.ra));
    out.add("DEC", TrimmedNumberText(t.dec));
    out.add("TYPE", textValue(t.TaskType));
    out.add("PNUM", TrimmedNumberText(t.Pnum));
    out.add("STARTTYPE", textValue(t.StartType));
    out.add("STOPTYPE", textValue(t.StopType));
    out.add("STARTVAL", textValue(t.StartVal().toText()));
    out.add("STOPVAL", textValue(t.StopVal.toText()));
    out.add("NOWAIT", flagText(t.NoWait));
    out.add("USETRENDMILL", flagText(t.UseTrendmill));
    writeStripChartKeys(out, t);
    out.add("AZSPEED", textValue(t.AZspeed.toText()));
    out.add("ELSPEED", textValue(t.ELspeed.toText()));
    out.add("MINMAPAZ", GeneralNumberText(t.MinMapAz));
    out.add("MINMAPEL", GeneralNumberText(t.MinMapEL));
    out.add("MAXMAPAZ", GeneralNumberText(t.MaxMapAZ));
    out.add("MAXMAPEL", GeneralNumberText(t.MaxMapEL));
    out.add("OBJECTNAME", textValue(t.ObjectName));
}

// Whether the file `format` writes for `list` holds a strip-chart password.
bool holdsPassword(const std::vector<clsRotatorTask> &list, Writer writer)
{
    for (const clsRotatorTask &t : list) {
        // Tests the password in the form it would have in the file: one made only of line breaks
        // is written as nothing and does not count.
        if (textValue(t.TrendmillPW).isEmpty())
            continue;
        if (writer == Writer::ControlPoint)
            return true;
        // Must follow the early return in `writeMainBlock`: a LOOP or END task may carry a
        // password in memory, but this layout never writes it. If the short block ever gains the
        // strip-chart keys, this test has to change with it.
        const QString type = t.TaskType.trimmed();
        if (type != QLatin1String("LOOP") && type != QLatin1String("END"))
            return true;
    }
    return false;
}

// Stores one key of a block into `t`; false with `error` set when its value does not
// convert. Keys outside the table are skipped.
bool store(clsRotatorTask &t, const KeyItem &item, qsizetype taskNumber, QString &error)
{
    const QString &key = item.key;
    const QString &value = item.value;
    // Returns false so that a branch can refuse and leave in one statement. The key, value and
    // need go in through one `arg` call, so a "%4" inside the value is not taken for a
    // placeholder. A refused NOWAIT=maybe in task 3 reads "Task 3: NOWAIT=maybe is not True or
    // False."
    auto refuse = [&](const QString &need) {
        error = QStringLiteral("Task %1: %2=%3 is not %4.").arg(taskNumber).arg(key, value, need);
        return false;
    };
    auto flag = [&](bool &into) {
        const auto b = FlagValue(value);
        if (!b)
            return refuse(QStringLiteral("True or False"));
        into = *b;
        return true;
    };
    // A number too large for a double is no number (LeadingNumber would read it as 0).
    auto number = [&](double &into) {
        // The target is written only after the check, so a refused value leaves the field as it
        // was.
        bool tooLarge = false;
        const double v = LeadingNumber(value, &tooLarge);
        if (tooLarge)
            return refuse(QStringLiteral("a number"));
        into = v;
        return true;
    };
    // The channels are reached through setters, hence the member pointer. The text passes through
    // a double first, so what is stored is a numeric TaskValue and not the text from the file.
    auto channel = [&](void (clsRotatorTask::*setter)(const TaskValue &)) {
        double v = 0.0;
        if (!number(v))
            return false;
        (t.*setter)(TaskValue(v));
        return true;
    };
    auto speed = [&](TaskValue &into) {
        double v = 0.0;
        if (!number(v))
            return false;
        into = TaskValue(v);
        return true;
    };

    // `splitItem` has already put the key in upper case, so exact comparison is enough here.
    // Branches that convert return their own outcome; those that only copy text fall through to
    // the end. A key that appears twice in a block keeps its last value.
    if (key == QLatin1String("AZ"))
        return number(t.AZ);
    else if (key == QLatin1String("EL"))
        return number(t.EL);
    else if (key == QLatin1String("RA"))
        return number(t.ra);
    else if (key == QLatin1String("DEC"))
        return number(t.dec);
    else if (key == QLatin1String("TYPE"))
        t.TaskType = value;
    else if (key == QLatin1String("PNUM")) {
        // The limits are those of the 16-bit field, which makes the cast below lossless; without
        // them 40000 would turn into -25536.
        const auto n = WholeNumberValue(value, std::numeric_limits<qint16>::min(),
                                        std::numeric_limits<qint16>::max());
        if (!n)
            return refuse(QStringLiteral("a planet code from -32768 to 32767"));
        t.Pnum = static_cast<qint16>(*n);
    } else if (key == QLatin1String("STARTTYPE"))
        t.StartType = value;
    else if (key == QLatin1String("STOPTYPE"))
        t.StopType = value;
    else if (key == QLatin1String("STARTVAL"))
        t.setStartVal(TaskValue(value));
    else if (key == QLatin1String("STOPVAL"))
        t.StopVal = TaskValue(value);
    else if (key == QLatin1String("NOWAIT"))
        return flag(t.NoWait);
    else if (key == QLatin1String("USETRENDMILL"))
        return flag(t.UseTrendmill);
    else if (key == QLatin1String("TRENDMILLIP"))
        t.TrendmillIP = value;
    else if (key == QLatin1String("TRENDMILLPORT")) {
        // The limits only guard the cast to 32 bits; whether the number makes sense as a port is
        // not judged here.
        const auto n = WholeNumberValue(value, std::numeric_limits<qint32>::min(),
                                        std::numeric_limits<qint32>::max());
        if (!n)
            return refuse(QStringLiteral("a whole number in the 32-bit range"));
        t.TrendmillPort = static_cast<qint32>(*n);
    } else if (key == QLatin1String("TRENDMILLISSERVER"))
        return flag(t.TrendmillIsServer);
    else if (key == QLatin1String("TRENDMILLPROFILE"))
        t.TrendmillProfile = value;
    else if (key == QLatin1String("TRENDMILLPUBLISH"))
        return flag(t.TrendmillPublish);
    else if (key == QLatin1String("TRENDMILLPW"))
        t.TrendmillPW = value;
    else if (key == QLatin1String("TRENDMILLSTOP"))
        return flag(t.TrendmillStop);
    else if (key == QLatin1String("TRENDMILLRACHANNEL"))
        return channel(&clsRotatorTask::setTrendmillRAChannel);
    else if (key == QLatin1String("TRENDMILLDECCHANNEL"))
        return channel(&clsRotatorTask::setTrendmillDECChannel);
    else if (key == QLatin1String("TRENDMILLAZCHANNEL"))
        return channel(&clsRotatorTask::setTrendmillAZChannel);
    else if (key == QLatin1String("TRENDMILLELCHANNEL"))
        return channel(&clsRotatorTask::setTrendmillELChannel);
    else if (key == QLatin1String("AZSPEED"))
        return speed(t.AZspeed);
    else if (key == QLatin1String("ELSPEED"))
        return speed(t.ELspeed);
    else if (key == QLatin1String("MINMAPAZ"))
        return number(t.MinMapAz);
    else if (key == QLatin1String("MINMAPEL"))
        return number(t.MinMapEL);
    else if (key == QLatin1String("MAXMAPAZ"))
        return number(t.MaxMapAZ);
    else if (key == QLatin1String("MAXMAPEL"))
        return number(t.MaxMapEL);
    else if (key == QLatin1String("OBJECTNAME"))
        t.ObjectName = value;
    // Reached by the text keys, whose assignment cannot fail, and by unknown keys, so a file with
    // extra keys still loads.
    return true;
}

} // namespace

// Tasks are numbered from 1 in list order, whatever they were numbered before. An empty list gives
// an empty text, which `parse` reports as an empty file.
QString format(const std::vector<clsRotatorTask> &list, Writer writer)
{
    Lines out;
    qsizetype number = 0;
    for (const clsRotatorTask &t : list) {
        out.add("TASK", QString::number(++number));
        if (writer == Writer::MainProgram)
            writeMainBlock(out, t);
        else
            writeControlPointBlock(out, t);
        out.end();
    }
    return out.text();
}

bool save(const QString &path, const std::vector<clsRotatorTask> &list, Writer writer,
          QString *error)
{
    // The password flag is worked out from the same list and writer as the text, so it describes
    // exactly the file being written.
    return writeTextFile(path, format(list, writer), holdsPassword(list, writer), error);
}

ReadResult parse(const QString &text)
{
    ReadResult result;
    const QStringList items = splitItems(text);
    // Only a text of no characters ends here. A single empty line is one item, so it loads as a
    // list of no tasks with `textAfterLastTask` set.
    if (items.isEmpty()) {
        result.error = QStringLiteral("The file is empty.");
        return result;
    }
    // Tasks gather in a local list and move to the result only at the end, so a failure halfway
    // hands over no partial list.
    std::vector<clsRotatorTask> tasks;
    const qsizetype count = items.size();
    qsizetype i = 0;
    while (i < count) {
        const QString &opener = items.at(i++);
        // The file's last item is never taken for the start of a task.
        if (i == count) {
            // A file that ends with ENDTASK and its line end never gets here, because that line
            // end makes no further item.
            result.textAfterLastTask = true;
            break;
        }
        // Items between blocks are passed over until the next TASK. The number behind "TASK=" is
        // not read.
        if (splitItem(opener).key != QLatin1String("TASK"))
            continue;
        // Checked before the block is read, so task 32767 is still accepted and the opener of a
        // 32768th refuses the whole file.
        if (static_cast<qsizetype>(tasks.size()) >= kMaxTasks) {
            result.error = QStringLiteral("The file holds more than %1 tasks.").arg(kMaxTasks);
            return result;
        }
        clsRotatorTask task;
        // Counts position in the file, for messages: if the first block says TASK=7, an error in
        // it is still reported as task 1.
        const qsizetype number = static_cast<qsizetype>(tasks.size()) + 1;
        // A block also closes at the end of the text, and the task is kept with the keys read so
        // far. Only ENDTASK closes it earlier: a TASK= item in here is just a key `store` does not
        // know.
        while (i < count) {
            const QString &item = items.at(i++);
            if (item == QLatin1String("ENDTASK"))
                break;
            const KeyItem k = splitItem(item);
            // Passes over empty lines and other items without "=".
            if (!k.hasValue)
                continue;
            if (!store(task, k, number, result.error))
                return result;
        }
        tasks.push_back(std::move(task));
    }
    result.ok = true;
    result.tasks = std::move(tasks);
    return result;
}

ReadResult read(const QString &path)
{
    // A file that cannot be read and one that cannot be parsed both come back as a ReadResult with
    // `error` filled in, so callers need one check.
    QString text;
    ReadResult result;
    if (!readTextFile(path, &text, &result.error))
        return result;
    return parse(text);
}

// Gives the message for the first field out of range, in the order RA, Decl, EL, AZ, or an empty
// text when all four fit. All four are checked whatever the task type. An EL of 120 passes, since
// elevations run to 180 over the zenith; 200 does not.
QString positionOutOfRange(const clsRotatorTask &task)
{
    const struct
    {
        double value;
        NumberField field;
    } items[] = {
        {task.ra, RaHoursField(u"RA")},
        {task.dec, DecDegreesField(u"Decl")},
        {task.EL, AxisFields::elevation(u"EL")},
        {task.AZ, AxisFields::azimuth(u"AZ")},
    };
    QString why;
    for (const auto &item : items) {
        if (!CheckNumberField(item.value, item.field, &why))
            return why;
    }
    return {};
}

QString loadErrorMessage(const QString &path, const QString &error)
{
    // Joined with "+" instead of `arg`, so a percent sign in the path is copied as it stands.
    return QStringLiteral("There was an error loading: ") + path + QStringLiteral("\r\n\r\n") +
           error;
}

} // namespace Telescope::TaskFile
