// The wire of the driver link, without any process: values, escapes, messages and the
// line splitter, with tables of good and broken lines.
#include "platform/driverlink/DriverProtocol.h"

#include <gtest/gtest.h>

#include <limits>

using namespace DriverProtocol;

namespace {

// Labels a value in failure output as type and text, so QVariant(12.5) shows as "double:12.5". An
// invalid QVariant has a null typeName(), and the fallback word keeps it apart from an empty
// string, which shows as "QString:".
std::string show(const QVariant &v)
{
    return (QString::fromLatin1(v.typeName() ? v.typeName() : "Empty") + u':' + v.toString())
        .toStdString();
}

// A message no parse produced: a failed parse must leave every field like this.
Message sentinel()
{
    // The numbers are non-zero and the texts and list non-empty, so a parser that clears the
    // message before it fails is caught as surely as one that leaves half a result behind.
    Message m;
    m.kind = Kind::Report;
    m.id = 77;
    m.member = QStringLiteral("Untouched");
    m.values = {QVariant(5)};
    m.errorNumber = 9;
    m.handle = 3;
    m.text = QStringLiteral("keep");
    return m;
}

// Uses EXPECT throughout, so one broken line reports each field it changed and not just the first.
// A field added to Message has to be added both here and in sentinel(), or a failed parse could
// alter it unnoticed.
void expectSentinel(const Message &m, const char *line)
{
    const Message s = sentinel();
    EXPECT_EQ(m.kind, s.kind) << line;
    EXPECT_EQ(m.id, s.id) << line;
    EXPECT_EQ(m.member, s.member) << line;
    EXPECT_EQ(m.values, s.values) << line;
    EXPECT_EQ(m.errorNumber, s.errorNumber) << line;
    EXPECT_EQ(m.handle, s.handle) << line;
    EXPECT_EQ(m.text, s.text) << line;
}

} // namespace

TEST(DriverProtocol, TextsSurviveEscapingWhateverTheyHold)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral(" lead and trail "),
        QStringLiteral("line\nbreak\r\nand\ttab"),
        QStringLiteral("back\\slash \\s not an escape"),
        QStringLiteral("R 12 t\nP i1 sforged"), // a line trying to look like two messages
        QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac 45\xc2\xb0"),
        QString(QChar(0)) + QStringLiteral("nul") + QChar(0x7F) + QChar(0x1B),
    };
    for (const QString &t : texts) {
        const QByteArray e = escapeText(t);
        // A blank separates fields and a LF ends the line, so neither may be left raw in an
        // escaped text. The cast matters where plain char is signed: the UTF-8 byte 0xC3 would be
        // negative there and fail the comparison with 0x20.
        for (char c : e)
            ASSERT_TRUE(static_cast<unsigned char>(c) > 0x20 && c != 0x7F)
                << "raw byte in " << e.constData();
        // Filled beforehand so that a call which returns true without writing its result fails the
        // comparison, even for the empty text.
        QString back = QStringLiteral("unchanged");
        ASSERT_TRUE(unescapeText(e, &back)) << e.constData();
        EXPECT_EQ(back, t);
    }
}

TEST(DriverProtocol, ValueTokensKeepKindAndValue)
{
    // Both ends of the qint32 range, the largest finite double and a value that needs 17
    // significant digits are here, so a token written with too few digits fails to come back
    // equal.
    const QVariant values[] = {
        QVariant(),
        QVariant(true),
        QVariant(false),
        QVariant(0),
        QVariant(-1),
        QVariant(std::numeric_limits<qint32>::max()),
        QVariant(std::numeric_limits<qint32>::min()),
        QVariant(12.5),
        QVariant(-0.5),
        QVariant(1e-7),
        QVariant(123.40000000000001),
        QVariant(1.7976931348623157e308),
        QVariant(QString()),
        QVariant(QStringLiteral("a b\nc")),
    };
    for (const QVariant &v : values) {
        const QByteArray token = encodeValue(v);
        ASSERT_FALSE(token.isEmpty()) << show(v);
        QVariant back = QStringLiteral("unchanged");
        ASSERT_TRUE(decodeValue(token, &back)) << token.constData();
        // The type needs its own check because QVariant compares numbers across types: an int 0
        // that came back as the double 0.0 would still pass the equality below.
        EXPECT_EQ(back.typeId(), v.typeId()) << token.constData();
        EXPECT_EQ(back, v) << token.constData();
    }
    // Whole numbers of other widths travel as 32-bit integers; floats as doubles.
    QVariant back;
    ASSERT_TRUE(decodeValue(encodeValue(QVariant(qint64(-7))), &back));
    EXPECT_EQ(back, QVariant(-7));
    ASSERT_TRUE(decodeValue(encodeValue(QVariant(short(3))), &back));
    EXPECT_EQ(back, QVariant(3));
    // 2.5 is exact in binary, so the widened float equals the double literal. A value such as 0.1f
    // would not equal 0.1.
    ASSERT_TRUE(decodeValue(encodeValue(QVariant(2.5f)), &back));
    EXPECT_EQ(back, QVariant(2.5));
}

