// The 133-byte pulsar record, the conversion of the service's answer and the loader.
#include "CatalogTestSupport.h"

#include "catalog/PulsarCatalog.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using Catalog::PulsarCatalog;
using Catalog::PulsarRecord;
using Platform::ScriptedPrompter;
using namespace CatalogTest;

namespace {

// The name is padded to the 15 characters of its field, the form a decoded name has. ra is in
// hours and dec in degrees, and both go straight into the fields by which the loader places a
// pulsar. Fields not set here keep the defaults of PulsarRecord.
PulsarRecord pulsar(const QString &name, double ra, double dec, double s400 = 50.0)
{
    PulsarRecord r;
    r.JName = name.leftJustified(15, u' ');
    r.RAHours = ra;
    r.DecDeg = dec;
    r.S400 = s400;
    return r;
}

// Twelve words: row number, JName, RaJ, DecJ, PosEpoch, RaJD, DecJD, P0, DM, S400, S1400 and Dist.
// The star in tenth place is a value the catalogue does not have.
const QString kRow = QStringLiteral("1    J0002+6216  00:02:58.17   +62:16:09.4  55806  0.742375 "
                                    "62.269278  0.115363568268  218.6  *  0.022  6.357");

} // namespace

TEST(PulsarRecordCodec, EveryBytePatternRoundTripsExactly)
{
    // Random bytes hold text outside ASCII and may hold doubles that are NaN. Bytes are compared,
    // not fields, because a NaN never equals itself. The seed goes into the failure text so that a
    // failing pattern can be found again.
    for (unsigned seed : {7u, 133u, 2024u, 31337u}) {
        const QByteArray bytes = randomBytes(PulsarRecord::kLength, seed);
        EXPECT_EQ(PulsarRecord::decode(bytes.constData()).encode(), bytes) << "seed " << seed;
    }
}

TEST(PulsarRecordCodec, FieldsSitAtTheirOffsets)
{
    PulsarRecord r;
    r.JName = QStringLiteral("J0534+2200");
    r.RaJ = QStringLiteral("05:34:31.9");
    r.DecJ = QStringLiteral("+22:00:52.1");
    // The eleven values all differ, so two fields written in each other's place would show up
    // below.
    const double values[] = {40000.5, 83.6, 22.01, 5.575, 22.014, 0.0334, 56.77, 550, 14, 0, 2.0};
    // The pointers stand in file order, which need not be the order in which the struct declares
    // its fields. Three texts of 15 bytes and eleven doubles of 8 bytes make 45 + 88 = 133.
    double *fields[] = {&r.PosEpoch, &r.RaJD, &r.DecJD, &r.RAHours, &r.DecDeg, &r.P0,
                        &r.DM,       &r.S400, &r.S1400, &r.Spare,   &r.Dist};
    for (int i = 0; i < 11; ++i)
        *fields[i] = values[i];
    const QByteArray b = r.encode();
    ASSERT_EQ(b.size(), 133);
    // The names were set without padding, so it is encode that fills each text with spaces: ten
    // characters of J0534+2200 and five spaces.
    EXPECT_EQ(b.mid(0, 15), QByteArray("J0534+2200     "));
    EXPECT_EQ(b.mid(15, 15), QByteArray("05:34:31.9     "));
    EXPECT_EQ(b.mid(30, 15), QByteArray("+22:00:52.1    "));
    // The doubles start right after the texts. PosEpoch (i = 0) is at 45, RAHours (i = 3) at 69
    // and Dist (i = 10) at 125, ending at byte 133.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(f64At(b, 45 + 8 * i), values[i]) << "field " << i;
}

