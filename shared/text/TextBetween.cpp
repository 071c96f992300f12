/*
 * Cuts a piece out of a text with two forward searches, the second starting where the first key
 * ends.
 */
#include "text/TextBetween.h"

namespace ModuleURLGrab {

QString TextBetween(const QString &text, const QString &startKey, const QString &endKey)
{
    const qsizetype start = text.indexOf(startKey, 0, Qt::CaseSensitive);
    if (start < 0)
        return {};
    // For "a=1;" with "a=" and ";", from is 2 and end 3: "1".
    const qsizetype from = start + startKey.size();
    if (endKey.isEmpty())
        return text.mid(from);
    const qsizetype end = text.indexOf(endKey, from, Qt::CaseSensitive);
    if (end < 0)
        return {};
    return text.mid(from, end - from);
}

} // namespace ModuleURLGrab
