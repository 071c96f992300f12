// The rules of start-up and shut-down that need no window.
#include "window/StartUp.h"

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QList>
#include <QRect>

#include <deque>

using namespace StartUp;

// A zero major number loses its digit but keeps its dot, so 0, 5, 10 gives ".5.10". Zeros in the
// other two places are written out, as 12, 0, 0 giving "12.0.0" shows.
TEST(WindowVersionText, MajorZeroLeavesTheFirstPartEmpty)
{
    struct Case
    {
        int major, minor, revision;
        const char *want;
    };
    const Case cases[] = {
        {1, 5, 10, "1.5.10"}, {0, 5, 10, ".5.10"}, {12, 0, 0, "12.0.0"}, {1, 0, 3, "1.0.3"}};
    for (const Case &c : cases) {
        EXPECT_EQ(composeVersionText(c.major, c.minor, c.revision), QString::fromLatin1(c.want))
            << c.major << "." << c.minor << "." << c.revision;
    }
}

TEST(WindowTag, DrawnAgainUntilUniqueAndNotTheFirstWindowsTag)
{
    // 0 gives main_000000 (the first window's tag), then a tag already taken, then a new one.
    std::deque<double> draws{0.0, 0.123456, 0.5};
    // Hands out the prepared numbers one per call. The empty queue at the end proves that exactly
    // three were drawn; a fourth call would read from an empty deque.
    auto random01 = [&] {
        const double v = draws.front();
        draws.pop_front();
        return v;
    };
    // The number is scaled by 100000, rounded and padded to six digits: 0.123456 becomes 12345.6,
    // then 12346, then "012346", which is taken. The draw of 0.5 becomes 50000 and is accepted as
    // "050000".
    const QString tag = drawWindowTag({QStringLiteral("main_012346")}, random01);
    EXPECT_EQ(tag, QStringLiteral("main_050000"));
    EXPECT_TRUE(draws.empty());
}

// Pins the rounding at both ends. 0.000004 scales to 0.4 and falls to zero, while 0.999999 scales
// to 99999.9 and rises to 100000, the one way the first of the six digits can be other than 0 for
// a number below 1.
TEST(WindowTag, SixDigitsFromTheRandomNumber)
{
    struct Case
    {
        double r;
        const char *want;
    };
    const Case cases[] = {{0.000004, "main_000000"},
                          {0.00001, "main_000001"},
                          {0.999999, "main_100000"},
                          {0.4242425, "main_042424"}};
    for (const Case &c : cases) {
        // The generator below returns the same number at each call, so a value that yields the
        // first window's tag would be redrawn without end.
        if (QString::fromLatin1(c.want) == kFirstMainTag)
            continue; // redrawn, covered above
        EXPECT_EQ(drawWindowTag({}, [&] { return c.r; }), QString::fromLatin1(c.want)) << c.r;
    }
}

// The name is built from two-digit year, month, day, hour and minute in UT, then the digits of the
// tag. The time 04:05:59 gives 0405, so seconds are dropped and not rounded up.
TEST(WindowAutomationLog, NameFromStartUpTimeAndTag)
{
    const QDateTime ut(QDate(2026, 3, 7), QTime(4, 5, 59), Qt::UTC);
    EXPECT_EQ(automationLogFileName(QStringLiteral("/p"), ut, QStringLiteral("main_123456")),
              QStringLiteral("/p/TelescopeLogs/2603070405_123456.alg"));
    EXPECT_EQ(automationLogFileName(QStringLiteral("/p"), ut, kFirstMainTag),
              QStringLiteral("/p/TelescopeLogs/2603070405_000000.alg"));
}