TEST(DriverProtocol, ValuesTheLinkCannotCarryAreRefused)
{
    // The 64-bit entries are refused for their size, not their type: 1 << 40 is 1099511627776, far
    // above 2147483647, while the qint64 -7 in the test above is accepted.
    const QVariant values[] = {
        QVariant(std::numeric_limits<double>::quiet_NaN()),
        QVariant(std::numeric_limits<double>::infinity()),
        QVariant(qint64(1) << 40),
        QVariant(quint64(std::numeric_limits<quint64>::max())),
        QVariant(QByteArray("bytes")),
        QVariant(QStringList{QStringLiteral("x")}),
    };
    for (const QVariant &v : values) {
        // An empty array can serve as the refusal because a real token has at least its kind
        // letter; even an empty string is written as "s". isSendable() has to give the same
        // verdict as encodeValue().
        EXPECT_TRUE(encodeValue(v).isEmpty()) << show(v);
        EXPECT_FALSE(isSendable(v)) << show(v);
    }
}

TEST(DriverProtocol, NumbersAreWrittenWithAPointWhateverTheLocale)
{
    // A default-constructed QLocale copies the current default, which is put back on the last
    // line. The checks between are EXPECTs for that reason: a failing ASSERT would return early
    // and leave the German locale set for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(encodeValue(QVariant(1234.5)), QByteArray("d1234.5"));
    EXPECT_EQ(encodeValue(QVariant(-0.25)), QByteArray("d-0.25"));
    QVariant back;
    EXPECT_TRUE(decodeValue("d1234.5", &back));
    EXPECT_EQ(back.toDouble(), 1234.5);
    // German writes a decimal comma, so a decoder that followed the default locale would accept
    // this token.
    EXPECT_FALSE(decodeValue("d1234,5", &back));
    QLocale::setDefault(saved);
}

TEST(DriverProtocol, WellFormedLinesParse)
{
    struct Case
    {
        const char *line;
        Kind kind;
        quint32 id;
        const char *member;
        QVariantList values;
        qint32 errorNumber;
        qint32 handle;
        const char *text;
    };
    // Fields a kind does not use are expected as zero or empty. 4294967295 is the largest id a
    // quint32 holds; the table of malformed lines has the next number up.
    const Case cases[] = {
        {"C 1 Park", Kind::Call, 1, "Park", {}, 0, 0, ""},
        {"C 4294967295 MoveToAZEL d10 i20",
         Kind::Call,
         4294967295u,
         "MoveToAZEL",
         {10.0, 20},
         0,
         0,
         ""},
        {"C 9 ConnectToDevice sCOMPORT=1|",
         Kind::Call,
         9,
         "ConnectToDevice",
         {QStringLiteral("COMPORT=1|")},
         0,
         0,
         ""},
        {"G 2 halted", Kind::Get, 2, "halted", {}, 0, 0, ""},
        {"L 3 AZ d123.4", Kind::Let, 3, "AZ", {123.4}, 0, 0, ""},
        {"L 3 MoveInc e", Kind::Let, 3, "MoveInc", {QVariant()}, 0, 0, ""},
        {"R 5 t", Kind::Reply, 5, "", {true}, 0, 0, ""},
        {"R 6 s", Kind::Reply, 6, "", {QString()}, 0, 0, ""},
        {"E 7 i438 sObject\\sdoesn't", Kind::Error, 7, "", {}, 438, 0, "Object doesn't"},
        {"E 7 i-2147417848 s", Kind::Error, 7, "", {}, -2147417848, 0, ""},
        {"P i1 s\\s12.5", Kind::Report, 0, "", {}, 0, 1, " 12.5"},
        {"P i7 sMOVING:\\sFALSE", Kind::Report, 0, "", {}, 0, 7, "MOVING: FALSE"},
        {"P i7 s", Kind::Report, 0, "", {}, 0, 7, ""},
        {"X 12", Kind::Cancel, 12, "", {}, 0, 0, ""},
    };
    for (const Case &c : cases) {
        // Starting from the sentinel shows that a successful parse sets the unused fields too:
        // after "X 12" the values must be empty and the handle 0, not the 5 and 3 placed here.
        Message m = sentinel();
        QString why;
        ASSERT_TRUE(parseMessage(QByteArray(c.line), &m, &why))
            << c.line << ": " << why.toStdString();
        EXPECT_EQ(m.kind, c.kind) << c.line;
        EXPECT_EQ(m.id, c.id) << c.line;
        EXPECT_EQ(m.member, QString::fromLatin1(c.member)) << c.line;
        // This equality would accept an int 10 for d10. The round trip at the end of the loop
        // catches that, since an int would be written back as i10.
        EXPECT_EQ(m.values, c.values) << c.line;
        EXPECT_EQ(m.errorNumber, c.errorNumber) << c.line;
        EXPECT_EQ(m.handle, c.handle) << c.line;
        EXPECT_EQ(m.text, QString::fromUtf8(c.text)) << c.line;
        // What parses is written back the same way.
        EXPECT_EQ(formatMessage(m), QByteArray(c.line) + '\n') << c.line;
    }
}

