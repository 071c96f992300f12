#pragma once
// The task record: one task as a line of the control-point protocol, "ADDTASK:" from the
// main program to the control point and "TASK:" back. Both programs write and read it
// with these functions.
//
// The keyword, the index as plain number text with its leading blank ("ADDTASK: 3"),
// TAB, then 24 fields each followed by TAB: TaskType, StartType, StartVal, StopType,
// StopVal, Pnum, ra, dec, EL, AZ, NoWait, UseTrendmill, TrendmillIP, TrendmillPort,
// TrendmillPW, TrendmillProfile, TrendmillIsServer, TrendmillPublish, TrendmillStop,
// ObjectName and the RA, Dec, AZ and EL channels. The caller adds CR LF. Numbers use "."
// whatever the locale; flags are "True"/"False"; a channel never set is empty.
//
// The format has no escape: a text field holding a TAB, CR or LF cannot travel. The
// sender refuses such a task, and the reader refuses a record whose field count is not
// exactly the 24 fields (so a stray TAB never shifts a field into its neighbour).
#include "telescope/clsRotatorTask.h"

#include <QString>

namespace Telescope::TaskRecord {

inline constexpr int kFieldCount = 24;
// Index of the strip-chart password among the TAB-separated parts of a whole record
// (the index is part 0).
inline constexpr int kPasswordPart = 15;

// True when every text field of `task` can travel; otherwise false with `why`.
bool canEncode(const clsRotatorTask &task, QString *why = nullptr);

// The record text of `task` at `index` after `keyword` ("ADDTASK:" or "TASK:"), without
// the line end. The caller checks canEncode first.
QString format(const QString &keyword, int index, const clsRotatorTask &task);

struct Parsed
{
    bool ok = false;
    QString error;       // why the record was refused, for the user
    int index = 0;       // the record's index
    clsRotatorTask task; // the 24 fields, read whole
    // The four channels as sent (RA, Dec, AZ, EL): the task class refuses numbers outside
    // 0..8, and a task that is written keeps its channel then.
    TaskValue channels[4];
};

// Reads a record: the text after the keyword's colon, index field first. Every field is
// converted before anything counts: texts trimmed of blanks, Pnum to a 16-bit and the
// port to a 32-bit whole number (halves to even), numbers by their leading number, flags
// "True"/"False" in any case or a number. A failure of any field, an index that is no
// whole number, or a field count other than 24 refuses the whole record.
Parsed parse(const QString &record);

// Writes the 24 carried properties of a parsed record into `to` (a task that may already
// hold start and stop moments, run flags, map and speed values, which stay). A channel the
// task class refuses keeps the value `to` had.
void applyCarried(const Parsed &record, clsRotatorTask &to);

// The record text with its strip-chart password replaced by as many "*" as it has
// characters (the whole line, keyword included, as received or sent).
QString maskPassword(const QString &line);

} // namespace Telescope::TaskRecord
