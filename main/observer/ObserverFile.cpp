#include "observer/ObserverFile.h"

#include "observer/DSTRules.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "text/LatLng.h"
#include "text/NumberText.h"
#include "views/ViewFile.h"

#include <cmath>

namespace ObserverFile {

namespace {

// An observer file is a handful of short lines; anything bigger is not one.
constexpr qint64 kMaxFileBytes = 1024 * 1024;
// What the latitude and longitude readers give for a text they cannot read.
constexpr double kUnreadable = -999.0;
// The rule index is taken to its nearest whole number.
constexpr NumberField kRule{u"Daylight-saving rule", -0.5, DSTRules::kRuleCount - 0.5};

// Whether a value holds a digit at all: a place is never read from words alone.
bool holdsDigit(const QString &text)
{
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            return true;
    }
    return false;
}

// Whether a latitude or longitude text holds a number too large for a double, in its
// decimal form or in any part of its colon form. Read as 0 it would put the observer on
// the equator or the meridian of Greenwich; LatLng reads it as out of range, and this
// names it as written whatever form it takes.
bool holdsNumberPastEveryDouble(const QString &text)
{
    for (QString part : text.split(QLatin1Char(':'))) {
        part.replace(QLatin1Char(','), QLatin1Char('.'));
        part = part.trimmed();
        while (part.startsWith(QLatin1Char('-')) || part.startsWith(QLatin1Char('+')))
            part.remove(0, 1);
        bool tooLarge = false;
        LeadingNumber(part, &tooLarge);
        if (tooLarge)
            return true;
    }
    return false;
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Steps over one line end (CR LF, CR or LF) at `pos`, if there is one.
qsizetype skipLineEnd(const QString &text, qsizetype pos)
{
    if (pos < text.size() && text.at(pos) == QLatin1Char('\r'))
        ++pos;
    if (pos < text.size() && text.at(pos) == QLatin1Char('\n'))
        ++pos;
    return pos;
}

QString cleanValue(QString value)
{
    value.replace(QLatin1Char('"'), QLatin1Char('\''));
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

QStringList parseValues(const QString &text, int maxValues)
{
    QStringList values;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n && values.size() < maxValues) {
        while (pos < n && (text.at(pos) == QLatin1Char(' ') || text.at(pos) == QLatin1Char('\t')))
            ++pos;
        QString value;
        if (pos < n && text.at(pos) == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), pos + 1);
            const qsizetype end = close < 0 ? n : close;
            value = text.mid(pos + 1, end - pos - 1);
            pos = close < 0 ? n : close + 1;
            while (pos < n && text.at(pos) != QLatin1Char(',') && !isLineEnd(text.at(pos)))
                ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < n && text.at(pos) != QLatin1Char(',') && !isLineEnd(text.at(pos)))
                ++pos;
            value = text.mid(start, pos - start).trimmed();
        }
        if (pos < n && text.at(pos) == QLatin1Char(','))
            ++pos;
        else
            pos = skipLineEnd(text, pos);
        values.append(value);
    }
    return values;
}

bool readValues(const QString &path, QStringList *values, QString *error)
{
    values->clear();
    QByteArray bytes;
    QString why;
    if (!Platform::readWholeFile(path, &bytes, &why, kMaxFileBytes)) {
        if (error)
            *error = why;
        return false;
    }
    *values = parseValues(Platform::Cp1252::decode(bytes));
    if (values->size() < kRequiredValues) {
        if (error)
            *error = QStringLiteral("Input past end of file");
        return false;
    }
    return true;
}

std::optional<double> readTimeZone(const QString &text, QString *error)
{
    // A zone of words is no zone: read as 0 it would move every local time to UT.
    if (!text.trimmed().isEmpty() && !holdsDigit(text)) {
        if (error)
            *error =
                QStringLiteral("%1 is not a number: %2").arg(kTimeZoneField.name.toString(), text);
        return std::nullopt;
    }
    // ParseDecimal turns the zone's commas into points; the checked reader then reads the
    // same number, and a zone too large for a double is refused rather than read as 0.
    QString decimal = text;
    LatLng::ParseDecimal(decimal);
    if (const auto zone = ReadNumberField(decimal, kTimeZoneField))
        return zone;
    if (error)
        *error = NumberFieldMessage(kTimeZoneField, text);
    return std::nullopt;
}

