// Ephemeris import: both table layouts, the parameter lines, the window's load, OK,
// Cancel and Save as Defaults, and the rewrite of the table with the parameter lines.
#include "astro/DateTimeValue.h"
#include "observing/EphemerisTable.h"
#include "observing/FormEphemeris.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests the reading of ephemeris tables, first with lists of lines handed straight to the parser,
// then with files on disk loaded through the window. The sample headers and data lines are joined
// by table() into a complete table, into which the tests put damaged lines or parameter lines. The
// window tests share a fixture whose settings, points and cancelled flag the window changes
// directly. Point lists keep an unused element 0: the first point is at index 1, and a list
// holding two points has size 3.
const QString kSexaHeader = " Date__(UT)__HR:MN     R.A._____(ICRF)_____DEC  APmag   S-brt";
const QString kDecimalHeader = " Date__(UT)__HR:MN     R.A.___(J2000.0)___DEC. _(J2000.0)_ APmag";
const QString kStars = "*******************************************************************";

// 2024-May-17 14:30, RA 14 03 12.58, Dec -00 34 56.7.
const QString kSexaLine = " 2024-May-17 14:30     14 03 12.58 -00 34 56.7  -1.234  0.567";
const QString kSexaLine2 = " 2024-May-18 00:00     14 05 00.00 +12 00 00.0  -1.234  0.567";
// The decimal layout gives the RA in degrees, the other one in hours. 210.80241 / 15 = 14.0535 h,
// close to the 14 03 12.58 of kSexaLine; the Dec is a different one.
const QString kDecimalLine = " 2024-May-17 14:30     210.80241 -12.58241  -1.2  0.5";

// The lines in "before" go between the opening lines and the column header. The stars appear twice
// on purpose: the row under the header must not end the data, the row after $$EOE does.
QStringList table(const QString &header, const QStringList &data, const QStringList &before = {})
{
    QStringList lines = {"*******", "Ephemeris Generator", "Target body name: Mars (499)"};
    lines << before << header << kStars << "$$SOE" << data << "$$EOE" << kStars << "Trailer";
    return lines;
}

TEST(EphemerisTable, SexagesimalTable)
{
    const auto r = EphemerisTable::parse(table(kSexaHeader, {kSexaLine, kSexaLine2}));
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.error.isEmpty());
    ASSERT_EQ(r.count(), 2);
    EXPECT_NEAR(r.points[1].DateTime, DateTimeValue::fromParts(2024, 5, 17, 14, 30), 1e-9);
    EXPECT_NEAR(r.points[1].RA, 14.0 + 3.0 / 60 + 12.58 / 3600, 1e-12);
    // "-" with 00 degrees still makes the Dec negative.
    EXPECT_NEAR(r.points[1].Dec, -(34.0 / 60 + 56.7 / 3600), 1e-12);
    EXPECT_NEAR(r.points[2].Dec, 12.0, 1e-12);
    EXPECT_NEAR(r.points[2].DateTime, DateTimeValue::fromParts(2024, 5, 18), 1e-9);
}

TEST(EphemerisTable, DecimalTableAndHeaderWithBothMarks)
{
    const auto dec = EphemerisTable::parse(table(kDecimalHeader, {kDecimalLine}));
    ASSERT_EQ(dec.count(), 1);
    EXPECT_NEAR(dec.points[1].RA, 210.80241 / 15.0, 1e-12);
    EXPECT_NEAR(dec.points[1].Dec, -12.58241, 1e-12);

    // A header that carries the marks of both layouts is read as sexagesimal. Taken as decimal
    // degrees, the same data line would not give 14.05 h.
    const auto both = EphemerisTable::parse(table(kSexaHeader + " _(J2000.0)_", {kSexaLine}));
    ASSERT_EQ(both.count(), 1);
    EXPECT_NEAR(both.points[1].RA, 14.0 + 3.0 / 60 + 12.58 / 3600, 1e-12);
}

