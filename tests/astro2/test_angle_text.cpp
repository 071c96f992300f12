// Angles and times as text: number pictures, readouts, degree, minute and second
// texts, the typed-angle parsers with their messages, and the tracking line.
#include "astro/DateTimeValue.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "platform/Prompter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts the module's display options and template back after each test.
class AngleTextTest : public testing::Test
{
protected:
    // The options and the template are shared by the whole process, so a value left behind would
    // change the readouts in later tests. GoogleTest runs this even when a test stops at a fatal
    // assertion, so tests set the options freely and never put them back themselves.
    void TearDown() override
    {
        ModuleHorizel::ShowALTAZhhmmss = false;
        ModuleHorizel::ShowRADEChhmmss = false;
        ModuleHorizel::TrackingTableFormat =
            QString::fromLatin1(ModuleHorizel::kDefaultTrackingTableFormat);
    }
};

struct PictureCase
{
    double value;
    const char *picture;
    const char *want;
};

TEST(NumberPicture, WritesValuesThroughPictures)
{
    // A picture with ";" has its own section for negative values, which brings its own minus sign.
    // With a single section the minus goes in front of the whole result, so -42 through "0 deg"
    // gives "-42 deg". A "0" pads with zeros and "#" does not, and neither cuts digits off: 123
    // through "00" stays "123". Rounding can add a digit, as 99.95 through "0.0" becomes "100.0".
    const std::vector<PictureCase> cases = {
        {5.5, " 00.00;-00.00", " 05.50"},
        {-5.5, " 00.00;-00.00", "-05.50"},
        {0.0, " 00.00;-00.00", " 00.00"},
        {123.456, " ##0.00;-#0.00", " 123.46"},
        {-5.0, " ##0.00;-#0.00", "-5.00"},
        {-0.5, " ##0.00;-#0.00", "-0.50"},
        {7.0, " ##0.00;-#0.00", " 7.00"},
        {123.456, "##0", "123"},
        {0.0, "##0", "0"},
        {5.0, "00", "05"},
        {123.0, "00", "123"},
        {0.0, "#0", "0"},
        {-3.0, "#0", "-3"},
        {59.996, "00.00", "60.00"},
        {0.125, "0.00", "0.13"}, // halves go away from zero
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {123.455, "0.00", "123.46"}, // rounded as it reads, not as its binary value
        {123.456, "000.0", "123.5"},
        {12.34, "00.0", "12.3"},
        {0.5, "#.00", ".50"},
        {0.0, "#", ""},
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {99.95, "0.0", "100.0"},
        {42.0, "[0]", "[42]"},
        {-42.0, "0 deg", "-42 deg"},
        {1234567.0, "#,##0", "1234,567"}, // "," is no grouping sign here, just a character
        {1e-9, "0.00", "0.00"},
    };
    for (const PictureCase &c : cases) {
        const QString got = NumberPicture::format(c.value, QString::fromLatin1(c.picture));
        EXPECT_EQ(got, QString::fromLatin1(c.want))
            << "value " << c.value << " picture \"" << c.picture << "\": want \"" << c.want
            << "\" got \"" << got.toStdString() << "\"";
    }
}

TEST(NumberPicture, NotANumberIsWrittenPlainly)
{
    // The picture has no say here: values without digits come out as fixed words, and the infinity
    // keeps its sign.
    EXPECT_EQ(NumberPicture::format(std::numeric_limits<double>::quiet_NaN(), "00"), "NaN");
    EXPECT_EQ(NumberPicture::format(-std::numeric_limits<double>::infinity(), "00"), "-Infinity");
}

TEST_F(AngleTextTest, ReadoutsInDecimalForm)
{
    // The blank at the front stands where the minus would be, so " 05.50" and "-05.50" have the
    // same width.
    EXPECT_EQ(ModuleHorizel::FormatRA(5.5), " 05.50");
    EXPECT_EQ(ModuleHorizel::FormatDEC(-5.5), "-05.50");
    EXPECT_EQ(ModuleHorizel::FormatAZ(123.456), " 123.46");
    EXPECT_EQ(ModuleHorizel::FormatALT(45.0), " 45.00");
    EXPECT_EQ(ModuleHorizel::FormatALT(-0.25), "-00.25");
}