bool decodeValues(const QStringList &values, Observer *out, QString *error)
{
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (values.size() < kRequiredValues)
        return refuse(QStringLiteral("Input past end of file"));
    auto value = [&values](int i) { return i < values.size() ? values.at(i) : QString(); };
    // The place is read from numbers only: a latitude or longitude without a digit, or a
    // colon form out of range, names the value and what the file holds.
    QString why;
    auto checked = [&](const NumberField &field, const QString &text, double read) {
        if (!holdsDigit(text)) {
            why = QStringLiteral("%1 is not a number: %2").arg(field.name.toString(), text);
            return false;
        }
        if (read == kUnreadable || holdsNumberPastEveryDouble(text)) {
            why = NumberFieldMessage(field, text);
            return false;
        }
        return CheckNumberField(read, field, &why).has_value();
    };

    Observer o;
    QString latText = value(0);
    QString lngText = value(1);
    const QString zoneText = value(2);
    o.hasLocation = values.size() > 3;
    o.location = value(3);
    o.horizonFile = value(5);
    auto leaveOut = [&o, &why](int line) { o.leftOut.append({line, why}); };

    const double latitude = LatLng::ParseLat(latText);
    if (checked(kLatitudeField, value(0), latitude))
        o.latitude = latitude;
    else
        leaveOut(kLatitudeLine);
    const double longitude = LatLng::ParseLng(lngText);
    if (checked(kLongitudeField, value(1), longitude))
        o.longitude = longitude;
    else
        leaveOut(kLongitudeLine);
    // The zone, the rule and the elevation read 0 when blank (the rule and the elevation
    // may be missing from older files).
    if (const auto zone = readTimeZone(zoneText, &why))
        o.timeZone = *zone;
    else
        leaveOut(kTimeZoneLine);
    if (const auto rule = ReadNumberField(value(4), kRule, &why))
        o.rule = *rule;
    else
        leaveOut(kRuleLine);
    if (const auto elevation = ReadNumberField(value(6), kElevationField, &why))
        o.elevation = *elevation;
    else
        leaveOut(kElevationLine);
    if (out)
        *out = std::move(o);
    return true;
}

bool Observer::took(int line) const
{
    for (const LeftOut &l : leftOut) {
        if (l.line == line)
            return false;
    }
    return true;
}

QString leftOutMessage(const QString &path, const Observer &read)
{
    QString text = QStringLiteral("Some lines of the observer file were left out:\r\n") + path;
    for (const Observer::LeftOut &l : read.leftOut)
        text += QStringLiteral("\r\nLine %1: %2").arg(l.line).arg(l.why);
    text += QStringLiteral("\r\nThe value in use was kept for each line left out.");
    return text;
}

QString startUpLeftOutMessage(const QString &path, const Observer &read, const Observer &taken)
{
    auto takenFor = [&taken](int line) {
        switch (line) {
        case kLatitudeLine:
            return taken.latitude;
        case kLongitudeLine:
            return taken.longitude;
        case kTimeZoneLine:
            return taken.timeZone;
        case kRuleLine:
            return taken.rule;
        default:
            return taken.elevation;
        }
    };
    QString text = QStringLiteral("Some lines of the observer file were left out:\r\n") + path;
    for (const Observer::LeftOut &l : read.leftOut) {
        text += QStringLiteral("\r\nLine %1: %2. Taken instead: %3")
                    .arg(l.line)
                    .arg(l.why, GeneralNumberText(takenFor(l.line)));
    }
    text += QStringLiteral("\r\nNo value was in use yet to keep: the value named after each line "
                           "left out was taken instead.");
    return text;
}

QByteArray fileBytes(const std::array<QString, kValueCount> &values)
{
    QString text;
    for (const QString &v : values)
        text += QLatin1Char('"') + cleanValue(v) + QStringLiteral("\"\r\n");
    return Platform::Cp1252::encode(text);
}

bool writeValues(const QString &path, const std::array<QString, kValueCount> &values,
                 QString *error)
{
    return Platform::writeFileAtomically(path, fileBytes(values), error);
}

} // namespace ObserverFile
