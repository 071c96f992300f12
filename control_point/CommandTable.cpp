/*
 * Splits a protocol line into its handler and its value by plain prefix search.
 */
#include "control_point/CommandTable.h"

namespace ControlPoint {

const Command *findCommand(const std::vector<Command> &table, const QString &line)
{
    for (const Command &c : table) {
        if (line.startsWith(QLatin1String(c.keyword)))
            return &c;
    }
    return nullptr;
}

QString commandValue(const QString &line)
{
    // Later colons stay in the value: "X:12:30" gives "12:30".
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.mid(colon + 1);
}

} // namespace ControlPoint
