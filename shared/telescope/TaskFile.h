#pragma once
// The task file (".tsk"): a task list as text, written and read by the main program and
// the control point alike. Each program writes its own order of keys; both read either.
//
// Windows-1252 text, one item per line, CR LF line ends. Task i of the list (1..n) is
// the block "TASK=i", one "KEY=value" line per property, "ENDTASK". No header, nothing
// between or after the blocks; the immediate task (element 0 of a task array) is never
// stored, and neither are the start and stop moments or the run flags. Values carry no
// quoting, so a value holds no comma (an object name "M31, Andromeda" reads back "M31").
//
// Reading (the items of DefinitionItems.h): outside a block every item is skipped but
// one whose upper-cased key is "TASK", which opens a task (its number plays no part:
// tasks take their places in file order). Inside a block, each item with "=" sets the
// property its case-blind key names; other keys ("TASK" included) and items without "="
// are skipped; the item "ENDTASK" exactly (same case, nothing around it) closes the
// block, and so does the end of the file. A block without "ENDTASK" thus takes in the
// keys of the next one. Properties a block does not name keep a new task's values.
#include "telescope/clsRotatorTask.h"

#include <QString>

#include <vector>

namespace Telescope::TaskFile {

// The key order and number forms of each program's writer.
//
// MainProgram: "TASK=", "TYPE=", then for a task whose type, trimmed, is exactly "LOOP"
// or "END": "STARTTYPE=", "STARTVAL="; for every other task: "AZ=", "EL=", "RA=", "DEC=",
// "PNUM=", "OBJECTNAME=", "NOWAIT=", "STOPTYPE=", "STOPVAL=", "USETRENDMILL=", the eleven
// strip-chart keys (whether the chart is used or not), "STARTTYPE=", "STARTVAL="; then
// "ENDTASK". Numbers as plain number text without the leading blank (".5", "-1").
//
// ControlPoint: all 30 keys in every block, in the order "TASK=", "AZ=", "EL=", "RA=",
// "DEC=", "TYPE=", "PNUM=", "STARTTYPE=", "STOPTYPE=", "STARTVAL=", "STOPVAL=", "NOWAIT=",
// "USETRENDMILL=", "TRENDMILLIP=", "TRENDMILLPORT=", "TRENDMILLISSERVER=",
// "TRENDMILLPROFILE=", "TRENDMILLPUBLISH=", "TRENDMILLPW=", "TRENDMILLSTOP=", the four
// channels RA, DEC, AZ, EL, "AZSPEED=", "ELSPEED=", "MINMAPAZ=", "MINMAPEL=",
// "MAXMAPAZ=", "MAXMAPEL=", "OBJECTNAME=", "ENDTASK" (32 lines). Position and planet code
// as plain number text without the leading blank (".5"); channels, speeds and map
// limits in the general form with a 0 before the point ("0.5"); a channel or speed never
// set is written with an empty value.
//
// Both: texts trimmed of blanks at both ends, flags "True"/"False", the strip-chart
// port as a whole number, "." as the decimal point whatever the locale.
enum class Writer { MainProgram, ControlPoint };

// The file text of `list` (the tasks 1..n in order).
QString format(const std::vector<clsRotatorTask> &list, Writer writer);

// Writes the file, replacing it atomically; readable by the user alone when a written
// strip-chart password is not empty. False with `error` (the reason) on failure; an
// earlier file then stays whole.
bool save(const QString &path, const std::vector<clsRotatorTask> &list, Writer writer,
          QString *error);

struct ReadResult
{
    bool ok = false;
    // Why the file was refused, for the user ("NOWAIT=yes is not True or False.").
    QString error;
    // The tasks in file order; empty when the file was refused.
    std::vector<clsRotatorTask> tasks;
    // The file ended with items after its last task (the main program then leaves its
    // task list view as it was).
    bool textAfterLastTask = false;
};

// Parses a whole task file. A file that fails (an empty file, a flag that is not
// "True"/"False" or a number, a PNUM outside -32768..32767, a TRENDMILLPORT outside the
// 32-bit range) gives ok false and no task at all, so a caller that replaces its list
// only on success loses nothing to a damaged file.
ReadResult parse(const QString &text);
// Reads and parses the file; one that cannot be read fails the same way.
ReadResult read(const QString &path);

// The first position of a task outside what the control point takes (RA 0..24 hours,
// Decl -90..90 degrees, EL -90..180 degrees, AZ -360..720 degrees), as a message naming
// the field and the value; empty when every one is inside. The main program loads and
// sends no task that the control point would refuse.
QString positionOutOfRange(const clsRotatorTask &task);

// The message both programs show when a task file cannot be loaded:
// "There was an error loading: " path CR LF CR LF error.
QString loadErrorMessage(const QString &path, const QString &error);

} // namespace Telescope::TaskFile
