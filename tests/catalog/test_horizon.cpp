// The horizon profile reader, its interpolation and the window's loader.
#include "CatalogTestSupport.h"

#include "catalog/HorizonFile.h"
#include "catalog/HorizonLoader.h"

#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

using Catalog::HorizonLoader;
using Catalog::HorizonTable;
using Platform::ScriptedPrompter;
using namespace CatalogTest;

namespace {

// A failed parse is recorded with its text and message, and an empty table is returned, so the
// caller goes on without touching an optional that holds nothing.
HorizonTable parse(const QString &text)
{
    const Catalog::HorizonParse p = Catalog::parseHorizonText(text);
    EXPECT_TRUE(p.table.has_value()) << qPrintable(text) << " -> " << qPrintable(p.message);
    return p.table.value_or(HorizonTable{});
}

struct Expect
{
    int az;
    double alt;
};

// The default tolerance suits expected values written with two decimals, such as 16.67 for
// 16.6667. Exact cases pass a tighter one.
void expectAt(const HorizonTable &t, std::initializer_list<Expect> want, double tol = 0.005)
{
    for (const Expect &e : want)
        EXPECT_NEAR(t[static_cast<size_t>(e.az)], e.alt, tol) << "azimuth " << e.az;
}

} // namespace

// The last gap closes on the value at north, as if azimuth 360 repeated azimuth 0. It falls from
// 20 to 10 over 270 degrees, so 180 gets 20 - 90 * 10 / 270 = 16.67.
TEST(HorizonInterpolation, ForwardGapsAndTheGapUpToNorth)
{
    const HorizonTable t = parse(QStringLiteral("0 10\r\n90 20\r\n"));
    expectAt(t, {{0, 10}, {45, 15}, {90, 20}, {180, 16.67}, {359, 10.04}});
    for (int a = 91; a <= 359; ++a)
        EXPECT_NEAR(t[static_cast<size_t>(a)], 20 + (a - 90) * (10.0 - 20.0) / 270.0, 1e-9) << a;
    // Slot 360 exists in the table but stays undefined; north is held in slot 0.
    EXPECT_EQ(t[360], HorizonProfile::kUndefined);
}

// The gap from 270 through north to 90 is 180 degrees wide and rises from 10 to 20. North lies
// halfway and gets 15, and 315, a quarter of the way, gets 12.5.
TEST(HorizonInterpolation, WithoutNorthTheGapThroughNorthIsFilledFirst)
{
    const HorizonTable t = parse(QStringLiteral("90 20\n270 10\n"));
    expectAt(t, {{315, 12.5}, {0, 15}, {45, 17.5}, {90, 20}, {180, 15}, {270, 10}}, 1e-9);
}

TEST(HorizonInterpolation, TooFewPointsWithoutNorthFail)
{
    // In turn: a single point, two adjacent points with no azimuth between them, a comment alone,
    // and two azimuths that are both out of range.
    for (const char *text : {"180 5\n", "179 5\n180 6\n", "# nothing\n", "360 5\n-1 5\n"}) {
        const Catalog::HorizonParse p = Catalog::parseHorizonText(QString::fromLatin1(text));
        EXPECT_FALSE(p.table.has_value()) << text;
        EXPECT_EQ(p.message,
                  QStringLiteral("There were not enough legitimate values in the horizon file."));
    }
    // Two points that leave a gap between them are enough.
    EXPECT_TRUE(Catalog::parseHorizonText(QStringLiteral("178 5\n180 6\n")).table.has_value());
}

TEST(HorizonInterpolation, NorthAloneGivesAFlatHorizon)
{
    const HorizonTable t = parse(QStringLiteral("0 5"));
    for (int a = 0; a < 360; ++a)
        EXPECT_EQ(t[static_cast<size_t>(a)], 5.0) << a;
}

// The neighbours are 358 with 8 and north with 4, so the mean is 6. The other azimuths hold 1, so
// taking a wrong neighbour would show.
TEST(HorizonInterpolation, OnlyAzimuth359MissingTakesTheMeanOfItsNeighbours)
{
    QString text;
    for (int a = 0; a <= 358; ++a)
        text += QStringLiteral("%1 %2\n").arg(a).arg(a == 0 ? 4.0 : (a == 358 ? 8.0 : 1.0));
    const HorizonTable t = parse(text);
    EXPECT_DOUBLE_EQ(t[359], 6.0);
}

