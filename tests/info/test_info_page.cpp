// The information page, the spectral index and comment helpers, the help-page lookup,
// the watches file, the flux plot's request and the map's drops, without windows.
// Golden pages live in tests/info/golden; HORIZEL_WRITE_GOLDEN=1 writes them afresh.
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astrotext/AngleText.h"
#include "info/FluxPlotCommand.h"
#include "info/InfoPage.h"
#include "info/MapDrops.h"
#include "info/ObjectWatches.h"
#include "info/SourceList.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using Info::SourceListEntry;

namespace {

// Checks the text and data behind the object information windows on hand-made entries. The
// builders below fill a SourceListEntry as a catalogue source, a pulsar or a named body, and
// fixedInput adds a set time, place and beam, so the pages from infoPageText do not depend on the
// clock. Whole pages are compared with stored files, single rows by searching the page text. The
// tests that need files work in temporary folders, and the drop tests work on plain rectangles and
// encoded records.
const QString kCrLf = QStringLiteral("\r\n");

// Fills the frequency and flux slots in the order given, from slot 0, and leaves the others at
// their defaults. Nothing checks the slot number, so the list must not be longer than the Freq and
// Flux arrays. The order matters to the spectral index tests.
SourceListEntry sourceEntry(const QString &comment,
                            std::initializer_list<std::pair<double, double>> freqFlux)
{
    SourceListEntry e;
    e.RA = 12.5137;
    e.Dec = 12.3911;
    size_t i = 0;
    for (const auto &[f, s] : freqFlux) {
        e.Freq[i] = f;
        e.Flux[i] = s;
        ++i;
    }
    e.setNames(comment);
    e.setShortName(QStringLiteral("3C 274"));
    e.setHelpPage(QString());
    return e;
}

// Stores the two fluxes twice, as S400 and S1400 and in the first two Flux slots, but sets no
// Freq: the frequencies of a pulsar are implied. The last argument goes into SpecIndex, where 0
// means that the pulsar has no index of its own.
SourceListEntry pulsarEntry(double s400, double s1400, double spare = 0.0)
{
    SourceListEntry e;
    e.RA = 3.5494;
    e.Dec = 54.5789;
    e.Period = 0.714519;
    e.DM = 26.76;
    e.S400 = s400;
    e.S1400 = s1400;
    e.Distance = 1.0;
    e.Flux[0] = s400;
    e.Flux[1] = s1400;
    e.SpecIndex = spare;
    e.IsPulsar = -1;
    e.setNames(QStringLiteral("Pulsar  Disp =  26.76  Per =  .714519"));
    e.setShortName(QStringLiteral("B0329+54"));
    e.setHelpPage(QString());
    return e;
}

// Makes a Sun, Moon or planet entry: it has a name and a help page but no frequencies, so its page
// gets no flux rows.
SourceListEntry namedBody(const QString &name, const QString &help, double ra, double dec)
{
    SourceListEntry e;
    e.RA = ra;
    e.Dec = dec;
    e.setNames(name);
    e.setShortName(name);
    e.setHelpPage(help);
    return e;
}

// 2024-03-20 22:00:00 UT at latitude 40, longitude 75 west, zone -5, beam on the
// meridian at Dec 20 with an outline from Dec 15 to 25.
Info::InfoPageInput fixedInput()
{
    // Longitude counts positive to the west here. The beam's right ascension is the local sidereal
    // time, which puts it on the meridian, and its altitude follows from the declination: 90 - (40
    // - 20) = 70, due south at azimuth 180. Change these values together, or the beam contradicts
    // itself, and expect the golden pages to change with them.
    Info::InfoPageInput in;
    in.viewDate = DateTimeValue::fromParts(2024, 3, 20, 22, 0, 0);
    in.longitude = 75.0;
    in.latitude = 40.0;
    in.timeZone = -5.0;
    in.lmst = ModuleHorizel::CalcLST(in.viewDate, in.longitude);
    in.workDate = in.viewDate;
    in.workLongitude = in.longitude;
    in.workLatitude = in.latitude;
    in.showBeam = true;
    in.beamRA = in.lmst;
    in.beamDec = 20.0;
    in.beamAz = 180.0;
    in.beamAlt = 70.0;
    in.beamMinDec = 15.0;
    in.beamMaxDec = 25.0;
    return in;
}

// Takes the place from the page's input, so the Moon position computed in a test is for the same
// observer as the one on the page and the two can be compared.
ModuleMoon::ParallaxSite siteOf(const Info::InfoPageInput &in)
{
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = in.latitude;
    site.longitudeDeg = in.longitude;
    return site;
}

QString goldenPath(const char *name)
{
    return QStringLiteral(HORIZEL_INFO_GOLDEN_DIR "/") + QString::fromLatin1(name);
}

// Compares a page with its stored file as Windows-1252 bytes, the encoding in which it is kept. In
// writing mode the comparison still runs, but against the bytes just written, so it cannot fail on
// content. An ASSERT here leaves this function alone; the calling test goes on to its next page.
void expectGolden(const char *name, const QString &html)
{
    const QByteArray bytes = Platform::Cp1252::encode(html);
    const QString path = goldenPath(name);
    // The inner block matters: the writer is destroyed at its end, which flushes and closes the
    // file before it is read back.
    if (qEnvironmentVariableIntValue("HORIZEL_WRITE_GOLDEN") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray want = in.readAll();
    EXPECT_EQ(bytes.toStdString(), want.toStdString()) << name;
}

// Resets two global display switches before each test, since they change how angles are printed
// and a value left over from another test would alter the pages.
class InfoPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModuleHorizel::ShowRADEChhmmss = false;
        ModuleHorizel::ShowALTAZhhmmss = false;
    }
};

} // namespace