TEST(EphemerisTable, ShortAndForeignLinesAreSkipped)
{
    // Without its leading blank the line is cut after "-00 34 ", so the seconds of the Dec are
    // gone. The size check below guards the sample itself: a shorter kSexaLine would make this
    // another test.
    const QString line41 = kSexaLine.trimmed().left(41);
    ASSERT_EQ(line41.size(), 41);
    const auto r = EphemerisTable::parse(
        table(kSexaHeader,
              {line41, "  ", "no date at the start of this line, but long enough", kSexaLine}));
    EXPECT_EQ(r.count(), 1);
    // The data end at the stars; nothing after them counts.
    QStringList lines = table(kSexaHeader, {kSexaLine});
    lines << kSexaLine2;
    EXPECT_EQ(EphemerisTable::parse(lines).count(), 1);
}

// A data line whose RA or Dec fields hold no number (the service writes "n.a." where it
// has no position) is skipped and counted, in both layouts; a point is never made at RA 0.
TEST(EphemerisTable, LinesWithoutANumericPositionAreSkippedAndCounted)
{
    // Blanks pad the missing RA to its full width, so the Dec keeps the column it has in
    // kSexaLine.
    const QString noRA = " 2024-May-19 00:00     n.a.        -00 34 56.7  -1.234  0.567";
    const QString noDecSeconds = " 2024-May-20 00:00     14 03 12.58 -00 34 n.a   -1.234  0.567";
    // The magnitude also keeps its column. A reader that merely split the line at blanks would
    // take -1.234 for the Dec here.
    const QString blankDec = " 2024-May-21 00:00     14 03 12.58              -1.234  0.567";
    const auto sexa = EphemerisTable::parse(
        table(kSexaHeader, {kSexaLine, noRA, noDecSeconds, blankDec, kSexaLine2}));
    EXPECT_TRUE(sexa.complete);
    EXPECT_EQ(sexa.count(), 2);
    EXPECT_EQ(sexa.skipped, 3);
    // Skipped lines leave no gap: the fifth data line becomes point 2.
    EXPECT_NEAR(sexa.points[2].Dec, 12.0, 1e-12);

    const QString noDecimalDec = " 2024-May-18 14:30     210.80241 n.a.       -1.2  0.5";
    // A sign without digits is no number, but the next line's .5 and -.25 are, although no digit
    // stands before the point.
    const QString signOnly = " 2024-May-19 14:30     -         -12.58241  -1.2  0.5";
    const QString leadingPoint = " 2024-May-20 14:30     .5        -.25       -1.2  0.5";
    const auto dec = EphemerisTable::parse(
        table(kDecimalHeader, {kDecimalLine, noDecimalDec, signOnly, leadingPoint}));
    EXPECT_EQ(dec.count(), 2);
    EXPECT_EQ(dec.skipped, 2);
    EXPECT_NEAR(dec.points[2].RA, 0.5 / 15.0, 1e-12);
    EXPECT_NEAR(dec.points[2].Dec, -0.25, 1e-12);
}

// A field is a number only when all of it is: letters after a leading digit, or a
// sign with letters, make no point (and no RA 1.59 h or Dec -1.33); the line is counted.
TEST(EphemerisTable, FieldsWithLettersAreNoNumbers)
{
    struct Case
    {
        const char *why;
        QString line;
        bool decimal;
    };
    // Digits followed by a letter, the letter O in place of a zero, an exponent too large for a
    // double (1e999) and two numbers in one field are all refused. The hour and minute are held to
    // the same rule as the position.
    const Case cases[] = {
        {"RA hours 1A", " 2024-May-17 14:30     1A 35 20.00 +12 00 00.0  -1.234  0.567", false},
        {"Dec degrees 1x", " 2024-May-17 14:30     01 35 20.00 -1x 20 00.0  -1.234  0.567", false},
        {"RA seconds 2O.00", " 2024-May-17 14:30     01 35 2O.00 +12 00 00.0  -1.234  0.567",
         false},
        {"Dec seconds 00.0s", " 2024-May-17 14:30     01 35 20.00 +12 00 0.0s  -1.234  0.567",
         false},
        {"hour 1h", " 2024-May-17 1h:30     01 35 20.00 +12 00 00.0  -1.234  0.567", false},
        {"minute 3m", " 2024-May-17 14:3m     01 35 20.00 +12 00 00.0  -1.234  0.567", false},
        {"decimal RA 21O.8", " 2024-May-17 14:30     21O.80241 -12.58241  -1.2  0.5", true},
        {"decimal Dec -12.5x", " 2024-May-17 14:30     210.80241 -12.5x241  -1.2  0.5", true},
        {"decimal Dec 1e999", " 2024-May-17 14:30     210.80241 1e999      -1.2  0.5", true},
        {"two numbers", " 2024-May-17 14:30     210 80241 -12.58241  -1.2  0.5", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The bad line stands between two good ones, so a count of 2 also shows that reading goes
        // on after it.
        const QString good = c.decimal ? kDecimalLine : kSexaLine;
        const auto r = EphemerisTable::parse(
            table(c.decimal ? kDecimalHeader : kSexaHeader, {good, c.line, good}));
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.count(), 2);
        EXPECT_EQ(r.skipped, 1);
    }
    // Exponents and signs are numbers.
    const auto fine = EphemerisTable::parse(
        table(kDecimalHeader, {" 2024-May-17 14:30     2.1080e2  +1.2e1     -1.2  0.5"}));
    ASSERT_EQ(fine.count(), 1);
    EXPECT_NEAR(fine.points[1].RA, 210.8 / 15.0, 1e-12);
    EXPECT_NEAR(fine.points[1].Dec, 12.0, 1e-12);
}