TEST(HorizonEntries, RangesCommentsAndSeparators)
{
    struct Case
    {
        const char *line;
        int az; // -1: nothing taken
        double alt;
    };
    // Altitudes from -10 to 89 are accepted with both ends, azimuths from 0 to 359. A "#" anywhere
    // drops the whole line, even after good numbers. Only a space separates, not a tab. The
    // fraction of an azimuth is cut off, so 10.7 becomes 10, and an altitude that is not a number
    // reads as 0.
    const Case cases[] = {
        {"10 -5", 10, -5},
        {"10 -10", 10, -10},
        {"10 89", 10, 89},
        {"10 -10.5", -1, 0},
        {"10 89.5", -1, 0},
        {"360 5", -1, 0},
        {"-1 5", -1, 0},
        {"10 5 # tree", -1, 0},
        {"#10 5", -1, 0},
        {"10\t5", -1, 0},
        {"10.7 3", 10, 3},
        {"  45   12.5  ", 45, 12.5},
        {"7 x", 7, 0},
        {"1 2", 1, 2},
        {"12", -1, 0},
        // Past every double is out of range too (it once read 0: an 80 degree horizon at
        // north).
        {"1e5000 80", -1, 0},
        {"-1e4933 80", -1, 0},
        {"10 1e400", -1, 0},
        {"10 -1e5000", -1, 0},
    };
    for (const Case &c : cases) {
        const HorizonTable t = Catalog::readHorizonEntries(QString::fromLatin1(c.line));
        int taken = -1;
        // Runs up to slot 360, so an entry wrongly accepted for azimuth 360 would be seen as well.
        for (int a = 0; a <= 360; ++a) {
            if (t[static_cast<size_t>(a)] != HorizonProfile::kUndefined)
                taken = a;
        }
        EXPECT_EQ(taken, c.az) << c.line;
        if (c.az >= 0) {
            EXPECT_EQ(t[static_cast<size_t>(c.az)], c.alt) << c.line;
        }
    }
    // 400 nines are about 1e400, beyond the largest double of about 1.8e308, here without an
    // exponent. No slot may be filled, north included.
    const HorizonTable digits =
        Catalog::readHorizonEntries(QString(400, u'9') + QStringLiteral(" 80"));
    EXPECT_TRUE(std::all_of(digits.begin(), digits.end(),
                            [](double a) { return a == HorizonProfile::kUndefined; }));
    // A later line for the same whole azimuth wins.
    EXPECT_EQ(Catalog::readHorizonEntries(QStringLiteral("20 3\n20.9 4\n"))[20], 4.0);
}

TEST(HorizonEntries, TheEditorsWrittenFormReadsBack)
{
    const QString written = QStringLiteral("# File format :\r\n# Azimuth(integer) Altitude\r\n#\r\n"
                                           "# Be sure to begin at the North horizon (azimuth 0)\r\n"
                                           "# Intermediate missing values are interpolated\r\n\r\n"
                                           "0 2.0\r\n45 12.5\r\n180 -3.0\r\n");
    const HorizonTable t = parse(written);
    // Azimuth 90 lies 45 degrees into the 135 between 45 and 180, where the altitude falls by
    // 15.5, so it gets about 7.33.
    expectAt(t, {{0, 2}, {45, 12.5}, {180, -3}, {90, 12.5 + 45 * (-15.5 / 135)}}, 1e-9);
}

namespace {

// A loader whose hooks write into plain members, so a test can see what the window would have been
// told. The hooks capture this, so an instance must stay where it was built.
struct Loader
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    HorizonProfile profile;
    // Refers to the profile above, which must therefore be declared first.
    HorizonLoader loader{profile};
    QStringList captions;
    int refreshes = 0;
    // The flags start false, so finding them true proves that the hooks ran.
    bool viewShowHorizon = false;
    bool showChecked = false;
    bool useChecked = false;

    Loader()
    {
        loader.hooks.setHorizonMenuCaption = [this](const QString &c) { captions.append(c); };
        loader.hooks.refreshView = [this] { ++refreshes; };
        loader.hooks.setViewShowHorizon = [this](bool b) { viewShowHorizon = b; };
        loader.hooks.setShowHorizonChecked = [this](bool b) { showChecked = b; };
        loader.hooks.setUseHorizonChecked = [this](bool b) { useChecked = b; };
    }
    QString file(const QString &name, const QByteArray &content)
    {
        const QString p = dir.filePath(name);
        writeBytes(p, content);
        return p;
    }
};

} // namespace