// An empty optional tells the caller to leave the menu text as it is. The extension matches in
// either case and both slash styles separate folders, whatever system the path came from. The
// wildcard "*.tdf" has the right extension but names no telescope, so it yields nothing.
TEST(WindowTelescopeCaption, OnlyForATdfFile)
{
    struct Case
    {
        const char *stored;
        const char *want; // nullptr: the designed caption stays
    };
    const Case cases[] = {
        {"C:\\Scopes\\Dish.tdf", "Telescope: Dish"},
        {"/home/u/Telescopes/Dish.TDF", "Telescope: Dish"},
        {"*.tdf", nullptr},
        {"", nullptr},
        {"C:\\Scopes\\Dish.tci", nullptr},
        {"NoExtension", nullptr},
        // The extension follows the last "."; dots in folder names do not count.
        {"/home/u/.local/share/Horizel/Telescopes/Dish.tdf", "Telescope: Dish"},
        {"C:\\My.Scopes\\Dish.tdf", "Telescope: Dish"},
        {"/home/u/.local/share/Horizel/Telescopes/Dish.tci", nullptr},
        // The name is cut before its first "." unless that "." stands first.
        {"C:\\Scopes\\My.Dish.tdf", "Telescope: My"},
        {"/t/.hidden.tdf", "Telescope: .hidden.tdf"},
    };
    for (const Case &c : cases) {
        const auto got = telescopeMenuCaption(QString::fromLatin1(c.stored));
        if (c.want) {
            // An assertion, because the next line dereferences the optional.
            ASSERT_TRUE(got.has_value()) << c.stored;
            EXPECT_EQ(*got, QString::fromLatin1(c.want)) << c.stored;
        } else {
            EXPECT_FALSE(got.has_value()) << c.stored << " gave " << got->toStdString();
        }
    }
}

// Reads as far as the text still forms a number and ignores the rest. Leading blanks are skipped,
// "2e" gives 2 because the exponent has no digits, and "4,5" stops at the comma and gives 4. Text
// with no number at the start gives an empty optional, which keeps it apart from a real zero.
TEST(WindowLeadingNumber, ReadsTheNumberAtTheStart)
{
    struct Case
    {
        const char *text;
        std::optional<double> want;
    };
    const Case cases[] = {{"15", 15.0},          {" 7.5", 7.5},      {"7.5 s", 7.5},  {"-3", -3.0},
                          {"abc", std::nullopt}, {"", std::nullopt}, {"1e3", 1000.0}, {"2e", 2.0},
                          {".5", 0.5},           {"4,5", 4.0}};
    for (const Case &c : cases) {
        const auto got = leadingNumber(QString::fromLatin1(c.text));
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (c.want) {
            EXPECT_DOUBLE_EQ(*got, *c.want) << c.text;
        }
    }
}

// With no position stored, width and height are half the screen, 9600 by 5400, and left is (19200
// - 9600) / 2 = 4800. Top is 0, so the window is centred across but not down.
TEST(WindowStartUpPosition, DefaultsCentreHalfTheScreen)
{
    const TwipsRect r = restoreStartUpPosition(19200.0, 10800.0);
    EXPECT_EQ(r, (TwipsRect{4800.0, 0.0, 9600.0, 5400.0}));
}

// No Left is stored, so it is derived from the width already read: (19200 - 12000) / 2 = 3600.
// Working it out before Width was applied would give 4800 instead.
TEST(WindowStartUpPosition, StoredValuesAppliedInOrderAndLeftCentresOnTheStoredWidth)
{
    Platform::SaveSetting(kApp, kStartUpPosition, QStringLiteral("Top"), QStringLiteral("300"));
    Platform::SaveSetting(kApp, kStartUpPosition, QStringLiteral("Width"), QStringLiteral("12000"));
    Platform::SaveSetting(kApp, kStartUpPosition, QStringLiteral("Height"), QStringLiteral("junk"));
    const TwipsRect r = restoreStartUpPosition(19200.0, 10800.0);
    EXPECT_DOUBLE_EQ(r.top, 300.0);
    EXPECT_DOUBLE_EQ(r.width, 12000.0);
    EXPECT_DOUBLE_EQ(r.left, 3600.0);
    // A value that is no number counts as absent.
    EXPECT_DOUBLE_EQ(r.height, 5400.0);
}

