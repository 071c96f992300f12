// The objects near a point or in the view: the listing window with its wrap at 0 h,
// the scans of sources and pulsars with their filters, the entries and row texts, the
// count texts, and the lookup of a row's entry.
#include "InfoTestSupport.h"

#include "info/ObjectListing.h"
#include "info/SourceList.h"

#include "astrotext/AngleText.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace Info;
using InfoTest::pulsar;
using InfoTest::source;

namespace {

// Days counted from 30 December 1899, so 1 January 1900 gives 2. Callers add the time of day as a
// fraction: 20.0 / 24.0 is 20 h.
double dateValue(int y, int m, int d)
{
    return QDate(1899, 12, 30).daysTo(QDate(y, m, d));
}

// Sources only: no planets, Sun or Moon, no pulsars.
ListingInput sourcesOnly(const QVector<Catalog::SourceRecord> *sources)
{
    // The input keeps only a pointer to the catalogue, so the caller's vector must outlive the
    // listing call.
    ListingInput in;
    in.sources = sources;
    in.showSources = true;
    in.viewDate = dateValue(2026, 12, 14) + 20.0 / 24.0;
    return in;
}

// Names in the order listObjects made the rows, before any sorting by the pop-up; a pulsar's name
// carries its " (p)".
QStringList names(const ListingResult &r)
{
    QStringList out;
    for (const ListRow &row : r.rows)
        out.append(row.name());
    return out;
}

} // namespace

// The window reaches 1/35 of the view's span to either side of the point, in RA and in Dec alike.
TEST(ListingWindow, AroundAPointWrapsThroughZeroHours)
{
    // A full-width view: S_RA just under 24 h, so hRA is about 0.686 h.
    const ListWindow high = windowAround(23.9, 10.0, 23.99999, 180.0);
    EXPECT_TRUE(high.wraps);
    // When the window wraps, RAlow is greater than RAhigh: here it runs from 23.214 h through 0 h
    // to 0.586 h. An RA is then inside if it is past either bound, not between them.
    EXPECT_NEAR(high.RAlow, 23.9 - 23.99999 / 35.0, 1e-9);
    EXPECT_NEAR(high.RAhigh, 23.9 + 23.99999 / 35.0 - 24.0, 1e-9);
    // Declinations are held plus 90, so Dec 10 becomes 100 and the bounds stay within 0 to 180
    // over the whole sky.
    EXPECT_NEAR(high.Dlow, 100.0 - 180.0 / 35.0, 1e-9);
    const struct
    {
        double ra;
        bool in;
    } highCases[] = {{23.21, false}, {23.22, true}, {23.999, true}, {0.0, true},
                     {0.58, true},   {0.59, false}, {12.0, false}};
    // Dec stays at the window's centre, so RA alone decides; the pairs 23.21/23.22 and 0.58/0.59
    // close in on the two bounds.
    for (const auto &c : highCases)
        EXPECT_EQ(high.contains(c.ra, 10.0), c.in) << c.ra;

    // Here the low side crosses 0 h: 0.1 - 0.686 is negative, and adding 24 gives 23.414 h, while
    // the high bound is 0.786 h.
    const ListWindow low = windowAround(0.1, 10.0, 23.99999, 180.0);
    EXPECT_TRUE(low.wraps);
    const struct
    {
        double ra;
        bool in;
    } lowCases[] = {{23.41, false}, {23.42, true}, {0.0, true}, {0.78, true}, {0.79, false}};
    for (const auto &c : lowCases)
        EXPECT_EQ(low.contains(c.ra, 10.0), c.in) << c.ra;

    // Declination bounds are inclusive, compared shifted by 90 degrees.
    const ListWindow mid = windowAround(12.0, 0.0, 3.5, 35.0);
    // Spans of 3.5 h and 35 degrees give 0.1 h and exactly 1 degree either way, so Dec 1.0 falls
    // right on the bound and 12.11 h just past 12.1 h.
    EXPECT_FALSE(mid.wraps);
    EXPECT_TRUE(mid.contains(12.0, 1.0));
    EXPECT_TRUE(mid.contains(12.0, -1.0));
    EXPECT_FALSE(mid.contains(12.0, 1.01));
    EXPECT_FALSE(mid.contains(12.11, 0.0));
}