TEST(LoadHorizonFile, SuccessFillsTheSharedProfileAndSetsTheFlags)
{
    Loader l;
    const QString p = l.file(QStringLiteral("hills.txt"), "0 10\r\n90 20\r\n");
    EXPECT_TRUE(l.loader.LoadHorizonFile(p));
    EXPECT_TRUE(l.loader.HorizonFileLoaded);
    EXPECT_TRUE(l.loader.UseHorizonFile);
    EXPECT_TRUE(l.viewShowHorizon);
    EXPECT_TRUE(l.showChecked);
    EXPECT_TRUE(l.useChecked);
    EXPECT_EQ(l.captions, QStringList{QStringLiteral("Horizon File: hills.txt")});
    EXPECT_NEAR(l.profile.altitudeDeg[45], 15.0, 1e-9);
    EXPECT_EQ(l.profile.altitudeDeg[360], HorizonProfile::kUndefined);
    EXPECT_TRUE(l.loader.choice().usesProfile());
    EXPECT_TRUE(l.prompter.asked.empty());
}

TEST(LoadHorizonFile, FailuresLeaveTheProfileAndTheFlagsAsTheyWere)
{
    Loader l;
    ASSERT_TRUE(l.loader.LoadHorizonFile(l.file(QStringLiteral("good.txt"), "0 7\n")));
    // A copy, not a reference, so that a failed load which changed the profile would be noticed.
    const auto before = l.profile.altitudeDeg;
    struct Case
    {
        const char *what;
        QString path;
        QString message;
    };
    const QString missing = l.dir.filePath(QStringLiteral("missing.txt"));
    const Case cases[] = {
        {"missing", missing,
         QStringLiteral("Horizon File: ") + missing + QStringLiteral("\r\nNot Found.")},
        {"too few points", l.file(QStringLiteral("few.txt"), "180 5\n"),
         QStringLiteral("There were not enough legitimate values in the horizon file.")},
        {"empty", l.file(QStringLiteral("empty.txt"), ""),
         QStringLiteral("Error Loading Horizon File:\r\nInput past end of file")},
    };
    for (const Case &c : cases) {
        // Messages pile up from case to case, so each one is checked for exactly one more.
        const qsizetype shown = l.prompter.messages().size();
        EXPECT_FALSE(l.loader.LoadHorizonFile(c.path)) << c.what;
        ASSERT_EQ(l.prompter.messages().size(), shown + 1) << c.what;
        EXPECT_EQ(l.prompter.messages().last(), c.message) << c.what;
        EXPECT_EQ(l.profile.altitudeDeg, before) << c.what;
        EXPECT_TRUE(l.loader.HorizonFileLoaded) << c.what;
        EXPECT_TRUE(l.loader.UseHorizonFile) << c.what;
    }
}

TEST(LoadHorizonFile, TheMenuRemembersTheFileAndRedraws)
{
    Loader l;
    const QString p = l.file(QStringLiteral("ridge.txt"), "0 3\n180 6\n");
    // The answer is queued before the click, which uses it up in the file dialog.
    l.prompter.answer(p);
    // Cleared first, so that true afterwards can only come from the load.
    l.loader.ShowHorizon = false;
    l.loader.mnuHorizonFileClick();
    ASSERT_EQ(l.prompter.asked.size(), 1u);
    EXPECT_EQ(l.prompter.asked[0].text, QStringLiteral("Load Horizon File"));
    EXPECT_EQ(l.loader.HorizonFile, p);
    EXPECT_TRUE(l.loader.ShowHorizon);
    EXPECT_EQ(l.refreshes, 1);
    EXPECT_EQ(Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                   QStringLiteral("HorizonFile")),
              p);

    // Cancel, and a file that fails: nothing is remembered or redrawn.
    l.loader.mnuHorizonFileClick();
    // A single point away from north is too little to interpolate, so this load fails after a file
    // has been chosen.
    l.prompter.answer(l.file(QStringLiteral("bad.txt"), "5 5\n"));
    l.loader.mnuHorizonFileClick();
    EXPECT_EQ(l.loader.HorizonFile, p);
    EXPECT_EQ(l.refreshes, 1);
}
