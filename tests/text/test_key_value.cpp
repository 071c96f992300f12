/*
 * Checks four small text cutters: splitting a "key=value" line, taking fields off a tab-separated
 * record, cutting out the text between two keys, and replacing text without regard to case. The
 * tests are mostly tables of inputs and exact results, compared as std::string. GetINIval and
 * ClipParam answer through reference parameters, so their tests fill those with old text first to
 * show that it is overwritten.
 */
#include "text/KeyValue.h"
#include "text/ReplaceAll.h"
#include "text/TextBetween.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(GetINIval, SplitsAtTheFirstEqualsSign)
{
    struct Case
    {
        const char *line;
        const char *key;
        const char *value;
    };
    // Spaces around key and value are trimmed, tabs are not. A line without "=" comes back whole
    // as the key, with its spaces kept, and the value is empty.
    const Case cases[] = {
        {"DRIVER=Serial_Axis_Driver", "DRIVER", "Serial_Axis_Driver"},
        {"  PORT  =  5566  ", "PORT", "5566"},
        {"A=b=c", "A", "b=c"},
        {"=value", "", "value"},
        {"KEY=", "KEY", ""},
        {"  no equals sign  ", "  no equals sign  ", ""},
        {"", "", ""},
        {"TAB\t=\tx", "TAB\t", "\tx"},
        {"=", "", ""},
        {"Name = Crab Nebula ", "Name", "Crab Nebula"},
        {"lower=Case", "lower", "Case"},
    };
    for (const Case &c : cases) {
        // Old text in both results shows that they are set even when the answer is empty, as for
        // "=".
        QString key = QStringLiteral("stale");
        QString value = QStringLiteral("stale");
        FormMain::GetINIval(QString::fromUtf8(c.line), key, value);
        EXPECT_EQ(key.toStdString(), std::string(c.key)) << "line [" << c.line << "]";
        EXPECT_EQ(value.toStdString(), std::string(c.value)) << "line [" << c.line << "]";
    }
}

TEST(GetINIval, LineMayBeTheCallersKeyOrValue)
{
    QString text = QStringLiteral("K = V");
    QString value;
    // The same string is both the line and the key to fill. The value must not be lost when the
    // key overwrites the line.
    FormMain::GetINIval(text, text, value);
    EXPECT_EQ(text, QStringLiteral("K"));
    EXPECT_EQ(value, QStringLiteral("V"));
}

TEST(ClipParam, CutsTheFirstTabField)
{
    struct Case
    {
        const char *line;
        const char *field;
        const char *rest;
    };
    // The line is shortened in place: the field and the one tab after it go, the rest stays.
    // "a\t\tb" leaves "\tb", so the empty field between the tabs is still there for the next call.
    // Without a tab the whole line is the field and the line ends empty.
    const Case cases[] = {
        {"1\tPOINT\t180", "1", "POINT\t180"},
        {"last", "last", ""},
        {"", "", ""},
        {"\tafter", "", "after"},
        {"a\t\tb", "a", "\tb"},
        {"end\t", "end", ""},
    };
    for (const Case &c : cases) {
        QString line = QString::fromUtf8(c.line);
        QString field = QStringLiteral("stale");
        FormMain::ClipParam(line, field);
        EXPECT_EQ(field.toStdString(), std::string(c.field)) << "line [" << c.line << "]";
        EXPECT_EQ(line.toStdString(), std::string(c.rest)) << "line [" << c.line << "]";
    }
}

TEST(ClipParam, WalksARecordFieldByField)
{
    QString line = QStringLiteral("0\t\tRA\t12.5");
    QStringList fields;
    // Ends because each call takes at least one character off the line. The empty second field is
    // kept, which gives four fields. A record ending in a tab would stop the loop before its empty
    // last field.
    while (!line.isEmpty()) {
        QString f;
        FormMain::ClipParam(line, f);
        fields << f;
    }
    EXPECT_EQ(fields, (QStringList{QStringLiteral("0"), QString(), QStringLiteral("RA"),
                                   QStringLiteral("12.5")}));
}

TEST(TextBetween, CutsBetweenKeys)
{
    struct Case
    {
        const char *text;
        const char *start;
        const char *end; // "" means no end key
        const char *want;
    };
    // The first start key counts, and the end key is looked for after it. "]x[abc" therefore gives
    // nothing, as its "]" comes too early, and in "AZ 123.4" the blank directly after "AZ" already
    // ends the text. An end key that is given but not found yields an empty result, not the rest
    // of the text.
    const Case cases[] = {
        {"a=1;b=2;", "b=", ";", "2"},
        {"a=1;b=2;", "b=", "", "2;"},
        {"abc", "c", "", ""},              // start key ends the text
        {"xKEYaKEYb", "KEY", "", "aKEYb"}, // first occurrence, the second kept
        {"abc", "B", "", ""},              // letter case counts
        {"", "a", "", ""},
        {"", "a", "b", ""},
        {"abc", "", "", "abc"},   // empty start key: the whole text
        {"[]x", "[", "]", ""},    // end key right after the start key
        {"]x[abc", "[", "]", ""}, // end key only before the start key
        {"<<a", "<", "<", ""},    // end key only inside... next one directly
        {"ab", "ab", "b", ""},    // end key only inside the start key
        {"version\" value=\"1.2.3\" x", "\"version\" value=\"", "\"", ""},
        {"<\"version\" value=\"1.2.3\">", "\"version\" value=\"", "\"", "1.2.3"},
        {"AZ 123.4 EL 45.6 ", "AZ", " ", ""},
        {"AZ123.4 EL45.6 ", "AZ", " ", "123.4"},
        {"FLUX UNITS = mJy\r\nnext", "FLUX UNITS = ", "\r\n", "mJy"},
        {"FLUX UNITS = mJy", "FLUX UNITS = ", "\r\n", ""},
    };
    for (const Case &c : cases) {
        // Takes the text first, then the start key, then the end key.
        const QString got = ModuleURLGrab::TextBetween(
            QString::fromUtf8(c.text), QString::fromUtf8(c.start), QString::fromUtf8(c.end));
        EXPECT_EQ(got.toStdString(), std::string(c.want))
            << "text [" << c.text << "] start [" << c.start << "] end [" << c.end << "]";
    }
}

TEST(ReplaceAll, ReplacesWithoutRegardToCaseAndAlwaysEnds)
{
    struct Case
    {
        const char *searched;
        const char *text;
        const char *replacement;
        const char *want;
    };
    // The text is passed over once from the left, and what was put in is not searched again, so
    // "x" replaced by "xx" comes to an end. Matches do not overlap: "aaa" holds one "aa", giving
    // "ba". An empty searched text changes nothing.
    const Case cases[] = {
        {"x", "aXbx", "xx", "axxbxx"}, {"ab", "ABabAb", "-", "---"},
        {"", "text", "y", "text"},     {"a", "", "b", ""},
        {"aa", "aaa", "b", "ba"},      {"DATE", "Today is date.", "20 March", "Today is 20 March."},
        {"x", "xyz", "", "yz"},
    };
    // The searched text comes first and the text to work on second, the order of the table's
    // columns.
    for (const Case &c : cases)
        EXPECT_EQ(Internet::ReplaceAll(QString::fromUtf8(c.searched), QString::fromUtf8(c.text),
                                       QString::fromUtf8(c.replacement))
                      .toStdString(),
                  std::string(c.want))
            << "searched [" << c.searched << "] text [" << c.text << "]";
}