TEST(ListingWindow, WholeViewOfAFullMapEndsAt23999)
{
    const auto full = SkyMap::MapGeometry::fullMap(960, 480);
    const ListWindow w = windowWholeView(full);
    EXPECT_FALSE(w.wraps);
    EXPECT_EQ(w.RAlow, 0.0);
    // A full map would reach 24 h, but the window stops at 23.999 h, so an object at 23.9995 h is
    // left out.
    EXPECT_EQ(w.RAhigh, 23.999);
    EXPECT_TRUE(w.contains(23.999, 0.0));
    EXPECT_FALSE(w.contains(23.9995, 0.0));
    EXPECT_DOUBLE_EQ(w.Dhigh, 180.0);
    EXPECT_DOUBLE_EQ(w.Dlow, 0.0);

    // A view from 2 h on the left to 22 h on the right crosses 0 h.
    const auto across = SkyMap::MapGeometry::fromLimits(2.0, 22.0, 30.0, -10.0, 400, 200);
    const ListWindow a = windowWholeView(across);
    EXPECT_TRUE(a.wraps);
    // RA grows towards the left of the map, so the left limit becomes RAhigh and the right one
    // RAlow; with 2 h and 22 h that makes low greater than high, which is the wrap.
    EXPECT_NEAR(a.RAhigh, 2.0, 1e-12);
    EXPECT_NEAR(a.RAlow, 22.0, 1e-12);
    EXPECT_TRUE(a.contains(23.5, 0.0));
    EXPECT_TRUE(a.contains(1.5, 29.0));
    EXPECT_FALSE(a.contains(12.0, 0.0));
    EXPECT_FALSE(a.contains(1.5, 31.0));
}

TEST(Listing, SourcesAcrossZeroHoursWithTheirEntriesAndRows)
{
    const QVector<Catalog::SourceRecord> sources = {
        source(0.2, 10.0, 12.5, QStringLiteral("3C 2")),
        source(0.5, 11.0, 0.5, QStringLiteral("Faint")),
        source(6.0, 10.0, 50.0, QStringLiteral("Far")),
        source(23.5, 9.0, 1.25, QStringLiteral("3C 461"), 1400.0),
        source(23.8, 10.5, 2.0, QString()),
    };
    // The window is 23.214 h to 0.586 h. "Faint" is inside but below the 1 Jy minimum, and "Far"
    // is outside. The scan must go on past "Far", or the two sources before 24 h would be lost.
    QVector<SourceListEntry> list;
    ListingInput in = sourcesOnly(&sources);
    in.minFlux = 1.0;
    const ListingResult r = listObjects(windowAround(23.9, 10.0, 23.99999, 180.0), in, list);
    EXPECT_EQ(r.count, 3);
    // Entries count from 1 while rows count from 0, so row i belongs to entry i + 1 and three
    // objects need a list of four.
    ASSERT_EQ(list.size(), 4) << "trimmed to entries 0..n";
    EXPECT_EQ(names(r), (QStringList{QStringLiteral("3C 2"), QStringLiteral("3C 461"), QString()}));

    const SourceListEntry &e = list[1];
    EXPECT_EQ(e.RA, 0.2);
    EXPECT_EQ(e.Flux[0], 12.5);
    EXPECT_EQ(e.Freq[0], 408.0);
    // Short names are padded with blanks to 15 characters, so a comparison has to trim them first.
    EXPECT_EQ(e.ShortName, QStringLiteral("3C 2           "));
    EXPECT_EQ(e.Names.size(), SourceListEntry::kNamesLength);
    EXPECT_TRUE(e.Names.startsWith(QStringLiteral("Name = 3C 2\r\n")));
    EXPECT_EQ(e.IsPulsar, 0);
    const ListRow &row = r.rows[0];
    EXPECT_EQ(row.columns[1], ModuleHorizel::FormatRA(0.2));
    EXPECT_EQ(row.columns[2], ModuleHorizel::FormatDEC(10.0));
    EXPECT_EQ(row.columns[3], QStringLiteral("408"));
    // Four digits before the point and two after, so that sorting these texts puts source fluxes
    // in order of value.
    EXPECT_EQ(row.columns[4], QStringLiteral("0012.50"));
    EXPECT_EQ(r.rows[1].columns[3], QStringLiteral("1400"));
    EXPECT_EQ(r.rows[1].columns[4], QStringLiteral("0001.25"));
    // A source without a name: empty row text, a blank short name.
    EXPECT_EQ(list[3].ShortName, QString(15, QLatin1Char(' ')));
    // Entry 0 is never filled.
    EXPECT_EQ(list[0].ShortName, QString(15, QChar(0)));
}

