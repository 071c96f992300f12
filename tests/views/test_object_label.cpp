// The 610-byte stored form of a label: field offsets, text padding and cutting,
// and reserved bytes kept on a round trip.
#include "views/ObjectLabel.h"

#include "BytesAt.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace TestBytes;

// A label in which neighbouring fields of one type mostly differ, so that a value written to the
// wrong offset shows. The reserved blocks get three different fill bytes for the same reason.
ObjectLabel sampleLabel()
{
    ObjectLabel l;
    l.Text = QStringLiteral("Cas A");
    l.X = 23.391;
    l.Y = 58.8;
    l.Anchor = 1;
    l.ForeColor = 65535;
    // As 32 bits this is 0x8000000F; with the top bit set, it shows that the sign survives the
    // round trip.
    l.BackColor = -2147483633;
    l.Enabled = kFlagTrue;
    l.Reserved1.fill('\x11');
    l.FontSize = 12;
    l.FontName = QStringLiteral("Arial");
    l.FontItalic = kFlagTrue;
    l.FontBold = kFlagFalse;
    l.FontUnderline = kFlagTrue;
    l.Reserved2.fill('\x22');
    l.Transparent = kFlagTrue;
    l.Marker = kFlagFalse;
    l.ControlSlot = 7;
    // 300 seconds as a part of a day of 86400 seconds, about 0.00347.
    l.ScriptInterval = 300.0 / 86400.0;
    l.NextRun = 46218.5;
    l.ScriptFile = QStringLiteral("LabelScripts/sun.hls");
    l.PictureFile = QStringLiteral("pic.jpg");
    l.PictureHeight = 120.0;
    l.PictureWidth = 160.0;
    l.Link = QStringLiteral("https://example.org/");
    l.Reserved3.fill('\x33');
    return l;
}

} // namespace

TEST(ObjectLabel, FieldsSitAtTheirOffsets)
{
    const QByteArray b = encodeObjectLabel(sampleLabel());
    // Stops the test on a wrong size, since the checks below read up to the last byte: 582 + 28 =
    // 610.
    ASSERT_EQ(b.size(), 610);
    EXPECT_EQ(b.mid(0, 5), QByteArray("Cas A"));
    EXPECT_EQ(b.mid(5, 95), QByteArray(95, ' ')) << "text padded with blanks";
    EXPECT_DOUBLE_EQ(f64At(b, 100), 23.391);
    EXPECT_DOUBLE_EQ(f64At(b, 108), 58.8);
    EXPECT_EQ(i16At(b, 116), 1);
    // The fields follow one another without gaps: the 16-bit value at 116 ends at 118, which is
    // not a multiple of four. An ordinary C++ struct would be padded here, so the bytes have to be
    // placed field by field.
    EXPECT_EQ(i32At(b, 118), 65535);
    EXPECT_EQ(i32At(b, 122), -2147483633);
    // kFlagTrue is stored as -1 in 16 bits, not as 1.
    EXPECT_EQ(i16At(b, 126), -1);
    EXPECT_EQ(b.mid(128, 16), QByteArray(16, '\x11'));
    EXPECT_EQ(i16At(b, 144), 12);
    EXPECT_EQ(b.mid(146, 80), QByteArray("Arial") + QByteArray(75, ' '));
    EXPECT_EQ(i16At(b, 226), -1);
    EXPECT_EQ(i16At(b, 228), 0);
    EXPECT_EQ(i16At(b, 230), -1);
    EXPECT_EQ(b.mid(232, 12), QByteArray(12, '\x22'));
    EXPECT_EQ(i16At(b, 244), -1);
    EXPECT_EQ(i16At(b, 246), 0);
    EXPECT_EQ(i16At(b, 248), 7);
    EXPECT_DOUBLE_EQ(f64At(b, 250), 300.0 / 86400.0);
    EXPECT_DOUBLE_EQ(f64At(b, 258), 46218.5);
    // Of the file name, just the 20 bytes in use are compared; its field runs on to 366, where the
    // next one starts.
    EXPECT_EQ(b.mid(266, 20), QByteArray("LabelScripts/sun.hls"));
    EXPECT_EQ(b.mid(366, 7), QByteArray("pic.jpg"));
    EXPECT_DOUBLE_EQ(f64At(b, 466), 120.0);
    EXPECT_DOUBLE_EQ(f64At(b, 474), 160.0);
    EXPECT_EQ(b.mid(482, 20), QByteArray("https://example.org/"));
    EXPECT_EQ(b.mid(582, 28), QByteArray(28, '\x33'));
}

TEST(ObjectLabel, NeverWrittenTextsAreNulBytes)
{
    // A text that was not set stays NUL bytes, while one that was set is filled up with blanks.
    // Padding both alike would change the stored form of an empty label.
    const QByteArray b = encodeObjectLabel(ObjectLabel{});
    EXPECT_EQ(b, QByteArray(610, '\0'));
}

TEST(ObjectLabel, LongTextsAreCutAndOutsideCharactersBecomeQuestionMarks)
{
    ObjectLabel l;
    l.Text = QString(150, QLatin1Char('x'));
    // The first special character has a one-byte code, 0xE9, and is kept; the second has none and
    // becomes one question mark, so the text takes six bytes.
    l.FontName = QStringLiteral("Caf\u00e9 \u4e2d");
    const QByteArray b = encodeObjectLabel(l);
    EXPECT_EQ(b.mid(0, 100), QByteArray(100, 'x'));
    // X is zero in a new label and so stored as NUL bytes. One x too many from the 150 would land
    // at offset 100 and show up here.
    EXPECT_EQ(static_cast<unsigned char>(b.at(100)), 0) << "X must not be overwritten";
    EXPECT_EQ(b.mid(146, 6), QByteArray("Caf\xe9 ?"));
}

TEST(ObjectLabel, AnyBytesRoundTripExactly)
{
    // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
    std::mt19937 rng(20260715);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 50; ++round) {
        QByteArray in(610, '\0');
        for (char &c : in)
            c = static_cast<char>(byte(rng));
        // Keep the floats ordinary numbers so the comparison below is by value too.
        for (int off : {100, 108, 250, 258, 466, 474}) {
            // Random bits could form a NaN, which is not equal to itself, and the comparison of
            // two labels below would fail although the bytes agree. The six offsets are those of
            // the floating-point fields.
            const double v = round * 1.25 + off;
            quint64 bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            qToLittleEndian<quint64>(bits, in.data() + off);
        }
        const ObjectLabel label = readObjectLabel(in.constData());
        // Compares bytes, so flags other than 0 and -1, reserved blocks and texts with odd
        // characters must all come back as they were read.
        ASSERT_EQ(encodeObjectLabel(label), in) << "round " << round;
        EXPECT_EQ(readObjectLabel(encodeObjectLabel(label).constData()), label);
    }
}

TEST(ObjectLabel, ReadKeepsTheWholeFieldWidth)
{
    const ObjectLabel l = readObjectLabel(encodeObjectLabel(sampleLabel()).constData());
    // Reading does not strip the padding: "Cas A" comes back with 95 blanks after it. That keeps a
    // rewritten label equal to the stored one, and whoever wants the bare text has to trim it.
    EXPECT_EQ(l.Text.size(), 100);
    EXPECT_EQ(l.Text.trimmed(), QStringLiteral("Cas A"));
    EXPECT_EQ(l.FontName.size(), 80);
}