TEST(SpectralIndex, FollowsItsRulesInOrder)
{
    struct Case
    {
        const char *what;
        SourceListEntry entry;
        double want;
    };
    // The entry's own index must win, although its two fluxes would give 1.838.
    auto withIndex = sourceEntry(QString(), {{400.0, 10.0}, {1400.0, 1.0}});
    withIndex.SpecIndex = -0.7;
    // The lowest frequency, 400, stands in two slots. The first one counts: 10 against 1 gives
    // 1.838, while 99 against 1 would give about 3.67.
    auto twoLowest = sourceEntry(QString(), {{400.0, 10.0}, {1400.0, 1.0}, {400.0, 99.0}});
    // An index is positive where the flux falls with frequency: log10(10 / 1) / log10(1400 / 400)
    // = 1 / 0.544 = 1.838. With a single frequency, or no flux at the highest one, the result is
    // 0.8, even if a slot between them has a flux. A pulsar falls back to 0.8 without S400 but to
    // 1.8 without S1400.
    const Case cases[] = {
        {"own index", withIndex, -0.7},
        {"one frequency", sourceEntry(QString(), {{408.0, 5.0}}), 0.8},
        {"no frequency", sourceEntry(QString(), {}), 0.8},
        {"10 Jy at 400, 1 Jy at 1400", sourceEntry(QString(), {{400.0, 10.0}, {1400.0, 1.0}}),
         std::log10(10.0) / std::log10(3.5)},
        {"no flux at the highest frequency",
         sourceEntry(QString(), {{400.0, 10.0}, {1400.0, 0.0}, {800.0, 3.0}}), 0.8},
        {"first of two lowest slots", twoLowest, std::log10(10.0) / std::log10(3.5)},
        {"pulsar without S400", pulsarEntry(0.0, 10.0), 0.8},
        {"pulsar without S1400", pulsarEntry(10.0, 0.0), 1.8},
        {"pulsar with both", pulsarEntry(40.0, 4.0), std::log10(10.0) / std::log10(3.5)},
        {"pulsar's own index", pulsarEntry(40.0, 4.0, 1.1), 1.1},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(FormMain::CalcSpectralIndex(c.entry), c.want, 1e-12) << c.what;
    // Checks the plain number as well, because the expected value in the table is built from the
    // same formula.
    EXPECT_NEAR(FormMain::CalcSpectralIndex(cases[3].entry), 1.838, 5e-4);
}

// A name line is taken out together with its line break, and the breaks that remain get a <BR> in
// front. A name at the very end with no break after it is therefore left in the text.
TEST(CommentToHTML, TakesOutNameLinesAndBreaksTheRest)
{
    const struct
    {
        QString in;
        QString want;
    } cases[] = {
        {QStringLiteral("Name = 3C 274\r\nName = Vir A\r\nFLUX UNITS = Jy\r\n"),
         QStringLiteral("FLUX UNITS = Jy<BR>\r\n")},
        {QStringLiteral("Type = RG\r\nName = Vir A"),
         QStringLiteral("Type = RG<BR>\r\nName = Vir A")},
        {QStringLiteral("no line break at all"), QStringLiteral("no line break at all")},
        // Every copy of one name line goes at once; text before a name stays and joins on.
        {QStringLiteral("Name = A\r\nx Name = A\r\nEnd\r\n"), QStringLiteral("x End<BR>\r\n")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormMain::CommentToHTML(c.in), c.want) << c.in.toStdString();
}

TEST_F(InfoPageTest, GoldenPagesForEachKindOfObject)
{
    const Info::InfoPageInput in = fixedInput();

    double ra = 0.0;
    double dec = 0.0;
    // The position is computed for the same moment as the page, so rows that depend on it fit the
    // date shown.
    ModuleHorizel::PlanetRADEC(in.viewDate, 3, ra, dec);
    expectGolden(
        "jupiter.html",
        Info::infoPageText(
            namedBody(QStringLiteral("Jupiter"), QStringLiteral("Jupiter.htm"), ra, dec), in)
            .html);

    double moonRA = 0.0;
    double moonDec = 0.0;
    double sunRA = 0.0;
    double sunDec = 0.0;
    // One call gives both bodies for the observer's place; the Sun and Moon pages below share its
    // results.
    ModuleMoon::SunMoonPosition(in.viewDate, siteOf(in), moonRA, moonDec, sunRA, sunDec);
    expectGolden(
        "sun.html",
        Info::infoPageText(
            namedBody(QStringLiteral("Sun"), QStringLiteral("radiosun.htm"), sunRA, sunDec), in)
            .html);
    const Info::InfoPageText moon = Info::infoPageText(
        namedBody(QStringLiteral("Moon"), QStringLiteral("moon.htm"), moonRA, moonDec), in);
    expectGolden("moon.html", moon.html);
    // The page computes the Moon's position itself and hands it back. It must equal the one
    // computed here from the same date and site.
    EXPECT_TRUE(moon.moonComputed);
    EXPECT_DOUBLE_EQ(moon.moonRA, moonRA);

    expectGolden("pulsar.html", Info::infoPageText(pulsarEntry(1500.0, 203.0), in).html);

    const QString comment = QStringLiteral(
        "Name = 3C 274\r\nName = Vir A\r\nFLUX UNITS = Jy\r\nType = Radio galaxy\r\n");
    expectGolden(
        "source.html",
        Info::infoPageText(sourceEntry(comment, {{178.0, 1050.0}, {1400.0, 198.0}}), in).html);
}

// Starts from the common input and changes one thing at a time, looking for single rows, so a
// failure points to one rule. The entry e is reused with new declinations, and later parts keep
// the longitude and beam settings made at the top.
TEST_F(InfoPageTest, RowsFollowTheSettingsAndTheObject)
{
    Info::InfoPageInput in = fixedInput();
    in.displayWest = false;
    // Longitudes count westward from 0 to 360, so 280 is shown as 360 - 280 = 80 degrees east.
    in.longitude = 280.0;
    in.showBeam = false;
    // A source far north of the beam: transit 100 degrees up, north of the zenith.
    SourceListEntry e = sourceEntry(
        QStringLiteral("Name = <b>Odd</b>\r\nSpectral Index = .7 \r\nFLUX UNITS = mJy\r\n"),
        {{408.0, 12.0}});
    // Transit lies at 90 - 40 + 50 = 100 degrees from the southern horizon, which is printed as
    // 180 - 100 = 80 degrees north. Declination 50 is also outside the beam outline of 15 to 25.
    e.Dec = 50.0;
    e.SpecIndex = 0.7;
    const QString page = Info::infoPageText(e, in).html;
    EXPECT_TRUE(page.contains(QStringLiteral("Observer Longitude: 80.000 Degrees East")));
    EXPECT_FALSE(page.contains(QStringLiteral("Distance from Beam Center")));
    EXPECT_TRUE(page.contains(QStringLiteral("Transit Elevation: 80.0 degrees North.<br>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Object does not pass through beam. <br>\r\n"
                                             "Does Not Transit Current Beam Position.<br>")));
    // The unit comes from the FLUX UNITS line of the comment, mJy in this case.
    EXPECT_TRUE(page.contains(QStringLiteral(" Flux:  12 mJy <br>")));
    // The entry has its own index, so no calculated one is printed; the index line in the comment
    // still appears as text.
    EXPECT_FALSE(page.contains(QStringLiteral("Calculated Spectral Index")));
    EXPECT_TRUE(page.contains(QStringLiteral("Spectral Index = .7 <BR>")));
    // Catalogue text never becomes markup.
    EXPECT_FALSE(page.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;Odd&lt;/b&gt;<br>\r\n</H1>")));

    // 90 degrees exactly is "South"; a circumpolar source does not set.
    e.Dec = 40.0;
    const QString south = Info::infoPageText(e, in).html;
    EXPECT_TRUE(south.contains(QStringLiteral("Transit Elevation: 90.0 degrees South.<br>")));
    // At latitude 40 a source stays up when its declination is above 90 - 40 = 50 and stays down
    // below -50. Declinations 60 and -60 are clear of both limits.
    e.Dec = 60.0;
    EXPECT_TRUE(Info::infoPageText(e, in).html.contains(
        QStringLiteral("Object does not set here.<br>\r\n")));
    e.Dec = -60.0;
    EXPECT_TRUE(Info::infoPageText(e, in).html.contains(
        QStringLiteral("Object does not rise here.<br>\r\n")));

    // A planet has no flux rows and no index; Pluto's title is its name alone.
    const QString pluto =
        Info::infoPageText(namedBody(QStringLiteral("Pluto"), QString(), 20.0, -23.0), in).html;
    EXPECT_TRUE(pluto.contains(QStringLiteral("<H1>Pluto</H1><br>")));
    EXPECT_FALSE(pluto.contains(QStringLiteral("Freq: ")));
    EXPECT_FALSE(pluto.contains(QStringLiteral("Spectral Index")));

    // A pulsar without a dispersion measure keeps its period row.
    SourceListEntry psr = pulsarEntry(10.0, 0.0);
    psr.DM = 0.0;
    const QString p = Info::infoPageText(psr, in).html;
    EXPECT_FALSE(p.contains(QStringLiteral("Dispersion: ")));
    // The number is printed with a blank for the sign and without a zero before the point, hence
    // the two blanks after the colon.
    EXPECT_TRUE(p.contains(QStringLiteral("Period:  .714519 secs.<br>")));

    // The Moon at new moon: the phase prints as nothing.
    in.viewDate = DateTimeValue::fromParts(2024, 4, 8, 18, 21, 0);
    in.workDate = in.viewDate;
    const QString moon =
        Info::infoPageText(namedBody(QStringLiteral("Moon"), QString(), 1.0, 7.0), in).html;
    EXPECT_TRUE(moon.contains(QStringLiteral("Moon Phase:  percent<br>"))) << moon.toStdString();
}

// Pages are looked up as files on disk, so each touch below changes the next answer and the order
// of the steps matters. A name becomes a file name with its blanks turned into underscores and
// .htm added: "Vir A" gives Vir_A.htm.
TEST(MorePage, FindsTheHelpPageInsideTheHelpFolderOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString help = dir.path() + QStringLiteral("/HTML/");
    QDir().mkpath(help);
    auto touch = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(help + QStringLiteral("Vir_A.htm"));
    // This page exists just outside the help folder. The refusals below are therefore due to the
    // name and not to a missing file.
    touch(dir.path() + QStringLiteral("/secret.htm"));

    SourceListEntry virgo =
        sourceEntry(QStringLiteral("Name = 3C 274\r\nName = Vir A\r\n"), {{178.0, 1.0}});
    // The first name, 3C 274, has no page yet, so the search goes on to the second one.
    EXPECT_EQ(Info::morePage(virgo, help), help + QStringLiteral("Vir_A.htm"));
    touch(help + QStringLiteral("3C_274.htm"));
    touch(help + QStringLiteral("M_87.htm"));
    SourceListEntry three = sourceEntry(
        QStringLiteral("Name = 3C 274\r\nName = M 87\r\nName = Nothing\r\n"), {{178.0, 1.0}});
    // Two of the three names have a page by now. The last name without one does not cancel the
    // match found before it.
    EXPECT_EQ(Info::morePage(three, help), help + QStringLiteral("M_87.htm")) << "the later wins";

    SourceListEntry sneaky = sourceEntry(QStringLiteral("Name = ../secret\r\n"), {{178.0, 1.0}});
    EXPECT_FALSE(Info::morePage(sneaky, help));

    SourceListEntry pulsar = pulsarEntry(10.0, 1.0);
    EXPECT_FALSE(Info::morePage(pulsar, help));
    touch(help + QStringLiteral("B0329+54.htm"));
    EXPECT_EQ(Info::morePage(pulsar, help), help + QStringLiteral("B0329+54.htm"));
    // The lookup also stores the page it found in the entry, which is why it takes an entry that
    // can be changed. The field is padded to a fixed width, so it is trimmed before comparing.
    EXPECT_EQ(pulsar.HelpPage.trimmed(), QStringLiteral("B0329+54.htm"));

    SourceListEntry sun = namedBody(QStringLiteral("Sun"), QStringLiteral("radiosun.htm"), 0, 0);
    // A help page given by the entry itself must exist on disk too; the name alone is not enough.
    EXPECT_FALSE(Info::morePage(sun, help));
    touch(help + QStringLiteral("radiosun.htm"));
    EXPECT_EQ(Info::morePage(sun, help), help + QStringLiteral("radiosun.htm"));
    SourceListEntry odd = namedBody(QStringLiteral("Sun"), QStringLiteral("..\\secret.htm"), 0, 0);
    EXPECT_FALSE(Info::morePage(odd, help));

    // Tests the name rule directly, because a backslash separates folders on Windows but is an
    // ordinary character elsewhere, where a lookup would fail for lack of the file anyway. Blank
    // and empty names are refused as well.
    for (const char *bad : {"..", "a/b.htm", "a\\b.htm", "  ", ""})
        EXPECT_FALSE(Info::isHelpPageName(QString::fromLatin1(bad))) << bad;
}

// Pins the record layout, which stored files depend on: 1977 bytes, with RA at 0 and Dec at 8 as
// doubles, the 15-character name at 1192 and the two-byte OnTop at 1975. The Watches folder does
// not exist beforehand, so the writer has to create it.
TEST(WatchFile, IsWrittenByteForByteAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Watches/ObjectWatches.dat");
    Info::WatchRecord jupiter;
    // The name field drops the outer blanks, then pads or cuts to 15 characters: "Jupiter" gets
    // eight blanks, and the longer name below ends at "A name longer t".
    jupiter.ShortName = Info::watchNameField(QStringLiteral("  Jupiter "));
    jupiter.RA = 3.25;
    jupiter.Dec = 18.5;
    jupiter.OnTop = true;
    Info::WatchRecord longName;
    longName.ShortName = Info::watchNameField(QStringLiteral("A name longer than fifteen"));
    longName.RA = 12.0;
    longName.Dec = -30.0;
    ASSERT_TRUE(Info::writeWatchFile(path, {jupiter, longName}));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 2 * 1977);
    // The bytes not set below are expected to be zero, so stray data anywhere in the record would
    // show.
    QByteArray want(1977, '\0');
    const double ra = 3.25;
    const double dec = 18.5;
    std::memcpy(want.data(), &ra, 8); // the test machine is little-endian, as the file
    std::memcpy(want.data() + 8, &dec, 8);
    std::memcpy(want.data() + 1192, "Jupiter        ", 15);
    // True is stored as a 16-bit -1, both bytes FF; false is two zero bytes, as the second record
    // shows.
    want[1975] = char(0xFF);
    want[1976] = char(0xFF);
    EXPECT_EQ(bytes.left(1977).toHex().toStdString(), want.toHex().toStdString());
    EXPECT_EQ(bytes.mid(1977 + 1192, 15), QByteArray("A name longer t"));
    EXPECT_EQ(bytes.mid(1977 + 1975, 2), QByteArray(2, '\0'));

    const Info::WatchFileContent back = Info::readWatchFile(path);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.records.size(), 2);
    EXPECT_EQ(back.records[0].ShortName, QStringLiteral("Jupiter        "));
    EXPECT_EQ(back.records[0].RA, 3.25);
    EXPECT_TRUE(back.records[0].OnTop);
    EXPECT_FALSE(back.records[1].OnTop);

    // A record at 0, 0 ends the reading.
    Info::WatchRecord zero;
    ASSERT_TRUE(Info::writeWatchFile(path, {jupiter, zero, longName}));
    // The record after the zero one is dropped as well, though it is a good one.
    EXPECT_EQ(Info::readWatchFile(path).records.size(), 1);

    // No watch kept: an empty file, which opens nothing and says nothing.
    ASSERT_TRUE(Info::writeWatchFile(path, {}));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    const Info::WatchFileContent empty = Info::readWatchFile(path);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.records.isEmpty());
}

