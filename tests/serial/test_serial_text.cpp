// The serial driver's texts: connection-string items, character escapes, the value forms
// of move commands and replies, number patterns in both decimal-separator locales, line
// settings and the device a port number stands for.
#include "drivers/common/MemberTable.h"
#include "drivers/serial/SerialText.h"
#include "platform/SettingsStore.h"

#include <QLocale>

#include <optional>

#include <gtest/gtest.h>

using namespace SerialDriver;

namespace {

// Changes the default QLocale of the whole process for one block. The old locale comes back when
// the object is destroyed, so a German setting cannot leak into later tests, even if an ASSERT
// returns early.
class LocaleScope
{
public:
    explicit LocaleScope(QLocale::Language language) : m_previous(QLocale())
    {
        // The member initializer has already copied the old default by now; reading it after this
        // call would save the new locale instead.
        QLocale::setDefault(QLocale(language));
    }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Builds data from number codes, because a plain literal turned into a QByteArray ends at its
// first zero byte. Codes above 127 keep their bit pattern in the cast, so 200 stays the byte 0xC8.
QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes)
        out.append(static_cast<char>(c));
    return out;
}

TEST(SerialText, SplitKeyValue)
{
    QString key;
    QString value;
    SplitKeyValue(QStringLiteral("  sazpre =  P=  "), key, value);
    EXPECT_EQ(key, QStringLiteral("sazpre"));
    EXPECT_EQ(value, QStringLiteral("P=")); // everything after the first "="
    // Key and value still hold the results of the first call here, so the empty value expected
    // below proves that an item without an equals sign clears the old one.
    SplitKeyValue(QStringLiteral(" no equals "), key, value);
    EXPECT_EQ(key, QStringLiteral(" no equals ")); // the whole item, untouched
    EXPECT_EQ(value, QString());
    SplitKeyValue(QStringLiteral("A=b=c"), key, value);
    EXPECT_EQ(value, QStringLiteral("b=c"));
}