TEST(EphemerisTable, MissingHeaderOrData)
{
    const auto none = EphemerisTable::parse({"Ephemeris Generator", kSexaLine});
    EXPECT_EQ(none.error, "Expected RADEC column header not found");
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(none.complete);
    // A line that looks like a column header but lacks the marks of either layout counts as no
    // header at all.
    const auto wrong = EphemerisTable::parse({" Date__(UT)__HR:MN  RA DEC", kStars, kSexaLine});
    EXPECT_EQ(wrong.error, "Expected RADEC column header not found");
    // Here the header is found but no dated line follows, which gives the second error text.
    // Skipped lines alone do not clear "complete"; a missing header or missing data does.
    const auto ends = EphemerisTable::parse({"x", kSexaHeader, kStars});
    EXPECT_EQ(ends.error, "Date format not found in file. Aborting Ephemeris Import");
    EXPECT_FALSE(ends.complete);
}

TEST(EphemerisTable, LineEndsOfBothKinds)
{
    const QString crlf = table(kSexaHeader, {kSexaLine}).join("\r\n") + "\r\n";
    const QString lf = table(kSexaHeader, {kSexaLine}).join("\n") + "\n";
    // The lists must be equal as a whole, so neither a CR left at the end of a line nor a
    // different number of trailing entries would pass.
    EXPECT_EQ(EphemerisTable::splitLines(crlf), EphemerisTable::splitLines(lf));
    EXPECT_EQ(EphemerisTable::parse(EphemerisTable::splitLines(lf)).count(), 1);
}

TEST(EphemerisTable, ParameterLinesRoundTrip)
{
    // Size, interval and format are written as text, while colour and fill are numbers with an
    // extra blank before them, hence "= 6" but "=  255". Fill is written as 1 or 0, and a false
    // labelDays as Minutes.
    const QStringList lines =
        EphemerisTable::parameterLines(" 6", 255, true, false, " 30", "HH:nn");
    // The boxes' leading blanks are not written after "= ".
    EXPECT_EQ(lines, (QStringList{"Horizel Point Size = 6", "Horizel Color =  255",
                                  "Horizel Fill Point =  1", "Horizel Label Unit = Minutes",
                                  "Horizel Label Interval = 30", "Horizel Label Format = HH:nn"}));
    // Starts out empty and is filled line by line, so a value found below must have come from its
    // own line.
    EphemerisTable::DisplayParams p;
    for (const QString &line : lines)
        EphemerisTable::applyParameterLine(line, p);
    EXPECT_EQ(p.pointSize, "6");
    EXPECT_EQ(p.colour, 255);
    EXPECT_EQ(p.fill, true);
    EXPECT_EQ(p.labelDays, false);
    EXPECT_EQ(p.interval, "30");
    EXPECT_EQ(p.labelFormat, "HH:nn");

    // The parameter lines replace everything above the generator line, older parameter lines
    // included, and the generator line loses its outer blanks. A repeated save therefore does not
    // pile up parameters.
    const QStringList file = {"old", "Horizel Point Size = 2", " Ephemeris Generator ", "a", "b"};
    const auto rewritten = EphemerisTable::withParameterLines(file, lines);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(*rewritten, (lines + QStringList{"Ephemeris Generator", "a", "b"}));
    // No list comes back when nothing follows the generator line, or when there is no such line.
    EXPECT_FALSE(EphemerisTable::withParameterLines({"a", "Ephemeris Generator"}, lines));
    EXPECT_FALSE(EphemerisTable::withParameterLines({"a", "b"}, lines));
}