// Covers both directions: a damaged file gives no records at all, and a save that fails must leave
// the file as it was. The writer refuses the values that the reader would refuse, so a saved list
// can be loaded again.
TEST(WatchFile, DamagedFilesLoadNothingAndFailedSavesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ObjectWatches.dat");
    Info::WatchRecord r;
    r.ShortName = Info::watchNameField(QStringLiteral("Sun"));
    r.RA = 1.0;
    r.Dec = 2.0;
    auto write = [&](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // A whole record is followed by 100 bytes of another. The good record in front is not returned
    // either, because a file is taken entirely or not at all.
    write(r.encode() + QByteArray(100, 'x'));
    Info::WatchFileContent c = Info::readWatchFile(path);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.records.isEmpty());
    EXPECT_FALSE(c.error.isEmpty());

    Info::WatchRecord bad = r;
    // NaN makes every ordered comparison false, so a range test written as "below 0 or above 24"
    // would let it through. Keep this case when the check is changed.
    bad.RA = std::nan("");
    write(r.encode() + bad.encode());
    c = Info::readWatchFile(path);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.records.isEmpty());

    write(QByteArray(1000, '\0'));
    EXPECT_TRUE(Info::readWatchFile(path).ok) << "shorter than a record: nothing, no error";

    // A save that cannot replace the file leaves what is stored.
    write(r.encode());
    const QString blocked = dir.path() + QStringLiteral("/blocked");
    // A folder with the name of the target file makes the save fail on any platform, without
    // relying on file permissions.
    QDir().mkpath(blocked + QStringLiteral("/ObjectWatches.dat"));
    QString error;
    EXPECT_FALSE(Info::writeWatchFile(blocked + QStringLiteral("/ObjectWatches.dat"), {r}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Info::readWatchFile(path).records.size(), 1);

    // Nothing is written that the reader would refuse: a watch outside the sky leaves the
    // old file and names the watch and the value; the edges are written and read back.
    struct Case
    {
        double ra, dec;
        const char *why;
    };
    // The bad watch is second in the list and the message counts from 1, hence "Object watch 2".
    // Values a hair outside the range must be printed with enough digits to show why they were
    // refused.
    const Case cases[] = {
        {24.0 + 1e-9, 0.0, "Object watch 2: RA out of range: 24.000000001 (allowed 0 to 24)"},
        {-1e-9, 0.0, "Object watch 2: RA out of range: -1E-09 (allowed 0 to 24)"},
        {1.0, 90.5, "Object watch 2: Dec out of range: 90.5 (allowed -90 to 90)"},
        {std::nan(""), 0.0, "Object watch 2: RA out of range: NaN (allowed 0 to 24)"},
        {1.0, -1e300, "Object watch 2: Dec out of range: -1E+300 (allowed -90 to 90)"},
    };
    // These are the bytes written to the file above. After each refusal it must still hold exactly
    // them, so not even the good first watch of the refused list may be written.
    const QByteArray kept = r.encode();
    for (const Case &outside : cases) {
        Info::WatchRecord out = r;
        out.RA = outside.ra;
        out.Dec = outside.dec;
        // Cleared so that the message of an earlier round cannot pass for this one.
        error.clear();
        EXPECT_FALSE(Info::writeWatchFile(path, {r, out}, &error)) << outside.why;
        EXPECT_EQ(error.toStdString(), outside.why);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), kept) << outside.why;
    }
    Info::WatchRecord north = r, south = r;
    north.RA = 24.0;
    north.Dec = 90.0;
    // A tiny right ascension that has to come back exactly, neither rounded to 0 nor treated as
    // out of range.
    south.RA = 1e-300;
    south.Dec = -90.0;
    ASSERT_TRUE(Info::writeWatchFile(path, {north, south}, &error));
    const Info::WatchFileContent edges = Info::readWatchFile(path);
    ASSERT_TRUE(edges.ok) << edges.error.toStdString();
    ASSERT_EQ(edges.records.size(), 2);
    EXPECT_EQ(edges.records[0].RA, 24.0);
    EXPECT_EQ(edges.records[0].Dec, 90.0);
    EXPECT_EQ(edges.records[1].RA, 1e-300);
    EXPECT_EQ(edges.records[1].Dec, -90.0);
}

