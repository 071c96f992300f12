// The star file and the constellation figures.
#include "CatalogTestSupport.h"

#include "catalog/StarCatalog.h"

#include "platform/Prompter.h"
#include "text/CheckedNumber.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using Catalog::ConstellationSegment;
using Catalog::StarCatalog;
using Catalog::StarRecord;
using Platform::ScriptedPrompter;
using namespace CatalogTest;

namespace {

// The star's index goes into Info, so a test can tell from the first and last star which records
// were loaded. With 2005 stars RA reaches 20.04, still within the day.
QByteArray stars(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        StarRecord s;
        s.RA = static_cast<float>(i) / 100.0f;
        s.Dec = static_cast<float>(i % 90);
        s.Magnitude = 1.5f;
        s.Info = QStringLiteral("HR>%1").arg(i);
        out += s.encode();
    }
    return out;
}

// An extract whose star n sits at RA n/1000 h and Dec -n/200 degrees.
QString extract(int lines = StarCatalog::kBrightStars)
{
    QString text;
    // Star 7 becomes "7", tab, "0.007", tab, "-0.035", CR LF. arg() writes a double with six
    // significant digits, which is enough for these values, so reading the text gives the doubles
    // that seg() computes. Change both formulas together.
    for (int n = 1; n <= lines; ++n)
        text += QStringLiteral("%1\t%2\t%3\r\n").arg(n).arg(n / 1000.0).arg(-n / 200.0);
    return text;
}

// The segment expected between stars a and b, from the same formulas as the extract. The order is
// both RAs and then both declinations: seg(5, 7) is {0.005, 0.007, -0.025, -0.035}.
ConstellationSegment seg(int a, int b)
{
    auto ra = [](int n) { return n / 1000.0; };
    auto dec = [](int n) { return -n / 200.0; };
    return {ra(a), ra(b), dec(a), dec(b)};
}

// Entry 0 of the table is not a segment, so the table is one longer than the list and segment i of
// the list is entry i + 1. A failing ASSERT leaves only this helper; the calling test goes on.
void expectSegments(const StarCatalog &c, const QList<ConstellationSegment> &want)
{
    ASSERT_EQ(c.ConstellationLines.size(), want.size() + 1);
    for (qsizetype i = 0; i < want.size(); ++i) {
        const ConstellationSegment &g = c.ConstellationLines[i + 1];
        const ConstellationSegment &w = want[i];
        EXPECT_DOUBLE_EQ(g.RA1, w.RA1) << "segment " << i + 1;
        EXPECT_DOUBLE_EQ(g.RA2, w.RA2) << "segment " << i + 1;
        EXPECT_DOUBLE_EQ(g.Dec1, w.Dec1) << "segment " << i + 1;
        EXPECT_DOUBLE_EQ(g.Dec2, w.Dec2) << "segment " << i + 1;
    }
}

// The members' order matters: ext and fig are built from dir, so dir must come first. The prompter
// is not handed to the catalogue, yet it collects what a load tells the user, so it has to be
// alive during each load.
struct Figures
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    StarCatalog cat;
    QString ext = dir.filePath(QStringLiteral("BSC5_Extract.txt"));
    QString fig = dir.filePath(QStringLiteral("constFigures_Short.txt"));

    Figures() { writeBytes(ext, extract().toLatin1()); }
    // Replaces the figures file and loads into the same catalogue, with whatever extract is on
    // disk. Tables and messages therefore carry over from one call to the next, and tests count
    // messages across calls.
    void load(const QString &figures)
    {
        writeBytes(fig, figures.toLatin1());
        cat.LoadConstellations(ext, fig);
    }
};

} // namespace

TEST(StarRecordCodec, RoundTripsAndKeepsItsLayout)
{
    const QByteArray bytes = randomBytes(StarRecord::kLength, 120);
    EXPECT_EQ(StarRecord::decode(bytes.constData()).encode(), bytes);
    StarRecord s;
    s.RA = 6.75f;
    s.Dec = -16.7f;
    s.Magnitude = -1.46f;
    s.Info = QStringLiteral("HR>2491 Mag>-1.46 name>9 Alp CMa");
    const QByteArray b = s.encode();
    ASSERT_EQ(b.size(), 120);
    EXPECT_EQ(StarRecord::decode(b.constData()).Magnitude, -1.46f);
    // Info starts at byte 20 and takes the remaining 100 bytes: 32 characters of text and 68
    // blanks.
    EXPECT_EQ(b.mid(20, 32), QByteArray("HR>2491 Mag>-1.46 name>9 Alp CMa"));
    EXPECT_EQ(b.mid(52), QByteArray(68, ' '));
}

