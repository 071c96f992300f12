// Building source records from fixed-column text and converting whole catalogues.
#include "ImportTestSupport.h"

#include "astro/AstroLib.h"
#include "astro/DateTimeValue.h"
#include "catalog/import/TextConversion.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace CatalogImport;
using namespace ImportTest;
using Catalog::SourceRecord;

namespace {

// One arcsecond in degrees, about 0.00028, the tolerance for comparing precessed positions.
constexpr double kArcsecDeg = 1.0 / 3600.0;

// The fixture's grid with the other settings at their defaults, for tests to change as needed. As
// the tests below use it, row 7 is the name, 8 is S408, 9 is S1400 and 10 is Type, and rows from
// 11 on are free.
ConversionInput fixtureInput()
{
    ConversionInput in;
    in.grid = fixtureGrid();
    return in;
}

// For records that have to be accepted. A refusal is reported with its reason but does not end the
// test, because a fatal assertion cannot be used in a function that returns a value. The converter
// is passed in because it remembers the last declination, so callers decide which records share
// that memory.
SourceRecord convert(const ConversionInput &in, const QString &record, TextConverter &c)
{
    SourceRecord out;
    QString error;
    EXPECT_EQ(c.FileToSrcII(in, record, out, &error), TextConverter::Result::Accepted)
        << error.toStdString();
    return out;
}

// A comment has a fixed length, so the padding is trimmed before texts are compared. Blanks at the
// end of the last line go with it.
QString commentLines(const SourceRecord &r)
{
    return r.Comment.text().trimmed();
}

QVector<SourceRecord> readOut(const QString &path)
{
    return Catalog::readSourceFile(path).records;
}

} // namespace

TEST(TextConversion, FieldTextsAndFluxNames)
{
    // Columns count from 1 with both ends included, so 3 to 5 of the ten letters is "cde". The
    // other rows try a start of 0, a start behind the end, an end past the record, which is cut to
    // what is there, and a start past the record.
    FieldGrid g;
    setRow(g, 0, "a", 3, 5, "COMMENT");
    setRow(g, 1, "b", 0, 5, "COMMENT");
    setRow(g, 2, "c", 5, 3, "COMMENT");
    setRow(g, 3, "d", 8, 20, "COMMENT");
    setRow(g, 4, "e", 20, 25, "COMMENT");
    setRow(g, 5, "f", 4, 3, "COMMENT");
    const QString record = "abcdefghij";
    EXPECT_EQ(GetFieldStr(g, 0, record), "cde");
    EXPECT_EQ(GetFieldStr(g, 1, record), "");
    EXPECT_EQ(GetFieldStr(g, 2, record), "");
    EXPECT_EQ(GetFieldStr(g, 3, record), "hij");
    EXPECT_EQ(GetFieldStr(g, 4, record), "");
    EXPECT_EQ(GetFieldStr(g, 5, record), "");
    // Row numbers outside the grid give an empty text. This matters because 30, one past the last
    // row, is also what GetFieldIndex returns when no row has the wanted type.
    EXPECT_EQ(GetFieldStr(g, -1, record), "");
    EXPECT_EQ(GetFieldStr(g, 30, record), "");
    // All six rows have this type, and the first one is returned.
    EXPECT_EQ(GetFieldIndex(g, "COMMENT"), 0);
    EXPECT_EQ(GetFieldIndex(g, "FLUX"), 30);

    // A name counts as a frequency when it is an S in either case followed by a positive number.
    // Blanks around the name or after the S are ignored, but a blank between digits is not.
    // Anything else gives 0.
    const std::pair<const char *, double> names[] = {
        {"S408", 408}, {"s 1.4", 1.4}, {" S1400 ", 1400}, {"S4", 4}, {"S", 0},
        {"S-5", 0},    {"Flux", 0},    {"X408", 0},       {"", 0},   {"S40 8", 0}};
    for (const auto &[name, f] : names)
        EXPECT_EQ(IsAFreq(QString::fromLatin1(name)), f) << name;
}