TEST(DriverProtocol, MalformedLinesChangeNothing)
{
    // Most entries break a single rule, often one step past a limit, such as i2147483648. Two
    // literals are split before their "b" because a hex escape takes all the hex digits that
    // follow: "\x01b" would be the single character 0x1B.
    const char *lines[] = {
        "",
        " ",
        "X 1 Park",
        "X",
        "X 0",
        "X s1",
        "CC 1 Park",
        "c 1 Park",
        "C 1",
        "C 0 Park",
        "C -1 Park",
        "C 4294967296 Park",
        "C 12345678901 Park",
        "C x Park",
        "C 1 Park ", // trailing blank: an empty field
        " C 1 Park",
        "C  1 Park", // two blanks
        "C 1 1Park",
        "C 1 Pa-rk",
        "C 1 Park q", // unknown value kind
        "C 1 Park d",
        "C 1 Park d1,5",
        "C 1 Park dnan",
        "C 1 Park dinf",
        "C 1 Park d1e999",
        "C 1 Park d1.5x",
        "C 1 Park i",
        "C 1 Park i1.5",
        "C 1 Park i2147483648",
        "C 1 Park i-2147483649",
        "C 1 Park ttrue",
        "C 1 Park ex",
        "C 1 Park s\\q",  // unknown escape
        "C 1 Park s\\",   // escape cut off
        "C 1 Park s\\x4", // short hex
        "C 1 Park s\\xG0",
        "C 1 Park s\\x80", // above U+007F: must be UTF-8 instead
        "C 1 Park sa\tb",  // unescaped TAB
        "C 1 Park sa\x01"
        "b", // unescaped control character
        "C 1 Park sa\x7f"
        "b",
        "C 1 Park s\xff\xfe", // not UTF-8
        "C 1 Park s\xc3",     // UTF-8 cut off
        "G 1 Halted e",       // a get takes no value
        "L 1 AZ",             // a let needs one
        "L 1 AZ d1 d2",
        "R 1",
        "R 1 t t",
        "R 0 t",
        "R 1 sa\rb",
        "E 1 438 stext", // number without its token kind
        "E 1 i438",
        "E 1 i438 d1",
        "E 1 sx stext",
        "P 1 stext", // handle without its token kind
        "P i1",
        "P i1 d12.5", // a report is text
        "P sx stext",
        "P i1 stext extra",
    };
    for (const char *line : lines) {
        Message m = sentinel();
        QString why;
        EXPECT_FALSE(parseMessage(QByteArray(line), &m, &why)) << "[" << line << "]";
        // A refusal must also give a reason, whichever rule the line broke.
        EXPECT_FALSE(why.isEmpty()) << "[" << line << "]";
        expectSentinel(m, line);
    }
    // Too many arguments, and a line over the cap.
    QByteArray many = "C 1 Park";
    // The <= is deliberate: it appends kMaxArguments + 1 values, one more than allowed.
    for (int i = 0; i <= kMaxArguments; ++i)
        many += " i1";
    Message m = sentinel();
    EXPECT_FALSE(parseMessage(many, &m));
    expectSentinel(m, "too many arguments");
    // The prefix is 6 bytes, so this line is 6 bytes over the cap. The reason pointer is left out
    // here, as in the call above.
    EXPECT_FALSE(parseMessage("P i1 s" + QByteArray(kMaxLineBytes, 'x'), &m));
    expectSentinel(m, "overlong");
}

