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
constexpr double kMinTimeZoneHours = ViewFile::kMinTimeZoneHours;
constexpr double kMaxTimeZoneHours = ViewFile::kMaxTimeZoneHours;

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
    auto within = [](double v, double low, double high) { return v >= low && v <= high; };

    Observer o;
    QString latText = value(0);
    QString lngText = value(1);
    QString zoneText = value(2);
    o.latitude = LatLng::ParseLat(latText);
    o.longitude = LatLng::ParseLng(lngText);
    if (o.latitude == kUnreadable)
        o.latitude = 0.0;
    if (o.longitude == kUnreadable)
        o.longitude = 0.0;
    o.timeZone = LatLng::ParseDecimal(zoneText);
    o.hasLocation = values.size() > 3;
    o.location = value(3);
    o.rule = LeadingNumber(value(4));
    o.horizonFile = value(5);
    o.elevation = LeadingNumber(value(6));

    if (!within(o.latitude, -90.0, 90.0))
        return refuse(QStringLiteral("Latitude out of range"));
    if (!within(o.longitude, -360.0, 360.0))
        return refuse(QStringLiteral("Longitude out of range"));
    if (!within(o.timeZone, kMinTimeZoneHours, kMaxTimeZoneHours))
        return refuse(QStringLiteral("Time zone out of range"));
    if (!within(std::nearbyint(o.rule), 0.0, DSTRules::kRuleCount - 1))
        return refuse(QStringLiteral("Daylight-saving rule out of range"));
    // Below the Dead Sea shore to well above any summit an antenna stands on.
    if (!within(o.elevation, -1.0e4, 1.0e5))
        return refuse(QStringLiteral("Elevation out of range"));
    if (out)
        *out = std::move(o);
    return true;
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