TEST(TextConversion, RecordLengthFromTheFirstBytes)
{
    const QByteArray line45(45, 'x');
    const struct
    {
        // The heads are cut to 48 bytes, three more than the 45 characters of a line, which leaves
        // room for the line end and the start of the next record. With CR LF the next record
        // starts after 47 bytes, with a single character after 46. A result of 0 means that no
        // length was found.
        QByteArray head;
        int R0, want;
    } cases[] = {
        {(line45 + "\r\n" + line45).left(48), 45, 47}, // CR LF: one record is one line
        {(line45 + "\n" + line45).left(48), 45, 46},   // LF only
        {(line45 + "\r" + line45).left(48), 45, 46},   // CR only
        {line45.left(48), 45, 45},                     // no line ends at all
        {"abc\ndef\r", 5, 0},                          // CR and LF not as a pair
    };
    for (const auto &c : cases)
        EXPECT_EQ(recordLengthOf(c.head, c.R0), c.want) << c.head.toStdString();
}

// Checks where the sign of the declination may stand and how a name is made from the position. The
// sign field is two columns wide, so the minus is tried in both of them and also directly in front
// of the degrees.
TEST(TextConversion, PositionSignAndGeneratedName)
{
    FieldGrid g;
    setRow(g, 0, "RAH J", 1, 2, "RA HR");
    setRow(g, 1, "RAM J", 4, 5, "RA MIN");
    setRow(g, 2, "RAS J", 7, 10, "RA SEC");
    setRow(g, 3, "DE- J", 12, 13, "DECL SIGN");
    setRow(g, 4, "DED J", 14, 16, "DECL DEG");
    setRow(g, 5, "DEM J", 18, 19, "DECL MIN");
    setRow(g, 6, "DES J", 21, 22, "DECL SEC");
    ConversionInput in;
    in.grid = g;
    in.GenerateName = true;
    struct Case
    {
        const char *record;
        double dec;
        const char *name;
    };
    //                        RA          sign deg  min sec
    const Case cases[] = {
        {"12 34 56.0  - 10 20 30", -(10 + 20 / 60.0 + 30 / 3600.0), "Name = J1234-1020"},
        {"12 34 56.0 -  10 20 30", -(10 + 20 / 60.0 + 30 / 3600.0), "Name = J1234-1020"},
        {"12 34 56.0  + 10 20 30", 10 + 20 / 60.0 + 30 / 3600.0, "Name = J1234+1020"},
        {"12 34 56.0    10 20 30", 10 + 20 / 60.0 + 30 / 3600.0, "Name = J1234+1020"},
        {"12 34 56.0   -10 20 30", -(10 + 20 / 60.0 + 30 / 3600.0), "Name = J1234-1020"},
        {"12 34 56.0   -00 30 00", -0.5, "Name = J1234-0030"},
        {"23 59 59.9    89 59 59", 89 + 59 / 60.0 + 59 / 3600.0, "Name = J2359+8959"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        // A new converter for each record, so that no remembered declination can affect the sign.
        TextConverter conv;
        const SourceRecord r = convert(in, QString::fromLatin1(c.record), conv);
        EXPECT_NEAR(r.Dec, c.dec, 1e-12);
        EXPECT_TRUE(r.Comment.text().startsWith(QString::fromLatin1(c.name) + "\r\n"))
            << r.Comment.text().trimmed().toStdString();
        EXPECT_EQ(r.Epoch, 2000);
        // The comment keeps its fixed length whatever it holds, because it is a field of a record
        // with a fixed layout.
        EXPECT_EQ(r.Comment.text().size(), SourceRecord::kCommentLength);
    }
    TextConverter conv;
    // Right ascension is kept in hours, not degrees: 12 + 34/60 + 56/3600.
    EXPECT_NEAR(convert(in, "12 34 56.0  - 10 20 30", conv).RA, 12 + 34 / 60.0 + 56 / 3600.0,
                1e-12);
}

// Checks the limits on a single record, with and without a generated name, and then in whole
// files. The limits themselves belong to the sky: 24 h and 90 degrees either way are accepted, and
// one minute more is refused.
TEST(TextConversion, PositionOutsideTheSkyStopsTheConversionAndIsNotWritten)
{
    FieldGrid g;
    setRow(g, 0, "RAH J", 1, 5, "RA HR");
    setRow(g, 1, "RAM J", 7, 8, "RA MIN");
    setRow(g, 2, "DED J", 10, 16, "DECL DEG");
    setRow(g, 3, "DEM J", 18, 19, "DECL MIN");
    struct Case
    {
        const char *record;
        const char *error; // nullptr: accepted
    };
    // Minutes are added before the range is checked, so 24 h 01 min is refused as 24.01667. For a
    // southern declination they increase the distance from zero: -90 and 01 give -90.01667. Text
    // that no double can hold is quoted as it was written, since there is no number to show.
    const Case cases[] = {
        {"00    00 -90     00", nullptr},
        {"24    00 +90     00", nullptr},
        {"23    59 89      59", nullptr},
        {"52    06 10      00", "RA out of range: 52.1 (allowed 0 to 24)"},
        {"24    01 10      00", "RA out of range: 24.0166666666667 (allowed 0 to 24)"},
        {"-1    00 10      00", "RA out of range: -1 (allowed 0 to 24)"},
        {"1e300 00 10      00", "RA out of range: 1E+300 (allowed 0 to 24)"},
        {"12    00 95      00", "Dec out of range: 95 (allowed -90 to 90)"},
        {"12    00 -90     01", "Dec out of range: -90.0166666666667 (allowed -90 to 90)"},
        {"12    00 -1e300  00", "Dec out of range: -1E+300 (allowed -90 to 90)"},
        // Past every double: once read as 0, and the record written at RA 0 h.
        {"1e400 00 10      00", "RA out of range: 1e400 (allowed 0 to 24)"},
        {"12    00 -1e4933 00", "Dec out of range: -1e4933 (allowed -90 to 90)"},
    };
    // A generated name is built from the same position, so the refusal must be the same whether or
    // not one is wanted.
    for (const bool generateName : {false, true}) {
        ConversionInput in;
        in.grid = g;
        in.GenerateName = generateName;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.record) + (generateName ? " generated name" : ""));
            TextConverter conv;
            SourceRecord out;
            // A marker value, to show that a refused record leaves the caller's data alone.
            out.RA = 7.0;
            QString error;
            const TextConverter::Result r =
                conv.FileToSrcII(in, QString::fromLatin1(c.record), out, &error);
            if (!c.error) {
                EXPECT_EQ(r, TextConverter::Result::Accepted) << error.toStdString();
                continue;
            }
            EXPECT_EQ(r, TextConverter::Result::Error);
            EXPECT_EQ(error.toStdString(), c.error);
            EXPECT_EQ(out.RA, 7.0); // the caller's record is left as it was
        }
    }

    // In a whole catalogue, the records before the damaged one are kept and it is not
    // written.
    QTemporaryDir dir;
    const QString inPath = dir.filePath("bad.txt");
    ASSERT_TRUE(writeBytes(inPath, "01    00 10      00\r\n52    06 10      00\r\n"
                                   "02    00 10      00\r\n"));
    TextConverter conv;
    // Each line has 19 characters and a CR LF, hence the record length of 21. The empty callback
    // and the null pointer stand for no progress display and no way to cancel.
    const ConversionOutcome o = convertTextCatalog(ConversionInput{.grid = g}, conv, inPath,
                                                   dir.filePath("bad.dat"), 21, 100, {}, nullptr);
    EXPECT_EQ(o.end, ConversionOutcome::End::Failed);
    EXPECT_EQ(o.error, "RA out of range: 52.1 (allowed 0 to 24)");
    const QVector<SourceRecord> written = readOut(dir.filePath("bad.dat"));
    // One record is left, the one ahead of the damage. The third is sound but is not reached,
    // because the conversion ends at the error and does not skip it.
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].RA, 1.0);

    // An RA past every double was written at RA 0 h.
    ASSERT_TRUE(writeBytes(inPath, "01    00 10      00\r\n1e400 00 10      00\r\n"
                                   "02    00 10      00\r\n"));
    // A separate converter and output file, so that nothing from the first run can satisfy the
    // checks of this one.
    TextConverter again;
    const ConversionOutcome past = convertTextCatalog(
        ConversionInput{.grid = g}, again, inPath, dir.filePath("past.dat"), 21, 100, {}, nullptr);
    EXPECT_EQ(past.end, ConversionOutcome::End::Failed);
    EXPECT_EQ(past.error, "RA out of range: 1e400 (allowed 0 to 24)");
    const QVector<SourceRecord> kept = readOut(dir.filePath("past.dat"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].RA, 1.0);
}

