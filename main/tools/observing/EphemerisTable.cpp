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

// The field of columns from..to (counted from 1) as a number, when all of it is one:
// blanks around it, then an optional sign, digits with at most one point and an optional
// exponent. "1A", "-1x" and "n.a." are no numbers, and nor is one too large for a double.
std::optional<double> field(const QString &line, int from, int to)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString text = line.mid(from - 1, to - from + 1).trimmed();
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool tooLarge = false;
    const double value = LeadingNumber(text, &tooLarge);
    if (tooLarge)
        return std::nullopt;
    return value;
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
    // The boxes show their numbers with a leading blank; the line's "= " is blank enough.
    return {kPointSize + pointSizeText.trimmed(),
            kColour + blankSignedWhole(colour),
            kFill + blankSignedWhole(fill ? 1 : 0),
            kLabelUnit + (labelDays ? QStringLiteral("Days") : QStringLiteral("Minutes")),
            kInterval + intervalText.trimmed(),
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
        // A time or position the service could not give ("n.a.") is no point at RA 0,
        // and a field with letters in it ("1A 35 20.00") is no number at all.
        const std::optional<double> hour = field(line, 13, 14);
        const std::optional<double> minute = field(line, 16, 17);
        std::optional<double> ra;
        std::optional<double> dec;
        if (sexagesimal) {
            const auto h = field(line, 23, 24);
            const auto m = field(line, 26, 27);
            const auto sec = field(line, 29, 33);
            const auto d = field(line, 36, 37);
            const auto am = field(line, 39, 40);
            const auto as = field(line, 42, 45);
            if (h && m && sec)
                ra = *h + *m / 60.0 + *sec / 3600.0;
            if (d && am && as)
                dec = (line.mid(34, 1) == QStringLiteral("-") ? -1.0 : 1.0) *
                      (*d + *am / 60.0 + *as / 3600.0);
        } else {
            if (const auto degrees = field(line, 23, 31))
                ra = *degrees / 15.0;
            dec = field(line, 33, 41);
        }
        if (!hour || !minute || !ra || !dec) {
            ++r.skipped;
            continue;
        }
        EphemerisPoint p;
        p.DateTime = *date + roundHalfEven(*hour) / 24.0 + roundHalfEven(*minute) / 1440.0;
        p.RA = *ra;
        p.Dec = *dec;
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
        // The reader takes parameter lines only up to the column header: a marker below
        // it is no place for them, and dropping what stands before it would drop the
        // header itself.
        if (lines[i].contains(kHeaderKey))
            return std::nullopt;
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