TEST(DriverProtocol, MessagesThatCannotBeWrittenGiveNoLine)
{
    Message m;
    m.kind = Kind::Call;
    m.id = 1;
    m.member = QStringLiteral("Park Now");
    EXPECT_TRUE(formatMessage(m).isEmpty());
    // The name is made valid again before the id is spoiled, so that id 0 is the only thing wrong
    // at the next check. The id is restored in the same way before the NaN.
    m.member = QStringLiteral("Park");
    m.id = 0;
    EXPECT_TRUE(formatMessage(m).isEmpty());
    m.id = 1;
    m.values = {QVariant(std::numeric_limits<double>::quiet_NaN())};
    EXPECT_TRUE(formatMessage(m).isEmpty());
    m.values.clear();
    for (int i = 0; i <= kMaxArguments; ++i)
        m.values.append(1);
    EXPECT_TRUE(formatMessage(m).isEmpty());
    m.kind = Kind::Report;
    // The text alone takes up the whole cap, so the kind and handle in front of it push the line
    // over.
    m.text = QString(kMaxLineBytes, u'x');
    EXPECT_TRUE(formatMessage(m).isEmpty());
}

TEST(LineSplitter, LinesSplitAnywhereComeOutWhole)
{
    LineSplitter s(64);
    QByteArray line;
    s.feed("R 1 t\nP i1 s");
    ASSERT_EQ(s.next(&line), LineSplitter::Next::Line);
    EXPECT_EQ(line, QByteArray("R 1 t"));
    EXPECT_EQ(s.next(&line), LineSplitter::Next::Nothing);
    // The unfinished "P i1 s" stays buffered, 6 bytes, until a later feed brings its LF.
    EXPECT_EQ(s.pendingBytes(), 6);
    s.feed("\\s12");
    EXPECT_EQ(s.next(&line), LineSplitter::Next::Nothing);
    // One feed both completes the pending line and brings two more. next() hands them out one per
    // call, in order, and says Nothing once they are used up.
    s.feed(".5\n\nR 2 f\n");
    ASSERT_EQ(s.next(&line), LineSplitter::Next::Line);
    EXPECT_EQ(line, QByteArray("P i1 s\\s12.5"));
    ASSERT_EQ(s.next(&line), LineSplitter::Next::Line); // an empty line is a line (and malformed)
    EXPECT_EQ(line, QByteArray());
    ASSERT_EQ(s.next(&line), LineSplitter::Next::Line);
    EXPECT_EQ(line, QByteArray("R 2 f"));
    EXPECT_EQ(s.next(&line), LineSplitter::Next::Nothing);
    EXPECT_EQ(s.pendingBytes(), 0);
}

TEST(LineSplitter, AnOverlongLineIsDroppedWholeAndTheNextSurvives)
{
    LineSplitter s(16);
    QByteArray line;
    // Over the cap in pieces, without a LF yet: dropped and told once.
    s.feed("R 1 s0123456789");
    // The first piece is 15 bytes, still within the cap of 16; these 8 make it 23. The size check
    // that follows comes before next(), so feed() itself has to keep the buffer within the cap.
    s.feed("abcdefgh");
    EXPECT_LE(s.pendingBytes(), 16);
    EXPECT_EQ(s.next(&line), LineSplitter::Next::Overlong);
    // The rest of a dropped line is discarded as it arrives, so however long it runs it takes no
    // memory and is not reported a second time.
    s.feed(QByteArray(100000, 'y'));
    EXPECT_EQ(s.pendingBytes(), 0);
    EXPECT_EQ(s.next(&line), LineSplitter::Next::Nothing);
    // Its end, then a good line.
    s.feed("tail\nR 2 t\n");
    // "tail" and its LF only end the dropped line; they yield neither a line of their own nor an
    // empty one.
    ASSERT_EQ(s.next(&line), LineSplitter::Next::Line);
    EXPECT_EQ(line, QByteArray("R 2 t"));
    // A line over the cap that arrives whole is dropped the same way.
    s.feed(QByteArray(40, 'z') + "\nR 3 t\n");
    // The drop is reported in its place in the stream, before the good line that arrived in the
    // same feed.
    EXPECT_EQ(s.next(&line), LineSplitter::Next::Overlong);
    ASSERT_EQ(s.next(&line), LineSplitter::Next::Line);
    EXPECT_EQ(line, QByteArray("R 3 t"));
    // Exactly at the cap is still a line.
    s.feed(QByteArray(16, 'a') + '\n');
    // The cap counts the line without its LF, so 16 bytes plus the LF still pass.
    ASSERT_EQ(s.next(&line), LineSplitter::Next::Line);
    EXPECT_EQ(line.size(), 16);
}
