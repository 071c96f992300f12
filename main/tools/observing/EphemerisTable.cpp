#include "observing/EphemerisTable.h"

#include "astro/DateTimeValue.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QRegularExpression>

#include <cmath>

namespace EphemerisTable {

namespace {

const QString kPointSize = QStringLiteral("Horizel Point Size = ");
const QString kColour = QStringLiteral("Horizel Color = ");
const QString kFill = QStringLiteral("Horizel Fill Point = ");
const QString kLabelUnit = QStringLiteral("Horizel Label Unit = ");
const QString kInterval = QStringLiteral("Horizel Label Interval = ");
const QString kLabelFormat = QStringLiteral("Horizel Label Format = ");
const QString kHeaderKey = QStringLiteral("Date__(UT)__HR:MN");

// The text after the first "= ".
QString afterEqualsBlank(const QString &line)
{
    const int p = line.indexOf(QStringLiteral("= "));
    return p < 0 ? QString() : line.mid(p + 2);
}

// A colour number is any 32-bit value (system colours are negative); the fill flag is a
// whole number, 0 for no fill, as it is written.
constexpr NumberField kColourField{u"Horizel Color", std::numeric_limits<qint32>::min(),
                                   std::numeric_limits<qint32>::max()};
constexpr NumberField kFillField{u"Horizel Fill Point", std::numeric_limits<qint32>::min(),
                                 std::numeric_limits<qint32>::max()};

// The whole number after the first "=" (halves to even), when the field holds it; else
// nullopt and the reason in `refused` (the first reason is kept).
std::optional<qint32> wholeAfterEquals(const QString &line, const NumberField &field,
                                       QString &refused)
{
    const int p = line.indexOf(QLatin1Char('='));
    QString error;
    const std::optional<qint32> v =
        ReadWholeField<qint32>(p < 0 ? QString() : line.mid(p + 1), field, &error);
    if (!v && refused.isEmpty())
        refused = error;
    return v;
}

qint64 roundHalfEven(double v)
{
    return ToInteger<qint64>(std::nearbyint(v));
}

// The field of columns from..to (counted from 1) as a number.
double field(const QString &line, int from, int to)
{
    return LeadingNumber(line.mid(from - 1, to - from + 1));
}

// Whether the field of columns from..to begins with a number (blanks before it allowed):
// a sign, then a digit, or a point and a digit.
bool holdsNumber(const QString &line, int from, int to)
{
    const QString text = line.mid(from - 1, to - from + 1).trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    if (i < text.size() && text.at(i) == u'.')
        ++i;
    return i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128;
}

QString blankSignedWhole(qint64 v)
{
    return v < 0 ? QString::number(v) : QStringLiteral(" ") + QString::number(v);
}

} // namespace

void applyParameterLine(const QString &line, DisplayParams &params)
{
    if (line.contains(kPointSize))
        params.pointSize = afterEqualsBlank(line);
    if (line.contains(kColour)) {
        if (const auto colour = wholeAfterEquals(line, kColourField, params.refused))
            params.colour = *colour;
    }
    if (line.contains(kFill)) {
        if (const auto fill = wholeAfterEquals(line, kFillField, params.refused))
            params.fill = *fill != 0;
    }
    if (line.contains(kLabelUnit + QStringLiteral("Days")))
        params.labelDays = true;
    if (line.contains(kLabelUnit + QStringLiteral("Minutes")))
        params.labelDays = false;
    if (line.contains(kInterval))
        params.interval = afterEqualsBlank(line);
    if (line.contains(kLabelFormat))
        params.labelFormat = afterEqualsBlank(line);
}

QStringList parameterLines(const QString &pointSizeText, qint32 colour, bool fill, bool labelDays,
                           const QString &intervalText, const QString &labelFormat)
{
    return {kPointSize + pointSizeText,
            kColour + blankSignedWhole(colour),
            kFill + blankSignedWhole(fill ? 1 : 0),
            kLabelUnit + (labelDays ? QStringLiteral("Days") : QStringLiteral("Minutes")),
            kInterval + intervalText,
            kLabelFormat + labelFormat};
}

std::optional<double> dateOf(const QString &first11)
{
    static const QRegularExpression named(
        QStringLiteral("^\\s*(\\d{1,4})-([A-Za-z]{3})-(\\d{1,2})\\s*$"));
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    static const QStringList months = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    int year = 0;
    int month = 0;
    int day = 0;
    if (const auto m = named.match(first11); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = static_cast<int>(months.indexOf(m.captured(2).toLower())) + 1;
        day = m.captured(3).toInt();
    } else if (const auto n = numeric.match(first11); n.hasMatch()) {
        year = n.captured(1).toInt();
        month = n.captured(2).toInt();
        day = n.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (month < 1 || !date.isValid() || year < 100)
        return std::nullopt;
    return DateTimeValue::fromParts(year, month, day);
}

QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

LoadResult parse(const QStringList &lines)
{
    LoadResult r;
    qsizetype i = 0;
    QString last;
    bool headerFound = false;
    for (; i < lines.size(); ++i) {
        last = lines[i];
        applyParameterLine(last, r.params);
        if (last.contains(kHeaderKey)) {
            headerFound = true;
            ++i;
            break;
        }
    }
    bool sexagesimal = false;
    if (headerFound && last.contains(QStringLiteral("(ICRF"))) {
        sexagesimal = true;
    } else if (!(headerFound && last.contains(QStringLiteral("_(J2000.0)_")))) {
        r.error = QStringLiteral("Expected RADEC column header not found");
        return r;
    }
    if (i < lines.size())
        ++i; // the line under the column header
    if (i >= lines.size()) {
        r.error = QStringLiteral("Date format not found in file. Aborting Ephemeris Import");
        return r;
    }

    for (; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.contains(QStringLiteral("*************")))
            break;
        if (line.size() < 42)
            continue;
        const std::optional<double> date = dateOf(line.left(11));
        if (!date)
            continue;
        // A position the service could not give ("n.a.") is no point at RA 0.
        const bool numbers = sexagesimal
                                 ? holdsNumber(line, 23, 24) && holdsNumber(line, 26, 27) &&
                                       holdsNumber(line, 29, 33) && holdsNumber(line, 36, 37) &&
                                       holdsNumber(line, 39, 40) && holdsNumber(line, 42, 45)
                                 : holdsNumber(line, 23, 31) && holdsNumber(line, 33, 41);
        if (!numbers) {
            ++r.skipped;
            continue;
        }
        EphemerisPoint p;
        p.DateTime = *date + roundHalfEven(field(line, 13, 14)) / 24.0 +
                     roundHalfEven(field(line, 16, 17)) / 1440.0;
        if (sexagesimal) {
            p.RA = field(line, 23, 24) + field(line, 26, 27) / 60.0 + field(line, 29, 33) / 3600.0;
            p.Dec = field(line, 36, 37) + field(line, 39, 40) / 60.0 + field(line, 42, 45) / 3600.0;
            if (line.mid(34, 1) == QStringLiteral("-"))
                p.Dec = -p.Dec;
        } else {
            p.RA = ReadNumberField(line.mid(22, 9), {u"R.A.", 0.0, 360.0}).value_or(-1.0) / 15.0;
            p.Dec = field(line, 33, 41);
        }
        // Nor is a position outside the sky (a decimal RA too large for a double included).
        if (!NumberFieldHolds(RaHoursField(u"RA"), p.RA) ||
            !NumberFieldHolds(DecDegreesField(u"DEC"), p.Dec)) {
            ++r.skipped;
            continue;
        }
        r.points.push_back(p);
    }
    r.complete = true;
    return r;
}

std::optional<QStringList> withParameterLines(const QStringList &lines,
                                              const QStringList &parameters)
{
    const QString marker = QString::fromLatin1(kGeneratorLine);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() != marker)
            continue;
        if (i == lines.size() - 1)
            return std::nullopt;
        QStringList out = parameters;
        out << marker;
        out << lines.mid(i + 1);
        return out;
    }
    return std::nullopt;
}

} // namespace EphemerisTable
