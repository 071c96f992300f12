/*
 * Answers the place picker from a text file that is read afresh on each call, so nothing is kept
 * between calls. regions() gives the names, cities() the lines of one region, and lookup() turns a
 * picked line into coordinates, zone text and rule. The texts handed out are the keys for the next
 * call and must come back unchanged, since both searches compare whole lines exactly.
 */
#include "observer/CityList.h"

#include "observer/DSTRules.h"
#include "observer/ObserverFile.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <cmath>

namespace CityList {

namespace {

constexpr qint64 kMaxFileBytes = 16LL * 1024 * 1024;

// The file's lines without their CR LF or LF ends; nullopt when it cannot be read.
std::optional<QStringList> readLines(const QString &path)
{
    QByteArray bytes;
    if (!Platform::readWholeFile(path, &bytes, nullptr, kMaxFileBytes))
        return std::nullopt;
    QString text = Platform::Cp1252::decode(bytes);
    // CR LF goes first: were lone CRs replaced before it, each CR LF would become two line ends,
    // and the empty lines between would shift the fixed offsets lookup() counts on.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end closes the last line; it does not open an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString defaultPath()
{
    return Platform::programPath(QStringLiteral("Observer/latlngtz.txt"));
}

QStringList regions(const QString &path)
{
    QStringList result;
    const auto lines = readLines(path);
    if (!lines)
        return result;
    for (const QString &line : *lines) {
        if (line.startsWith(QLatin1Char('*')))
            result.append(line.mid(1));
    }
    return result;
}

std::optional<QStringList> cities(const QString &path, const QString &region)
{
    const auto lines = readLines(path);
    if (!lines)
        return std::nullopt;
    const QString header = QLatin1Char('*') + region;
    qsizetype i = lines->indexOf(header);
    if (i < 0)
        return std::nullopt;
    QStringList result{kCancelEntry};
    for (++i; i < lines->size(); ++i) {
        const QString &line = lines->at(i);
        const bool last = i == lines->size() - 1;
        if (!last && line.contains(QLatin1Char(',')))
            result.append(line);
        // Tested after the append, so a closing region line that holds a comma is still listed.
        if (line.startsWith(QLatin1Char('*')))
            break;
    }
    result.append(kCancelEntry);
    return result;
}

std::optional<City> lookup(const QString &path, const QString &name)
{
    const auto lines = readLines(path);
    if (!lines)
        return std::nullopt;
    const qsizetype i = lines->indexOf(name);
    // With 10 lines, a name at index 5 has its rule at index 9 and is accepted; at index 6 it is
    // refused.
    if (i < 0 || i + 4 >= lines->size())
        return std::nullopt;
    // A city is a place the observer file can hold; an entry beyond it is no city.
    const auto latitude = ReadNumberField(lines->at(i + 1), ObserverFile::kLatitudeField);
    const auto longitude = ReadNumberField(lines->at(i + 2), ObserverFile::kLongitudeField);
    const auto rule = ReadWholeField<int>(lines->at(i + 4), {u"Rule", 0, DSTRules::kRuleCount - 1});
    if (!latitude || !longitude || !rule)
        return std::nullopt;
    City city;
    city.latitude = *latitude;
    city.longitudeWest = *longitude;
    city.timeZoneText = lines->at(i + 3);
    city.rule = *rule;
    return city;
}

} // namespace CityList