TEST_F(AngleTextTest, ReadoutsInSexagesimalForm)
{
    ModuleHorizel::ShowRADEChhmmss = true;
    // Hours are padded to two digits while degrees are not, hence "05:30:00" here but "-5:30:00"
    // for the declination.
    EXPECT_EQ(ModuleHorizel::FormatRA(5.5), "05:30:00");
    EXPECT_EQ(ModuleHorizel::FormatDEC(-5.5), "-5:30:00");
    // The altitude and azimuth keep their own option.
    EXPECT_EQ(ModuleHorizel::FormatAZ(123.456), " 123.46");
    ModuleHorizel::ShowALTAZhhmmss = true;
    // 0.456 of a degree is 27.36 minutes and 0.36 of a minute is 21.6 seconds, which is cut to 21
    // and not rounded to 22.
    EXPECT_EQ(ModuleHorizel::FormatAZ(123.456), "123:27:21");
    EXPECT_EQ(ModuleHorizel::FormatALT(-10.5), "-10:30:00");
}

TEST(AngleText, Deg2DMSTruncates)
{
    // The whole degrees are 0 here, and an integer 0 has no sign, so the minus has to be carried
    // separately from the degree figure.
    EXPECT_EQ(ModuleHorizel::Deg2DMS(-0.5), "-0:30:00");
    EXPECT_EQ(ModuleHorizel::Deg2DMS(123.456), "123:27:21");
    EXPECT_EQ(ModuleHorizel::Deg2DMS(0.0), "0:00:00");
    // The seconds come to 59.9964 and are cut to 59. Rounding them would need a carry through
    // minutes and degrees to 90:00:00.
    EXPECT_EQ(ModuleHorizel::Deg2DMS(89.999999), "89:59:59");
    EXPECT_EQ(ModuleHorizel::Deg2DMS(-179.5), "-179:30:00");
}

TEST(AngleText, Hours2HMSTruncates)
{
    EXPECT_EQ(ModuleHorizel::Hours2HMS(23.99999), "23:59:59");
    // 0.582222 h is 34.93332 minutes, and 0.93332 of a minute is 55.9992 seconds, so even a value
    // this close to 56 shows 55.
    EXPECT_EQ(ModuleHorizel::Hours2HMS(12.582222), "12:34:55");
    EXPECT_EQ(ModuleHorizel::Hours2HMS(0.0), "00:00:00");
    EXPECT_EQ(ModuleHorizel::Hours2HMS(5.5), "05:30:00");
    EXPECT_EQ(ModuleHorizel::Hours2HMS(-1.5), "-01:30:00");
}

TEST(AngleText, SplitDMSRoundsOnlyTheSeconds)
{
    struct Case
    {
        double value;
        // The parts are compared as texts because "-0" would lose its sign as a number.
        const char *d, *m, *s;
    };
    // Degrees and minutes are cut and only the seconds are rounded, to two decimals, with no
    // carry: 12.999999 leaves 59.9964 seconds, which is written "60.00" beside minutes "59". An
    // ordinary value, 38.4331, gives 25.986 minutes and then 0.986 * 60 = 59.16 seconds.
    const std::vector<Case> cases = {
        {12.999999, "12", "59", "60.00"}, {-0.5, "-0", "30", "00.00"},
        {-10.2575, "-10", "15", "27.00"}, {38.4331, "38", "25", "59.16"},
        {0.0, "0", "00", "00.00"},
    };
    for (const Case &c : cases) {
        QString d, m, s;
        ModuleHorizel::SplitDMS(c.value, d, m, s);
        EXPECT_EQ(d, c.d) << c.value;
        EXPECT_EQ(m, c.m) << c.value;
        EXPECT_EQ(s, c.s) << c.value;
    }
}