TEST(EphemerisTable, ParameterNumbersOutOfRangeAreRefusedNotRounded)
{
    struct Case
    {
        const char *line;
        std::optional<qint32> colour;
        std::optional<bool> fill;
        const char *refused; // nullptr: taken
    };
    // The limits are those of a 32-bit signed number: 2147483647 is taken and 2147483648 refused.
    // The lowest value is written as -2147483647 - 1 because C++ has no negative literals and
    // 2147483648 does not fit an int.
    const Case cases[] = {
        {"Horizel Color =  2147483647", 2147483647, {}, nullptr},
        {"Horizel Color = -2147483648", -2147483647 - 1, {}, nullptr},
        {"Horizel Color =  2147483648", {}, {}, "Horizel Color out of range: 2147483648"},
        {"Horizel Color = 1e300", {}, {}, "Horizel Color out of range: 1e300"},
        {"Horizel Color = 1e999", {}, {}, "Horizel Color out of range: 1e999"},
        {"Horizel Fill Point =  0", {}, false, nullptr},
        {"Horizel Fill Point = -1e300", {}, {}, "Horizel Fill Point out of range: -1e300"},
        {"Horizel Fill Point = 4e9", {}, {}, "Horizel Fill Point out of range: 4e9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EphemerisTable::DisplayParams p;
        EphemerisTable::applyParameterLine(c.line, p);
        EXPECT_EQ(p.colour, c.colour);
        EXPECT_EQ(p.fill, c.fill);
        // Only the start is compared, as the full text goes on with the allowed range.
        if (c.refused)
            EXPECT_TRUE(p.refused.startsWith(c.refused)) << p.refused.toStdString();
        else
            EXPECT_TRUE(p.refused.isEmpty()) << p.refused.toStdString();
    }
}

TEST(EphemerisTable, PositionsOutsideTheSkyAreSkippedAndCounted)
{
    const QString farRa = " 2024-May-17 14:30     1e300     -12.58241  -1.2  0.5";
    const QString hugeRa = " 2024-May-17 14:30     1e999     -12.58241  -1.2  0.5";
    const QString farDec = " 2024-May-17 14:30     210.80241 -91.00000  -1.2  0.5";
    // The limits themselves are still in the sky: 360 degrees gives exactly 24 h and is not
    // wrapped to 0, and a Dec of -90 is kept.
    const QString edge = " 2024-May-17 14:30     360.00000 -90.00000  -1.2  0.5";
    const auto dec =
        EphemerisTable::parse(table(kDecimalHeader, {farRa, kDecimalLine, hugeRa, farDec, edge}));
    EXPECT_TRUE(dec.complete);
    ASSERT_EQ(dec.count(), 2);
    EXPECT_EQ(dec.skipped, 3);
    EXPECT_NEAR(dec.points[1].RA, 210.80241 / 15.0, 1e-12);
    EXPECT_EQ(dec.points[2].RA, 24.0);
    EXPECT_EQ(dec.points[2].Dec, -90.0);

    // 99 hours is made of proper numbers but lies beyond 24 h, so the sexagesimal layout needs the
    // range check as well.
    const QString farSexa = " 2024-May-17 14:30     99 03 12.58 -00 34 56.7  -1.234  0.567";
    const auto sexa = EphemerisTable::parse(table(kSexaHeader, {farSexa, kSexaLine}));
    ASSERT_EQ(sexa.count(), 1);
    EXPECT_EQ(sexa.skipped, 1);
}

// Holds what the window works on. The members are declared here, so they outlive the windows that
// the tests create as locals, and a test starts with fresh ones.
class FormEphemerisTest : public ::testing::Test
{
protected:
    // Opened without text mode, so the line ends reach the disk exactly as given; the last line
    // gets one too. The open is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    QString write(const QString &name, const QStringList &lines, const QString &eol = "\r\n")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lines.join(eol) + eol).toLatin1());
        return path;
    }
    QByteArray read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
    Platform::ScriptedPrompter prompter;
    EphemerisDisplay display;
    // Starts with the unused element 0 alone, which means no points.
    QVector<EphemerisPoint> points{EphemerisPoint{}};
    // Starts as true, so a test can see that OK cleared it and that a refused OK or a Cancel did
    // not.
    bool cancelled = true;
};

