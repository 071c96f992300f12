#include "platform/Cp1252.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Cp1252, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = Cp1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Cp1252::encode(text), all);
}

// Long fields are checked several bytes at a time for the 0x80..0x9F range: every byte
// must decode the same wherever it sits in the field, alone or beside others of that range.
TEST(Cp1252, EveryByteDecodesTheSameAtEveryPlaceInAField)
{
    for (int length : {1, 7, 8, 9, 19, 400}) {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QChar expected = Cp1252::decode(&byte, 1).at(0);
            for (int at = 0; at < length; at += (length > 40 ? 13 : 1)) {
                QByteArray field(length, 'a');
                field[at] = byte;
                if (at + 1 < length)
                    field[at + 1] = '\x9f'; // a neighbour of the range in the same word
                const QString text = Cp1252::decode(field);
                ASSERT_EQ(text.size(), length);
                ASSERT_EQ(text.at(at), expected)
                    << "byte " << b << " at " << at << " of " << length;
                if (at + 1 < length) {
                    ASSERT_EQ(text.at(at + 1), QChar(0x0178));
                }
                for (int i = at + 2; i < length; ++i)
                    ASSERT_EQ(text.at(i), u'a');
                for (int i = 0; i < at; ++i)
                    ASSERT_EQ(text.at(i), u'a');
            }
        }
    }
}

TEST(Cp1252, TableOfTheHighRange)
{
    struct Case
    {
        unsigned char byte;
        char16_t unicode;
    };
    const Case cases[] = {
        {0x41, u'A'},
        {0x80, 0x20AC},
        {0x82, 0x201A},
        {0x83, 0x0192},
        {0x84, 0x201E},
        {0x85, 0x2026},
        {0x86, 0x2020},
        {0x87, 0x2021},
        {0x88, 0x02C6},
        {0x89, 0x2030},
        {0x8A, 0x0160},
        {0x8B, 0x2039},
        {0x8C, 0x0152},
        {0x8E, 0x017D},
        {0x91, 0x2018},
        {0x92, 0x2019},
        {0x93, 0x201C},
        {0x94, 0x201D},
        {0x95, 0x2022},
        {0x96, 0x2013},
        {0x97, 0x2014},
        {0x98, 0x02DC},
        {0x99, 0x2122},
        {0x9A, 0x0161},
        {0x9B, 0x203A},
        {0x9C, 0x0153},
        {0x9E, 0x017E},
        {0x9F, 0x0178},
        {0xA0, 0x00A0},
        {0xB0, 0x00B0},
        {0xE9, 0x00E9},
        {0xFF, 0x00FF},
        // unassigned in the page: kept as the C1 control of the same number
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
    };
    for (const Case &c : cases) {
        const QByteArray byte(1, static_cast<char>(c.byte));
        const QString decoded = Cp1252::decode(byte);
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded.at(0).unicode(), c.unicode) << "byte 0x" << std::hex << int(c.byte);
        EXPECT_EQ(Cp1252::encode(QString(QChar(c.unicode))), byte)
            << "char U+" << std::hex << int(c.unicode);
    }
    EXPECT_EQ(Cp1252::encode(QString::fromUtf8("€")), QByteArray("\x80"));
}

TEST(Cp1252, CharactersOutsideThePageBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(Cp1252::encode(QString::fromUtf8("Ω")), QByteArray("?"));
    EXPECT_EQ(Cp1252::encode(QString::fromUtf8("a漢b")), QByteArray("a?b"));
    // one character made of two UTF-16 units: one "?"
    EXPECT_EQ(Cp1252::encode(QString::fromUtf8("x🔭y")), QByteArray("x?y"));
    // a stray half of a pair
    EXPECT_EQ(Cp1252::encode(QString(QChar(0xD800))), QByteArray("?"));
    // the C1 controls that have a meaning in the page are not kept as themselves
    EXPECT_EQ(Cp1252::encode(QString(QChar(0x0080))), QByteArray("?"));
}

TEST(Cp1252, TheCharactersThePageCannotHoldAreNamedOnceEach)
{
    EXPECT_EQ(Cp1252::unheldCharacters(QString::fromUtf8("Señal Ω café")), QString::fromUtf8("Ω"));
    EXPECT_EQ(Cp1252::unheldCharacters(QString::fromUtf8("Ω🔭 x Ω? 🔭€")), QString::fromUtf8("Ω🔭"));
    EXPECT_EQ(Cp1252::unheldCharacters(QString(QChar(0xD800)) + QStringLiteral("a")),
              QString(QChar(0xD800)));
    EXPECT_EQ(Cp1252::unheldCharacters(QString::fromUtf8("3C 273 € Œ ?")), QString());
}

TEST(Cp1252, FixedFieldIsPaddedWithBlanksAndCut)
{
    EXPECT_EQ(Cp1252::fixedField(QStringLiteral("Sun"), 6), QByteArray("Sun   "));
    EXPECT_EQ(Cp1252::fixedField(QStringLiteral("Cassiopeia A"), 5), QByteArray("Cassi"));
    EXPECT_EQ(Cp1252::fixedField(QString::fromUtf8("3C€é"), 4), QByteArray("3C\x80\xE9"));
    EXPECT_EQ(Cp1252::fixedField(QString::fromUtf8("ab🔭cd"), 4), QByteArray("ab?c"));
    EXPECT_EQ(Cp1252::fixedField(QString(), 3), QByteArray("   "));
    EXPECT_EQ(Cp1252::fixedField(QStringLiteral("x"), 0), QByteArray());
    EXPECT_EQ(Cp1252::fixedField(QStringLiteral("x"), -2), QByteArray());
}

TEST(Cp1252, ReadFixedFieldKeepsOrTrimsTheTail)
{
    const char raw[] = {'M', '3', '1', ' ', '\0', ' ', 'x'};
    EXPECT_EQ(Cp1252::readFixedField(raw, 6), QString::fromLatin1("M31 \0 ", 6));
    EXPECT_EQ(Cp1252::readFixedField(raw, 6, true), QStringLiteral("M31"));
    EXPECT_EQ(Cp1252::readFixedField("\x80 ", 2, true), QString::fromUtf8("€"));
    EXPECT_EQ(Cp1252::readFixedField(nullptr, 4), QString());
    EXPECT_EQ(Cp1252::decode(raw, -1), QString());
}

TEST(Cp1252, EveryCharacterEncodesToItsOwnByteOrToAQuestionMark)
{
    // Whatever a character encodes to decodes back to that same character, unless it
    // had no code ('?'): no two characters share a byte, no byte is given to a stranger.
    int coded = 0;
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QString c(QChar(static_cast<char16_t>(u)));
        const QByteArray b = Cp1252::encode(c);
        ASSERT_EQ(b.size(), 1) << "U+" << std::hex << int(u);
        // What the page cannot hold is named, and only that.
        const bool lost = b == "?" && u != u'?';
        EXPECT_EQ(Cp1252::unheldCharacters(c), lost ? c : QString()) << "U+" << std::hex << int(u);
        if (lost)
            continue;
        ++coded;
        EXPECT_EQ(Cp1252::decode(b), c) << "U+" << std::hex << int(u);
    }
    EXPECT_EQ(coded, 256);
}
