/*
 * Turns the text of a colour scheme into optional colours and flags and lays those over the
 * settings. readColorScheme fetches the bytes and hands them to parseColorScheme, which splits the
 * decoded text with colorSchemeItems, finds the key in each item and converts its value with
 * colorValue or flagValue. One value that cannot be converted refuses the whole scheme. Reading
 * never touches the settings: applyColorScheme is a separate step, to be taken once the result's
 * ok is true.
 */
#include "skymap/layers/background/ColorScheme.h"

#include "settings/MainSettings.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace SkyMap {

namespace {

// A scheme is a dozen short lines; anything much larger is not one.
constexpr qint64 kMaxSchemeBytes = 1024 * 1024;

// The colour number of a value text: its leading number rounded to 32 bits. A number
// past every double overflows too (it read 0, black).
std::optional<qint32> colorValue(const QString &text, QString &error)
{
    // Rounding comes before the range test, so the test sees the number that will be stored:
    // 2147483647.4 becomes 2147483647 and passes, while 2147483648 is refused as an overflow.
    const double rounded = std::nearbyint(LeadingNumberOrInfinity(text));
    if (rounded < std::numeric_limits<qint32>::min() ||
        rounded > std::numeric_limits<qint32>::max()) {
        error = QStringLiteral("Overflow");
        return std::nullopt;
    }
    return ToInteger<qint32>(rounded);
}

// The words are tried first, then the whole text must be one finite number: "-1" gives true and
// "0" gives false, while "1x" and an empty text are a type mismatch. This is stricter than
// colorValue, which takes a leading number and ignores what follows it.
std::optional<bool> flagValue(const QString &text, QString &error)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = QLocale::c().toDouble(t, &ok);
    if (ok && std::isfinite(number))
        return number != 0.0;
    error = QStringLiteral("Type mismatch");
    return std::nullopt;
}

} // namespace