TEST(Listing, CatalogueScanStopsPastTheWindowAndAtCapacity)
{
    QVector<Catalog::SourceRecord> sources;
    // The last source lies at about 1.01 h, well inside the 0.686 h half width, so only the
    // capacity can end this listing.
    for (int i = 0; i < kSourceListCapacity + 5; ++i)
        sources.append(source(1.0 + i * 1e-6, 5.0, 1.0, QStringLiteral("S%1").arg(i)));
    QVector<SourceListEntry> list;
    const ListingResult r =
        listObjects(windowAround(1.0, 5.0, 24.0, 180.0), sourcesOnly(&sources), list);
    EXPECT_EQ(r.count, kSourceListCapacity);
    EXPECT_EQ(list.size(), kSourceListCapacity + 1);
    EXPECT_EQ(countText(r.count), QStringLiteral("   10000 Sources Found"));

    // A record at RA 0 and Dec 0 is a bad one, whatever its flux.
    const QVector<Catalog::SourceRecord> withBad = {source(0.0, 0.0, 99.0, QStringLiteral("Bad")),
                                                    source(0.01, 0.0, 1.0, QStringLiteral("Good"))};
    // "Bad" lies at the window's centre with the higher flux, so only its zero position can keep
    // it out.
    const ListingResult good =
        listObjects(windowAround(0.0, 0.0, 3.5, 35.0), sourcesOnly(&withBad), list);
    EXPECT_EQ(names(good), QStringList{QStringLiteral("Good")});

    // Sources off: nothing from the catalogue, the other kinds still listed.
    ListingInput off = sourcesOnly(&sources);
    off.showSources = false;
    EXPECT_EQ(listObjects(windowAround(1.0, 5.0, 24.0, 180.0), off, list).count, 0);
    // The entries of the listing before are dropped as well; only entry 0 remains.
    EXPECT_EQ(list.size(), 1);
}

TEST(Listing, PulsarFiltersAndTheirRows)
{
    const QVector<Catalog::PulsarRecord> pulsars = {
        pulsar(QStringLiteral("J0001+1000"), 0.1, 10.0, 120.0, 30.0),
        pulsar(QStringLiteral("J0002+1000"), 0.1, 10.0, 0.0, 500.0),          // S400 0
        pulsar(QStringLiteral("J0003+1000"), 0.1, 10.0, 50.0, 0.0, 0.0, 0.0), // DM, period 0
        pulsar(QStringLiteral("J0004+1000"), 0.1, 10.0, 50.0, 0.0, 500.0),    // DM too high
        pulsar(QStringLiteral("J0005+1000"), 0.0, 0.0, 50.0),                 // no position
    };
    ListingInput in;
    in.pulsars = &pulsars;
    in.showPulsars = true;
    // The limit drops the pulsar with a dispersion of 500 and keeps one with 0, so a zero is not
    // taken as a reason to refuse.
    in.pulsarMaxDispersion = 100.0;
    in.viewDate = dateValue(2026, 12, 14);
    QVector<SourceListEntry> list;
    const ListWindow w = windowAround(0.1, 10.0, 3.5, 35.0);
    ListingResult r = listObjects(w, in, list);
    EXPECT_EQ(names(r),
              (QStringList{QStringLiteral("J0001+1000 (p)"), QStringLiteral("J0003+1000 (p)")}))
        << "the default minimum flux of 10 mJy passes no pulsar without S400";
    const SourceListEntry &p = list[1];
    // The flag for true is -1, so code must test it against 0 and not against 1.
    EXPECT_EQ(p.IsPulsar, -1);
    // The " (p)" belongs to the row's text only; rowKey takes it off again before a lookup.
    EXPECT_EQ(p.ShortName.trimmed(), QStringLiteral("J0001+1000"));
    EXPECT_EQ(p.Names.trimmed(), QStringLiteral("Pulsar  Disp =  10  Per =  .5"));
    EXPECT_EQ(p.Flux[0], 120.0);
    EXPECT_EQ(p.Flux[1], 30.0);
    EXPECT_EQ(p.S400, 120.0);
    EXPECT_EQ(p.Period, 0.5);
    EXPECT_EQ(p.Distance, 1.5);
    EXPECT_EQ(r.rows[0].columns[3], QStringLiteral("400"));
    // Pulsar fluxes are kept in mJy and shown in Jy: 120 becomes 00.12000.
    EXPECT_EQ(r.rows[0].columns[4], QStringLiteral("00.12000"));

    // With the minimum at 0 a missing S400 passes too, and the row falls back on the 1400 MHz
    // flux: 500 mJy gives 00.50000.
    in.pulsarMinFlux = 0.0;
    r = listObjects(w, in, list);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.rows[1].name(), QStringLiteral("J0002+1000 (p)"));
    EXPECT_EQ(r.rows[1].columns[3], QStringLiteral("1400"));
    EXPECT_EQ(r.rows[1].columns[4], QStringLiteral("00.50000"));
}