// A DITTO record repeats the source above it, and its own text may lack the minus sign. The
// converter keeps the last declination for this purpose, so both records must pass through the
// same converter and in this order.
TEST(TextConversion, DittoTakesTheSignOfTheRecordItRepeats)
{
    const ConversionInput in = fixtureInput();
    TextConverter c;
    const QList<Source> s = fixtureSources();
    const SourceRecord south = convert(in, line(s[2]), c);
    const SourceRecord ditto = convert(in, line(s[3]), c);
    EXPECT_LT(south.Dec, 0);
    EXPECT_EQ(ditto.Dec, south.Dec);
    EXPECT_TRUE(ditto.Comment.text().startsWith("Name =   DITTO"));
    // Without DITTO the same line keeps its own (northern) sign.
    Source plain = s[3];
    plain.name = "PLAIN";
    // Puts the remembered declination back to the southern one, so that the name is the one thing
    // that differs from the DITTO case.
    c.LastDec = south.Dec;
    EXPECT_GT(convert(in, line(plain), c).Dec, 0);
}

TEST(TextConversion, NameUnitsCommentsAndFluxSlots)
{
    ConversionInput in = fixtureInput();
    in.txtUnits = "mJy";
    TextConverter c;
    const SourceRecord r = convert(in, line(fixtureSources()[1]), c);
    // The comment is put together in a fixed order: the name, the flux unit when it is not the
    // usual one, then the rows marked as comments.
    EXPECT_EQ(commentLines(r), "Name = 3C48    \r\nFLUX UNITS = mJy\r\nType : QSO");
    // Fluxes fill the slots in the order of their rows, and a frequency of 0 marks a slot that is
    // not used.
    EXPECT_EQ(r.Freq[0], 408);
    EXPECT_EQ(r.Flux[0], 16.1);
    EXPECT_EQ(r.Freq[1], 1400);
    EXPECT_EQ(r.Flux[1], 2.2);
    EXPECT_EQ(r.Freq[2], 0);

    // Blanks and letter case do not matter in the unit, so this still counts as Janskys and adds
    // no line.
    in.txtUnits = "  janskys ";
    EXPECT_FALSE(convert(in, line(fixtureSources()[1]), c).Comment.text().contains("FLUX UNITS"));

    // A flux row after a row without a name is not looked at.
    in.grid[9].name.clear();
    // Row 10 has a valid flux name and columns that hold a number. The second slot stays empty
    // just because row 9 in front of it has no name.
    in.grid[10] = {"S5000", "38", "43", fieldTypeIndex("FLUX")};
    const SourceRecord cut = convert(in, line(fixtureSources()[1]), c);
    EXPECT_EQ(cut.Freq[1], 0);
}