TEST(SerialText, CharacterEscapes)
{
    struct Case
    {
        QByteArray in;
        QByteArray want;
    };
    // Codes may be decimal or &H hex: &H41 is 65, which is "A". The result for CHR[abc] is one
    // zero byte, spelled with an explicit length because the literal "\0" would become an empty
    // array. Escapes expand from left to right, so those ahead of an empty one are still replaced
    // and the rest stays literal.
    const Case cases[] = {
        {"CHR[13]CHR[10]", "\r\n"},
        {"CHR[&H41]x", "Ax"},
        {"aCHR[32]", "a "},
        {"CHR[65]CHR[65]", "AA"},
        {"CHR[abc]", QByteArray(1, '\0')},
        {"CHR[12.5]", "\x0c"}, // halves to the even neighbour
        {"CHR[13.5]", "\x0e"},
        {"xCHR[300]y", ""}, // out of range empties the whole value
        {"CHR[-1]", ""},
        {"CHR[13", "CHR[13"},             // no closing bracket: literal
        {"CHR[]CHR[13]", "CHR[]CHR[13]"}, // empty escape stops the expansion
        {"CHR[13]CHR[]CHR[10]", "\rCHR[]CHR[10]"},
        {"chr[13]", "chr[13]"}, // lower case is plain text
        {"CHR[255]", bytes({255})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StringStuff::ExpandChrCodes(c.in), c.want) << c.in.constData();
}

// B sends one byte, Bb two bytes with the high one first, and bB the low one first. With 300 = 1 *
// 256 + 44, Bb gives 1, 44 and bB gives 44, 1. In the one-byte form the fraction is dropped, so
// 65.9 still sends 65.
TEST(SerialText, MoveValueForms)
{
    LocaleScope scope(QLocale::English);
    EXPECT_EQ(moveValueText(65, QStringLiteral("B"), {}), QByteArray("A"));
    EXPECT_EQ(moveValueText(65.9, QStringLiteral("B"), {}), QByteArray("A"));
    EXPECT_EQ(moveValueText(300, QStringLiteral("Bb"), {}), bytes({1, 44}));
    EXPECT_EQ(moveValueText(300, QStringLiteral("bB"), {}), bytes({44, 1}));
    EXPECT_EQ(moveValueText(200, QStringLiteral("Bb"), {}), bytes({0, 200}));
    EXPECT_EQ(moveValueText(32767, QStringLiteral("Bb"), {}), bytes({127, 255}));
    // Two capitals are no byte order: the result is empty and nothing is thrown.
    EXPECT_EQ(moveValueText(12, QStringLiteral("BB"), {}), QByteArray());
    // Values just outside each form must throw, not wrap: 256 needs a second byte, and 32768 is
    // one above the largest two-byte value accepted above. 255.6 is refused by Bb although B
    // accepts a fraction.
    for (const auto &[value, form] :
         {std::pair{256.0, "B"}, std::pair{-1.0, "B"}, std::pair{32768.0, "Bb"},
          std::pair{-1.0, "bB"}, std::pair{255.6, "Bb"}}) {
        try {
            moveValueText(value, QString::fromLatin1(form), {});
            // Reached only when the call did not throw; without it a value wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << value << " in form " << form << " was formatted";
        } catch (const DriverCommon::DriverError &e) {
            EXPECT_EQ(e.number, 5);
            EXPECT_TRUE(e.description.contains(QString::fromLatin1(form)));
        }
    }
}

TEST(SerialText, NumberPatternsInBothLocales)
{
    struct Case
    {
        double value;
        const char *pattern;
        const char *point; // with "." as the locale's separator
        const char *comma; // with ","
    };
    // A 0 forces a digit and a # allows one: 1.5 under #0.0# keeps one decimal, while 1.256 rounds
    // to 1.26. The pattern itself is always written with "." for the decimal point and "," for
    // grouping; only the output follows the locale. The sign takes no digit place (-05.5), a value
    // rounded to zero loses its minus, and other letters such as P and X are copied through.
    const Case cases[] = {
        {45.4, "000", "045", "045"},
        {45.4, "000.00", "045.40", "045,40"},
        {45.25, "0.00", "45.25", "45,25"},
        {125, "0000", "0125", "0125"},
        {-5.5, "00.0", "-05.5", "-05,5"},
        {1.5, "#0.0#", "1.5", "1,5"},
        {1.256, "#0.0#", "1.26", "1,26"},
        {0.5, "#.00", ".50", ",50"},
        {1234567, "#,##0", "1,234,567", "1.234.567"},
        {12.5, "", "12.5", "12,5"},
        {0.00001, "", "0.00001", "0,00001"},
        {-0.0001, "0", "0", "0"},
        {7, "P000X", "P007X", "P007X"},
    };
    // The inner braces end each LocaleScope before the next begins, so every case runs once under
    // each separator.
    for (const Case &c : cases) {
        {
            LocaleScope scope(QLocale::English);
            EXPECT_EQ(numberPatternText(c.value, QString::fromLatin1(c.pattern)),
                      QString::fromLatin1(c.point))
                << c.value << " " << c.pattern;
        }
        {
            LocaleScope scope(QLocale::German);
            EXPECT_EQ(numberPatternText(c.value, QString::fromLatin1(c.pattern)),
                      QString::fromLatin1(c.comma))
                << c.value << " " << c.pattern;
        }
    }
    // This scope lasts to the end of the test, so all the checks below run with the comma as
    // separator.
    LocaleScope scope(QLocale::German);
    // DECIMAL replaces the locale's separator in what the device receives.
    EXPECT_EQ(moveValueText(45.25, QStringLiteral("0.00"), QStringLiteral(".")),
              QByteArray("45.25"));
    EXPECT_EQ(moveValueText(45.25, QStringLiteral("0.00"), {}), QByteArray("45,25"));
    EXPECT_EQ(localeGeneralNumberText(-12.5), QStringLiteral("-12,5"));
}

// The result is an optional, which keeps a real reading of 0 apart from no reading: "0" must give
// 0.0, and "ERROR" must give nothing.
TEST(SerialText, ReplyValues)
{
    EXPECT_EQ(replyValue("A", QStringLiteral("B")), 65.0);
    EXPECT_EQ(replyValue(bytes({1, 44}), QStringLiteral("Bb")), 300.0);
    EXPECT_EQ(replyValue(bytes({44, 1}), QStringLiteral("bB")), 300.0);
    EXPECT_EQ(replyValue(" 12.5x", QStringLiteral("Bb")), 12.5); // not two bytes: a number
    // A number as text: the number it begins with; an answer that begins with none, or
    // whose number no double holds, is no value at all (never 0).
    const struct
    {
        QByteArray text;
        std::optional<double> want;
    } texts[] = {
        {"&H1F", 31.0},
        {"123.4", 123.4},
        {" -7.25", -7.25},
        {"045.0 deg", 45.0},
        {".5", 0.5},
        {"0", 0.0},
        {"123.4\r", 123.4},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        {"-1e999", std::nullopt},
        {"ERROR", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"&Hxyz", std::nullopt},
        {"\r12", std::nullopt},
    };
    for (const auto &c : texts) {
        QString reason;
        EXPECT_EQ(replyValue(c.text, QString(), &reason), c.want) << c.text.toStdString();
        // A reason must be given exactly when there is no value; the string is new on each pass,
        // so an earlier reason cannot satisfy the check.
        EXPECT_EQ(reason.isEmpty(), c.want.has_value()) << c.text.toStdString();
    }
    QString why;
    EXPECT_FALSE(replyValue("", QStringLiteral("B"), &why));
    EXPECT_FALSE(why.isEmpty());
    // Read with the high byte first this would be 200 * 256 + 1 = 51201, above the 32767 that the
    // two-byte move form can send, so it gives no value.
    EXPECT_FALSE(replyValue(bytes({200, 1}), QStringLiteral("Bb")));
    // A reply beyond every double is no position (once it read as 0).
    for (const char *text :
         {"1e5000", "-1e4933",
          "&H1000000000000000000000000000000000000000000000000000"
          "000000000000000000000000000000000000000000000000000000000000000000000000"
          "000000000000000000000000000000000000000000000000000000000000000000000000"
          "000000000000000000000000000000000000000000000000000000000000000000000000"}) {
        // Clears the reason left by the previous reply, so the text compared below must come from
        // this call.
        why.clear();
        EXPECT_FALSE(replyValue(text, QString(), &why)) << text;
        EXPECT_EQ(why, QStringLiteral("a number beyond every double")) << text;
    }
}

TEST(SerialText, LineSettingsAndPortDevices)
{
    const auto s = parseLineSettings(QStringLiteral("4800,e,7,2"));
    // An ASSERT, since the lines below dereference the result and must not run on an empty one.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->baudRate, 4800);
    EXPECT_EQ(s->parity, 'E');
    EXPECT_EQ(s->dataBits, 7);
    EXPECT_EQ(s->stopBits, 2);
    // In turn: a missing field, a baud rate that is no number, an unknown parity letter, too many
    // data bits and a fractional stop bit count.
    for (const char *bad : {"9600,N,8", "fast,N,8,1", "9600,X,8,1", "9600,N,9,1", "9600,N,8,1.5"})
        EXPECT_FALSE(parseLineSettings(QString::fromLatin1(bad))) << bad;

    // Port numbers count from 1 and the ttyS devices from 0, so port 1 is ttyS0 and &H3 is ttyS2.
    // A device path passes through unchanged.
    EXPECT_EQ(comPortDevice(QStringLiteral("1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(comPortDevice(QStringLiteral("&H3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(comPortDevice(QStringLiteral("/dev/pts/7")), QStringLiteral("/dev/pts/7"));
    // A saved COM entry takes precedence over the numbering rule, which would have given
    // /dev/ttyS3 for port 4.
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Serial_Axis_Driver"),
                          QStringLiteral("COM4"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(comPortDevice(QStringLiteral("4")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_FALSE(comPortDevice(QStringLiteral("0")));
    EXPECT_FALSE(comPortDevice(QStringLiteral("COM1")));
    EXPECT_FALSE(comPortDevice(QStringLiteral("300")));
}

} // namespace