TEST(LoadStars, KeepsWholeRecordsUpToTheLimit)
{
    Platform::ScriptedPrompter prompts;
    QTemporaryDir dir;
    struct Case
    {
        int records;
        int extraBytes;
        qsizetype loaded;
    };
    // At most 2001 stars are kept, so 2005 records lose the last four. 119 bytes are one short of
    // a record and give no star at all.
    for (const Case c : {Case{5, 0, 5}, Case{5, 60, 5}, Case{2001, 0, 2001}, Case{2005, 0, 2001},
                         Case{0, 119, 0}}) {
        const QString p =
            dir.filePath(QStringLiteral("s%1_%2.dst").arg(c.records).arg(c.extraBytes));
        ASSERT_TRUE(writeBytes(p, stars(c.records) + QByteArray(c.extraBytes, 'x')));
        StarCatalog cat;
        cat.LoadStars(p);
        ASSERT_EQ(cat.Stars.size(), c.loaded) << c.records << " + " << c.extraBytes;
        // first() and last() must not be called on an empty list.
        if (c.loaded > 0) {
            EXPECT_EQ(cat.Stars.first().Info.trimmed(), QStringLiteral("HR>0"));
            EXPECT_EQ(cat.Stars.last().Info.trimmed(), QStringLiteral("HR>%1").arg(c.loaded - 1));
        }
    }
    StarCatalog missing;
    missing.LoadStars(dir.filePath(QStringLiteral("none.dst")));
    EXPECT_TRUE(missing.Stars.isEmpty());
    // The two partial records were told, as the other record files tell theirs.
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages()[0].endsWith(
        QStringLiteral("ends in a partial record of 60 bytes, which was not loaded.")));
}

TEST(LoadConstellations, ChainsGiveOneSegmentPerNeighbourPair)
{
    Figures f;
    // A chain of n numbers gives n - 1 segments, so "5,7;" gives one and "5,7,9,5;" three. The
    // title, the comment, the blank line, "1,2,3" without its semicolon and the lone ";" give none
    // and are no error. The pair 5-7 occurs twice and is kept twice.
    f.load(QStringLiteral("Ori\r\n5,7;\r\n# comment\r\n\r\n5,7,9,5;\r\n1,2,3\r\n;\r\n"));
    expectSegments(f.cat, {seg(5, 7), seg(5, 7), seg(7, 9), seg(9, 5)});
    EXPECT_TRUE(f.prompter.asked.empty());
}

TEST(LoadConstellations, NumbersAreRoundedAndZeroIsTheOrigin)
{
    Figures f;
    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. The "x" is no number and
    // counts as 0, and star 0 stands for the point 0, 0. Blanks around a number do not matter.
    f.load(QStringLiteral("12.5,13.5;\n0,x;\n 20 , 21 ;\n"));
    expectSegments(f.cat, {seg(12, 14), ConstellationSegment{0, 0, 0, 0}, seg(20, 21)});
}

TEST(LoadConstellations, ASingleNumberStopsTheLoadAndKeepsTheFiguresLoaded)
{
    Figures f;
    f.load(QStringLiteral("8,9;\n"));
    // "12;" has no neighbour to join and ends the load. The two good lines before it are dropped
    // as well, so the table still holds 8-9 from the load before.
    f.load(QStringLiteral("1,2;\n3,4,5;\n12;\n6,7;\n"));
    expectSegments(f.cat, {seg(8, 9)});
    ASSERT_EQ(f.prompter.messages().size(), 1);
    EXPECT_TRUE(f.prompter.messages()[0].startsWith(
        QStringLiteral("There was an error loading the constellations\r\n")));
}