// Sets a minimum at one frequency at a time and checks which records pass. A record that fails the
// minimum is Rejected, which is a normal outcome and not an Error.
TEST(TextConversion, MinimumFluxFilter)
{
    ConversionInput in = fixtureInput();
    in.MinFlux = 20;
    in.FilterFreq = 408;
    TextConverter c;
    SourceRecord out;
    const QList<Source> s = fixtureSources();
    EXPECT_EQ(c.FileToSrcII(in, line(s[0]), out, nullptr), TextConverter::Result::Accepted);
    // 16.1 at 408 is below the minimum of 20.
    EXPECT_EQ(c.FileToSrcII(in, line(s[1]), out, nullptr), TextConverter::Result::Rejected);
    // The filter compares only its own frequency: 3C48 has 2.2 at 1400 but 16.1 at 408.
    in.FilterFreq = 1400;
    in.MinFlux = 2;
    // With the filter at 1400 and a minimum of 2, 3C48 passes with 2.2, and the last record is
    // rejected with 1.0.
    EXPECT_EQ(c.FileToSrcII(in, line(s[1]), out, nullptr), TextConverter::Result::Accepted);
    EXPECT_EQ(c.FileToSrcII(in, line(s[3]), out, nullptr), TextConverter::Result::Rejected);

    // A field named FLUX compares with any minimum, so a negative flux is rejected.
    ConversionInput plain = fixtureInput();
    // The name FLUX gives no frequency to match against the filter, and the default minimum is
    // enough to reject -1.
    plain.grid[8].name = "FLUX";
    Source negative = s[0];
    negative.s408 = -1.0;
    EXPECT_EQ(c.FileToSrcII(plain, line(negative), out, nullptr), TextConverter::Result::Rejected);
}