TEST_F(FormEphemerisTest, LoadThenOkHandsTheTrackAndSettingsBack)
{
    const QString path =
        write("mars.txt",
              table(kSexaHeader, {kSexaLine, kSexaLine2},
                    {"Horizel Point Size =  7", "Horizel Color =  255", "Horizel Fill Point =  1",
                     "Horizel Label Unit = Minutes", "Horizel Label Interval =  30"}),
              "\n");
    const QByteArray before = read(path);
    FormEphemeris w(display, points, cancelled);
    EXPECT_EQ(w.windowTitle(), "Plot JPL Horizon Ephermeris");
    EXPECT_EQ(w.ListFormat->count(), 10);
    EXPECT_EQ(w.ListFormat->currentItem()->text(), "MM/DD/YY");
    w.txtFile->setText(path);
    w.cmdLoad->click();
    EXPECT_EQ(prompter.messages(), QStringList{" 2 ephemeris points were loaded."});
    ASSERT_EQ(points.size(), 3);
    ASSERT_EQ(w.List1->count(), 2);
    // Times are shown in full, positions rounded to two decimals: 14.0535 h becomes 14.05 and
    // -0.5824 degrees becomes -00.58, with the sign kept although the degrees are 0.
    EXPECT_EQ(w.List1->item(0)->text(), "05/17/2024  14:30:00  |   14.05  |  -00.58");
    // One blank after "=" belongs to the line's form and the rest to the value, so "=  7" arrives
    // as " 7".
    EXPECT_EQ(w.txtSize->text(), " 7");
    EXPECT_TRUE(w.chkFill->isChecked());
    EXPECT_TRUE(w.OptMinutes->isChecked());
    EXPECT_EQ(w.swatchColour(), 255);
    // The user's file is read as it stands, never rewritten.
    EXPECT_EQ(read(path), before);

    w.cmdOK->click();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(display.EphemerisFile, path);
    EXPECT_EQ(display.EphemerisPointSize, 7.0);
    EXPECT_TRUE(display.EphemerisFill);
    EXPECT_FALSE(display.EphemerisLabelDays);
    // The interval is held in days whatever unit the window shows: 30 minutes / 1440 = 0.0208333.
    // The second window below must turn it back into 30.
    EXPECT_DOUBLE_EQ(display.EphemerisLabelInterval, 30.0 / 1440.0);
    EXPECT_EQ(display.EphemerisColor, 255);

    // Shown again: the points come from the exchange, the interval in minutes.
    FormEphemeris again(display, points, cancelled);
    EXPECT_EQ(again.List1->count(), 2);
    EXPECT_EQ(again.txtInterval->text(), " 30");
    EXPECT_TRUE(again.OptMinutes->isChecked());
}

// Loading a table with lines the service could not fill: the points are the good lines,
// and the load message says how many lines were skipped.
TEST_F(FormEphemerisTest, TheLoadMessageCountsSkippedLines)
{
    const QString noRA = " 2024-May-19 00:00     n.a.        -00 34 56.7  -1.234  0.567";
    const QString path = write("gaps.txt", table(kSexaHeader, {kSexaLine, noRA, noRA, kSexaLine2}));
    FormEphemeris w(display, points, cancelled);
    w.txtFile->setText(path);
    w.cmdLoad->click();
    EXPECT_EQ(prompter.messages(),
              QStringList{" 2 ephemeris points were loaded.\r\n 2 data lines were skipped: their "
                          "time, RA or Dec is not a number."});
    ASSERT_EQ(points.size(), 3);
    // Starts at 1 to pass over the unused element. Both good lines lie above 14 h, so a point made
    // at RA 0 from a bad line would show up.
    for (int i = 1; i < points.size(); ++i)
        EXPECT_GT(points[i].RA, 14.0) << i;
    EXPECT_EQ(w.List1->count(), 2);
}

