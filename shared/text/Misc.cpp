#include "text/Misc.h"

namespace Misc {

QString ProperCase(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A character outside the basic plane takes two units; keep it whole.
    const qsizetype firstLen =
        (text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) ? 2 : 1;
    return text.left(firstLen).toUpper() + text.mid(firstLen).toLower();
}

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace Misc