TEST(TextConversion, OverlongCommentAndEleventhFluxAreErrors)
{
    ConversionInput in = fixtureInput();
    // Eleven more flux rows, S111 to S121, on top of S408 and S1400 make thirteen, more than a
    // record has slots for. They read the same columns, so each one holds a sound number and the
    // count alone is at fault.
    for (int row = 11; row < 22; ++row)
        in.grid[row] = {QString("S%1").arg(100 + row), "31", "36", fieldTypeIndex("FLUX")};
    TextConverter c;
    SourceRecord out;
    QString error;
    EXPECT_EQ(c.FileToSrcII(in, line(fixtureSources()[0]), out, &error),
              TextConverter::Result::Error);
    EXPECT_FALSE(error.isEmpty());

    ConversionInput longer = fixtureInput();
    // Nineteen rows that copy the whole line of 50 characters come to 950 characters even before
    // their captions, which is more than the comment can hold.
    for (int row = 11; row < 30; ++row)
        longer.grid[row] = {QString("Remark number %1").arg(row), "1", "50",
                            fieldTypeIndex("COMMENT")};
    // Cleared so that the text of the first failure cannot pass for a reason given by the second.
    error.clear();
    EXPECT_EQ(c.FileToSrcII(longer, line(fixtureSources()[0]), out, &error),
              TextConverter::Result::Error);
    EXPECT_FALSE(error.isEmpty());
}

// The same refusal as for positions, applied to fluxes: the error names the field and quotes the
// text, and the caller's record is not touched.
TEST(TextConversion, AFluxOrFrequencyPastEveryDoubleIsAnError)
{
    // S408 stands in columns 31-36, S1400 in 38-43.
    const QString good = QString::fromLatin1(line(fixtureSources()[0]));
    const struct
    {
        int column;
        const char *text;
        const char *field;
    } cases[] = {{31, "1e5000", "S408"}, {38, "-1e400", "S1400"}};
    for (const auto &c : cases) {
        QString record = good;
        // Both texts are six characters long, as wide as the field they replace, so the columns
        // behind them do not shift. String positions count from 0, so column 31 is index 30.
        record.replace(c.column - 1, 6, QString::fromLatin1(c.text));
        TextConverter conv;
        SourceRecord out;
        out.RA = 7.0;
        QString error;
        EXPECT_EQ(conv.FileToSrcII(fixtureInput(), record, out, &error),
                  TextConverter::Result::Error)
            << c.text;
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.field) +
                                     QStringLiteral(" out of range: ") +
                                     QString::fromLatin1(c.text)))
            << error.toStdString();
        EXPECT_EQ(out.RA, 7.0);
    }
    // A FREQ or FLUX row too.
    ConversionInput in = fixtureInput();
    in.grid[8].name = QStringLiteral("FREQ");
    QString record = good;
    // The leading blank fills the field to six characters, and the error quotes the text without
    // it.
    record.replace(30, 6, QStringLiteral(" 1e999"));
    TextConverter conv;
    SourceRecord out;
    QString error;
    EXPECT_EQ(conv.FileToSrcII(in, record, out, &error), TextConverter::Result::Error);
    EXPECT_TRUE(error.startsWith(QStringLiteral("FREQ out of range: 1e999")))
        << error.toStdString();
}