// Loaded through the window: the lines whose fields hold letters give no points and the
// load message says so.
TEST_F(FormEphemerisTest, LettersInAFieldGiveNoPointAndAreTold)
{
    const QString letterRA = " 2024-May-19 00:00     1A 35 20.00 +12 00 00.0  -1.234  0.567";
    const QString letterDec = " 2024-May-20 00:00     01 35 20.00 -1x 20 00.0  -1.234  0.567";
    const QString path =
        write("letters.txt", table(kSexaHeader, {kSexaLine, letterRA, letterDec, kSexaLine2}));
    FormEphemeris w(display, points, cancelled);
    w.txtFile->setText(path);
    w.cmdLoad->click();
    EXPECT_EQ(prompter.messages(),
              QStringList{" 2 ephemeris points were loaded.\r\n 2 data lines were skipped: their "
                          "time, RA or Dec is not a number."});
    ASSERT_EQ(points.size(), 3);
    // Reading "1A 35 20.00" up to its letter would give 1.59 h, well below this limit.
    EXPECT_GT(points[1].RA, 14.0);
    EXPECT_GT(points[2].RA, 14.0);
    EXPECT_EQ(w.List1->count(), 2);
}

TEST_F(FormEphemerisTest, ALoadWithAHugeColourKeepsTheColourAndSaysWhy)
{
    const QString path =
        write("mars.txt", table(kSexaHeader, {kSexaLine},
                                {"Horizel Color = 1e300", "Horizel Fill Point = -1e300"}));
    FormEphemeris w(display, points, cancelled);
    // Taken before the load, because the refused lines must leave the window's colour and fill as
    // they were.
    const qint32 colourBefore = w.swatchColour();
    const bool fillBefore = w.chkFill->isChecked();
    w.txtFile->setText(path);
    w.cmdLoad->click();
    // Both parameter lines are out of range, yet only the first refusal is told, ahead of the
    // count. The points are loaded all the same.
    EXPECT_EQ(prompter.messages(),
              (QStringList{"Horizel Color out of range: 1e300 (allowed -2147483648 to 2147483647)",
                           " 1 ephemeris points were loaded."}));
    EXPECT_EQ(w.swatchColour(), colourBefore);
    EXPECT_EQ(w.chkFill->isChecked(), fillBefore);
    EXPECT_EQ(w.List1->count(), 1);
}

// OK hands back no point size or label interval the settings file could not hold.
TEST_F(FormEphemerisTest, OkRefusesASizeOrIntervalTheSettingsCannotHold)
{
    FormEphemeris w(display, points, cancelled);
    // Set after the window was built, so 4 is not what the window shows. It must survive the
    // refused OK.
    display.EphemerisPointSize = 4;
    w.txtSize->setText("1e5");
    w.cmdOK->click();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(prompter.messages(),
              QStringList{"Point Size out of range: 1e5 (allowed -10000 to 10000)"});
    EXPECT_EQ(display.EphemerisPointSize, 4);
    // 10000 is the largest size allowed, so the next refusal can only come from the interval.
    w.txtSize->setText("10000");
    // In days the interval is stored as typed, so the limit of 1000000 can be compared without the
    // division by 1440.
    w.OptDays->setChecked(true);
    w.txtInterval->setText("1000001");
    w.cmdOK->click();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(prompter.messages().last(),
              "Label Interval out of range: 1000001 (allowed -1000000 to 1000000)");
    w.txtInterval->setText("1000000");
    w.cmdOK->click();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(display.EphemerisPointSize, 10000);
    EXPECT_EQ(display.EphemerisLabelInterval, 1.0e6);
}

TEST_F(FormEphemerisTest, CancelLeavesTheFlagButLoadsReplacePoints)
{
    // One real point beside the unused element, so that the failed load has something to remove.
    points.push_back({1.0, 2.0, 3.0});
    FormEphemeris w(display, points, cancelled);
    EXPECT_EQ(w.List1->count(), 1);
    w.txtFile->setText(write("bad.txt", {"no header here"}));
    w.cmdLoad->click();
    EXPECT_EQ(prompter.messages(), (QStringList{"Expected RADEC column header not found",
                                                " 0 ephemeris points were loaded."}));
    // The old point is gone though the load found no header: a load empties the shared list
    // itself, and the Cancel that follows does not bring it back.
    EXPECT_EQ(points.size(), 1);
    w.cmdCancel->click();
    EXPECT_TRUE(cancelled);

    w.txtFile->setText(dir.filePath("absent.txt"));
    w.cmdLoad->click();
    EXPECT_EQ(prompter.messages().last(), "File not found:\r\n\r\n" + dir.filePath("absent.txt"));
    // A name made of blanks counts as no name, not as a file that is missing.
    w.txtFile->setText("  ");
    w.cmdLoad->click();
    EXPECT_EQ(prompter.messages().last(), "No file specified");
}

