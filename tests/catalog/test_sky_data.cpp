// The default sky data generated at build time, read back with the program's own
// readers, and the builder itself on small tables.
#include "CatalogTestSupport.h"

#include "catalog/PulsarCatalog.h"
#include "catalog/SourceCatalog.h"
#include "catalog/SourceComments.h"
#include "catalog/StarCatalog.h"
#include "tools/SkyDataBuilder.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using Platform::ScriptedPrompter;
using namespace CatalogTest;

namespace {

// Joins a relative name to the default data folder, so a test can read the installed file itself
// instead of the program folder's copy that programPath addresses.
QString dataFile(const QString &relative)
{
    return Platform::defaultDataFolder() + u'/' + relative;
}

// Linear search that compares against each name GetSrcNames takes from a record's comment, so an
// alias finds the record as well as its main name. The result points into the given vector and
// holds as long as that vector is unchanged. Without a match it is null, so callers assert before
// they dereference it.
const Catalog::SourceRecord *findSource(const QVector<Catalog::SourceRecord> &all,
                                        const QString &name)
{
    for (const auto &s : all) {
        // A list lookup compares whole strings, so "3C 2" does not stop at a source called "3C
        // 20".
        if (FormMain::GetSrcNames(s.Comment).contains(name))
            return &s;
    }
    return nullptr;
}

} // namespace

TEST(DefaultSkyData, StarsLoadFromAFreshProgramFolder)
{
    // The prompter is not handed to the catalogue. It records what is asked while it exists, so it
    // has to be created before the load.
    ScriptedPrompter prompter;
    Catalog::StarCatalog cat;
    cat.LoadStars(); // the program folder, seeded from the default data
    ASSERT_EQ(cat.Stars.size(), 2001);
    // Stays -1 until the record is found, and the assertion after the loop keeps that value from
    // being used as an index.
    int sirius = -1;
    for (qsizetype i = 0; i < cat.Stars.size(); ++i) {
        const auto &s = cat.Stars[i];
        // Right ascension is in hours with 24 excluded, since 24h is the same direction as 0h.
        EXPECT_GE(s.RA, 0.0f);
        EXPECT_LT(s.RA, 24.0f);
        EXPECT_LE(std::abs(s.Dec), 90.0f);
        EXPECT_LT(s.Magnitude, 6.5f);
        // The space after the number belongs to the match: without it "HR>24910" would pass as
        // well.
        if (s.Info.startsWith(QStringLiteral("HR>2491 ")))
            sirius = static_cast<int>(i);
    }
    ASSERT_GE(sirius, 0);
    const auto &s = cat.Stars[sirius];
    // 6.7525 hours is 6h 45m 9s. The tolerance of 0.001 hours is 3.6 seconds of time, and 0.001
    // degrees in declination is 3.6 arc seconds.
    EXPECT_NEAR(s.RA, 6.7525, 0.001);
    EXPECT_NEAR(s.Dec, -16.716, 0.001);
    // The small tolerance is still needed: the field is compared as a double, and -1.46 has no
    // exact binary form.
    EXPECT_NEAR(s.Magnitude, -1.46, 1e-6);
    EXPECT_TRUE(s.Info.contains(QStringLiteral("name>9 Alp CMa")));
    EXPECT_TRUE(prompter.asked.empty());
}

TEST(DefaultSkyData, ConstellationsLoadWithoutAnyMessage)
{
    ScriptedPrompter prompter;
    Catalog::StarCatalog cat;
    // Set before the load, so that finding it still true afterwards shows that loading did not
    // switch the figures off.
    cat.ShowConstellations = true;
    cat.LoadConstellations();
    EXPECT_TRUE(prompter.asked.empty()) << qPrintable(prompter.messages().join(u'|'));
    EXPECT_TRUE(cat.ShowConstellations);
    ASSERT_EQ(cat.ConstellationLines.size(), 677);
    // Element 0 is skipped because the first segment sits at index 1: the builder test below gets
    // 5 elements for 4 segments.
    for (qsizetype i = 1; i < cat.ConstellationLines.size(); ++i) {
        const auto &g = cat.ConstellationLines[i];
        // Both coordinates must be zero to count as an unfilled end. A star on RA 0 or on the
        // equator alone is accepted.
        EXPECT_FALSE(g.RA1 == 0 && g.Dec1 == 0) << "segment " << i;
        EXPECT_FALSE(g.RA2 == 0 && g.Dec2 == 0) << "segment " << i;
    }
}