TEST(ConvertPulsarText, ATwelveWordLineGivesOneRecord)
{
    // The prompter is not handed to the conversion, yet it collects the boxes raised there, so it
    // has to exist before the call.
    ScriptedPrompter prompter;
    const QVector<PulsarRecord> out = Catalog::convertPulsarText(kRow);
    ASSERT_EQ(out.size(), 1);
    const PulsarRecord &r = out[0];
    EXPECT_EQ(r.JName, QStringLiteral("J0002+6216     "));
    EXPECT_EQ(r.RaJ, QStringLiteral("00:02:58.17    "));
    EXPECT_EQ(r.DecJ, QStringLiteral("+62:16:09.4    "));
    // Positions are read to whole seconds, in single precision.
    EXPECT_NEAR(r.RAHours, 0.0 + 2 / 60.0 + 58 / 3600.0, 1e-6);
    // 62:16:09 is 62.269167 degrees, while the full 09.4 seconds would give 62.269278. The
    // difference of 0.00011 is above the tolerance, so the test notices if fractions of a second
    // start to count.
    EXPECT_NEAR(r.DecDeg, 62 + 16 / 60.0 + 9 / 3600.0, 1e-5);
    EXPECT_EQ(r.PosEpoch, 55806.0);
    EXPECT_EQ(r.RaJD, 0.742375);
    EXPECT_EQ(r.DecJD, 62.269278);
    EXPECT_EQ(r.P0, 0.115363568268);
    EXPECT_EQ(r.DM, 218.6);
    // A star is read as 0, the same value as a true zero. Spare has no word in the row and is 0 as
    // well, so the last word goes to Dist.
    EXPECT_EQ(r.S400, 0.0);
    EXPECT_EQ(r.S1400, 0.022);
    EXPECT_EQ(r.Spare, 0.0);
    EXPECT_EQ(r.Dist, 6.357);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST(ConvertPulsarText, SkipsHeadersShortLinesAndMarkedLines)
{
    ScriptedPrompter prompter;
    // The first five lines open with -, #, (, * and <, the sixth trims down to seven characters
    // and the seventh is empty. The one data row ends in a carriage return and line feed, which
    // must not keep it from being read.
    const QString text = QStringLiteral("-----------------------------\n"
                                        "# comment line that is long\n"
                                        "(hms) (dms) units line here\n"
                                        "* starred line, long enough\n"
                                        "<pre>some html tag text\n"
                                        "   1 2 3 4  \n"
                                        "\n") +
                         kRow + QStringLiteral("\r\n");
    EXPECT_EQ(Catalog::convertPulsarText(text).size(), 1);
}

TEST(ConvertPulsarText, ShortLinesGiveZerosAndStarsGiveZero)
{
    ScriptedPrompter prompter;
    // Six words reach only as far as RaJD. The row is still accepted, and the fields from DecJD
    // onwards become 0.
    const QVector<PulsarRecord> six =
        Catalog::convertPulsarText(QStringLiteral("12 J1234+5678 12:34:56 +56:78:00 51000 188.7"));
    ASSERT_EQ(six.size(), 1);
    EXPECT_EQ(six[0].PosEpoch, 51000.0);
    EXPECT_EQ(six[0].RaJD, 188.7);
    EXPECT_EQ(six[0].DecJD, 0.0);
    EXPECT_EQ(six[0].P0, 0.0);
    EXPECT_EQ(six[0].Dist, 0.0);

    // Stars keep their place in the word count: words five to seven are PosEpoch, RaJD and DecJD,
    // so 1.5 still lands in P0 and 40 in S1400.
    const QVector<PulsarRecord> star = Catalog::convertPulsarText(
        QStringLiteral("3 J0000+0000 00:10:00 +10:00:00 * * * 1.5 20 30 40 *"));
    ASSERT_EQ(star.size(), 1);
    EXPECT_EQ(star[0].PosEpoch, 0.0);
    EXPECT_EQ(star[0].P0, 1.5);
    EXPECT_EQ(star[0].S1400, 40.0);
    EXPECT_EQ(star[0].Dist, 0.0);
}

TEST(ConvertPulsarFile, ReplacesTheFileWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    const QString out = dir.filePath(QStringLiteral("ATNFpulsar.psr"));
    // The old file is 532 bytes of filler. Its length differs from that of the two records written
    // later, so leftovers of it would be seen.
    ASSERT_TRUE(writeBytes(out, QByteArray(133 * 4, 'o')));

    QStringList status;
    auto setStatus = [&](const QString &s) { status.append(s); };
    // No data line: the old file stays.
    Catalog::PulsarConversion none =
        Catalog::ConvertPulsarFile(QStringLiteral("<html>nothing</html>"), out, setStatus);
    // Text without a data row is not an error: ok stays true and written is 0. A caller that needs
    // new data has to look at written, not just at ok.
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.written, 0);
    EXPECT_EQ(readBytes(out), QByteArray(133 * 4, 'o'));

    // The same row given twice yields two records, since the conversion does not merge duplicates.
    const Catalog::PulsarConversion two =
        Catalog::ConvertPulsarFile(kRow + QStringLiteral("\n") + kRow, out, setStatus);
    EXPECT_EQ(two.written, 2);
    // 266 bytes and not 532 or 798: the new content replaces the old file, and is neither laid
    // over its start nor added to its end.
    EXPECT_EQ(readBytes(out).size(), 2 * 133);
    EXPECT_EQ(status.last(), QStringLiteral("Finished creating Pulsar File"));
}

