// The object search: a table of searches over a fixture catalogue, the Sun, the Moon,
// the planets and the pulsars, with the entries, rows and texts each gives.
#include "InfoTestSupport.h"

#include "info/ObjectSearch.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astrotext/AngleText.h"

#include <gtest/gtest.h>

namespace {

using InfoTest::pulsar;
using InfoTest::source;

// Goes round the name argument of source(): the record is made with an empty name and its Comment
// then replaced, so a case can have several "Name = " lines, free text after them, or no name line
// at all.
Catalog::SourceRecord withComment(double ra, double dec, double flux, const QString &comment,
                                  double freq = 408.0)
{
    Catalog::SourceRecord r = source(ra, dec, flux, QString(), freq);
    // The last argument, true, also cuts a text that is too long, so the comment has exactly
    // kCommentLength characters whatever is passed in.
    r.Comment = comment.leftJustified(Catalog::SourceRecord::kCommentLength, u' ', true);
    return r;
}

// The input points at the fixture's own vectors, so a case can append to or replace sources and
// pulsars after construction and the next find() sees it. A copy of the fixture would still search
// the vectors of the original.
struct SearchFixture
{
    QVector<Catalog::SourceRecord> sources;
    QVector<Catalog::PulsarRecord> pulsars;
    Info::SearchInput in;
    QVector<Info::SourceListEntry> list;

    SearchFixture()
    {
        sources = {
            source(0.5, 20.0, 12.3, QStringLiteral("3C 10"), 1420.4),
            withComment(5.5, 22.0, 1000.0,
                        QStringLiteral("Name = TAU A\r\nName = 3C 144\r\nName = CRAB\r\n")),
            withComment(12.5, 2.0, 40.0,
                        QStringLiteral("Name = 3C 273\r\nQuasar, first found by its solar "
                                       "occultation\r\n")),
            withComment(20.0, 40.0, 2000.0, QStringLiteral("Name = CYG A\r\nName = 3C 405\r\n")),
            withComment(21.0, 41.0, 5.0, QStringLiteral("no name line, only 3C 999")),
        };
        pulsars = {pulsar(QStringLiteral("J0332+5434"), 3.55, 54.6, 1500.0, 200.0, 26.8, 0.714),
                   pulsar(QStringLiteral("J0437-4715"), 4.62, -47.3, 0.0, 25.0, 2.6, 0.0058),
                   pulsar(QStringLiteral("J0534+2200"), 5.58, 22.0, 5.0, 14.0, 56.79, 0.033)};
        in.sources = &sources;
        in.SourceFileLoaded = true;
        in.pulsars = &pulsars;
        in.PulsarFileLoaded = true;
        in.ShowPulsars = true;
        in.filters.MinFlux = 0.0;
        // The two view dates lie 123 days and 6 hours apart, so a position worked out for the
        // wrong one is plainly different.
        in.view0Date = DateTimeValue::fromParts(2024, 5, 1, 0);
        in.currentViewDate = DateTimeValue::fromParts(2024, 9, 1, 6);
        in.latitude = 40.0;
        in.longitude = 75.0;
    }

    Info::SearchResult find(const QString &text) { return Info::FindObject(text, in, list); }