// Each pass of the outer loop takes one item and the delimiter after it. Two delimiters in a row
// therefore give an empty item, but one at the very end adds nothing: "a,,b" and a line end give
// "a", "" and "b".
QStringList colorSchemeItems(const QString &text)
{
    QStringList items;
    const qsizetype len = text.size();
    qsizetype i = 0;
    auto atLineEnd = [&](qsizetype k) {
        return text.at(k) == QLatin1Char('\r') || text.at(k) == QLatin1Char('\n');
    };
    // Steps over one line end (CR LF, CR or LF) or one comma at i.
    auto skipDelimiter = [&] {
        if (i >= len)
            return;
        if (text.at(i) == QLatin1Char('\r')) {
            ++i;
            if (i < len && text.at(i) == QLatin1Char('\n'))
                ++i;
        } else {
            ++i;
        }
    };
    while (i < len) {
        // Leading blanks and tabs are not part of an item.
        while (i < len && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
            ++i;
        QString item;
        if (i < len && text.at(i) == QLatin1Char('"')) {
            ++i;
            // Commas and line ends inside the quotes belong to the item, and a quote that is never
            // closed takes in the rest of the text. For example, "a,b"x,c gives the items a,b and
            // c.
            while (i < len && text.at(i) != QLatin1Char('"'))
                item.append(text.at(i++));
            if (i < len)
                ++i; // the closing quote
            // Anything between the closing quote and the delimiter is dropped.
            while (i < len && text.at(i) != QLatin1Char(',') && !atLineEnd(i))
                ++i;
        } else {
            while (i < len && text.at(i) != QLatin1Char(',') && !atLineEnd(i))
                item.append(text.at(i++));
        }
        skipDelimiter();
        items.append(item);
    }
    return items;
}

ColorSchemeRead parseColorScheme(const QByteArray &bytes)
{
    ColorSchemeRead out;
    if (bytes.isEmpty()) {
        out.error = QStringLiteral("Input past end of file");
        return out;
    }
    ColorScheme &s = out.scheme;
    const QStringList items = colorSchemeItems(Platform::Cp1252::decode(bytes));
    for (qsizetype n = 0; n < items.size(); ++n) {
        const QString item = items.at(n).trimmed();
        // The first item names the picture; whatever the name holds is no colour.
        if (n == 0 && item.startsWith(QLatin1String("Color Scheme for ")))
            continue;
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // This covers a missing "=" (-1), one with no key before it (0) and one with nothing after
        // it. Since the item is trimmed, "GridColor = " ends at its "=" and is skipped, so it
        // leaves the colour absent instead of setting it to 0.
        if (eq < 1 || eq >= item.size() - 1)
            continue;
        const char *key = nullptr;
        // The key text is looked for in the whole item, value included, so the order of the list
        // matters only for an item that holds more than one key text.
        for (const char *candidate : kColorSchemeMatchOrder) {
            if (item.contains(QLatin1String(candidate))) {
                key = candidate;
                break;
            }
        }
        if (!key)
            continue;
        const QString value = item.mid(eq + 1);
        const QLatin1String k(key);
        QString error;
        // Both helpers store into the field even when the conversion fails; the error test after
        // the chain is what keeps such a result from getting out. When a key occurs twice, the
        // later value replaces the earlier one.
        auto colour = [&](std::optional<qint32> &field) { field = colorValue(value, error); };
        auto flag = [&](std::optional<bool> &field) { field = flagValue(value, error); };
        // The closing else stands for ConstellationColor, the one key without a test of its own. A
        // key added to kColorSchemeMatchOrder needs its own branch here, or its value would land
        // in that colour.
        if (k == QLatin1String("SourceColor"))
            colour(s.SourceColor);
        else if (k == QLatin1String("PulsarColor"))
            colour(s.PulsarColor);
        else if (k == QLatin1String("GridColor"))
            colour(s.GridColor);
        else if (k == QLatin1String("HorizonColor"))
            colour(s.HorizonColor);
        else if (k == QLatin1String("MeridianColor"))
            colour(s.MeridianColor);
        else if (k == QLatin1String("GalacticEquatorColor"))
            colour(s.GalacticEquatorColor);
        else if (k == QLatin1String("EclipticColor"))
            colour(s.EclipticColor);
        else if (k == QLatin1String("BlankScreenColor"))
            colour(s.BlankScreenColor);
        else if (k == QLatin1String("BeamColor"))
            colour(s.BeamColor);
        else if (k == QLatin1String("SourceFill"))
            flag(s.SourceFill);
        else if (k == QLatin1String("PulsarFill"))
            flag(s.PulsarFill);
        else
            colour(s.ConstellationColor);
        // Values read from earlier items are dropped too, so a caller never gets half a scheme.
        if (!error.isEmpty()) {
            out.error = error;
            out.scheme = {};
            return out;
        }
    }
    // Reaching the end is enough for success: a text without a single known key gives ok with
    // every value absent, and applying it changes nothing.
    out.ok = true;
    return out;
}

ColorSchemeRead readColorScheme(const QString &path)
{
    QByteArray bytes;
    QString error;
    if (!Platform::readWholeFile(path, &bytes, &error, kMaxSchemeBytes)) {
        ColorSchemeRead out;
        out.error = error;
        return out;
    }
    return parseColorScheme(bytes);
}

void applyColorScheme(const ColorScheme &scheme, MainSettings &settings)
{
    // The test asks whether the value is present, not whether it is non-zero: a colour of 0 or a
    // flag of false is still copied. A field added to ColorScheme also needs a line below to reach
    // the settings.
    auto take = [](const auto &from, auto &to) {
        if (from)
            to = *from;
    };
    take(scheme.SourceColor, settings.SourceColor);
    take(scheme.PulsarColor, settings.PulsarColor);
    take(scheme.GridColor, settings.GridColor);
    take(scheme.HorizonColor, settings.HorizonColor);
    take(scheme.MeridianColor, settings.MeridianColor);
    take(scheme.GalacticEquatorColor, settings.GalacticEquatorColor);
    take(scheme.EclipticColor, settings.EclipticColor);
    take(scheme.BlankScreenColor, settings.BlankScreenColor);
    take(scheme.BeamColor, settings.BeamColor);
    take(scheme.SourceFill, settings.SourceFill);
    take(scheme.PulsarFill, settings.PulsarFill);
    take(scheme.ConstellationColor, settings.ConstellationColor);
}

} // namespace SkyMap