// A source passes on its own frequencies with its flux in Jy; a pulsar gets 400 and 1400 with its
// flux in mJy. With S1400 alone the 1400 pair moves to slot 0, so the plot does not start with an
// empty point, and with neither flux there is no request.
TEST(FluxPlotRequest, FollowsThePulsarRules)
{
    const SourceListEntry src = sourceEntry(QString(), {{178.0, 10.0}});
    const auto s = Info::fluxPlotRequest(src);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->fq[0], 178.0);
    EXPECT_EQ(s->sx[0], 10.0);
    EXPECT_FALSE(s->IsPulsar);
    EXPECT_FALSE(s->mJy);
    EXPECT_EQ(s->Sname, QStringLiteral("3C 274         "));
    // A single frequency gives no slope, so the default index of 0.8 is passed on.
    EXPECT_DOUBLE_EQ(s->alpha, 0.8);

    const auto both = Info::fluxPlotRequest(pulsarEntry(40.0, 4.0));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->fq[0], 400.0);
    EXPECT_EQ(both->fq[1], 1400.0);
    EXPECT_EQ(both->sx[1], 4.0);
    EXPECT_TRUE(both->IsPulsar);
    EXPECT_TRUE(both->mJy);
    const auto only1400 = Info::fluxPlotRequest(pulsarEntry(0.0, 7.0));
    ASSERT_TRUE(only1400);
    EXPECT_EQ(only1400->fq[0], 1400.0);
    EXPECT_EQ(only1400->sx[0], 7.0);
    EXPECT_FALSE(Info::fluxPlotRequest(pulsarEntry(0.0, 0.0)));
}