TEST(AngleText, IsNumberText)
{
    // The test looks only at the characters: digits and points pass, while signs, blanks, colons
    // and the empty text do not. A true result therefore does not promise a readable number, as
    // "1.2.3" and "." show.
    EXPECT_FALSE(ModuleHorizel::IsNumberText(""));
    EXPECT_FALSE(ModuleHorizel::IsNumberText("-1"));
    EXPECT_FALSE(ModuleHorizel::IsNumberText("1 2"));
    EXPECT_FALSE(ModuleHorizel::IsNumberText("12:30"));
    EXPECT_FALSE(ModuleHorizel::IsNumberText("+1"));
    EXPECT_TRUE(ModuleHorizel::IsNumberText("1.2.3"));
    EXPECT_TRUE(ModuleHorizel::IsNumberText("007"));
    EXPECT_TRUE(ModuleHorizel::IsNumberText("."));
}

enum class Parser { AZ, RA, DEC, ALT };

// One row checks three results of a parser: the value it returns, the text it rewrites in place,
// and the message it shows. A rejected text need not bring a message: "25" as a right ascension is
// refused silently, "25:00:00" is not.
struct ParseCase
{
    Parser parser;
    const char *input;
    float want;          // kBadAngle for a rejected text
    const char *textOut; // the text as the parser leaves it
    const char *message; // the box's text, or nullptr for none
};

// Altitude leaves the switch and takes the last return, so every path returns a title.
const char *titleOf(Parser p)
{
    switch (p) {
    case Parser::AZ:
        return "Azimuth Format Error.";
    case Parser::RA:
        return "Right Ascension Format Error.";
    case Parser::DEC:
        return "Declination Format Error.";
    case Parser::ALT:
        break;
    }
    return "Altitude Format Error.";
}

// The text goes by reference because the parsers change it: blanks are trimmed, and right
// ascension and declination complete "12:30" to "12:30:00".
float runParser(Parser p, QString &text)
{
    switch (p) {
    case Parser::AZ:
        return ModuleHorizel::ParseAZ(text);
    case Parser::RA:
        return ModuleHorizel::ParseRA(text);
    case Parser::DEC:
        return ModuleHorizel::ParseDEC(text);
    case Parser::ALT:
        break;
    }
    return ModuleHorizel::ParseALT(text);
}