TEST(DefaultSkyData, SourceCatalogueLoadsInRaOrderWithNamesAndFluxes)
{
    ScriptedPrompter prompter;
    Catalog::SourceCatalog cat;
    ASSERT_TRUE(cat.LoadSources(Platform::programPath(QStringLiteral("Catalog/srcii.dat"))));
    ASSERT_EQ(cat.Sources.size(), 541);
    // Equal neighbours are allowed, so this checks for non-decreasing order and not for unique
    // positions.
    for (qsizetype i = 1; i < cat.Sources.size(); ++i)
        EXPECT_LE(cat.Sources[i - 1].RA, cat.Sources[i].RA) << i;
    EXPECT_EQ(Catalog::CheckForZeroSrc(cat.Sources), -1);

    const Catalog::SourceRecord *casA = findSource(cat.Sources, QStringLiteral("Cassiopeia A"));
    ASSERT_NE(casA, nullptr);
    EXPECT_NEAR(casA->RA, 23.39, 0.01);
    EXPECT_NEAR(casA->Dec, 58.8, 0.05);
    EXPECT_EQ(casA->Epoch, 2000.0);
    EXPECT_GT(casA->Flux[0], 1000.0);
    EXPECT_GT(casA->Freq[0], 0.0);

    const Catalog::SourceRecord *c3c2 = findSource(cat.Sources, QStringLiteral("3C 2"));
    ASSERT_NE(c3c2, nullptr);
    EXPECT_EQ(FormMain::GetSrcNames(c3c2->Comment),
              (QStringList{QStringLiteral("3C 2"), QStringLiteral("1Jy 0003-00")}));
    // The table's exponent -0.81 is the comment's index 0.81 (S ~ f^-index).
    EXPECT_DOUBLE_EQ(FormMain::SpecIndexFromComment(c3c2->Comment), 0.81);
    // Freq and Flux are parallel arrays: the same index gives one measurement. Index 9 is the
    // tenth pair, the last one the source table has columns for.
    EXPECT_EQ(c3c2->Freq[0], 80.0);
    EXPECT_EQ(c3c2->Flux[0], 28.0);
    EXPECT_EQ(c3c2->Freq[9], 31400.0);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST(DefaultSkyData, PulsarFileLoadsWithTheProgramsReader)
{
    ScriptedPrompter prompter;
    Catalog::PulsarCatalog cat;
    // Replaced before the load, so the version answer comes from this lambda and not from the
    // catalogue's default.
    cat.hooks.checkVersion = [] { return QString(); };
    // The installed file itself: other cases of this process convert test answers into
    // the program folder's copy.
    ASSERT_TRUE(cat.LoadPulsars(dataFile(QStringLiteral("Catalog/ATNFpulsar.psr"))));
    ASSERT_EQ(cat.Pulsars.size(), 3320);
    const Catalog::PulsarRecord &first = cat.Pulsars[0];
    // JName keeps the trailing spaces of its field, so the expected text must carry them too.
    EXPECT_EQ(first.JName, QStringLiteral("J0002+6216     "));
    EXPECT_EQ(first.RaJ.trimmed(), QStringLiteral("00:02:58.17"));
    // RAHours is built from whole seconds: the 0.17 s left out is about 0.00005 hours, far more
    // than the tolerance. RaJD, in degrees, keeps the fraction: (2/60 + 58.17/3600) * 15 =
    // 0.742375.
    EXPECT_NEAR(first.RAHours, 2 / 60.0 + 58 / 3600.0, 1e-6);
    EXPECT_NEAR(first.RaJD, (2 / 60.0 + 58.17 / 3600.0) * 15.0, 1e-6);
    EXPECT_NEAR(first.DecDeg, 62 + 16 / 60.0 + 9 / 3600.0, 1e-5);
    EXPECT_EQ(first.S400, 0.0);
    EXPECT_EQ(first.S1400, 0.022);
    EXPECT_EQ(first.DM, 218.6);
    int bad = 0;
    for (const auto &p : cat.Pulsars) {
        // The range is written as a negated "inside" test so that NaN counts as bad: every
        // comparison with NaN is false, and an "outside" test would let it through.
        if (!(p.RAHours >= 0 && p.RAHours <= 24 && p.DecDeg >= -90 && p.DecDeg <= 90))
            ++bad;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST(DefaultSkyData, TheInstalledFilesAreTheGeneratedOnes)
{
    // QFileInfo gives size 0 for a missing file, so this one check covers both a missing and an
    // empty file.
    for (const char *f :
         {"Stars/star.dst", "Stars/BSC5_Extract.txt", "Stars/constFigures_Short.txt",
          "Catalog/srcii.dat", "Catalog/ATNFpulsar.psr"})
        EXPECT_TRUE(QFileInfo(dataFile(QString::fromLatin1(f))).size() > 0) << f;
    // Exact products of record count and record length, here 541 * 584 = 315944 bytes, leave no
    // room for a header or a partial record at the end.
    EXPECT_EQ(QFileInfo(dataFile(QStringLiteral("Catalog/srcii.dat"))).size(), 541 * 584);
    EXPECT_EQ(QFileInfo(dataFile(QStringLiteral("Catalog/ATNFpulsar.psr"))).size(), 3320 * 133);
    EXPECT_EQ(QFileInfo(dataFile(QStringLiteral("Stars/star.dst"))).size(), 2001 * 120);
}

TEST(SkyDataBuilder, SmallTablesBuildFilesTheReadersAccept)
{
    QTemporaryDir src;
    QTemporaryDir out;
    ScriptedPrompter prompter;
    QString bsc = QStringLiteral("HR\tRA_hours\tDec_deg\tVmag\tname\n");
    // For HR 1 to 23 the RA in hours equals the HR number, which lets the later checks recognise a
    // star by its RA. Declinations run from -45 to 44. HR 92 has a number but no data, and such a
    // row must still be counted. Magnitudes are 1.1 to 1.9 for the first nine stars and 7.0 for
    // the rest.
    for (int n = 1; n <= 9110; ++n) {
        if (n == 92)
            bsc += QStringLiteral("92\t\t\t\t\n");
        else
            bsc += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                       .arg(n)
                       .arg(n % 24)
                       .arg(n % 90 - 45)
                       .arg(n < 10 ? 1.0 + n / 10.0 : 7.0)
                       .arg(n == 3 ? QStringLiteral("Alp Tst") : QString());
    }
    writeBytes(src.filePath(QStringLiteral("bsc5.tsv")), bsc.toUtf8());
    writeBytes(src.filePath(QStringLiteral("constellation_lines.tsv")),
               "constellation\tHR_from\tHR_to\nAaa\t1\t2\nAaa\t2\t3\nAaa\t5\t3\nBbb\t7\t8\n");
    // The later RA comes first, so the output shows whether the builder sorts. "Early" leaves its
    // spectral index and aliases empty, and both rows leave most flux pairs empty.
    writeBytes(
        src.filePath(QStringLiteral("radio_sources.tsv")),
        "name\tRA_hours\tDec_deg\tfreq1_MHz\tflux1_Jy\tfreq2_MHz\tflux2_Jy\tfreq3_MHz\tflux3_Jy"
        "\tfreq4_MHz\tflux4_Jy\tfreq5_MHz\tflux5_Jy\tfreq6_MHz\tflux6_Jy\tfreq7_MHz\tflux7_Jy"
        "\tfreq8_MHz\tflux8_Jy\tfreq9_MHz\tflux9_Jy\tfreq10_MHz\tflux10_Jy\tspectral_index"
        "\taliases\tref\n"
        "Late\t5.5\t10\t408\t20\t1400\t8\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t-0.75\tL1; L2\tK81\n"
        "Early\t1.25\t-10\t178\t100\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tPKS90\n");
    // An asterisk stands for a missing value. The second pulsar has shortened coordinates, without
    // seconds in RA and without minutes in Dec.
    writeBytes(src.filePath(QStringLiteral("pulsars.tsv")),
               "JNAME\tRAJ\tDECJ\tPOSEPOCH\tP0\tDM\tS400\tS1400\tDIST\n"
               "J0100-7211\t01:00:43.1\t-72:11:33.6\t52000\t8.02\t*\t*\t0.4\t59.7\n"
               "J1900+01\t19:00\t+01\t*\t0.7\t245\t12\t*\t*\n");

    const SkyData::Report r = SkyData::build(src.path(), out.path());
    ASSERT_TRUE(r.ok) << qPrintable(r.errors.join(u'\n'));
    // The star file holds 2001 stars although 9109 rows have coordinates, while the bright star
    // extract keeps all 9110 rows, the empty one included.
    EXPECT_EQ(r.stars, 2001);
    EXPECT_EQ(r.brightStars, 9110);
    EXPECT_EQ(r.figureLines, 2);
    EXPECT_EQ(r.segments, 4);
    EXPECT_EQ(r.sources, 2);
    EXPECT_EQ(r.pulsars, 2);
    EXPECT_TRUE(prompter.asked.empty()) << qPrintable(prompter.messages().join(u'|'));

    Catalog::StarCatalog stars;
    stars.LoadStars(out.filePath(QStringLiteral("Stars/star.dst")));
    ASSERT_EQ(stars.Stars.size(), 2001);
    // The input RAs cycle through 1 to 23 and 0, so this order can only come from sorting.
    for (qsizetype i = 1; i < stars.Stars.size(); ++i)
        EXPECT_LE(stars.Stars[i - 1].RA, stars.Stars[i].RA);
    stars.LoadConstellations(out.filePath(QStringLiteral("Stars/BSC5_Extract.txt")),
                             out.filePath(QStringLiteral("Stars/constFigures_Short.txt")));
    // Four segments plus the element at index 0.
    ASSERT_EQ(stars.ConstellationLines.size(), 5);
    // 1-2, 2-3, 3-5 chain into one line; 7-8 is a line of its own.
    EXPECT_EQ(stars.ConstellationLines[3].RA2, 5.0);
    EXPECT_EQ(stars.ConstellationLines[4].RA1, 7.0);

    const Catalog::SourceFileContent sources =
        Catalog::readSourceFile(out.filePath(QStringLiteral("Catalog/srcii.dat")));
    ASSERT_EQ(sources.records.size(), 2);
    EXPECT_EQ(FormMain::GetSrcNames(sources.records[0].Comment),
              QStringList{QStringLiteral("Early")});
    EXPECT_EQ(FormMain::GetSrcNames(sources.records[1].Comment),
              (QStringList{QStringLiteral("Late"), QStringLiteral("L1"), QStringLiteral("L2")}));
    EXPECT_DOUBLE_EQ(FormMain::SpecIndexFromComment(sources.records[1].Comment), 0.75);
    // An empty spectral index in the table reads back as 0.
    EXPECT_EQ(FormMain::SpecIndexFromComment(sources.records[0].Comment), 0.0);
    EXPECT_EQ(sources.records[1].Flux[1], 8.0);

    Catalog::PulsarCatalog pulsars;
    pulsars.hooks.checkVersion = [] { return QString(); };
    ASSERT_TRUE(pulsars.LoadPulsars(out.filePath(QStringLiteral("Catalog/ATNFpulsar.psr"))));
    ASSERT_EQ(pulsars.Pulsars.size(), 2);
    // The minus sign covers the whole angle: 72 + 11/60 + 34/3600 = 72.192778, then negated. The
    // table's 33.6 arc seconds come back as 34; the tolerance of 1e-5 degrees is 0.036 arc
    // seconds, so 33.6 would not pass.
    EXPECT_NEAR(pulsars.Pulsars[0].DecDeg, -(72 + 11 / 60.0 + 34 / 3600.0), 1e-5);
    // The asterisk in the DM column reads back as 0.
    EXPECT_EQ(pulsars.Pulsars[0].DM, 0.0);
    EXPECT_NEAR(pulsars.Pulsars[1].RAHours, 19.0, 1e-6);
    EXPECT_NEAR(pulsars.Pulsars[1].DecDeg, 1.0, 1e-6);
    // 19 hours * 15 degrees per hour = 285.
    EXPECT_NEAR(pulsars.Pulsars[1].RaJD, 285.0, 1e-9);
    EXPECT_EQ(pulsars.Pulsars[1].S400, 12.0);
}

TEST(SkyDataBuilder, LongAliasListsAreCutToFitTheComment)
{
    // The forty aliases alone take 10 * 14 + 30 * 15 = 590 characters, more than the 400 of a
    // comment even before separators.
    QStringList aliases;
    for (int i = 0; i < 40; ++i)
        aliases.append(QStringLiteral("Alias number %1").arg(i));
    const QString c = SkyData::sourceComment(QStringLiteral("Main"), aliases,
                                             QStringLiteral("-0.5"), QStringLiteral("K81"));
    // The cut must fall on the aliases: the length is exactly 400, yet the main name, the spectral
    // index and the reference line are all still readable.
    EXPECT_EQ(c.size(), 400);
    EXPECT_EQ(FormMain::GetSrcNames(c).first(), QStringLiteral("Main"));
    EXPECT_DOUBLE_EQ(FormMain::SpecIndexFromComment(c), 0.5);
    EXPECT_TRUE(c.contains(QStringLiteral("Ref : K81\r\n")));
}