TEST(Listing, CountAndEmptyTexts)
{
    EXPECT_EQ(countText(1), QStringLiteral("  1 Source Found"));
    EXPECT_EQ(countText(2), QStringLiteral("   2 Sources Found"))
        << "two blanks and the plain number form";
    EXPECT_EQ(countText(12), QStringLiteral("   12 Sources Found"));
    EXPECT_EQ(noSourcesMessage(0.0), QStringLiteral("No Sources Near Pointer."));
    // The number form puts a blank before the number and drops a zero before the point, hence the
    // two blanks here and ".5" below.
    EXPECT_EQ(noSourcesMessage(2.0), QStringLiteral("No Sources >=  2 Janskys Near Pointer."));
    EXPECT_EQ(noSourcesMessage(0.5), QStringLiteral("No Sources >=  .5 Janskys Near Pointer."));
}

TEST(Listing, SunMoonAndPlanetsComeAfterSourcesWithTheirHelpPages)
{
    ListingInput in;
    in.viewDate = dateValue(2026, 12, 14) + 0.5;
    in.showMoon = true;
    in.showSun = true;
    in.showPlanet.fill(true);
    QVector<SourceListEntry> list;
    // The whole sky holds every body.
    ListWindow all;
    // Built by hand, since the whole view of a full map would end at 23.999 h; the Dec bounds are
    // in the form shifted by 90.
    all.RAlow = 0.0;
    all.RAhigh = 24.0;
    all.Dlow = 0.0;
    all.Dhigh = 180.0;
    const ListingResult r = listObjects(all, in, list);
    EXPECT_EQ(names(r), (QStringList{"Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus",
                                     "Neptune", "Pluto", "Moon", "Sun"}));
    EXPECT_TRUE(r.moonComputed);
    EXPECT_EQ(list[4].HelpPage.trimmed(), QStringLiteral("Jupiter.htm"));
    EXPECT_EQ(list[9].HelpPage.trimmed(), QStringLiteral("moon.htm"));
    EXPECT_EQ(list[10].HelpPage.trimmed(), QStringLiteral("radiosun.htm"));
    // The result hands back the Moon's position as well, and it must agree with the Moon's own
    // entry.
    EXPECT_EQ(list[9].RA, r.moonRA);
    for (const ListRow &row : r.rows) {
        // Without a flux text these bodies go to the end when the pop-up sorts by "Flux",
        // descending.
        EXPECT_TRUE(row.columns[3].isEmpty());
        EXPECT_TRUE(row.columns[4].isEmpty());
    }
}

TEST(SourceListLookup, FindsTheFirstEntryByItsTrimmedName)
{
    // This is the one list the whole program shares, taken by reference, so the test fills what
    // GetSrcListIndex searches. "Cas A" stands in it twice to show that the lower entry wins.
    QVector<SourceListEntry> &list = SourceList();
    list = QVector<SourceListEntry>(5);
    list[1].setShortName(QStringLiteral("Cas A"));
    list[2].setShortName(QStringLiteral("J0437-4715"));
    list[3].setShortName(QStringLiteral("Cas A"));
    list[4].setShortName(QString());
    EXPECT_EQ(GetSrcListIndex(QStringLiteral("Cas A")), 1);
    EXPECT_EQ(GetSrcListIndex(rowKey(QStringLiteral("J0437-4715 (p)"))), 2);
    EXPECT_EQ(GetSrcListIndex(QStringLiteral("cas a")), std::nullopt) << "case counts";
    EXPECT_EQ(GetSrcListIndex(QStringLiteral("Tau A")), std::nullopt);
    // A row without a name finds the first blank entry, never the unfilled entry 0.
    EXPECT_EQ(GetSrcListIndex(QString()), 4);
    // Cut back to entry 0, so that no name from here is found by a later test in the same process.
    list = QVector<SourceListEntry>(1);
}