// Compares the conversion with a direct call of the astronomy routine for two epochs, and then
// with the known positions of 3C 273, which do not depend on that routine.
TEST(TextConversion, PrecessionFromTheCatalogueEpoch)
{
    for (const double epoch : {1950.0, 1975.0}) {
        SCOPED_TRACE(epoch);
        ConversionInput in = fixtureInput();
        in.epoch = epoch;
        in.GenerateName = true;
        TextConverter c;
        const SourceRecord r = convert(in, line(fixtureSources()[0]), c);

        // The astronomy routine on the position as it stands in the text.
        double ra = (12 + 29 / 60.0 + 6.7 / 3600.0) * M_PI / 12;
        double dec = (2 + 3 / 60.0 + 8 / 3600.0) * M_PI / 180;
        AstroLib::precess(DateTimeValue::fromParts(static_cast<int>(epoch), 1, 1) - 1.625,
                          DateTimeValue::fromParts(2000, 1, 1) - 1.625, &ra, &dec);
        // Hours times 15 are degrees, so both coordinates are held to the same tolerance of one
        // arcsecond.
        EXPECT_NEAR(r.RA * 15, ra * 180 / M_PI, kArcsecDeg);
        EXPECT_NEAR(r.Dec, dec * 180 / M_PI, kArcsecDeg);
        EXPECT_EQ(r.Epoch, 2000);
        // The name is that of the J2000 position, truncated.
        const double raH = ra * 12 / M_PI;
        // Cutting to whole minutes first and then splitting keeps the parts consistent: 12.49 h is
        // 749 minutes, which gives 12 and 29. The plus sign in the expected name is fixed, because
        // this source stays north of the equator at both epochs.
        const int totalMin = static_cast<int>(std::floor(raH * 60));
        const double decDeg = dec * 180 / M_PI;
        const int decMin = static_cast<int>(std::floor(decDeg * 60));
        const QString want = QString("Name = J%1%2+%3%4")
                                 .arg(totalMin / 60, 2, 10, QChar('0'))
                                 .arg(totalMin % 60, 2, 10, QChar('0'))
                                 .arg(decMin / 60, 2, 10, QChar('0'))
                                 .arg(decMin % 60, 2, 10, QChar('0'));
        EXPECT_TRUE(r.Comment.text().startsWith(want)) << r.Comment.text().trimmed().toStdString();
    }
    // 3C 273 at B1950 12h26m33.25s +02d19m43.3s lies at J2000 12h29m06.70s +02d03m08.6s;
    // a precession from the wrong epoch would be off by arcminutes.
    FieldGrid g;
    setRow(g, 0, "RAH", 1, 2, "RA HR");
    setRow(g, 1, "RAM", 4, 5, "RA MIN");
    setRow(g, 2, "RAS", 7, 11, "RA SEC");
    // This layout has no sign row, so the plus is read as part of the degrees in columns 13 to 15.
    setRow(g, 3, "DED", 13, 15, "DECL DEG");
    setRow(g, 4, "DEM", 17, 18, "DECL MIN");
    setRow(g, 5, "DES", 20, 23, "DECL SEC");
    ConversionInput in;
    in.grid = g;
    in.epoch = 1950;
    TextConverter c;
    const SourceRecord r = convert(in, "12 26 33.25 +02 19 43.3", c);
    // The tolerances are 2 seconds of time and 20 arcseconds. Between the two epochs the position
    // moves by 2 min 33.45 s and by 16 arcminutes 34.7 arcseconds, so an unprecessed result would
    // fail both checks.
    EXPECT_NEAR(r.RA, 12 + 29 / 60.0 + 6.70 / 3600.0, 2.0 / 3600.0);
    EXPECT_NEAR(r.Dec, 2 + 3 / 60.0 + 8.6 / 3600.0, 20.0 / 3600.0);
}