TEST_F(FormEphemerisTest, LabelFormats)
{
    display.EphemerisLabelFormat = "HH:nn";
    FormEphemeris w(display, points, cancelled);
    // HH:nn is the last of the ten formats in the list.
    EXPECT_EQ(w.ListFormat->currentRow(), 9);
    // A pattern from the file that is not listed changes the format but not the choice.
    w.txtFile->setText(
        write("f.txt", table(kDecimalHeader, {kDecimalLine}, {"Horizel Label Format = YYYY-MM"})));
    w.cmdLoad->click();
    // The load changes the shared format at once, before OK. OK then writes the format chosen in
    // the list, so YYYY-MM is replaced by HH:nn again.
    EXPECT_EQ(display.EphemerisLabelFormat, "YYYY-MM");
    EXPECT_EQ(w.ListFormat->currentRow(), 9);
    w.cmdOK->click();
    EXPECT_EQ(display.EphemerisLabelFormat, "HH:nn");
}

TEST_F(FormEphemerisTest, SaveAsDefaultsWritesParametersAndSettings)
{
    const QString path = write("jup.txt", table(kSexaHeader, {kSexaLine}), "\n");
    display.EphemerisFile = path;
    FormEphemeris w(display, points, cancelled); // loads the file at once
    EXPECT_EQ(points.size(), 2);
    w.OptMinutes->setChecked(true);
    w.txtInterval->setText("30");
    w.txtSize->setText(" 5");
    // The answer must be waiting before the click, since the question comes up while the click is
    // being handled.
    prompter.answer(Platform::MsgResult::Yes);
    w.cmdSave->click();
    const QByteArray text = read(path);
    // The row of stars that opened the table is gone, because the parameters take the place of
    // everything above the generator line. The size " 5" is written without its blank.
    EXPECT_TRUE(text.startsWith("Horizel Point Size = 5\nHorizel Color =  65535\n"
                                "Horizel Fill Point =  0\nHorizel Label Unit = Minutes\n"
                                "Horizel Label Interval = 30\nHorizel Label Format = MM/DD/YY\n"
                                "Ephemeris Generator\nTarget body name"))
        << text.toStdString();
    // The table was written with bare LF, and the rewrite has to keep that kind of line end.
    EXPECT_FALSE(text.contains('\r'));
    // The rewritten file loads again with its parameters.
    EXPECT_TRUE(w.LoadEphem(path));
    EXPECT_EQ(points.size(), 2);

    const auto setting = [](const char *key) {
        return Platform::GetSetting("Horizel1", "Settings", QString::fromLatin1(key));
    };
    EXPECT_EQ(setting("EphemerisFile"), path);
    // The setting keeps the blank just as it stands in the box, unlike the line in the table.
    EXPECT_EQ(setting("EphemerisPointSize"), " 5");
    EXPECT_EQ(setting("EphemerisFill"), "0");
    EXPECT_EQ(setting("EphemerisLabelDays"), "False");
    EXPECT_NEAR(setting("EphemerisLabelInterval").toDouble(), 30.0 / 1440.0, 1e-15);
    EXPECT_EQ(setting("EphemerisColor"), "65535");
    // Save stores 30 minutes in the settings but does not touch the shared display values; OK is
    // what hands those back.
    EXPECT_EQ(display.EphemerisLabelInterval, 10.0); // memory unchanged

    // Without the marker line the file stays as it was; the settings are still stored.
    const QString plain = write("plain.txt", {kSexaHeader, kStars, kSexaLine});
    const QByteArray plainBefore = read(plain);
    w.txtFile->setText(plain);
    w.cmdLoad->click();
    w.txtSize->setText(" 9");
    prompter.answer(Platform::MsgResult::Yes);
    w.cmdSave->click();
    EXPECT_EQ(read(plain), plainBefore);
    EXPECT_EQ(setting("EphemerisPointSize"), " 9");
    EXPECT_EQ(setting("EphemerisFile"), plain);
}