// The drop point less the grab offset gives the new left edge, 130 - 30 = 100, while y becomes the
// top as it is. The close box and the list move with the caption and keep their sizes.
TEST(MapDrops, ThePopupMovesOnlyWhereItStaysOnTheMap)
{
    Info::PopupGeometry g;
    g.caption = QRect(40, 40, 420, 20);
    g.close = QRect(444, 40, 11, 15);
    g.list = QRect(40, 60, 420, 160);
    const QSize map(800, 500);
    const auto moved = Info::popupDroppedAt(g, map, 130.0, 100.0, 30.0);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->caption, QRect(100, 100, 420, 20));
    // QRect::right() is left + width - 1, so 1 is added on both sides to compare true edges: the
    // caption ends at 520 and the close box 5 before it, at 515.
    EXPECT_EQ(moved->close.right() + 1, moved->caption.right() + 1 - 5);
    EXPECT_EQ(moved->close.top(), 100);
    EXPECT_EQ(moved->list, QRect(100, 120, 420, 160));
    const struct
    {
        // Caption and list are 20 + 160 = 180 high, so the top may be at most 500 - 180 = 320.
        // They are 420 wide, so the left edge may be at most 380, which with the offset of 30 is a
        // pointer at 410. 321 and 411 are one past these limits, and 29 would put the left edge at
        // -1.
        double x, y;
    } refused[] = {{130.0, 19.0}, {130.0, 321.0}, {29.0, 100.0}, {411.0, 100.0}};
    for (const auto &r : refused)
        EXPECT_FALSE(Info::popupDroppedAt(g, map, r.x, r.y, 30.0)) << r.x << "," << r.y;
    EXPECT_TRUE(Info::popupDroppedAt(g, map, 410.0, 320.0, 30.0)) << "right at the edges";
}