TEST(ConvertPulsarFile, WriteFailureIsReported)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // The parent folder does not exist, so the output cannot be created. The status callback is
    // left out here, which the function allows.
    const Catalog::PulsarConversion r =
        Catalog::ConvertPulsarFile(kRow, dir.filePath(QStringLiteral("no/such/dir/x.psr")));
    EXPECT_FALSE(r.ok);
    // The failure reaches the user as one box, besides the false ok given to the caller.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(
        prompter.messages()[0].startsWith(QStringLiteral("Error converting pulsar file: ")));
}

TEST(ConvertPulsarFile, WritesIntoTheProgramFolderByDefault)
{
    ScriptedPrompter prompter;
    // The folder is made first because the conversion fails when the parent folder is missing, as
    // the test above shows.
    QDir().mkpath(Platform::programPath(QStringLiteral("Catalog")));
    ASSERT_EQ(Catalog::ConvertPulsarFile(kRow).written, 1);
    EXPECT_EQ(readBytes(Platform::programPath(QStringLiteral("Catalog/ATNFpulsar.psr"))).size(),
              133);
}

TEST(PulsarAnswer, OnlyCatalogueRowsAreKept)
{
    // Rows 1 and 2 are ordinary. Row 3 has short positions and eight stars but still twelve words,
    // so it passes. The x row has no number in front and row 4 has only eleven words, so both are
    // dropped, like the busy notice and the HTML lines.
    const QString page = QStringLiteral("<html><body><pre>\r\n"
                                        "Service busy, please retry in a few minutes\r\n") +
                         kRow + QStringLiteral("\r\n") +
                         QStringLiteral("2 J0006+1834 00:06:04.8 +18:34:59 49079.5 1.52 18.58 "
                                        "0.69374767047 11.41 0.2 * 0.860\r\n"
                                        "3 J0007+7303 00:07 +73 * * * * * * * *\r\n"
                                        "x J0007+7303 00:07:01.7 +73:03:07.4 * * * * * * * *\r\n"
                                        "4 J0007+7303 00:07:01.7 +73:03:07.4 * * * * * * *\r\n"
                                        "</pre></body></html>\r\n");
    const QStringList rows = Catalog::pulsarAnswerRows(page);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1 ")));
    // The third row kept is the one with 00:07 and +73: this filter looks at the shape of a
    // position, not at whether it is complete.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("3 J0007")));
    EXPECT_TRUE(Catalog::pulsarAnswerRows(QStringLiteral("<html>Error 500</html>")).isEmpty());
}

TEST(PulsarVersion, OnlyPlainVersionNumbersAreTrusted)
{
    // A plain version is one or more groups of digits joined by single dots.
    for (const char *good : {"1", "1.70", "2.6.5", "10.0.1"})
        EXPECT_TRUE(Catalog::isPlainVersion(QString::fromLatin1(good))) << good;
    // The version becomes part of the query address, where an & would begin another parameter. The
    // last case ends in a line feed, which a pattern closed with $ alone would let through.
    for (const char *bad : {"", "v1.7", "1.", ".5", "1..2", "1.7&x=1", "1.7 beta", "-1", "1.7\n"})
        EXPECT_FALSE(Catalog::isPlainVersion(QString::fromLatin1(bad))) << bad;
}