TEST(LoadConstellations, AStarNumberOutOfRangeStopsTheLoad)
{
    // The long exponents and the 400 digits make sure that a number too large to convert is
    // refused like 9111 and not turned into some valid star. The message is compared with the
    // first 40 characters of the number only.
    for (const QString &number :
         {QStringLiteral("9111"), QStringLiteral("-1"), QStringLiteral("1e5000"),
          QStringLiteral("-1e4933"), QString(400, u'9')}) {
        // A fresh fixture in each pass keeps the message count at one and the table empty before
        // the load.
        Figures f;
        f.load(QStringLiteral("1,2;\n3,") + number + QStringLiteral(";\n"));
        expectSegments(f.cat, {});
        ASSERT_EQ(f.prompter.messages().size(), 1) << number.toStdString();
        EXPECT_TRUE(
            f.prompter.messages()[0].contains(QStringLiteral("Star number ") + number.left(40)))
            << f.prompter.messages()[0].toStdString();
    }
}

TEST(LoadConstellations, ANewLoadOverwritesAndEndsTheTable)
{
    Figures f;
    f.load(QStringLiteral("1,2,3,4,5;\n"));
    expectSegments(f.cat, {seg(1, 2), seg(2, 3), seg(3, 4), seg(4, 5)});
    // The second load is shorter, so segments 2 to 4 of the first must disappear from the table.
    f.load(QStringLiteral("8,9;\n"));
    expectSegments(f.cat, {seg(8, 9)});
}

TEST(LoadConstellations, DamagedExtractIsReportedAndChangesNothing)
{
    Figures f;
    f.load(QStringLiteral("1,2;\n"));
    // Fewer lines than kBrightStars make the extract damaged, although each line in it is well
    // formed.
    ASSERT_TRUE(writeBytes(f.ext, extract(9000).toLatin1()));
    f.cat.LoadConstellations(f.ext, f.fig);
    expectSegments(f.cat, {seg(1, 2)});
    ASSERT_EQ(f.prompter.messages().size(), 1);

    QString noTabs = extract();
    // The leading "100", tab, "0.1" occurs in one line only, so just star 100 loses its tabs.
    noTabs.replace(QStringLiteral("100\t0.1\t-0.5\r\n"), QStringLiteral("100 0.1 -0.5\r\n"));
    ASSERT_TRUE(writeBytes(f.ext, noTabs.toLatin1()));
    f.cat.LoadConstellations(f.ext, f.fig);
    EXPECT_EQ(f.prompter.messages().size(), 2);

    // The extract is whole again, so the empty figures file is the only cause of the next message.
    ASSERT_TRUE(writeBytes(f.ext, extract().toLatin1()));
    f.load(QString());
    EXPECT_EQ(f.prompter.messages().size(), 3) << "an empty figures file is an error";
    expectSegments(f.cat, {seg(1, 2)});

    // A figures file without one figure line gives no figures: it changes nothing and
    // says why.
    f.load(QStringLiteral("Orion\r\nCassiopeia\r\n"));
    ASSERT_EQ(f.prompter.messages().size(), 4);
    EXPECT_TRUE(f.prompter.messages().last().endsWith(
        QStringLiteral("The constellation figure file holds no figure line.")));
    expectSegments(f.cat, {seg(1, 2)});

    // A star of the extract outside the sky is refused by its line, field and value.
    struct Bad
    {
        const char *line;
        const char *why;
    };
    const Bad bad[] = {
        {"7\t1e300\t-0.035",
         "Line 7 of the star extract: RA out of range: 1e300 (allowed 0 to 24)"},
        {"7\t0.007\t-90.5",
         "Line 7 of the star extract: Dec out of range: -90.5 (allowed -90 to 90)"},
    };
    f.load(QStringLiteral("1,2;\n"));
    for (const Bad &b : bad) {
        QString damaged = extract();
        damaged.replace(QStringLiteral("7\t0.007\t-0.035\r\n"),
                        QString::fromLatin1(b.line) + "\r\n");
        // Makes sure that the replacement found its line; otherwise an undamaged extract would be
        // loaded.
        ASSERT_NE(damaged, extract());
        ASSERT_TRUE(writeBytes(f.ext, damaged.toLatin1()));
        const qsizetype told = f.prompter.messages().size();
        f.cat.LoadConstellations(f.ext, f.fig);
        ASSERT_EQ(f.prompter.messages().size(), told + 1);
        EXPECT_TRUE(f.prompter.messages().last().endsWith(QString::fromLatin1(b.why)))
            << f.prompter.messages().last().toStdString();
        expectSegments(f.cat, {seg(1, 2)});
    }
}