// The same four records with different line ends must give the same result. The record length
// comes from the text itself: 50 characters plus two for CR LF or one for LF.
TEST(TextConversion, WholeCataloguesWithTheirLineEnds)
{
    QTemporaryDir dir;
    const QList<Source> sources = fixtureSources();
    struct Case
    {
        const char *name;
        QByteArray text;
        int recordLength;
    };
    const Case cases[] = {
        {"crlf.txt", catalogue(sources), 52},
        {"lf.txt", catalogue(sources, "\n"), 51},
        {"crlf_nolast.txt", catalogue(sources).chopped(2), 52},
        {"crlf_blankend.txt", catalogue(sources) + "\r\n\r\n", 52},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = dir.filePath(c.name);
        ASSERT_TRUE(writeBytes(in, c.text));
        // The head is three bytes longer than the line, which is enough to see its end and the
        // start of the next record.
        EXPECT_EQ(recordLengthOf(c.text.left(53), 50), c.recordLength);
        const QString out = dir.filePath(QString(c.name) + ".dat");
        TextConverter conv;
        int shown = 0;
        const ConversionOutcome o = convertTextCatalog(
            fixtureInput(), conv, in, out, c.recordLength, 100, [&](const QString &) { ++shown; },
            nullptr);
        EXPECT_EQ(o.end, ConversionOutcome::End::Completed) << o.error.toStdString();
        EXPECT_FALSE(o.stoppedAtCap);
        const QVector<SourceRecord> got = readOut(out);
        ASSERT_EQ(got.size(), 4);
        // The progress callback runs at least once for each record, so a display can follow the
        // conversion.
        EXPECT_GE(shown, 4);
        EXPECT_NEAR(got[0].RA, 12 + 29 / 60.0 + 6.7 / 3600.0, 1e-12);
        EXPECT_TRUE(got[1].Comment.text().startsWith("Name = 3C48    \r\nType : QSO   \r\n"));
        EXPECT_LT(got[2].Dec, 0);
        EXPECT_EQ(got[3].Dec, got[2].Dec);
        EXPECT_EQ(got[3].Freq[1], 1400);
        EXPECT_EQ(got[3].Flux[1], 1.0);
    }
}

TEST(TextConversion, ForcedLengthCapAndCancel)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("list.txt");
    ASSERT_TRUE(writeBytes(in, catalogue(fixtureSources())));
    const ConversionInput input = fixtureInput();

    // A forced length of 50 drifts two characters per line.
    TextConverter drift;
    // The second record is read from byte 50, which is the CR LF of the first line. Its name
    // columns then hold those two characters and just the first six of 3C48's field. The
    // conversion itself still completes, as a wrong length alone is no error.
    ConversionOutcome o =
        convertTextCatalog(input, drift, in, dir.filePath("drift.dat"), 50, 100, {}, nullptr);
    EXPECT_EQ(o.end, ConversionOutcome::End::Completed);
    const QVector<SourceRecord> drifted = readOut(dir.filePath("drift.dat"));
    ASSERT_GE(drifted.size(), 2);
    EXPECT_FALSE(drifted[1].Comment.text().startsWith("Name = 3C48    \r\n"));

    // The record count of the format caps the conversion, and says so.
    TextConverter capped;
    // Four records with a cap of 2: the run counts as completed, and the flag tells that records
    // were left over. With a cap of 4, below, nothing is left and the flag stays off.
    o = convertTextCatalog(input, capped, in, dir.filePath("cap.dat"), 52, 2, {}, nullptr);
    EXPECT_EQ(o.end, ConversionOutcome::End::Completed);
    EXPECT_TRUE(o.stoppedAtCap);
    EXPECT_EQ(readOut(dir.filePath("cap.dat")).size(), 2);
    o = convertTextCatalog(input, capped, in, dir.filePath("cap4.dat"), 52, 4, {}, nullptr);
    EXPECT_FALSE(o.stoppedAtCap);

    // A cancel after the second record keeps what was converted.
    bool cancel = false;
    int blocks = 0;
    TextConverter cancelled;
    o = convertTextCatalog(
        input, cancelled, in, dir.filePath("cancel.dat"), 52, 100,
        [&](const QString &) { cancel = ++blocks == 2; }, &cancel);
    EXPECT_EQ(o.end, ConversionOutcome::End::Cancelled);
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(readOut(dir.filePath("cancel.dat")).size(), 2);

    // A missing catalogue fails with a reason and writes nothing.
    TextConverter missing;
    // The input is opened before the output is created, as the last check requires: a failure here
    // leaves no empty file behind.
    o = convertTextCatalog(input, missing, dir.filePath("none.txt"), dir.filePath("none.dat"), 52,
                           100, {}, nullptr);
    EXPECT_EQ(o.end, ConversionOutcome::End::Failed);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("none.dat")));
}