TEST(PulsarQuery, IsTheFormAddressWithTheFixedQuery)
{
    // The page address ends in a slash, so the form's name is added below it and does not replace
    // its last part.
    const QUrl page(QStringLiteral("https://psr.example.org/research/pulsar/psrcat/"));
    const QUrl url = Catalog::pulsarQueryAddress(page, QStringLiteral("1.71"));
    // The encoded form is compared so that the + for a space and the %2F for a slash stay visible.
    // JName to Dist name eleven columns in the order in which the conversion reads the words after
    // the row number.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral(
                  "https://psr.example.org/research/pulsar/psrcat/proc_form.php?version=1.71"
                  "&JName=JName&RaJ=RaJ&DecJ=DecJ&PosEpoch=PosEpoch&RaJD=RaJD&DecJD=DecJD&P0=P0"
                  "&DM=DM&S400=S400&S1400=S1400&Dist=Dist&startUserDefined=true&c1_val=&c2_val="
                  "&c3_val=&c4_val=&sort_attr=jname&sort_order=asc&condition=&pulsar_names="
                  "&ephemeris=short&submit_ephemeris=Get+Ephemeris&coords_unit=raj%2Fdecj&radius="
                  "&coords_1=&coords_2=&style=Short+without+errors&no_value=*&nohead=nohead"
                  "&fsize=3&x_axis=&x_scale=linear&y_axis=&y_scale=linear&state=query"));
    // For a version that is not plain the result is an invalid address, which a caller can test
    // for, and not one with the version left out.
    EXPECT_FALSE(Catalog::pulsarQueryAddress(page, QStringLiteral("1.7&evil=1")).isValid());
}

namespace {

// A pulsar catalogue whose service is not asked (the version check gives `announced`)
// and whose fetch must not be called.
struct Loader
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    PulsarCatalog cat;
    QStringList captions;
    // Counts calls of the fetch hook; the tests expect it to stay 0.
    int fetches = 0;
    bool layerOff = false;
    // Left empty, it stands for a version check that brought no answer.
    QString announced;

    Loader()
    {
        // The hook reads the member when it is called, so a test may set announced after the
        // Loader is built. The hooks hold this, so a Loader must stay where it was made.
        cat.hooks.checkVersion = [this] { return announced; };
        // Being online rules out a missing connection as the reason why nothing was fetched.
        cat.hooks.web.isOnline = [] { return true; };
        cat.hooks.web.fetch = [this](const QUrl &, int, qint64, const bool *, QObject *) {
            ++fetches;
            return Platform::HttpFetch::Result{};
        };
        cat.hooks.setShowPulsarsCaption = [this](const QString &c) { captions.append(c); };
        cat.hooks.disablePulsarLayer = [this] { layerOff = true; };
    }
    QString path(const QString &n) const { return dir.filePath(n); }
};

} // namespace

TEST(LoadPulsars, WholeFileLoadsWithoutADownloadWhenTheCheckFails)
{
    Loader l;
    const QString p = l.path(QStringLiteral("p.psr"));
    ASSERT_TRUE(writeBytes(p, pulsar("A", 1, 1).encode() + pulsar("B", 2, 2).encode() +
                                  pulsar("C", 3, 3).encode()));
    EXPECT_TRUE(l.cat.LoadPulsars(p));
    EXPECT_TRUE(l.cat.PulsarFileLoaded);
    ASSERT_EQ(l.cat.Pulsars.size(), 3);
    EXPECT_EQ(l.cat.Pulsars[2].RAHours, 3.0);
    // With no version announced nothing follows the #, but the caption is set all the same.
    EXPECT_EQ(l.captions, QStringList{QStringLiteral("Show Pulsars ATNF #")});
    EXPECT_EQ(l.fetches, 0);
    EXPECT_EQ(l.cat.lastDownload(), PulsarCatalog::Download::NotDue);
    EXPECT_TRUE(l.prompter.asked.empty());
}