TEST(LoadConstellations, ExtractFieldsReadAsEveryNumberFromOutsideIsRead)
{
    // Each text as the RA and as the Dec of star 7: the position taken, or the load's
    // refusal, is the one the general reader of numbers from outside gives for it.
    const char *texts[] = {"12.5",
                           "+12.5",
                           "-0",
                           "0012.500",
                           "12",
                           "12.",
                           ".5",
                           "1 2.5",
                           "12,5",
                           "1.5e1",
                           "  3.25",
                           "3.25  ",
                           "3.25\t9",
                           "abc",
                           "",
                           "-1",
                           "+-1",
                           "89.999999",
                           "-89.999999",
                           "1e300",
                           "23.99999999999999999999999999999999",
                           "0.0000000000000000000000000000000001"};
    Figures f;
    // Star 7 is the first end of the only segment, so the field under test comes out as RA1 or
    // Dec1 of entry 1.
    f.load(QStringLiteral("7,8;\n"));
    for (const char *text : texts) {
        for (const bool asRA : {true, false}) {
            SCOPED_TRACE(testing::Message() << '"' << text << "\" as " << (asRA ? "RA" : "Dec"));
            const QString field = QString::fromLatin1(text);
            // A tab ends the RA field; only the Dec, the last field, can hold one.
            if (asRA && field.contains(u'\t'))
                continue;
            QString damaged = extract();
            const QString line = asRA ? QStringLiteral("7\t%1\t-0.035").arg(field)
                                      : QStringLiteral("7\t0.007\t%1").arg(field);
            damaged.replace(QStringLiteral("7\t0.007\t-0.035\r\n"), line + QStringLiteral("\r\n"));
            ASSERT_TRUE(writeBytes(f.ext, damaged.toLatin1()));
            // A new catalogue in each pass, so that the result cannot be left from an earlier
            // text. The prompter is shared, which is why the messages are counted from "told".
            StarCatalog cat;
            const qsizetype told = f.prompter.messages().size();
            cat.LoadConstellations(f.ext, f.fig);

            QString why;
            // The expected value and the expected reason both come from the general reader, so no
            // results are listed here and a change of its rules carries over to this test.
            const auto want = asRA ? ReadNumberField(field, RaHoursField(u"RA"), &why)
                                   : ReadNumberField(field, DecDegreesField(u"Dec"), &why);
            if (!want) {
                ASSERT_EQ(f.prompter.messages().size(), told + 1);
                EXPECT_TRUE(f.prompter.messages().last().endsWith(
                    QStringLiteral("Line 7 of the star extract: ") + why))
                    << f.prompter.messages().last().toStdString();
                continue;
            }
            ASSERT_EQ(f.prompter.messages().size(), told);
            ASSERT_EQ(cat.ConstellationLines.size(), 2);
            const double got =
                asRA ? cat.ConstellationLines[1].RA1 : cat.ConstellationLines[1].Dec1;
            EXPECT_EQ(got, *want);
            // Needed for "-0": -0.0 equals 0.0, so the comparison above would not notice a lost
            // sign.
            EXPECT_EQ(std::signbit(got), std::signbit(*want));
        }
    }
}

TEST(LoadConstellations, MissingFilesAreNamedAndTheLayerSwitchedOff)
{
    struct Case
    {
        bool extract;
        bool figures;
        const char *named;
    };
    // With both files missing only the extract is named, so it is looked for first and the load
    // ends there.
    for (const Case c :
         {Case{false, false, "BSC5_Extract.txt"}, Case{false, true, "BSC5_Extract.txt"},
          Case{true, false, "constFigures_Short.txt"}}) {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        const QString ext = dir.filePath(QStringLiteral("BSC5_Extract.txt"));
        const QString fig = dir.filePath(QStringLiteral("constFigures_Short.txt"));
        if (c.extract)
            writeBytes(ext, extract().toLatin1());
        if (c.figures)
            writeBytes(fig, "1,2;\n");
        StarCatalog cat;
        // Switched on beforehand, so that the load is seen to switch it off.
        cat.ShowConstellations = true;
        cat.LoadConstellations(ext, fig);
        EXPECT_FALSE(cat.ShowConstellations);
        // Only entry 0 is left, which means no segments.
        EXPECT_EQ(cat.ConstellationLines.size(), 1);
        const QString missing = dir.filePath(QString::fromLatin1(c.named));
        EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("The constellation file:\r\n") +
                                                   missing + QStringLiteral("\r\nis missing.")});
    }
}
