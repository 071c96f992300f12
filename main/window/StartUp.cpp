/*
 * Helpers for a main window's start: its texts and tag, and where it opens. The position travels
 * through the settings store in twips under four keys, written as whole numbers and read back
 * leniently, with a default for each value that is absent or unreadable. The fit to the screens is
 * a separate step on a QRect, so the restored rectangle is not checked against them here. The
 * functions keep no state of their own between calls.
 */
#include "window/StartUp.h"

#include "platform/SettingsStore.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"

#include <algorithm>
#include <cmath>

namespace StartUp {

// A zero major number leaves its place empty but keeps the point: 0, 5, 2 gives ".5.2".
QString composeVersionText(int major, int minor, int revision)
{
    const QString majorText = major == 0 ? QString() : QString::number(major);
    return majorText + QLatin1Char('.') + QString::number(minor) + QLatin1Char('.') +
           QString::number(revision);
}

QString drawWindowTag(const QStringList &taken, const std::function<double()> &random01)
{
    // The draw can give 100000 itself (rounding of 0.999995 and above), as it always has.
    for (;;) {
        // A draw of 0.01234 becomes 1234 and the tag "main_001234". A clash draws again without
        // limit, so random01 must be able to yield a tag that is still free.
        const double n = std::nearbyint(random01() * 100000.0);
        const QString tag = QStringLiteral("main_") +
                            QStringLiteral("%1").arg(ToInteger<int>(n), 6, 10, QLatin1Char('0'));
        if (tag != kFirstMainTag && !taken.contains(tag))
            return tag;
    }
}

QString automationLogFileName(const QString &programFolder, const QDateTime &utStart,
                              const QString &tag)
{
    // The last six characters of a drawn tag are its padded number, which keeps apart the logs of
    // windows started in the same minute. utStart is formatted as passed, with no conversion to
    // UT.
    return programFolder + QStringLiteral("/TelescopeLogs/") +
           utStart.toString(QStringLiteral("yyMMddHHmm")) + QLatin1Char('_') + tag.right(6) +
           QStringLiteral(".alg");
}

std::optional<QString> telescopeMenuCaption(const QString &lastTelescopeLoaded)
{
    QString value = lastTelescopeLoaded;
    // The extension is what follows the last ".": a folder on the path may hold dots
    // (the program folder itself lies under ~/.local by default).
    if (FileRoutines::GetExtension(value).toUpper() != QStringLiteral("TDF"))
        value = QStringLiteral("*.tdf");
    if (value == QStringLiteral("*.tdf") || value.isEmpty())
        return std::nullopt;
    // The name is cut at its first dot, so "Dish.v2.tdf" shows as "Dish"; a name that begins with
    // a dot is kept whole.
    QString name = FileRoutines::FileNameOnly(value);
    const int nameDot = name.indexOf(QLatin1Char('.'));
    if (nameDot >= 1)
        name = name.left(nameDot);
    return QStringLiteral("Telescope: ") + name;
}

// Reads the longest number at the start of the text and ignores the rest: "1 200.5abc" gives
// 1200.5, because spaces are dropped everywhere first. A comma ends the number, so "12,5" gives
// 12.
std::optional<double> leadingNumber(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    bool seenPoint = false;
    int digits = 0;
    for (; i < t.size(); ++i) {
        // isDigit also accepts digits of other scripts, hence the ASCII bound.
        if (t[i].isDigit() && t[i].unicode() < 128) {
            ++digits;
        } else if (t[i] == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent only counts when digits follow it.
    if (i < t.size() && (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e'))) {
        int j = i + 1;
        if (j < t.size() && (t[j] == QLatin1Char('-') || t[j] == QLatin1Char('+')))
            ++j;
        int expDigits = 0;
        while (j < t.size() && t[j].isDigit() && t[j].unicode() < 128) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    // An exponent too large for a double, as in "1e999", counts as no number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

TwipsRect restoreStartUpPosition(double screenWidthTw, double screenHeightTw)
{
    auto read = [](const QString &key, double fallback) {
        const QString stored = Platform::GetSetting(kApp, kStartUpPosition, key);
        if (stored.isEmpty())
            return fallback;
        return leadingNumber(stored).value_or(fallback);
    };
    TwipsRect r;
    r.top = read(QStringLiteral("Top"), 0.0);
    r.width = read(QStringLiteral("Width"), screenWidthTw / 2.0);
    // Width must be read before this, as the default centres the window by its restored width: on
    // a screen of 20000 twips, a width of 8000 gives a left of 6000.
    r.left = read(QStringLiteral("Left"), screenWidthTw / 2.0 - r.width / 2.0);
    r.height = read(QStringLiteral("Height"), screenHeightTw / 2.0);
    return r;
}

QRect keepTitleBarOnScreen(const QRect &outer, const QList<QRect> &screens, int titleBarHeight)
{
    if (screens.isEmpty())
        return outer;
    QRect all;
    for (const QRect &s : screens)
        all = all.united(s);
    QRect r = outer;
    r.setWidth(std::clamp(r.width(), 1, std::max(all.width(), 1)));
    r.setHeight(std::clamp(r.height(), 1, std::max(all.height(), 1)));

    const int title = std::clamp(titleBarHeight, 1, r.height());
    const QRect strip(r.left(), r.top(), r.width(), title);
    // The title bar must show at full height, and for 100 pixels or the whole width if that is
    // less, on one single screen; parts on two screens are not added up.
    const int enough = std::min(100, r.width());
    for (const QRect &s : screens) {
        const QRect seen = strip.intersected(s);
        if (seen.height() == title && seen.width() >= enough)
            return r;
    }

    // The screen sharing the largest area with the window wins, the earlier one on a tie, and the
    // first one if none overlaps.
    const QRect *best = &screens.first();
    qint64 bestArea = 0;
    for (const QRect &s : screens) {
        const QRect common = r.intersected(s);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    const QRect &s = *best;
    r.setWidth(std::min(r.width(), s.width()));
    r.setHeight(std::min(r.height(), s.height()));
    // Shrinking first keeps the upper bound from falling below the lower, which std::clamp
    // requires. On a screen 1920 wide starting at 0, a window 800 wide at 1870 moves to 1120.
    r.moveLeft(std::clamp(r.left(), s.left(), s.left() + s.width() - r.width()));
    r.moveTop(std::clamp(r.top(), s.top(), s.top() + s.height() - r.height()));
    return r;
}

bool shouldSaveStartUpPosition(const TwipsRect &window, bool minimized, double twipsPerPixelX,
                               double twipsPerPixelY, double screenWidthTw, double screenHeightTw)
{
    if (minimized)
        return false;
    if (window.height <= 200.0 * twipsPerPixelY)
        return false;
    if (window.width <= 300.0 * twipsPerPixelX)
        return false;
    // The comparison is strict, so a window as wide as the screen at left 0 is not saved.
    if (!(window.left < screenWidthTw - window.width))
        return false;
    return window.top < screenHeightTw - window.height;
}

void saveStartUpPosition(const TwipsRect &window)
{
    auto text = [](double v) { return QString::number(ToInteger<long long>(std::round(v))); };
    Platform::SaveSetting(kApp, kStartUpPosition, QStringLiteral("Top"), text(window.top));
    Platform::SaveSetting(kApp, kStartUpPosition, QStringLiteral("Width"), text(window.width));
    Platform::SaveSetting(kApp, kStartUpPosition, QStringLiteral("Left"), text(window.left));
    Platform::SaveSetting(kApp, kStartUpPosition, QStringLiteral("Height"), text(window.height));
}

} // namespace StartUp
