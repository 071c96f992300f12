/*
 * Splits the updater's command line into an address and an expected length, and formats numbers
 * for display. ProcessCmd passes one string to ParseCmd repeatedly, and each call shortens it from
 * the front until an item without a letter comes back.
 */
#include "updater/UpdaterCommandLine.h"

#include "text/CheckedNumber.h"
#include "text/Misc.h"
#include "text/NumberText.h"

#include <cmath>
#include <limits>

namespace UpdaterCommandLine {

Item ParseCmd(QString &rest)
{
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        rest.clear();
        return {};
    }
    const qsizetype next = rest.indexOf(QLatin1Char('|'), bar + 1);
    const QString text =
        Misc::TrimBlanks(next < 0 ? rest.mid(bar + 1) : rest.mid(bar + 1, next - bar - 1));
    // The next bar stays in `rest` because the following call searches for it: "|U a|L 900" leaves
    // "|L 900".
    rest = next < 0 ? QString() : rest.mid(next);
    if (text.isEmpty())
        return {};
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {text, QString()};
    // Only the first blank separates, so "U a b" gives "U" and "a b".
    return {text.left(blank), Misc::TrimBlanks(text.mid(blank + 1))};
}

namespace {

std::int32_t toInt32(double value)
{
    // Half-way values go to the even neighbour, as the old program's conversion did.
    const double rounded = std::nearbyint(value);
    // The negated test also catches NaN, which fails every comparison and so becomes the minimum.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (rounded > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return ToInteger<std::int32_t>(rounded);
}

} // namespace

Command ProcessCmd(const QString &commandLine)
{
    Command command;
    QString rest = Misc::TrimBlanks(commandLine);
    for (;;) {
        const Item item = ParseCmd(rest);
        if (item.letter.isEmpty())
            break;
        if (item.letter == QLatin1String("U")) {
            command.DownloadURL = item.param;
        } else if (item.letter == QLatin1String("L")) {
            command.ExpectedLength = toInt32(LeadingNumber(item.param));
            // Set even when the number reads as 0, so "|L abc" still differs from having no "L"
            // item.
            command.lengthGiven = true;
        }
    }
    return command;
}

QString SignedText(qint64 n)
{
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

QString LengthText(std::int32_t length)
{
    return QStringLiteral(" Length ") + SignedText(length);
}

} // namespace UpdaterCommandLine