    QStringList rowNames(const Info::SearchResult &r) const
    {
        QStringList names;
        for (const Info::ListRow &row : r.rows)
            names << row.name();
        return names;
    }
};

struct SunMoon
{
    double moonRA = 0.0, moonDec = 0.0, sunRA = 0.0, sunDec = 0.0;
};

// Gives the expected positions from ModuleMoon directly. Just latitude and longitude are set; the
// sidereal time a ParallaxSite can also hold stays as it starts.
SunMoon sunMoonAt(double date, double lat, double lon)
{
    SunMoon s;
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = lat;
    site.longitudeDeg = lon;
    ModuleMoon::SunMoonPosition(date, site, s.moonRA, s.moonDec, s.sunRA, s.sunDec);
    return s;
}

TEST(ObjectSearch, TableOfSearches)
{
    // The rows are in expected order. "sol" hits the word solar in the 3C 273 text before it
    // reaches the Sun. "3c 1" also finds TAU A by its second name, and the row shows the name that
    // matched, 3C 144; QUASAR matches no name, so the first one stands in. Jupiter and Mars have
    // no word of their own in this status text, and a search of blanks finds nothing instead of
    // everything.
    struct Case
    {
        const char *text;
        QStringList rows;
        const char *status;
    } cases[] = {
        {"SUN", {"Sun"}, "Sun  1 Catalog  Sources Found"},
        {"  sun ", {"Sun"}, "Sun  1 Catalog  Sources Found"},
        {"sol", {"3C 273", "Sun"}, "Sun  2 Catalog  Sources Found"},
        {"Moon", {"Moon"}, "Moon  1 Catalog  Sources Found"},
        {"jUpItEr", {"Jupiter"}, " 1 Catalog  Sources Found"},
        {"mars", {"Mars"}, " 1 Catalog  Sources Found"},
        {"crab", {"CRAB"}, " 1 Catalog  Sources Found"},
        {"3c 1", {"3C 10", "3C 144"}, " 2 Catalog  Sources Found"},
        {"3C 4", {"3C 405"}, " 1 Catalog  Sources Found"},
        {"QUASAR", {"3C 273"}, " 1 Catalog  Sources Found"},
        {"3C 999", {""}, " 1 Catalog  Sources Found"},
        {"j0332", {"J0332+5434 (p)"}, " 1 Catalog  Sources Found"},
        {"J04", {"J0437-4715 (p)"}, " 1 Catalog  Sources Found"},
        {"NOTHING LIKE IT", {}, " 0 Catalog  Sources Found"},
        {"   ", {}, " 0 Catalog  Sources Found"},
    };
    for (const Case &c : cases) {
        SearchFixture f;
        const Info::SearchResult r = f.find(QString::fromLatin1(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.rowNames(r), c.rows);
        EXPECT_EQ(r.count, c.rows.size());
        // Results start at entry 1 and entry 0 is a place holder, so the list has one element even
        // when nothing is found.
        EXPECT_EQ(f.list.size(), c.rows.size() + 1);
        EXPECT_EQ(Info::findStatusText(r), QString::fromLatin1(c.status));
        EXPECT_EQ(r.searchText, QString::fromLatin1(c.text).trimmed().toUpper());
    }
}

TEST(ObjectSearch, TheSunAndTheMoonAreForTheCurrentViewsDateAndPlanetsForViewZero)
{
    SearchFixture f;
    const SunMoon now = sunMoonAt(f.in.currentViewDate, f.in.latitude, f.in.longitude);

    f.find(QStringLiteral("SUN"));
    ASSERT_EQ(f.list.size(), 2);
    EXPECT_DOUBLE_EQ(f.list[1].RA, now.sunRA);
    EXPECT_DOUBLE_EQ(f.list[1].Dec, now.sunDec);
    EXPECT_EQ(f.list[1].HelpPage.trimmed(), QStringLiteral("radiosun.htm"));
    EXPECT_EQ(f.list[1].Names.trimmed(), QStringLiteral("Sun"));

    const Info::SearchResult moon = f.find(QStringLiteral("MOON"));
    ASSERT_TRUE(moon.moonComputed);
    EXPECT_DOUBLE_EQ(moon.moonRA, now.moonRA);
    EXPECT_DOUBLE_EQ(f.list[1].Dec, now.moonDec);
    EXPECT_EQ(f.list[1].HelpPage.trimmed(), QStringLiteral("moon.htm"));
    // Rows count from 0 while list entries count from 1: rows[0] and list[1] are the same object.
    const Info::ListRow &row = moon.rows[0];
    EXPECT_EQ(row.columns[1], ModuleHorizel::FormatRA(now.moonRA));
    EXPECT_EQ(row.columns[3], QString());

    f.find(QStringLiteral("JUPITER"));
    double ra = 0.0;
    double dec = 0.0;
    // Planet number 3 is Jupiter here, taken at view 0's date although the current view is in
    // September.
    ModuleHorizel::PlanetRADEC(f.in.view0Date, 3, ra, dec);
    EXPECT_NEAR(f.list[1].RA, ra, 1e-9);
    EXPECT_DOUBLE_EQ(f.list[1].Dec, dec);
    EXPECT_EQ(f.list[1].ShortName, QStringLiteral("Jupiter        "));
    EXPECT_EQ(f.list[1].HelpPage.trimmed(), QStringLiteral("jupiter.htm"));
    EXPECT_EQ(f.list[1].IsPulsar, 0);
}

TEST(ObjectSearch, CatalogueAndPulsarEntriesAndRows)
{
    SearchFixture f;
    Info::SearchResult r = f.find(QStringLiteral("3C 10"));
    ASSERT_EQ(r.count, 1);
    const Info::SourceListEntry &e = f.list[1];
    EXPECT_EQ(e.ShortName, QStringLiteral("3C 10          "));
    EXPECT_EQ(e.Names.left(400), f.sources[0].Comment);
    EXPECT_EQ(e.Names.size(), 1000);
    EXPECT_EQ(e.Freq[0], 1420.4);
    // The help page is never written for a catalogue source.
    EXPECT_EQ(e.HelpPage, QString(100, QChar(0)));
    // The search row drops the decimals of 1420.4, which the entry's Freq keeps; the beam list's
    // row shows them.
    EXPECT_EQ(r.rows[0].columns[3], QStringLiteral("1420"));
    EXPECT_EQ(r.rows[0].columns[4], QStringLiteral("0012.30"));
    EXPECT_EQ(r.rows[0].columns[2], ModuleHorizel::FormatDEC(20.0));

    r = f.find(QStringLiteral("J0437"));
    ASSERT_EQ(r.count, 1);
    const Info::SourceListEntry &p = f.list[1];
    EXPECT_EQ(p.IsPulsar, -1);
    EXPECT_EQ(p.ShortName, QStringLiteral("J0437-4715     "));
    EXPECT_EQ(p.Flux[0], 25.0); // no S400: the S1400 value
    EXPECT_EQ(p.Period, 0.0058);
    // Unlike the beam list, which writes dispersion and period into Names, the search leaves it as
    // NUL characters; HelpPage is set to blanks.
    EXPECT_EQ(p.Names, QString(1000, QChar(0)));
    EXPECT_EQ(p.HelpPage, QString(100, u' '));
    EXPECT_EQ(r.rows[0].columns[3], QStringLiteral("1400"));
    // The S1400 of 25 mJy is shown in janskys: 25 / 1000 = 0.025, printed as 00.02500.
    EXPECT_EQ(r.rows[0].columns[4], QStringLiteral("00.02500"));

    // A pulsar hidden by the filters is not found by name either.
    f.in.filters.MinFlux = 10.0;
    // The limit of 10 is held against S400, which is 0 here; the S1400 of 25 does not let the
    // pulsar through.
    EXPECT_EQ(f.find(QStringLiteral("J0437")).count, 0);
    // Neither with the pulsar layer off.
    f.in.filters.MinFlux = 0.0;
    f.in.ShowPulsars = false;
    EXPECT_EQ(f.find(QStringLiteral("J0437")).count, 0);
}

TEST(ObjectSearch, NamesOfTheSolarSystemAreNotCatalogueSources)
{
    SearchFixture f;
    f.sources.append(source(22.0, 5.0, 1.0, QStringLiteral("MARS")));
    f.sources.append(source(22.5, 5.0, 1.0, QStringLiteral("MOON")));
    // The catalogue now has a record of exactly this name, yet the single row is the planet.
    EXPECT_EQ(f.rowNames(f.find(QStringLiteral("MARS"))), QStringList{"Mars"});
    EXPECT_EQ(f.rowNames(f.find(QStringLiteral("MOON"))), QStringList{"Moon"});
    // Without a loaded catalogue the rest is still searched.
    f.in.SourceFileLoaded = false;
    // 3C 273 matched this text while the catalogue was loaded; with the flag off its records are
    // passed over though the vector is still filled.
    EXPECT_EQ(f.rowNames(f.find(QStringLiteral("SOL"))), QStringList{"Sun"});
}

TEST(ObjectSearch, TheCatalogueStopsAt97AndTheListAtItsCapacity)
{
    SearchFixture f;
    f.sources.clear();
    for (int i = 0; i < 120; ++i)
        f.sources.append(source(i / 6.0, 0.5, 1.0, QStringLiteral("NVSS %1").arg(i)));
    f.pulsars = {pulsar(QStringLiteral("NVSS PSR"), 1.0, 1.0, 20.0)};
    const Info::SearchResult r = f.find(QStringLiteral("nvss"));
    // 97 of the 120 sources and then the pulsar: the catalogue's limit ends that part of the
    // search, not the whole of it.
    ASSERT_EQ(r.count, 98);
    EXPECT_EQ(r.rows[96].name(), QStringLiteral("NVSS 96"));
    EXPECT_EQ(r.rows[97].name(), QStringLiteral("NVSS PSR (p)"));
    // The flag speaks of the list's capacity, so the 23 sources left out do not set it.
    EXPECT_FALSE(r.full);

    // More pulsars of a name than the list holds: it stops there and says so.
    f.sources.clear();
    f.pulsars.clear();
    // Padding to five digits gives J00000 onwards, and each name has the letter searched for; the
    // five beyond the capacity must be dropped.
    for (int i = 0; i < Info::kSourceListCapacity + 5; ++i)
        f.pulsars.append(pulsar(QStringLiteral("J%1").arg(i, 5, 10, QLatin1Char('0')),
                                1.0 + i * 1e-4, 1.0, 20.0));
    const Info::SearchResult full = f.find(QStringLiteral("J"));
    EXPECT_EQ(full.count, Info::kSourceListCapacity);
    EXPECT_EQ(f.list.size(), Info::kSourceListCapacity + 1);
    EXPECT_TRUE(full.full);
    EXPECT_TRUE(
        Info::findStatusText(full).startsWith(QStringLiteral(" 10000 Catalog  Sources Found")));
    EXPECT_TRUE(Info::findStatusText(full).endsWith(Info::listFullNote()));
}

TEST(ObjectSearch, NotFoundMessage)
{
    EXPECT_EQ(Info::notFoundMessage(QStringLiteral("XYZ")),
              QStringLiteral("Object XYZ not found."));
}

} // namespace