// The two records have different right ascensions, so RA alone tells which one was used: 7 for the
// drag data, 5 for the file.
TEST(MapDrops, TheDraggedRecordComesWithTheDragOrFromTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/DragSrc.dat");
    Catalog::SourceRecord fromFile;
    fromFile.RA = 5.0;
    fromFile.Dec = 6.0;
    Catalog::SourceRecord fromDrag;
    fromDrag.RA = 7.0;
    fromDrag.Dec = 8.0;
    EXPECT_FALSE(Info::draggedSourceRecord(nullptr, file)) << "no file";
    {
        // The block closes the file, so its bytes are on disk before the next call reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fromFile.encode().left(100));
    }
    EXPECT_FALSE(Info::draggedSourceRecord(nullptr, file)) << "a cut record";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fromFile.encode());
    }
    EXPECT_EQ(Info::draggedSourceRecord(nullptr, file)->RA, 5.0);
    const QByteArray drag = fromDrag.encode();
    EXPECT_EQ(Info::draggedSourceRecord(&drag, file)->RA, 7.0);
    const QByteArray cut = drag.left(10);
    // Drag data too short for a record is passed over in favour of the file, just as if the drag
    // had brought none.
    EXPECT_EQ(Info::draggedSourceRecord(&cut, file)->RA, 5.0);
}