TEST(AngleText, ParsersReadTheirTextsAndShowTheirMessages)
{
    constexpr float bad = ModuleHorizel::kBadAngle;
    // The messages start without a blank because they are joined straight onto the rejected text,
    // giving "12::30is not a valid...".
    const char *raMsg =
        "is not a valid right ascension string\r\nUse the format HH:MM:SS  or  HH.HHH";
    const char *decMsg =
        "is not a valid declination string\r\nUse the format +/-DD:MM:SS  or  +/-DD.DDD";
    const char *altMsg =
        "is not a valid altitude string\r\nUse the format +/-DD:MM:SS  or  +/-DD.DDD";
    const char *azMsg =
        "is not a valid azimuth string\r\nUse the format +/-DDD:MM:SS  or  +/-DDD.DDD";
    // Right ascension and azimuth drop a leading sign, so "-90" reads as azimuth 90. Two fields
    // are enough for right ascension and declination, but altitude and azimuth refuse them. Limits
    // apply to the sum of the fields: 359:59:60 makes exactly 360 and passes, while 359:60:01 is a
    // second beyond and fails. Text without digits gives 0 and not the bad value, so a result of 0
    // does not prove that a zero was typed.
    const std::vector<ParseCase> cases = {
        // Right ascension.
        {Parser::RA, "12:30", 12.5f, "12:30:00", nullptr},
        {Parser::RA, "12.5", 12.5f, "12.5", nullptr},
        {Parser::RA, "24", 24.0f, "24", nullptr},
        {Parser::RA, "  06:15:36  ", 6.26f, "06:15:36", nullptr},
        {Parser::RA, "-5:00:00", 5.0f, "5:00:00", nullptr},
        {Parser::RA, "25:00:00", bad, "25:00:00", raMsg},
        {Parser::RA, "12::30", bad, "12::30", raMsg},
        {Parser::RA, ":30:00", bad, ":30:00", raMsg},
        {Parser::RA, "25", bad, "25", nullptr},
        {Parser::RA, "abc", 0.0f, "abc", nullptr},
        // Declination.
        {Parser::DEC, "-0:30:00", -0.5f, "-0:30:00", nullptr},
        {Parser::DEC, "-10:30", -10.5f, "-10:30:00", nullptr},
        {Parser::DEC, "+91", bad, "+91", nullptr},
        {Parser::DEC, "-45.25", -45.25f, "-45.25", nullptr},
        {Parser::DEC, "91:00:00", bad, "91:00:00", nullptr},
        {Parser::DEC, "10::", bad, "10::", decMsg},
        {Parser::DEC, "x", 0.0f, "x", nullptr},
        // Altitude.
        {Parser::ALT, "-10:30:00", -10.5f, "-10:30:00", nullptr},
        {Parser::ALT, "10:30", bad, "10:30", altMsg},
        {Parser::ALT, "95", bad, "95", nullptr},
        {Parser::ALT, "", 0.0f, "", nullptr},
        // Azimuth.
        {Parser::AZ, "-90", 90.0f, "90", nullptr},
        {Parser::AZ, "north", 0.0f, "north", nullptr}, // no digits at all reads as 0
        {Parser::AZ, "370", bad, "370", nullptr},
        {Parser::AZ, "10:20:30.5", 10.341666f, "10:20:30.5", nullptr}, // seconds rounded to 30
        {Parser::AZ, "10:20:31.5", 10.342222f, "10:20:31.5", nullptr}, // and to 32
        {Parser::AZ, "+10:30", bad, "10:30", azMsg},
        {Parser::AZ, "359:59:60", 360.0f, "359:59:60", nullptr},
        {Parser::AZ, "359:60:01", bad, "359:60:01", nullptr},
        // A field beyond 16 bits counts as 0.
        {Parser::AZ, "40000:00:00", 0.0f, "40000:00:00", nullptr},
        // A number past every double is out of range (it once read 0).
        {Parser::AZ, "1e5000", bad, "1e5000", nullptr},
        {Parser::AZ, "10:1e400:00", bad, "10:1e400:00", nullptr},
        {Parser::ALT, "-1e4933", bad, "-1e4933", nullptr},
        {Parser::DEC, "1e400:00:00", bad, "1e400:00:00", nullptr},
        {Parser::RA, "12:1e400:00", bad, "12:1e400:00", raMsg},
        {Parser::RA, "1e5000", bad, "1e5000", nullptr},
    };
    for (const ParseCase &c : cases) {
        // The prompter must exist before the parser runs, as it catches the message without being
        // passed in. A new one for each row keeps the count of messages to that row.
        Platform::ScriptedPrompter prompter;
        QString text = QString::fromLatin1(c.input);
        const float got = runParser(c.parser, text);
        const std::string where = std::string("input \"") + c.input + "\"";
        // Near 360 neighbouring floats lie about 3e-5 apart, so there this tolerance demands the
        // exact value.
        EXPECT_NEAR(got, c.want, 1e-5) << where;
        EXPECT_EQ(text, QString::fromLatin1(c.textOut)) << where;
        if (c.message) {
            // This has to be a fatal check, since the lines below index the first message. A
            // failure ends the whole test, including the remaining rows.
            ASSERT_EQ(prompter.asked.size(), 1u) << where;
            EXPECT_EQ(prompter.asked[0].kind, Platform::ScriptedPrompter::Kind::Message);
            EXPECT_EQ(prompter.asked[0].text, QString::fromLatin1(c.textOut) + c.message) << where;
            EXPECT_EQ(prompter.asked[0].title, QString::fromLatin1(titleOf(c.parser))) << where;
        } else {
            // The text after the check is evaluated only when it fails, and then the list has a
            // first entry to read.
            EXPECT_TRUE(prompter.asked.empty())
                << where << ": unexpected message " << prompter.asked.front().text.toStdString();
        }
    }
}

