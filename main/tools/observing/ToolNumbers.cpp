/*
 * Converts between field text and numbers, trying the user's locale first when reading and putting
 * its decimal separator into the result when writing.
 */
#include "observing/ToolNumbers.h"

#include "astrotext/NumberPicture.h"

#include <QLocale>

namespace PlanningTools {

NotANumber::NotANumber(const QString &text)
    : std::runtime_error(QStringLiteral("\"%1\" is not a number.").arg(text).toStdString())
{
}

double fieldNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    // Tried only after the locale's reading fails, so that reading wins wherever both would accept
    // the text.
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        throw NotANumber(text);
    return value;
}

QString formatLocal(double value, const QString &picture)
{
    QString text = NumberPicture::format(value, picture);
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace PlanningTools