TEST(LoadPulsars, SameVersionByNumberIsNotDownloaded)
{
    Loader l;
    // The stored 2.6 and the announced 2.6.5 differ as text but count as the same number, so no
    // download is due. The caption nevertheless shows the announced text in full.
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                          QStringLiteral("ATNFpulsarCatVersion"), QStringLiteral("2.6"));
    l.announced = QStringLiteral("2.6.5");
    const QString p = l.path(QStringLiteral("p.psr"));
    ASSERT_TRUE(writeBytes(p, pulsar("A", 1, 1).encode()));
    EXPECT_TRUE(l.cat.LoadPulsars(p));
    EXPECT_EQ(l.fetches, 0);
    EXPECT_EQ(l.captions, QStringList{QStringLiteral("Show Pulsars ATNF #2.6.5")});
}

TEST(LoadPulsars, AnUntrustedVersionTextIsIgnored)
{
    Loader l;
    // The text begins like a higher version, yet as a whole it is not plain, so it is handled as
    // if nothing had been announced: no fetch, and no part of it in the caption.
    l.announced = QStringLiteral("9.9\"><script>");
    const QString p = l.path(QStringLiteral("p.psr"));
    ASSERT_TRUE(writeBytes(p, pulsar("A", 1, 1).encode()));
    EXPECT_TRUE(l.cat.LoadPulsars(p));
    EXPECT_EQ(l.fetches, 0);
    EXPECT_EQ(l.captions, QStringList{QStringLiteral("Show Pulsars ATNF #")});
}

TEST(LoadPulsars, MissingOrTooShortFileFails)
{
    Loader l;
    EXPECT_FALSE(l.cat.LoadPulsars(l.path(QStringLiteral("none.psr"))));
    EXPECT_FALSE(l.cat.PulsarFileLoaded);
    // After this failure Pulsars holds one element, so its size does not tell whether a file was
    // loaded; PulsarFileLoaded does. A missing file raises no box.
    EXPECT_EQ(l.cat.Pulsars.size(), 1);
    EXPECT_TRUE(l.captions.isEmpty());
    EXPECT_TRUE(l.prompter.asked.empty());

    const QString shortFile = l.path(QStringLiteral("short.psr"));
    // 66 bytes are less than one record, so there is nothing to load and the whole content is a
    // partial record.
    ASSERT_TRUE(writeBytes(shortFile, QByteArray(66, 'x')));
    EXPECT_FALSE(l.cat.LoadPulsars(shortFile));
    EXPECT_EQ(l.cat.Pulsars.size(), 1);
    EXPECT_EQ(l.prompter.messages().size(), 1) << "the partial record is reported";
    EXPECT_TRUE(l.captions.isEmpty());
}

TEST(LoadPulsars, PartialTailIsReportedAndTheWholeRecordsLoad)
{
    Loader l;
    const QString p = l.path(QStringLiteral("p.psr"));
    // Two records and 70 bytes make 336, which is 2 * 133 with 70 left over. The rest is reported,
    // but the load still succeeds.
    ASSERT_TRUE(writeBytes(p, pulsar("A", 1, 1).encode() + pulsar("B", 2, 2).encode() +
                                  QByteArray(70, 'x')));
    EXPECT_TRUE(l.cat.LoadPulsars(p));
    EXPECT_EQ(l.cat.Pulsars.size(), 2);
    EXPECT_EQ(l.prompter.messages(),
              QStringList{QStringLiteral("The pulsar source file:\r\n") + p +
                          QStringLiteral(
                              "\r\nends in a partial record of 70 bytes, which was not loaded.")});
}

