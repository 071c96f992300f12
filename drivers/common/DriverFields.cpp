#include "drivers/common/DriverFields.h"

#include "numbers/NumberScan.h"
#include "text/NumberText.h"

#include <QRegularExpression>

#include <cmath>

namespace DriverCommon {

std::optional<double> deviceNumber(const QString &answer)
{
    // The leading-number reading skips blanks, tabs and line feeds wherever they stand, and
    // reads 0 where it finds no digit: a digit must be there before its value is believed.
    static const QRegularExpression startsWithNumber(
        QStringLiteral("^[ \\t\\n]*(&[ \\t\\n]*([Hh][ \\t\\n]*[0-9A-Fa-f]|[Oo][ \\t\\n]*[0-7])|"
                       "[+-]?[ \\t\\n]*(\\.[ \\t\\n]*)?[0-9])"));
    if (!startsWithNumber.match(answer).hasMatch())
        return std::nullopt;
    const QStringView start = QStringView(answer).trimmed();
    if (start.startsWith(u'&')) {
        const double value = LeadingNumberWithRadix(answer);
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    bool tooLarge = false;
    const double value = LeadingNumber(answer, &tooLarge);
    if (tooLarge || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace DriverCommon