TEST(WindowStartUpPosition, SavedOnlyForASensibleWindow)
{
    const double tp = 15.0; // twips per pixel
    const double sw = 1920 * tp;
    const double sh = 1080 * tp;
    struct Case
    {
        const char *what;
        TwipsRect r;
        bool minimized;
        bool want;
    };
    // The rectangles are left, top, width, height. A width of 300 pixels is refused and 301
    // accepted, so that limit is exclusive. The edge cases overshoot: 1200 + 800 = 2000 exceeds
    // 1920, and 500 + 600 = 1100 exceeds 1080. A window that fills the screen exactly is refused
    // too.
    const Case cases[] = {
        {"normal", {100 * tp, 100 * tp, 800 * tp, 600 * tp}, false, true},
        {"minimised", {100 * tp, 100 * tp, 800 * tp, 600 * tp}, true, false},
        {"301 wide", {100 * tp, 100 * tp, 301 * tp, 600 * tp}, false, true},
        {"300 wide", {100 * tp, 100 * tp, 300 * tp, 600 * tp}, false, false},
        {"200 high", {100 * tp, 100 * tp, 800 * tp, 200 * tp}, false, false},
        {"past the right edge", {1200 * tp, 0, 800 * tp, 600 * tp}, false, false},
        {"maximised", {0, 0, 1920 * tp, 1080 * tp}, false, false},
        {"past the bottom", {0, 500 * tp, 800 * tp, 600 * tp}, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shouldSaveStartUpPosition(c.r, c.minimized, tp, tp, sw, sh), c.want) << c.what;
}

TEST(WindowStartUpPosition, WrittenAsWholeTwips)
{
    saveStartUpPosition(TwipsRect{15.4, 30.0, 9000.6, 4500.0});
    auto get = [](const char *key) {
        return Platform::GetSetting(kApp, kStartUpPosition, QString::fromLatin1(key));
    };
    EXPECT_EQ(get("Left"), QStringLiteral("15"));
    EXPECT_EQ(get("Top"), QStringLiteral("30"));
    EXPECT_EQ(get("Width"), QStringLiteral("9001"));
    EXPECT_EQ(get("Height"), QStringLiteral("4500"));
}

TEST(WindowStartUpPosition, TitleBarIsBroughtOntoAScreen)
{
    const QList<QRect> two = {QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1000)};
    const QList<QRect> small = {QRect(0, 0, 1024, 740)};
    struct Case
    {
        const char *name;
        QList<QRect> screens;
        QRect stored;
        QRect want;
    };
    // A window whose title can be reached keeps its place even when it straddles two screens.
    // Otherwise it moves just far enough: a top of 1040 becomes 1050 - 600 = 450, and a left of
    // -760 becomes 0. Sizes are cut as well; the enormous one shrinks to the 1920 + 1280 = 3200 by
    // 1050 that both screens span together.
    const Case cases[] = {
        {"on the first screen", two, QRect(100, 50, 800, 600), QRect(100, 50, 800, 600)},
        {"on the second screen", two, QRect(2000, 100, 800, 600), QRect(2000, 100, 800, 600)},
        {"straddling both", two, QRect(1500, 100, 800, 600), QRect(1500, 100, 800, 600)},
        {"title partly below the bottom", two, QRect(100, 1040, 800, 600),
         QRect(100, 450, 800, 600)},
        {"above the top", two, QRect(100, -300, 800, 600), QRect(100, 0, 800, 600)},
        {"monitor gone, far right", two, QRect(5000, 100, 800, 600),
         QRect(1920 - 800, 100, 800, 600)},
        {"far off, overlaps nothing", two, QRect(-9000, -9000, 800, 600),
         QRect(0, 0, 800, 600)},
        {"only a sliver of title left", two, QRect(-760, 100, 800, 600),
         QRect(0, 100, 800, 600)},
        {"title reachable on a small screen", small, QRect(200, 300, 1400, 900),
         QRect(200, 300, 1024, 740)},
        {"off a small screen", small, QRect(1500, 900, 1400, 900), QRect(0, 0, 1024, 740)},
        {"damaged, enormous", two, QRect(0, 0, 1000000, 1000000), QRect(0, 0, 3200, 1050)},
    };
    for (const Case &c : cases) {
        const QRect got = StartUp::keepTitleBarOnScreen(c.stored, c.screens, 30);
        EXPECT_EQ(got, c.want) << c.name;
    }
}