TEST(LoadPulsars, AFileOfManyReadBlocksLoadsRecordForRecord)
{
    Loader l;
    const QString p = l.path(QStringLiteral("many.psr"));
    // 4001 records are 532,133 bytes, far more than one would expect to read at once. As 133 is
    // odd, read blocks whose size is a power of two end in the middle of records, and the pieces
    // have to be joined correctly.
    constexpr int kRecords = 4001;
    QByteArray bytes;
    for (int i = 0; i < kRecords; ++i) {
        // RA runs from 0 to 20 hours and Dec from -40 to 40 degrees, so no record is left out as
        // off the sky and index i stays record i. The euro sign is not in Latin-1, so a plain
        // Latin-1 conversion would lose it.
        PulsarRecord r = pulsar(QStringLiteral("J%1\u20ac").arg(i), i / 200.0, i / 50.0 - 40.0);
        r.RaJ = QStringLiteral("%1:00:00.0").arg(i % 24).leftJustified(15, u' ');
        r.DecJ = QStringLiteral("\u0081%1").arg(i).leftJustified(15, u' ');
        r.Dist = i;
        bytes += r.encode();
    }
    ASSERT_TRUE(writeBytes(p, bytes));
    EXPECT_TRUE(l.cat.LoadPulsars(p));
    ASSERT_EQ(l.cat.Pulsars.size(), kRecords);
    for (int i = 0; i < kRecords; ++i) {
        ASSERT_EQ(l.cat.Pulsars[i].encode(), bytes.mid(i * PulsarRecord::kLength, 133))
            << "record " << i;
    }
    // The loop compares with bytes made by the same encode, so a character lost there would be
    // lost on both sides. This line checks the text itself.
    EXPECT_EQ(l.cat.Pulsars[4000].JName.trimmed(), QStringLiteral("J4000\u20ac"));
    EXPECT_TRUE(l.prompter.messages().isEmpty());
}

TEST(LoadPulsars, PulsarsOffTheSkyAreLeftOutWithOneMessage)
{
    Loader l;
    const QString p = l.path(QStringLiteral("p.psr"));
    // B has a declination of 95 and D a right ascension of -4. The message numbers records from 1
    // by their place in the file, hence 2 and 4, while A and C move together to indexes 0 and 1.
    ASSERT_TRUE(writeBytes(p, pulsar("A", 1, 1).encode() + pulsar("B", 2, 95).encode() +
                                  pulsar("C", 3, 3).encode() + pulsar("D", -4, 4).encode()));
    EXPECT_TRUE(l.cat.LoadPulsars(p));
    ASSERT_EQ(l.cat.Pulsars.size(), 2);
    EXPECT_EQ(l.cat.Pulsars[0].JName.trimmed(), QStringLiteral("A"));
    EXPECT_EQ(l.cat.Pulsars[1].JName.trimmed(), QStringLiteral("C"));
    EXPECT_TRUE(l.cat.PulsarFileLoaded);
    // Leaving out single pulsars is not a loading error, so the layer stays on.
    EXPECT_FALSE(l.layerOff);
    EXPECT_EQ(l.prompter.messages(),
              QStringList{QStringLiteral("These pulsars of the pulsar source file lie outside "
                                         "the sky and were left out:\r\n") +
                          p +
                          QStringLiteral("\r\nRecord 2: Dec out of range: 95 (allowed -90 to 90)"
                                         "\r\nRecord 4: RA out of range: -4 (allowed 0 to 24)")});
}

TEST(LoadPulsars, UnreadableFileTurnsTheLayerOff)
{
    Loader l;
    const QString p = l.path(QStringLiteral("dir.psr"));
    // A folder in the file's place exists but cannot be read as a file, which takes the error path
    // and not the quiet one for a missing file.
    ASSERT_TRUE(QDir().mkpath(p));
    EXPECT_FALSE(l.cat.LoadPulsars(p));
    EXPECT_TRUE(l.layerOff);
    ASSERT_EQ(l.prompter.messages().size(), 1);
    EXPECT_TRUE(l.prompter.messages()[0].startsWith(
        QStringLiteral("There was an error loading the pulsar source file:\r\n") + p));
    // Unlike after a missing or too short file, the caption has been set here although the load
    // failed.
    EXPECT_EQ(l.captions, QStringList{QStringLiteral("Show Pulsars ATNF #")});
}