// Save as Defaults with Yes rewrites the table with the parameter lines: what loaded
// before loads again with the same points, and with the parameters just written, or the
// table stays as it was. A header line above the generator line, lone CRs and both
// kinds of line ends.
TEST_F(FormEphemerisTest, SavedParametersKeepTheTableReadable)
{
    const QStringList plain = table(kSexaHeader, {kSexaLine, kSexaLine2});
    // The column header and the data stand above the generator line. A rewrite that put the
    // parameters in their place would lose both points.
    QStringList headerFirst = {kSexaHeader, kStars,  "$$SOE", kSexaLine,
                               kSexaLine2,  "$$EOE", kStars,  "Ephemeris Generator",
                               "Trailer"};
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const auto bytesOf = [](const QStringList &lines, const QString &eol) {
        return (lines.join(eol) + eol).toLatin1();
    };
    // The replacements below look for exact text from table(). If that text changes, replace()
    // finds nothing and the case silently becomes a copy of the plain one.
    QByteArray loneInHeader = bytesOf(plain, "\r\n");
    loneInHeader.replace("Target body name: Mars (499)", "Target body\rname: Mars (499)");
    QByteArray loneAfterMarker = bytesOf(plain, "\r\n");
    loneAfterMarker.replace("Ephemeris Generator\r\n", "Ephemeris Generator\r\r\n");
    QByteArray loneInData = bytesOf(plain, "\r\n");
    loneInData.replace("$$SOE\r\n", "$$SOE\r\r\n");
    // Here a lone CR is the only line end in the whole file, so there is no LF to split at.
    QByteArray loneLineEnds = bytesOf(plain, "\r");
    QByteArray loneBeforeHeader = bytesOf(plain, "\r\n");
    loneBeforeHeader.replace("Mars (499)\r\n", "Mars (499)\r");
    QByteArray loneAfterHeader = bytesOf(plain, "\n");
    loneAfterHeader.replace(QString(kSexaHeader + "\n").toLatin1(),
                            QString(kSexaHeader + "\r").toLatin1());
    const Case cases[] = {
        {"plain CR LF", bytesOf(plain, "\r\n")},
        {"plain LF", bytesOf(plain, "\n")},
        {"header before the generator line", bytesOf(headerFirst, "\r\n")},
        {"lone CR in a header line", loneInHeader},
        {"lone CR after the generator line", loneAfterMarker},
        {"lone CR in the data", loneInData},
        {"lone CR line ends", loneLineEnds},
        {"lone CR before the column header", loneBeforeHeader},
        {"lone CR after the column header", loneAfterHeader},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("t.txt");
        {
            // The inner block closes the file, and so flushes it, before the window reads it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        FormEphemeris w(display, points, cancelled);
        w.txtFile->setText(path);
        // Whether the load succeeds is not fixed here, as the odd line ends may prevent it. What
        // counts is that the load after the save gives the same answer.
        const bool loaded = w.LoadEphem(path);
        // A copy, since the second load fills the same shared list again.
        const QVector<EphemerisPoint> before = points;
        w.txtSize->setText(" 7");
        prompter.answer(Platform::MsgResult::Yes);
        w.cmdSave->click();
        const QByteArray after = read(path);
        // Overwrites the 7, so that it can come back only from the parameter lines in the file.
        w.txtSize->setText("1");
        EXPECT_EQ(w.LoadEphem(path), loaded);
        // Must stop the test on a mismatch, because the loop reads both lists by the same index.
        ASSERT_EQ(points.size(), before.size());
        for (int i = 1; i < points.size(); ++i) {
            // Compared exactly, without a tolerance: the same text read twice must give the same
            // number.
            EXPECT_EQ(points[i].DateTime, before[i].DateTime);
            EXPECT_EQ(points[i].RA, before[i].RA);
            EXPECT_EQ(points[i].Dec, before[i].Dec);
        }
        // A table left as it was holds no size to read back, so this applies to rewritten ones
        // only. The text is "7" and not " 7" because the blank was dropped in writing.
        if (after != c.bytes) {
            EXPECT_EQ(w.txtSize->text(), "7") << "rewritten: " << after.toStdString();
        }
    }
}

} // namespace
