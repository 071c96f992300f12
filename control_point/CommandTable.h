#pragma once
// The control-point protocol's keyword table: each keyword with its handler, in the
// order of matching. A line matches a keyword when it begins with it exactly (letter
// case counts); the first match decides, and a line that matches none is ignored. The
// session, the tests and the help all go through this one table.
#include <QString>

#include <vector>

namespace ControlPoint {

class Core;

enum class CommandKind {
    Query,    // ends in "?", answered with one line (a few are answered otherwise)
    ShutDown, // "UNLOADCP"
    Command,  // ends in ":", carries its value after the colon
};

struct Command
{
    const char *keyword;
    CommandKind kind;
    // Runs the command; `value` is the text of the line after its first ":".
    void (*run)(Core &core, const QString &value);
};

// The first command of `table` that `line` begins with, or null.
const Command *findCommand(const std::vector<Command> &table, const QString &line);

// The value of a command line: the text after its first ":" (empty when there is none).
QString commandValue(const QString &line);

} // namespace ControlPoint
