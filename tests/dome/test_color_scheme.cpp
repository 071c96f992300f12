// The colour scheme reader: items, key matching, values and failures.
#include "DomeTestSupport.h"

#include "skymap/layers/background/ColorScheme.h"

#include "settings/MainSettings.h"

using namespace SkyMap;

namespace {

// Feeds short texts to the colour scheme reader and compares the whole resulting scheme, so a key
// set by mistake fails a test as surely as one that was missed. The text is split into items, each
// item is matched to a key, and its value is read as a number or a flag. A failure gives an error
// text and an empty scheme. This helper covers the texts that must succeed; the failing ones call
// the reader directly.
ColorScheme parse(const char *text)
{
    const ColorSchemeRead r = parseColorScheme(QByteArray(text));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.scheme;
}

TEST(BgColorScheme, ItemsEndAtCommasAndLineEndsAndQuotesKeepCommas)
{
    // The quoted part becomes one item without its quotes, and what follows the closing quote up
    // to the next comma is dropped, so "tail" appears in no item.
    const QStringList items =
        colorSchemeItems(QStringLiteral("a = 1, b = 2\r\n  \"c = 3, 4\" tail,d\nlast"));
    const QStringList want = {QStringLiteral("a = 1"), QStringLiteral("b = 2"),
                              QStringLiteral("c = 3, 4"), QStringLiteral("d"),
                              QStringLiteral("last")};
    EXPECT_EQ(items, want);
}

TEST(BgColorScheme, ReadsTheFileAsTheColourDialogWritesIt)
{
    const ColorSchemeRead r =
        parseColorScheme(DomeTest::schemeFor(QStringLiteral("C:\\Sky\\M.bmp")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ColorScheme want;
    want.SourceColor = 255;
    want.PulsarColor = 65280;
    want.SourceFill = true;
    want.PulsarFill = false;
    want.GridColor = 16711680;
    want.HorizonColor = 65535;
    want.MeridianColor = 16776960;
    want.GalacticEquatorColor = 16711935;
    want.EclipticColor = 8421504;
    want.BlankScreenColor = 4210752;
    want.BeamColor = 128;
    want.ConstellationColor = 32768;
    EXPECT_EQ(r.scheme, want);
}

TEST(BgColorScheme, AnItemIsMatchedByTheFirstKeyTextItContains)
{
    // GalacticEquatorColor contains no earlier key text: only it is set.
    ColorScheme want;
    want.GalacticEquatorColor = 255;
    EXPECT_EQ(parse("GalacticEquatorColor = 255\r\n"), want);

    // A name holding two key texts goes to the earlier one of the match order.
    ColorScheme grid;
    grid.GridColor = 7;
    // GridColor wins although EclipticColor stands first in the item: the match order decides, not
    // the position in the text.
    EXPECT_EQ(parse("EclipticColorGridColor = 7\r\n"), grid);

    // The key may stand anywhere in the item, exact case only.
    ColorScheme any;
    any.SourceColor = 9;
    EXPECT_EQ(parse("my SourceColor value = 9\r\nsourcecolor = 3\r\n"), any);
}

TEST(BgColorScheme, OnlyNumbersAreRead)
{
    // "R" is no number: the beam colour becomes 0 (black).
    ColorScheme beam;
    // A 0 read from the file is a value and differs from an unset colour, which is what a default
    // ColorScheme holds.
    beam.BeamColor = 0;
    EXPECT_EQ(parse("BeamColor = R\r\n"), beam);

    ColorScheme lead;
    // Reading stops at the first character that cannot belong to the number, so 12abc gives 12.
    lead.GridColor = 12;
    lead.SourceColor = -2147483633;
    lead.PulsarColor = 2;  // 2.5 to the even integer
    lead.HorizonColor = 4; // 3.5 likewise
    EXPECT_EQ(parse("GridColor = 12abc\r\nSourceColor = -2147483633\r\nPulsarColor = 2.5\r\n"
                    "HorizonColor = 3.5\r\n"),
              lead);
}

TEST(BgColorScheme, ItemsWithoutAnInnerEqualsSignAreIgnored)
{
    // The sign needs text on both sides: the first item ends with it, the second begins with it,
    // and the others have none.
    EXPECT_EQ(parse("SourceColor =\r\n= GridColor 5\r\nColor Scheme for C:\\x.bmp\r\n"
                    "PulsarColor\r\n\r\n"),
              ColorScheme{});
}

TEST(BgColorScheme, FlagsTakeTrueFalseOrANumber)
{
    ColorScheme want;
    want.SourceFill = true;
    want.PulsarFill = false;
    EXPECT_EQ(parse("SourceFill = true\r\nPulsarFill = 0\r\n"), want);
    ColorScheme minusOne;
    minusOne.SourceFill = true;
    EXPECT_EQ(parse("SourceFill = -1\r\n"), minusOne);
}

TEST(BgColorScheme, FailuresAreReportedAndGiveNothing)
{
    // Colours are signed 32-bit values up to 2147483647, so 4294967295 must overflow and not wrap
    // to -1. In the flag case SourceColor = 5 is good and comes first, yet it must not survive in
    // the result.
    const struct
    {
        const char *name;
        QByteArray text;
        const char *error;
    } cases[] = {
        {"empty file", QByteArray(), "Input past end of file"},
        {"flag that is none", "SourceColor = 5\r\nSourceFill = Yes\r\n", "Type mismatch"},
        {"colour beyond 32 bits", "GridColor = 4294967295\r\n", "Overflow"},
        {"blank screen colour beyond 32 bits", "BlankScreenColor = -3e9\r\n", "Overflow"},
        // Past every double: it read 0, black.
        {"colour past every double", "GridColor = 1e5000\r\n", "Overflow"},
        {"colour past every double below", "SourceColor = -1e4933\r\n", "Overflow"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ColorSchemeRead r = parseColorScheme(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QLatin1String(c.error));
        EXPECT_EQ(r.scheme, ColorScheme{});
    }
}

TEST(BgColorScheme, ApplyingKeepsTheKeysTheFileDoesNotName)
{
    MainSettings s;
    s.SourceColor = 1;
    s.GridColor = 2;
    s.PulsarFill = true;
    // SourceColor and PulsarFill stay unset here, so the settings must keep 1 and true; an unset
    // flag does not count as false.
    ColorScheme scheme;
    scheme.GridColor = 99;
    scheme.SourceFill = true;
    applyColorScheme(scheme, s);
    EXPECT_EQ(s.SourceColor, 1);
    EXPECT_EQ(s.GridColor, 99);
    EXPECT_TRUE(s.SourceFill);
    EXPECT_TRUE(s.PulsarFill);
}

TEST(BgColorScheme, TheWriteOrderNamesEveryKeyOfTheMatchOrder)
{
    // The keys are compared as text, since equal literals in two arrays need not share an address.
    for (const char *key : kColorSchemeMatchOrder) {
        EXPECT_NE(
            std::find_if(kColorSchemeKeys.begin(), kColorSchemeKeys.end(),
                         [&](const char *k) { return QLatin1String(k) == QLatin1String(key); }),
            kColorSchemeKeys.end())
            << key;
    }
}

TEST(BgColorScheme, ReadsAFileAndReportsAMissingOne)
{
    DomeTest::Folder folder;
    const QString path = folder.path(QStringLiteral("M.CLR"));
    DomeTest::writeBytes(path, "ConstellationColor =  42\r\n");
    const ColorSchemeRead r = readColorScheme(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.scheme.ConstellationColor, 42);
    const ColorSchemeRead missing = readColorScheme(folder.path(QStringLiteral("none.CLR")));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
}

} // namespace
