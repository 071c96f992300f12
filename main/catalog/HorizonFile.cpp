/*
 * Turns the text of a horizon file into an altitude for each whole azimuth, and a list of points
 * back into such text. On the way in, readHorizonFileText yields decoded text or a message,
 * readHorizonEntries puts the given values into a table, and interpolateHorizon fills the rest. No
 * state is kept between calls, and failures go back to the caller instead of being shown here.
 */
#include "catalog/HorizonFile.h"

#include "astrotext/NumberPicture.h"
#include "platform/Cp1252.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QFile>

#include <cmath>

namespace Catalog {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr qint64 kMaxHorizonFile = 4LL * 1024 * 1024;

bool defined(const HorizonTable &t, int az)
{
    return t[static_cast<size_t>(az)] != kHorizonUndefined;
}
double &at(HorizonTable &t, int az)
{
    return t[static_cast<size_t>(az)];
}
} // namespace

HorizonTable readHorizonEntries(const QString &text)
{
    HorizonTable table;
    table.fill(kHorizonUndefined);
    // Items end at a comma or a line end; blanks around an item do not count.
    QString items = text;
    // A CR LF pair becomes two line ends; the empty item between them falls to the length test
    // below.
    items.replace(u'\r', u'\n');
    items.replace(u',', u'\n');
    const QStringList parts = items.split(u'\n');
    for (const QString &raw : parts) {
        const QString item = raw.trimmed();
        // The shortest entry is a digit, a blank and a digit. A "#" anywhere in the item discards
        // it, not just one at its start.
        if (item.size() < 3 || item.contains(u'#'))
            continue;
        const qsizetype blank = item.indexOf(u' ');
        if (blank < 0)
            continue;
        // A number past every double is out of range like any other: the entry is ignored.
        const double az = LeadingNumberOrInfinity(item.left(blank));
        const double alt = LeadingNumberOrInfinity(item.mid(blank + 1));
        // With az below 360 the truncated index stays within 0..359. "12.9 5" lands on azimuth 12,
        // and a later entry for the same azimuth replaces an earlier one.
        if (az >= 0.0 && az < 360.0 && alt >= -10.0 && alt <= 89.0)
            at(table, ToInteger<int>(std::trunc(az))) = alt;
    }
    return table;
}

bool interpolateHorizon(HorizonTable &t)
{
    if (!defined(t, 0)) {
        // Fill the gap that runs through north, from the highest defined azimuth j up to
        // the lowest defined one k.
        int j = 359;
        while (j >= 1 && !defined(t, j))
            --j;
        if (j < 1)
            return false;
        int k = 1;
        while (k < j && !defined(t, k))
            ++k;
        // A lone entry makes k stop at j. Two entries on neighbouring azimuths are turned away as
        // well.
        if (k >= j - 1)
            return false;
        // Steps from j up through north to k: with 2.0 at j = 350 and 4.0 at k = 10 the span is
        // 20, the slope 0.1, and azimuth 0 gets 3.0.
        const double span = k + 360 - j;
        const double slope = (at(t, k) - at(t, j)) / span;
        double value = at(t, j);
        for (int a = j + 1; a <= 359; ++a)
            at(t, a) = value = value + slope;
        at(t, 0) = value = value + slope;
        for (int a = 1; a < k; ++a)
            at(t, a) = value = value + slope;
    }

    // Forward pass: every gap is filled on the straight line between its two ends; a gap
    // that reaches 359 ends at the value of azimuth 0.
    int i = 0;
    // Azimuth 0 is defined by now, so every gap has a defined value on its left. If it is the only
    // entry, the gap 1..359 runs from azimuth 0 back to itself with slope 0, which gives a flat
    // horizon.
    do {
        do {
            ++i;
        } while (i < 360 && defined(t, i));
        const int last = i - 1;
        if (i == 359) {
            at(t, 359) = (at(t, 0) - at(t, 358)) / 2.0 + at(t, 358);
        } else if (i < 359) {
            do {
                ++i;
            } while (i < 360 && !defined(t, i));
            const int next = i;
            const double span = next - last;
            const double slope = ((next == 360 ? at(t, 0) : at(t, next)) - at(t, last)) / span;
            for (int a = last + 1; a < next; ++a)
                at(t, a) = at(t, a - 1) + slope;
        }
    } while (i < 359);
    at(t, 360) = kHorizonUndefined;
    return true;
}

HorizonParse parseHorizonText(const QString &text)
{
    HorizonParse out;
    HorizonTable table = readHorizonEntries(text);
    if (!interpolateHorizon(table)) {
        out.message =
            QStringLiteral("There were not enough legitimate values in the horizon file.");
        return out;
    }
    out.table = table;
    return out;
}

std::optional<QString> readHorizonFileText(const QString &path, QString *message)
{
    QFile file(path);
    QString why;
    // The size is tested before reading, so an oversized file is not taken into memory.
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else if (file.size() > kMaxHorizonFile) {
        why = QStringLiteral("The file is too large for a horizon profile.");
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            why = file.errorString();
        else if (bytes.isEmpty())
            why = QStringLiteral("Input past end of file");
        else
            return Platform::Cp1252::decode(bytes);
    }
    *message = QStringLiteral("Error Loading Horizon File:") + kCrLf + why;
    return std::nullopt;
}

HorizonParse parseHorizonFile(const QString &path)
{
    HorizonParse out;
    if (const std::optional<QString> text = readHorizonFileText(path, &out.message))
        return parseHorizonText(*text);
    return out;
}

QString horizonFileText(const QVector<HorizonPoint> &points)
{
    // These lines must stay free of commas: the reader splits there, and the part behind the comma
    // would lose its "#".
    QString text = QStringLiteral("# File format :") + kCrLf +
                   QStringLiteral("# Azimuth(integer) Altitude") + kCrLf + QStringLiteral("#") +
                   kCrLf + QStringLiteral("# Be sure to begin at the North horizon (azimuth 0)") +
                   kCrLf + QStringLiteral("# Intermediate missing values are interpolated") +
                   kCrLf + kCrLf;
    for (const HorizonPoint &p : points)
        text += QString::number(p.azimuth) + u' ' +
                NumberPicture::format(p.altitude, QStringLiteral("0.0")) + kCrLf;
    return text;
}

} // namespace Catalog
