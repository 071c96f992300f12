/*
 * Turns one task into a TAB-separated line and back. format lists the fields in wire order and
 * parse picks them out by the same positions, so these two, kFieldCount and kPasswordPart have to
 * change together. parse fills its result step by step and sets ok only at the very end; after an
 * early return the task inside is half filled and only the error counts. applyCarried then carries
 * an accepted record into a task that exists already.
 */
#include "telescope/TaskRecord.h"

#include "telescope/AxisFields.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QStringList>

#include <limits>

namespace Telescope::TaskRecord {

namespace {

QString flagText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Cuts the space character only, where QString::trimmed would take TABs and line ends as well. For
// a text of blanks alone, start runs up to end and the result is empty.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

bool breaksRecord(const QString &text)
{
    return text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\r')) ||
           text.contains(QLatin1Char('\n'));
}

} // namespace

bool canEncode(const clsRotatorTask &task, QString *why)
{
    // Only the properties that can hold free text are listed. Numbers and flags are spelled by
    // format itself, and a stored channel is either empty or a number from 0 to 8, so none of
    // these can contain a TAB or a line end.
    const struct
    {
        const char *name;
        QString text;
    } fields[] = {
        {"task type", task.TaskType},
        {"start type", task.StartType},
        {"start value", task.StartVal().toText()},
        {"stop type", task.StopType},
        {"stop value", task.StopVal.toText()},
        {"strip-chart address", task.TrendmillIP},
        {"strip-chart password", task.TrendmillPW},
        {"strip-chart profile", task.TrendmillProfile},
        {"object name", task.ObjectName},
    };
    for (const auto &f : fields) {
        if (breaksRecord(f.text)) {
            if (why)
                *why = QStringLiteral("The %1 holds a TAB or a line end, which a task record "
                                      "cannot carry.")
                           .arg(QLatin1String(f.name));
            return false;
        }
    }
    return true;
}

QString format(const QString &keyword, int index, const clsRotatorTask &task)
{
    // Counted from 1, the place of an entry here is its part number in parse, because the index
    // takes part 0. TrendmillPW is the 15th entry and so part 15, which is kPasswordPart.
    const QStringList fields = {
        task.TaskType,
        task.StartType,
        task.StartVal().toText(),
        task.StopType,
        task.StopVal.toText(),
        QString::number(task.Pnum),
        GeneralNumberText(task.ra),
        GeneralNumberText(task.dec),
        GeneralNumberText(task.EL),
        GeneralNumberText(task.AZ),
        flagText(task.NoWait),
        flagText(task.UseTrendmill),
        task.TrendmillIP,
        QString::number(task.TrendmillPort),
        task.TrendmillPW,
        task.TrendmillProfile,
        flagText(task.TrendmillIsServer),
        flagText(task.TrendmillPublish),
        flagText(task.TrendmillStop),
        task.ObjectName,
        task.TrendmillRAChannel().toText(),
        task.TrendmillDECChannel().toText(),
        task.TrendmillAZChannel().toText(),
        task.TrendmillELChannel().toText(),
    };
    QString line = keyword + PlainNumberText(index) + QLatin1Char('\t');
    // The last field gets its TAB too, so a line holds 25 TABs and splits into 26 parts, the last
    // of them empty.
    for (const QString &f : fields)
        line += f + QLatin1Char('\t');
    return line;
}

Parsed parse(const QString &record)
{
    Parsed out;
    QStringList parts = record.split(QLatin1Char('\t'));
    // The index, 24 fields and what follows the last TAB (nothing, or the line end's
    // remains): a stray TAB inside a field would make one part more.
    if (parts.size() == kFieldCount + 2 && trimBlanks(parts.last()).isEmpty())
        parts.removeLast();
    // Index and fields make 25 parts. A record without its closing TAB has 25 from the start and
    // passes as well. The message leaves the index out of its count, hence the minus one.
    if (parts.size() != kFieldCount + 1) {
        out.error = QStringLiteral("The task record holds %1 fields instead of %2.")
                        .arg(parts.size() - 1)
                        .arg(kFieldCount);
        return out;
    }
    // The limits are those of int, so the cast below cannot change the value. The planet code and
    // the port are bounded to their own types in the same way.
    const std::optional<qint64> index = WholeNumberValue(
        parts.at(0), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!index) {
        out.error = QStringLiteral("The task index is out of range.");
        return out;
    }
    out.index = static_cast<int>(*index);

    clsRotatorTask &t = out.task;
    const auto text = [&](int i) { return trimBlanks(parts.at(i)); };
    // Sets the error itself when it refuses a field, so the callers only have to return out. The
    // target is then left as it was.
    const auto flag = [&](int i, const char *name, bool &target) {
        const std::optional<bool> f = FlagValue(text(i));
        if (!f) {
            out.error = QStringLiteral("The %1 field \"%2\" is not True or False.")
                            .arg(QLatin1String(name), text(i));
            return false;
        }
        target = *f;
        return true;
    };
    t.TaskType = text(1);
    // An empty field becomes a value of kind Text holding "", not an Empty one. toText gives the
    // same for both, but operator== tells them apart.
    t.setStartVal(TaskValue(text(3)));
    t.StartType = text(2);
    t.StopType = text(4);
    t.StopVal = TaskValue(text(5));
    const std::optional<qint64> pnum = WholeNumberValue(parts.at(6), -32768, 32767);
    if (!pnum) {
        out.error = QStringLiteral("The planet code is out of range.");
        return out;
    }
    t.Pnum = static_cast<qint16>(*pnum);
    // A position is a number and nothing else: text that is none ("", "abc", "12abc") and
    // a number too large for a double, which LeadingNumber reads as 0, are refused with the
    // record (as the word that carries it alone is); the ranges are checked by the taker.
    const auto position = [&](int i, const NumberField &field, double &into) {
        bool tooLarge = false;
        const bool isNumber = IsNumberText(parts.at(i));
        into = isNumber ? LeadingNumber(parts.at(i), &tooLarge) : 0.0;
        if (!isNumber || tooLarge)
            out.error = NumberFieldMessage(field, parts.at(i));
        return isNumber && !tooLarge;
    };
    // The chain stops at the first refused position, so the error names that field and no later
    // one overwrites it. Elevation comes before azimuth in the record.
    if (!position(7, RaHoursField(u"RA"), t.ra) || !position(8, DecDegreesField(u"Decl"), t.dec) ||
        !position(9, AxisFields::elevation(u"EL"), t.EL) ||
        !position(10, AxisFields::azimuth(u"AZ"), t.AZ))
        return out;
    if (!flag(11, "No Wait", t.NoWait) || !flag(12, "Use Trendmill", t.UseTrendmill))
        return out;
    t.TrendmillIP = text(13);
    const std::optional<qint64> port = WholeNumberValue(
        parts.at(14), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (!port) {
        out.error = QStringLiteral("The strip-chart port is out of range.");
        return out;
    }
    t.TrendmillPort = static_cast<qint32>(*port);
    t.TrendmillPW = text(15);
    t.TrendmillProfile = text(16);
    if (!flag(17, "Trendmill Is Server", t.TrendmillIsServer) ||
        !flag(18, "Publish", t.TrendmillPublish) || !flag(19, "Stop Trendmill", t.TrendmillStop))
        return out;
    t.ObjectName = text(20);
    // A channel never set travels empty and stays so; a number outside 0..8 leaves the
    // channel off, as the task class keeps it.
    const auto channel = [&](int i) {
        // Without this test an empty field would go on as a number, and a channel that was never
        // set would arrive as one that was.
        if (text(i).isEmpty())
            return TaskValue();
        // Beyond a double is outside 0..8 as any other such number, not channel 0.
        bool tooLarge = false;
        const double n = LeadingNumber(parts.at(i), &tooLarge);
        // Infinity fails the finite test in wholeChannel, so the setters below refuse it and the
        // channel stays as it is.
        return TaskValue(tooLarge ? std::numeric_limits<double>::infinity() : n);
    };
    for (int c = 0; c < 4; ++c)
        out.channels[c] = channel(21 + c);
    // The setters silently drop a number they refuse, so the task and out.channels can differ: a
    // sent 9 stays 9 in out.channels[0], while the task keeps the RA channel of a new task.
    t.setTrendmillRAChannel(out.channels[0]);
    t.setTrendmillDECChannel(out.channels[1]);
    t.setTrendmillAZChannel(out.channels[2]);
    t.setTrendmillELChannel(out.channels[3]);
    out.ok = true;
    return out;
}

// Assigns property by property, since copying the task whole would also overwrite what the record
// does not carry. A property added to the record must be added here too, or it is read and then
// lost. record.ok is not looked at, so the caller passes only a record that parse accepted.
void applyCarried(const Parsed &record, clsRotatorTask &to)
{
    const clsRotatorTask &from = record.task;
    to.TaskType = from.TaskType;
    to.StartType = from.StartType;
    to.setStartVal(from.StartVal());
    to.StopType = from.StopType;
    to.StopVal = from.StopVal;
    to.Pnum = from.Pnum;
    to.ra = from.ra;
    to.dec = from.dec;
    to.EL = from.EL;
    to.AZ = from.AZ;
    to.NoWait = from.NoWait;
    to.UseTrendmill = from.UseTrendmill;
    to.TrendmillIP = from.TrendmillIP;
    to.TrendmillPort = from.TrendmillPort;
    to.TrendmillPW = from.TrendmillPW;
    to.TrendmillProfile = from.TrendmillProfile;
    to.TrendmillIsServer = from.TrendmillIsServer;
    to.TrendmillPublish = from.TrendmillPublish;
    to.TrendmillStop = from.TrendmillStop;
    to.ObjectName = from.ObjectName;
    // Taken from the channels as sent, not from the parsed task. With 3 in the target and 9 in the
    // record, the setter refuses the 9 and the 3 stays; the parsed task would have supplied a new
    // task's value instead and replaced the 3. An empty channel is accepted and clears the old
    // one.
    to.setTrendmillRAChannel(record.channels[0]);
    to.setTrendmillDECChannel(record.channels[1]);
    to.setTrendmillAZChannel(record.channels[2]);
    to.setTrendmillELChannel(record.channels[3]);
}

// No TAB stands between keyword and index, so they share part 0 and the password has the same part
// number here as in parse. A line with fewer than 16 parts comes back unchanged.
QString maskPassword(const QString &line)
{
    QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() > kPasswordPart)
        parts[kPasswordPart] = QString(parts.at(kPasswordPart).size(), QLatin1Char('*'));
    return parts.join(QLatin1Char('\t'));
}

} // namespace Telescope::TaskRecord