TEST(AngleText, ParseWithoutShowingGivesTheMessage)
{
    Platform::ScriptedPrompter prompter;
    QString text = QStringLiteral("12::30");
    // This call hands back the value, title and message together and leaves showing them to the
    // caller, so the prompter must stay empty.
    const ModuleHorizel::AngleParse r =
        ModuleHorizel::parseAngleText(ModuleHorizel::AngleKind::RightAscension, text);
    EXPECT_EQ(r.value, ModuleHorizel::kBadAngle);
    EXPECT_EQ(r.title, "Right Ascension Format Error.");
    EXPECT_TRUE(r.message.startsWith("12::30is not a valid right ascension string\r\n"));
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(AngleTextTest, TrackingLineWithTheDefaultTemplate)
{
    // Month, day, hour, minute and second all differ, so a mix-up of two fields would show in the
    // line.
    const double when = DateTimeValue::fromParts(2026, 12, 14, 1, 2, 3);
    // Elevation is the first argument and azimuth the second, although the default template prints
    // azimuth first.
    EXPECT_EQ(ModuleHorizel::FormatTrackingLine(12.34, 123.456, when),
              "12/14/26  01:02:03  \t AZ = 123.5 \t EL= 12.3");
    // Without a date-time the date and time placeholders stay.
    EXPECT_EQ(ModuleHorizel::FormatTrackingLine(12.34, 123.456),
              "MM/DD/YY  HH:MM:SS  \t AZ = 123.5 \t EL= 12.3");
}

TEST_F(AngleTextTest, TrackingLinePlaceholders)
{
    const double when = DateTimeValue::fromParts(2026, 12, 14, 21, 52, 9);
    struct Case
    {
        const char *templ;
        const char *want;
    };
    // "MM" means the month in a date and the minutes in a time, so "YYYY/MM/DD HH:MM" gives 12 and
    // then 52. A repeated EL( ) is filled in each time, but of two numeric CHR( ) codes only the
    // first is replaced. Codes above 255 and blank or empty pictures leave the placeholder as it
    // stands.
    const std::vector<Case> cases = {
        {"YYYY/MM/DD HH:MM", "2026/12/14 21:52"},
        {"YY/MM/DD", "26/12/14"},
        {"MM/DD/YYYY", "12/14/2026"},
        {"DD/MM/YYYY;DD/MM/YY", "14/12/2026;14/12/26"},
        {"EL(00.0) x", "EL(00.0) x"}, // no blank before EL(: not a placeholder
        {"a EL(0.000) b EL(0.000)", "a -5.250 b -5.250"},
        {"a AZ(#0) b", "a 270 b"},
        {"CHR(65)CHR(66)", "ACHR(66)"},
        {"CHR(CR)CHR(LF)|CHR(CRLF)", "\r\n|\r\n"},
        {"CHR(256)", "CHR(256)"},
        {"CHR(255.7)", "CHR(255.7)"}, // rounds to 256
        {"CHR(233)", "\u00e9"},
        {"CHR(128)", "\u20ac"}, // the euro sign of the Windows-1252 code page
        {"EL( ) AZ()", "EL( ) AZ()"},
    };
    for (const Case &c : cases) {
        // Template and expected text are both decoded as UTF-8, which the rows expecting an
        // accented letter and the euro sign depend on.
        ModuleHorizel::TrackingTableFormat = QString::fromUtf8(c.templ);
        EXPECT_EQ(ModuleHorizel::FormatTrackingLine(-5.25, 270.0, when), QString::fromUtf8(c.want))
            << "template \"" << c.templ << "\"";
    }
}

TEST_F(AngleTextTest, EmptyTemplateGivesEmptyLine)
{
    // An empty template is taken as it is, with no return to the default one, even though a
    // date-time is given.
    ModuleHorizel::TrackingTableFormat.clear();
    EXPECT_TRUE(ModuleHorizel::FormatTrackingLine(1.0, 2.0, 45000.0).isEmpty());
}

} // namespace
